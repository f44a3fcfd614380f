#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "music/SongPara.h"

namespace tinyxml2 {
class XMLDocument;
}

// Reads a song's MusicXML file from the writable folder into measures, melody
// and accompaniment notes, one merged note list in time order and practice
// segments, expanding ornaments into playable notes, assigning right-hand
// fingers and writing numbered-notation texts. One instance, never destroyed;
// it holds the song it read last, and every scene reads that song from it.
class MusicXMLParser {
 public:
  static constexpr int kWholeSong = 2147483647;

  static MusicXMLParser* getInstance();
  virtual ~MusicXMLParser();

  // Whether the file loads as XML; an unreadable file is deleted. Reads
  // nothing into the model, but keeps the parsed document for the read that
  // follows a check.
  virtual bool isXMLAvailable(const std::string& fileName);
  // Reads the file into the model; true when it holds at least one note. A
  // file that cannot be read is deleted and the previous song stays; a
  // readable file without notes leaves the model empty. The document the
  // check kept is used when the file still holds the same bytes; any read
  // drops it. versionCode is unused.
  virtual bool parseNotesFromMusicXML(const std::string& fileName, int versionCode);
  // Cuts the segments of about eight measures each, plus the whole song.
  virtual void paragraphWith(int measureCount);
  // The notes of a segment, as a list of the caller's own; any index at or
  // past the last segment gives the whole song. A caller that keeps the list
  // registers with addSongHolder.
  virtual engine::RefVector<SongBook> getNotesOfPara(int index);
  // The segment, or the whole-song segment for an index past the end; null
  // when there are no segments.
  virtual SongPara* getParaWith(int index);
  virtual bool isSurpportBothHands();
  // Gives the melody notes fingers 1 to 4; flag is unused.
  virtual void allotNoteFinger(bool flag);
  // Pitch of "C/4"-style keys: step letter, optional accidental, "/", octave.
  virtual int noteFromKey(const std::string& key);
  // Pitch of a step letter A to G in an octave 0 to 9, as noteFromKey gives it.
  static int pitchOfStep(char step, int octave);
  // Judging window of every note: beat in 1/256 quarter at the note's tempo.
  virtual void setPreDetectTimes(float beat);

  // Called when a read empties the model, before its notes are released:
  // whoever keeps notes of the song drops them there, so that no note (whose
  // measure belongs to the model) outlives the read that made it.
  void addSongHolder(std::function<void()> dropSong);

  // Breaks up one finger used on one string several times running.
  void modifyConsecutiveSameFinger(SongBook* before, SongBook* after, const engine::RefVector<SongBook>& run);
  // Writes the note's numbered-notation text; returns it with octave marks.
  std::string noteMusjeStr(SongBook* note);
  // Writes the degree text of a semitone above degree 1; returns it with "n"
  // in place of the natural sign.
  std::string noteValStrWith(SongBook* note, int semitone, int octaves);

  engine::RefVector<SongPara> paragraphs;   // the last one is the whole song
  engine::RefVector<SongMeasure> measures;  // one per measure number, shared by all parts
  engine::RefVector<SongBook> notes;        // melody and accompaniment merged by start
  engine::RefVector<SongBook> accompanimentNotes;
  engine::RefVector<SongBook> melodyNotes;
  int32_t doPitch = -1;  // MIDI pitch of degree 1 in the key being written

  // Accidental state of the numbered-notation writer: per octave count and
  // degree 1 to 7, whether a raise is in force (until a natural restores it).
  class Accidentals {
   public:
    bool empty() const;
    void clear() { raised_.clear(); }
    bool isRaised(int octaves, char degree) const;
    void setRaised(int octaves, char degree, bool raised);

   private:
    static size_t indexOf(int octaves, char degree);
    std::vector<uint8_t> raised_;  // 7 degrees per octave count
  };
  Accidentals accidentals;

 protected:
  MusicXMLParser();

 private:
  // A loaded file: its path, the document, and the bytes when kept.
  struct LoadedFile;

  // Loads writable path + fileName, or takes the checked document when the
  // file still holds its bytes; an unreadable file is deleted. A name that is
  // not a plain file name is neither loaded nor deleted.
  bool loadDocument(const std::string& fileName, bool needsParts, bool keepBytes, LoadedFile& loaded);
  void clearModel();
  void mergeNotes();
  void placeNotesInMeasures();
  void writeMusjeTexts();
  enum class DegreeShown { None, AsWritten, Restored };
  // Writes the note's degree text for a semitone above degree 1.
  DegreeShown writeDegree(SongBook* note, int semitone, int octaves);

  // Records taken out of `measures` when a measure got no note: notes still
  // point at them, so they live until the next read.
  engine::RefVector<SongMeasure> retiredMeasures_;
  std::vector<std::function<void()>> songHolders_;
  // The document of the last check, with the bytes it was parsed from.
  std::unique_ptr<LoadedFile> checked_;
};
