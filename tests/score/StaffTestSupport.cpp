#include "tests/score/StaffTestSupport.h"

#include "music/MusicXMLParser.h"

namespace stafftest {

ReaderSong::ReaderSong(std::initializer_list<NoteSpec> notes, int fifths) : measure_(new SongMeasure) {
  clearReader();
  MusicXMLParser* reader = MusicXMLParser::getInstance();
  measure_->fifths = static_cast<int8_t>(fifths);
  reader->measures.pushBack(measure_);
  measure_->release();
  for (const NoteSpec& spec : notes) {
    auto* note = new SongBook;
    note->measure = measure_;
    note->note = static_cast<uint8_t>(spec.midi);
    note->xian = static_cast<int8_t>(spec.xian);
    note->startTime = spec.start;
    note->endTime = spec.end;
    note->durationTime = spec.end - spec.start;
    note->skill = spec.skill;
    reader->notes.pushBack(note);
    note->release();
  }
}

ReaderSong::~ReaderSong() { clearReader(); }

SongBook* ReaderSong::at(long index) const { return MusicXMLParser::getInstance()->notes.at(index); }

void clearReader() {
  MusicXMLParser* reader = MusicXMLParser::getInstance();
  reader->notes.clear();
  reader->melodyNotes.clear();
  reader->accompanimentNotes.clear();
  reader->paragraphs.clear();
  reader->measures.clear();
}

}  // namespace stafftest
