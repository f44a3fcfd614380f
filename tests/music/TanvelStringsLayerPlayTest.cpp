#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "music/SongMeasure.h"
#include "music/TanvelStringsLayer.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/music/PlayerFixture.h"
#include "tests/music/StringsTestSupport.h"

// The practice strings played against the practice player the way the play
// scene wires them: plucks and shakes go to StavePlayer::onKeyDown, the
// player's hints, results and accompaniment come back to the strings, and
// every sound reaches the scripted host.
//
// player_run.xml, C major at 120 to the quarter, windows 0.5 s: 0 C5 on
// string 14 at 0, 1 D5 on 15 at 0.5, 2 a rest, 3 E5 on 16 and 4 G5 on 17 at
// 1.5, 5 a finger shake A5 on 18 from 2.0 to 3.0, 6 C6 on 19 at 3.0.

namespace {

using Trace = std::vector<std::string>;
using Calls = std::vector<std::string>;

// What the play scene does with each report; the lane's own part, readying
// a string as its note comes, is done as the note is waited for.
class SceneRelay : public StaveRecorder, public TanvelStringsLayerDelegate {
 public:
  TanvelStringsLayer* strings = nullptr;

  void onNoteResult(SongBook* note, int string, TapType type) override {
    StaveRecorder::onNoteResult(note, string, type);
    strings->showIsCorrectTip(string, type > 0, note ? note->durationTime : 0.3f);
  }
  void playNote(SongBook* note, bool flag) override {
    StaveRecorder::playNote(note, flag);
    strings->playNoteWith(note);
  }
  void hintOn(SongBook* note) override {
    StaveRecorder::hintOn(note);
    if (StavePlayer::getInstance()->getModePlay() != ModePlayPractice) return;
    strings->changeStrNote(note);
    strings->showTapTip(note);
  }
  void hintOff(SongBook* note) override {
    StaveRecorder::hintOff(note);
    strings->hideTapTip(note->xian);
  }

  void onTapLeftArea() override {
    record("onTapLeftArea", nullptr, 0, 0);
    TanvelStringsLayer::stopAllStrAudio();
  }
  float tapStr(int string) override { return StavePlayer::getInstance()->onKeyDown(string, false, true); }
  float stringShakeStart(int string) override { return StavePlayer::getInstance()->onKeyDown(string, true, true); }
  bool stringShakeEnd(int /*string*/) override { return false; }
};

class TanvelStringsLayerPlayTest : public StavePlayerFixture {
 protected:
  void SetUp() override {
    StavePlayerFixture::SetUp();
    addStringPictureFolders();
    host = &tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    TanvelAudioEngine::getInstance();
    TanvelStringsLayer::resetSharedTablesForTests();
    PlatformUtils::getInstance()->setEdgeTB(0);
    engine::Scene* scene = engine::Scene::create();
    strings = TanvelStringsLayer::create(16, 5);
    scene->addChild(strings);
    harness.director().runWithScene(scene);
    harness.step();
    strings->setDelegate(&relay);
    relay.strings = strings;
  }
  void TearDown() override {
    StavePlayerFixture::TearDown();
    TanvelAudioEngine::resetForTests();
  }

  // The start of a run: the segment, the string range, the key, the clock.
  void startRun(const std::string& fixture, ModePlay mode) {
    load(score::fixture(fixture), mode);
    player->setDelegate(&relay);
    const TanvelStringsLayer::StringRange range =
        TanvelStringsLayer::stringRangeFor(player->getXianNumRightOnly(), player->getXianMinRightOnly(),
                                           player->getNotesSong(), MusicXMLParser::getInstance()->isSurpportBothHands());
    strings->resetStrs(range.count, range.first);
    strings->resetKeyWith(player->getNotesSong().at(0)->measure->fifths);
    relay.clear();
    tanvel::testing::takeCallLines(*host);
    player->start();
  }
  void waitForHint() {
    for (int i = 0; i < 600 && player->pendingNotes().empty(); ++i) harness.step();
    ASSERT_FALSE(player->pendingNotes().empty());
  }
  float y(int string) const { return strings->stringLineY(string); }
  void tap(int string) { harness.tap(600, y(string)); }
  Calls sounds() { return tanvel::testing::takeCallLines(*host); }
  bool hasTip(int string) const { return strings->getChildByTag(TanvelStringsLayer::kTagTip + string) != nullptr; }

