/*
 * Puts a hand-written song into the MusicXML reader, runs a score scene for a test and reads back
 * what the scene asked of the host. ReaderSong fills the reader singleton, open() pushes the scene
 * over an empty one, and takeVoices(), toasts() and sent() look through the calls the scripted
 * host recorded. The image engine and the scene's tables are shared too, so the fixture resets
 * them at both ends and empties the reader at its own end.
 */
#include "tests/score/StaffTestSupport.h"

#include "app/ImageEngine.h"
#include "app/PlatformUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "score/StaffTipsLayer.h"
#include "score/TanvelStaffScene.h"
#include "tests/app/ScriptedHostTable.h"

namespace stafftest {

ReaderSong::ReaderSong(std::initializer_list<NoteSpec> notes, int fifths) : measure_(new SongMeasure) {
  // Clearing first means a second ReaderSong replaces the notes of the first, so only one can be
  // in use at a time.
  clearReader();
  MusicXMLParser* reader = MusicXMLParser::getInstance();
  measure_->fifths = static_cast<int8_t>(fifths);
  reader->measures.pushBack(measure_);
  // measure_ has no reference of its own after this and relies on the reader's list, so the
  // pointer must not be used once the reader is emptied.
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

StaffSceneTest::StaffSceneTest() {
  TanvelStaffScene::resetTablesForTests();
  ImageEngine::shareInstance()->resetForTests();
  engine::KeyValueStore::instance().setBool(StaffTipsLayer::kShownKey, true);
  engine::Director::instance().runWithScene(engine::Scene::create());
  tick();
}

StaffSceneTest::~StaffSceneTest() {
  // Members are destroyed only after this body, so the harness is let go by hand, ahead of the
  // song, images and tables a scene may still use.
  bed.harness.reset();
  clearReader();
  ImageEngine::shareInstance()->resetForTests();
  TanvelStaffScene::resetTablesForTests();
}

CategorySong* StaffSceneTest::makeSong(const std::string& puId, const std::string& songId,
                                       const std::string& courseId, int favorite) {
  return new CategorySong("江上晨曲", "9001", "", "", puId, songId, courseId, favorite, 1, 0, 1);
}

// Takes over the caller's reference to the song and releases it once the scene is made.
TanvelStaffScene* StaffSceneTest::open(CategorySong* song) {
  if (!song) song = makeSong();
  engine::Director::instance().pushScene(TanvelStaffScene::createScene(song));
  song->release();
  bed.step(1, 0);  // the push; the clock has not moved yet
  return staff();
}

TanvelStaffScene* StaffSceneTest::staff() {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene || scene->getChildrenCount() == 0) return nullptr;
  return dynamic_cast<TanvelStaffScene*>(scene->getChildren().at(0));
}

// voicesSeen_ is a position in the whole call log, not a count of voices. With five calls logged,
// two of them playSimple, this returns two lines and moves to 5, so asking again at once returns
// nothing.
std::vector<std::string> StaffSceneTest::takeVoices() {
  std::vector<std::string> lines;
  const auto& calls = bed.host.calls();
  for (size_t i = voicesSeen_; i < calls.size(); ++i) {
    if (calls[i].name == "playSimple") lines.push_back(tanvel::testing::callLine(calls[i]));
  }
  voicesSeen_ = calls.size();
  return lines;
}

// Keeps no position, unlike takeVoices(), so a later call returns the earlier toasts again.
std::vector<std::string> StaffSceneTest::toasts() const {
  std::vector<std::string> texts;
  for (const auto& call : bed.host.callsTo(PlatformUtils::kHostClass, "showToast")) {
    texts.push_back(call.args.at(0).asText());
  }
  return texts;
}

std::vector<SentRequest> StaffSceneTest::sent() const {
  return tanvel::testing::sentRequests(bed.host);
}

void StaffSceneTest::answer(const SentRequest& request, const std::string& body) {
  tanvel::testing::answerRequest(request, body);
}

void StaffSceneTest::failTransport(const SentRequest& request) {
  tanvel::testing::failRequestTransport(request);
}

}  // namespace stafftest
