/*
 * Test bed that joins a notation lane to the stave player through one relay, which is the delegate
 * of both. The relay passes the player's time, note results, pauses and starts on to the lane and
 * records what comes back. The fixture builds the lane in a running scene; startRun then loads a
 * score and starts both sides, and untilWaiting steps frames until notes are pending.
 */
#include "tests/practice/NotationLaneBed.h"

#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "challenge/ChallengeManager.h"
#include "engine/jni/JniBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "tests/app/ScriptedHostTable.h"

void LaneRelay::onTimeUpdate(float dt) {
  if (lane) lane->updateNoteShow(dt);
}

void LaneRelay::onNoteResult(SongBook* note, int string, TapType type) {
  StaveRecorder::onNoteResult(note, string, type);
  if (lane) lane->removeNoteWith(note, string, type);
}

void LaneRelay::onPracticePause(float time) {
  StaveRecorder::onPracticePause(time);
  if (!lane) return;
  lane->pausePlay();
  lane->setTime(time);
}

// The lane gets its time before it may start, and it starts only if the player says it needs to be
// playing.
void LaneRelay::onPracticePlay(float time) {
  StaveRecorder::onPracticePlay(time);
  if (!lane) return;
  lane->setTime(time);
  if (StavePlayer::getInstance()->isNeedPlaying()) lane->startPlay();
}

void LaneRelay::changeOnStr(SongBook* note) {
  // Notes are stored by their index in the lane's list, the same number the sprites carry as tags.
  changedOnStr.push_back(static_cast<int>(lane->getNoteList().getIndex(note)));
  if (whenChanged) whenChanged(note);
}

void LaneRelay::challengeEnd(long score) {
  // Stored before the callback runs, so whenEnded can already read the score.
  ends.push_back(score);
  if (whenEnded) whenEnded();
}

void LaneRelay::onShieldPropAct() {
  ++shieldActs;
  StavePlayer::getInstance()->pause();
  lane->pausePlay();
}

// Only counts: the player and lane paused by onShieldPropAct are not restarted here.
void LaneRelay::onShieldPropActEnd() { ++shieldActEnds; }

void NotationLaneTest::SetUp() {
  StavePlayerFixture::SetUp();
  ChallengeManager::resetForTests();
  TanvelApp::addSearchPaths();
  host = &tanvel::testing::freshHostWithTable();
  engine::KeyValueStore::resetForTests(folder.path());
  PlatformUtils::getInstance()->setEdgeTB(0);
  TanvelMoveNotationLayer::resetFingerRemovingTag();
  lane = TanvelMoveNotationLayer::create(720, 1280, engine::Color4B(0, 0, 0, 0), 5, 16);
  ASSERT_NE(lane, nullptr);
  scene = engine::Scene::createWith(lane);
  harness.director().runWithScene(scene);
  harness.step();
  // Set before the relay becomes a delegate, so callbacks that arrive afterwards find the lane.
  relay.lane = lane;
  lane->setDelegate(&relay);
  player->setDelegate(&relay);
}

void NotationLaneTest::TearDown() {
  // gtest runs TearDown even after the ASSERT in SetUp has failed, so lane may be null.
  if (lane) lane->setDelegate(nullptr);
  relay.lane = nullptr;
  TanvelMoveNotationLayer::resetFingerRemovingTag();
  ChallengeManager::resetForTests();
  StavePlayerFixture::TearDown();
  engine::JniBridge::instance().resetForTests();
}

void NotationLaneTest::startRun(const std::string& xml, ModePlay mode, float width) {
  // A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
  // fatal failures.
  ASSERT_TRUE(readScore(folder, xml));
  player->setPara(MusicXMLParser::kWholeSong);
  lane->setContentSize(engine::Size(width, 1280), 5, 16);
  // The pre-detect beat here, and the pre-time further down, are read from the lane only after its
  // size is set for this width.
  player->setPreDetectBeat(lane->getPreDetectBeat());
  lane->resetMeaseAndNotes(player->getNotesSong(), player->getCurTime(), 0);
  lane->clearAllNotes();
  lane->setContentSize(engine::Size(width, 1280), 5, 16);
  player->setPreTimeS(lane->getPreTime());
  player->setModePlay(mode);
  lane->setPlayMode(mode);
  lane->setTime(player->getCurTime());
  // Drops what the preparation recorded, so a test sees only results from start() onward.
  relay.clear();
  relay.changedOnStr.clear();
  player->start();
  lane->startPlay();
}

void NotationLaneTest::untilWaiting(int frameLimit) {
  // If notes are already pending, no frame is stepped.
  for (int i = 0; i < frameLimit && player->pendingNotes().empty(); ++i) harness.step();
  ASSERT_FALSE(player->pendingNotes().empty()) << "nothing handed over";
}

std::vector<int> NotationLaneTest::spriteTags() const {
  std::vector<int> tags;
  for (engine::Node* node : lane->getNoteLayer()->getChildren()) tags.push_back(node->getTag());
  return tags;
}

void NotationLaneTest::expectTagsAreShownNotes() const {
  for (int tag : spriteTags()) {
    // Tags index the lane's note list, so the range is asserted before at() is called.
    ASSERT_GE(tag, 0);
    ASSERT_LT(tag, lane->getNoteList().size());
    const SongBook* note = lane->getNoteList().at(tag);
    EXPECT_NE(note->note, 0) << "a rest has sprite " << tag;
    EXPECT_NE(note->voiceTrack, 1) << "an accompaniment note has sprite " << tag;
    EXPECT_NE(note->skillPhase, "middle");
    EXPECT_NE(note->skillPhase, "stop");
  }
}