  engine::ScriptedJniHost* host = nullptr;
  TanvelStringsLayer* strings = nullptr;
  SceneRelay relay;
};

TEST_F(TanvelStringsLayerPlayTest, ScriptedGesturesPlayAPracticeRunThroughTheHost) {
  startRun("player_run.xml", ModePlayPractice);
  EXPECT_EQ(strings->getFirstString(), 5);
  EXPECT_EQ(strings->getStringCount(), 16);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), TanvelKeySigC);

  // A touch left of the bridges silences the strings and is reported.
  harness.tap(100, y(10));
  EXPECT_EQ(relay.take(), Trace{"onTapLeftArea"});
  EXPECT_EQ(sounds(), Calls{"pauseSoundAll()"});

  // The first note is hinted on its string; a tap there is judged at once.
  waitForHint();
  EXPECT_EQ(relay.take(), (Trace{"onPracticePause", "hintOn 0"}));
  EXPECT_TRUE(hasTip(14));
  tap(14);
  EXPECT_EQ(sounds(), Calls{"playSimple(14, 1.05946, 1, false)"});
  EXPECT_EQ(relay.take(), (Trace{"hintOff 0", "onNoteResult 0 Perfect", "onPracticePlay"}));
  EXPECT_FALSE(hasTip(14));

  // A tap ahead of the clock on a string the next note is not on: the red mark.
  tap(16);
  EXPECT_EQ(relay.take(), Trace{"onNoteResult - None"});
  EXPECT_TRUE(hasTip(16));
  harness.step(19);
  EXPECT_FALSE(hasTip(16)) << "the mark goes after 0.3 s";

  waitForHint();
  relay.take();
  tap(15);
  EXPECT_EQ(relay.take(), (Trace{"hintOff 1", "onNoteResult 1 Perfect", "onPracticePlay"}));

  // The chord: one sweep across both strings plays it.
  waitForHint();
  EXPECT_EQ(relay.take(), (Trace{"onPracticePause", "hintOn 3", "onPracticePause", "hintOn 4"}));
  sounds();
  harness.touchDown(1, 600, y(16));
  harness.touchMove(1, 600, y(18));
  EXPECT_EQ(sounds(), (Calls{"playSimple(16, 1, 1, false)", "playSimple(17, 1.05946, 1, false)"}));
  EXPECT_EQ(relay.take(), (Trace{"hintOff 3", "onNoteResult 3 Perfect", "hintOff 4", "onNoteResult 4 Perfect",
                                 "onPracticePlay"}));
  harness.touchMove(1, 300, y(18));
  harness.touchUp(1, 300, y(18));
  EXPECT_EQ(relay.take(), Trace{});

  // The finger shake: a rub is judged as it starts, and the tremolo rings
  // for the note's length whatever the finger does.
  waitForHint();
  relay.take();
  sounds();
  harness.touchDown(1, 600, y(18));
  harness.touchMove(1, 620, y(18));
  EXPECT_EQ(relay.take(), (Trace{"hintOff 5", "onNoteResult 5 Perfect", "onPracticePlay"}));
  EXPECT_EQ(sounds(), Calls{"playSimple(39, 1, 1, true)"});
  harness.touchUp(1, 620, y(18));
  EXPECT_EQ(relay.take(), Trace{}) << "no pluck after a timed shake";
  EXPECT_EQ(sounds(), (Calls{"stopSound(-1)", "stopSound(-1)"}));
  expectFadeAfter(harness, 58, 6, [this] { return sounds(); });

  waitForHint();
  relay.take();
  tap(19);
  EXPECT_EQ(relay.take(), (Trace{"hintOff 6", "onNoteResult 6 Perfect", "onPracticePlay"}));
  for (int i = 0; i < 120 && relay.count("onPlayEnd") == 0; ++i) harness.step();
  EXPECT_EQ(relay.count("onPlayEnd"), 1);
  EXPECT_EQ(relay.results(TapTypePerfect), 6);
}

TEST_F(TanvelStringsLayerPlayTest, AccompanimentSoundsOnTheStringsByItself) {
  // Melody on 14 to 17 over a bass on strings 2 and 4: the bass is not waited
  // for, so the narrow strings serve, and the bass still sounds.
  startRun("player_two_hands.xml", ModePlayChallenge);
  EXPECT_EQ(strings->getFirstString(), 5);
  harness.step(150);
  Calls bass;
  for (const std::string& line : sounds()) {
    if (line.rfind("playSimple(", 0) == 0) bass.push_back(line);
  }
  EXPECT_EQ(bass, (Calls{"playSimple(4, 1.05946, 0.9, false)", "playSimple(2, 1.05946, 0.9, false)"}));
  EXPECT_EQ(relay.count("hintOn"), 0) << "no hints in a challenge";
}

TEST_F(TanvelStringsLayerPlayTest, AllStringsWhenAWaitedNoteLiesBelowTheNarrowRange) {
  // One part on two staves: the left hand reaches string 2 and is waited for,
  // though the melody span alone would fit the narrow strings.
  startRun("piano_two_staves.xml", ModePlayPractice);
  EXPECT_LE(player->getXianNumRightOnly(), 16);
  EXPECT_GE(player->getXianMinRightOnly(), 5);
  EXPECT_EQ(strings->getFirstString(), 0);
  EXPECT_EQ(strings->getStringCount(), 21);

  const auto range = [](int span, int lowest, std::vector<int> waited, bool bothHands, int track = 0,
                        int pitch = 60) {
    engine::RefVector<SongBook> notes;
    for (int xian : waited) {
      auto* note = new SongBook();
      note->xian = static_cast<int8_t>(xian);
      note->note = static_cast<uint8_t>(pitch);
      note->voiceTrack = static_cast<uint8_t>(track);
      notes.pushBack(note);
      note->release();
    }
    const TanvelStringsLayer::StringRange r = TanvelStringsLayer::stringRangeFor(span, lowest, notes, bothHands);
    return std::to_string(r.count) + " from " + std::to_string(r.first);
  };
  EXPECT_EQ(range(16, 5, {5, 20}, false), "16 from 5");
  EXPECT_EQ(range(17, 5, {5, 20}, false), "21 from 0");
  EXPECT_EQ(range(16, 4, {5, 20}, false), "21 from 0");
  EXPECT_EQ(range(16, 5, {4, 20}, false), "21 from 0");
  EXPECT_EQ(range(16, 5, {0}, true, 1), "16 from 5");   // an accompaniment note sounds by itself
  EXPECT_EQ(range(16, 5, {0}, false, 1), "21 from 0");  // in a one-part song it is waited for
  EXPECT_EQ(range(16, 5, {0}, false, 0, 0), "16 from 5");  // a rest is never waited for
}

}  // namespace
