// The score view's demonstration, driven frame by frame: which notes sound
// together, at which pitch and with which voice, what each struck string
// shows, and the play, restart and step controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TanvelAudioEngine.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "score/StaffKey.h"
#include "score/TanvelStaffScene.h"
#include "tests/score/StaffTestSupport.h"

namespace {

using stafftest::ReaderSong;
using stafftest::StaffSceneTest;

TEST(StaffKeyTest, TheKeyTablesFollowTheFirstNotesFifths) {
  struct Case {
    int fifths;
    int keySig;
    std::array<int, 5> openEntry;
    const char* lowest;
    const char* highest;
    int offset;
  };
  const Case cases[] = {
      {-3, 5, {13, 13, 13, 13, 13}, "num_note_1--_ipad.png", "num_note_7++_ipad.png", -39},
      {-2, 4, {12, 13, 13, 13, 13}, "num_note_3--_ipad.png", "num_note_2#+++_ipad.png", -38},
      {-1, 3, {12, 13, 13, 12, 13}, "num_note_6---_ipad.png", "num_note_5#++_ipad.png", -38},
      {0, 2, {12, 12, 13, 12, 13}, "num_note_2---_ipad.png", "num_note_1#++_ipad.png", -38},
      {1, 1, {12, 12, 13, 12, 12}, "num_note_5---_ipad.png", "num_note_4#++_ipad.png", -38},
      {2, 0, {12, 12, 12, 12, 12}, "num_note_1--_ipad.png", "num_note_7++_ipad.png", -38},
      {3, 6, {11, 12, 12, 12, 12}, "num_note_3--_ipad.png", "num_note_2#+++_ipad.png", -37},
      {4, 7, {11, 12, 12, 11, 12}, "num_note_6---_ipad.png", "num_note_5#++_ipad.png", -37},
      {5, 8, {11, 11, 12, 11, 12}, "num_note_2---_ipad.png", "num_note_1#++_ipad.png", -37},
      // Outside -3..5: key 0 with the labels of fifths 2.
      {7, 0, {12, 12, 12, 12, 12}, "num_note_1--_ipad.png", "num_note_7++_ipad.png", -38},
      {-6, 0, {12, 12, 12, 12, 12}, "num_note_1--_ipad.png", "num_note_7++_ipad.png", -38},
  };
  for (const Case& c : cases) {
    const StaffKey key = staffKeyFor(c.fifths);
    EXPECT_EQ(key.keySig, c.keySig) << c.fifths;
    EXPECT_EQ(key.openEntry, c.openEntry) << c.fifths;
    const auto names = staffLabelNames(c.fifths);
    EXPECT_EQ(names.front(), c.lowest) << c.fifths;
    EXPECT_EQ(names.back(), c.highest) << c.fifths;
    EXPECT_EQ(staffLabelIndexOffset(c.fifths), c.offset) << c.fifths;
  }
  // In fifths 0, MIDI 38 is the lowest label and middle C is "1-"; pitches
  // beyond the table show its ends.
  const auto names = staffLabelNames(0);
  EXPECT_EQ(names[staffLabelIndex(0, 38)], "num_note_2---_ipad.png");
  EXPECT_EQ(names[staffLabelIndex(0, 60)], "num_note_1-_ipad.png");
  EXPECT_EQ(staffLabelIndex(0, 1), 0);
  EXPECT_EQ(staffLabelIndex(0, 127), kStaffLabelCount - 1);
}

class StaffDemonstrationTest : public StaffSceneTest {
 protected:
  engine::Node* piece(int tag) const { return staff()->getInstrument()->getChildByTag(tag); }
  bool grey(int tag) const { return piece(tag)->getColor() == engine::Color3B(155, 155, 155); }
  // The numbered-notation flashes on the instrument now, by string.
  std::vector<int> flashedStrings() const {
    std::vector<int> strings;
    for (engine::Node* child : staff()->getInstrument()->getChildren()) {
      if (child->getLocalZOrder() != TanvelStaffScene::kLabelZ) continue;
      for (int s = 0; s < kStaffStringCount; ++s) {
        if (child->getPosition() == engine::Vec2(TanvelStaffScene::bridgeX(s), 1280 - TanvelStaffScene::stringY(s))) {
          strings.push_back(s);
        }
      }
    }
    return strings;
  }
  std::string playPicture() const { return staff()->getPlayButton()->getName(); }
};

// Key fifths 0: strings 5, 7 and 9 are open at MIDI 50, 55 and 60, and the
// open entries of strings 5, 7 and 9 are 12, 13 and 13.
TEST_F(StaffDemonstrationTest, GroupsSoundWhenTheClockReachesThemWithTheirPressesAndTechniques) {
  ReaderSong song({{0, 0, 0.0f, 0.1f},                   // a leading rest
                   {50, 5, 0.1f, 0.6f},                  // open
                   {0, 0, 0.11f, 0.2f},                  // a rest inside the chord
                   {56, 7, 0.12f, 0.6f},                 // 1 above the open string: pressed
                   {63, 9, 0.15f, 0.3f, "Slide Up"},     // 3 above: open, a later group
                   {50, 5, 0.3f, 0.5f, "Slide Down"}},
                  0);
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 2);
  EXPECT_EQ(TanvelStaffScene::getStringPitchIndex(9), 13);
  EXPECT_EQ(staff()->getNoteLabelName(0), "num_note_2---_ipad.png");

  // The first sound comes on the first tick at or past the first note's start.
  ASSERT_TRUE(tickUntil([&] { return staff()->getNoteIndex() > 1; }));
  EXPECT_GE(staff()->getPlayTime(), 0.1f);
  EXPECT_LT(staff()->getPlayTime(), 0.1f + kFrame);
  // The chord: the open note, then the pressed one at entry 13 + 1.
  EXPECT_EQ(takeVoices(), (std::vector<std::string>{"playSimple(5, 1, 1, false)", "playSimple(7, 1.12246, 1, false)"}));
  EXPECT_EQ(staff()->getNoteIndex(), 4);
  EXPECT_TRUE(staff()->isStringPressed(7));
  EXPECT_TRUE(piece(TanvelStaffScene::kPressMarkerTag + 7)->isVisible());
  EXPECT_FLOAT_EQ(piece(TanvelStaffScene::kPressMarkerTag + 7)->getPositionX(), (64 + TanvelStaffScene::bridgeX(7)) / 2);
  EXPECT_TRUE(grey(TanvelStaffScene::kLeftHalfTag + 7));
  EXPECT_TRUE(grey(TanvelStaffScene::kRightHalfTag + 7));
  EXPECT_FALSE(piece(TanvelStaffScene::kPressMarkerTag + 5)->isVisible());
  EXPECT_FALSE(grey(TanvelStaffScene::kLeftHalfTag + 5));
  EXPECT_TRUE(grey(TanvelStaffScene::kRightHalfTag + 5));
  EXPECT_EQ(flashedStrings(), (std::vector<int>{5, 7}));

  // 0.03 s later the next group: 3 semitones above sounds open, no marker, and
  // the previous group's looks are gone.
  ASSERT_TRUE(tickUntil([&] { return staff()->getNoteIndex() > 4; }));
  EXPECT_GE(staff()->getPlayTime(), 0.15f);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(9, 1.05946, 1, false)"});
  EXPECT_FALSE(staff()->isStringPressed(9));
  EXPECT_FALSE(piece(TanvelStaffScene::kPressMarkerTag + 9)->isVisible());
  EXPECT_FALSE(piece(TanvelStaffScene::kPressMarkerTag + 7)->isVisible());
  EXPECT_FALSE(grey(TanvelStaffScene::kRightHalfTag + 7));
  // The bend up follows the pluck through the host's pitch.
  EXPECT_FALSE(bed.calls({"setSoundPitch"}).empty());

  // The song ends with a note: the exit dialog, without its close button, once
  // the clock reaches that note's end.
  ASSERT_TRUE(tickUntil([&] { return staff()->getChildByTag(ExitDialog::kTag) != nullptr; }));
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  auto* dialog = static_cast<ExitDialog*>(staff()->getChildByTag(ExitDialog::kTag));
  EXPECT_EQ(dialog->getCloseButton(), nullptr);
  EXPECT_FALSE(staff()->isStarted());
  EXPECT_FLOAT_EQ(staff()->getPlayTime(), 0);
  EXPECT_TRUE(staff()->isPlaying());
  tick(100);
  EXPECT_TRUE(takeVoices().empty());

  // "重新开始" runs it again from the top.
  dialog->tableCellTouched(dialog->getTable(), dialog->getTable()->cellAtIndex(0));
  ASSERT_TRUE(tickUntil([&] { return staff()->getNoteIndex() > 1; }));
  EXPECT_EQ(takeVoices().size(), 2u);
}

TEST_F(StaffDemonstrationTest, ASongEndingWithRestsEndsAtTheTickAfterItsLastGroup) {
  ReaderSong song({{50, 5, 0.0f, 0.2f}, {0, 0, 0.2f, 5.0f}}, 2);
  open();
  tick();
  EXPECT_EQ(takeVoices().size(), 1u);
  EXPECT_EQ(staff()->getChildByTag(ExitDialog::kTag), nullptr);
  tick();
  EXPECT_NE(staff()->getChildByTag(ExitDialog::kTag), nullptr);
}

// Key fifths 2: strings 5, 6 and 7 are open at MIDI 50, 52 and 54.
TEST_F(StaffDemonstrationTest, PauseStepAndRestartMoveTheClockAsTheControlsSay) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}, {52, 6, 0.5f, 1.0f}, {54, 7, 1.0f, 1.5f}}, 2);
  open();
  tick();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  EXPECT_EQ(playPicture(), "btn_pause.png");

  staff()->onPlayButton();
  EXPECT_FALSE(staff()->isPlaying());
  EXPECT_EQ(playPicture(), "btn_play.png");
  tick(100);
  EXPECT_TRUE(takeVoices().empty());

  struct Step {
    const char* what;
    bool next;
    std::vector<std::string> voices;
    int noteIndex;
    bool nothingMore;
  };
  const Step steps[] = {
      {"next", true, {"playSimple(6, 1, 1, false)"}, 2, false},
      {"next", true, {"playSimple(7, 1, 1, false)"}, 3, false},
      {"next at the end", true, {}, 3, true},
      // After a group, previous strikes that group again, then the one before.
      {"previous", false, {"playSimple(7, 1, 1, false)"}, 2, false},
      {"previous", false, {"playSimple(6, 1, 1, false)"}, 1, false},
      {"previous at the first note", false, {}, 0, true},
      {"next after it", true, {"playSimple(5, 1, 1, false)"}, 1, false},
  };
  for (const Step& step : steps) {
    const size_t toastsBefore = toasts().size();
    if (step.next) {
      staff()->onNextNoteButton();
    } else {
      staff()->onPreNoteButton();
    }
    EXPECT_EQ(takeVoices(), step.voices) << step.what;
    EXPECT_EQ(staff()->getNoteIndex(), step.noteIndex) << step.what;
    EXPECT_EQ(toasts().size() - toastsBefore, step.nothingMore ? 1u : 0u) << step.what;
    if (step.nothingMore) {
      EXPECT_EQ(toasts().back(), TanvelStaffScene::kNothingMoreToast);
    }
    EXPECT_FALSE(staff()->isPlaying()) << step.what;
  }
  EXPECT_EQ(bed.events().front(), "SongsTool/next");

  // Play resumes from where the steps left the clock: string 6 at 0.5 s.
  staff()->onPlayButton();
  EXPECT_EQ(playPicture(), "btn_pause.png");
  ASSERT_TRUE(tickUntil([&] { return staff()->getNoteIndex() > 1; }));
  EXPECT_GE(staff()->getPlayTime(), 0.5f);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(6, 1, 1, false)"});

  // Restart: from the top at once, playing.
  staff()->onPlayButton();
  staff()->onRestartButton();
  EXPECT_TRUE(staff()->isPlaying());
  EXPECT_EQ(playPicture(), "btn_pause.png");
  tick();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
}

TEST_F(StaffDemonstrationTest, ThePreviousButtonAfterLeadingRestsLeavesTheFirstGroupNext) {
  ReaderSong song({{0, 0, 0.0f, 0.2f}, {0, 0, 0.2f, 0.4f}, {50, 5, 0.4f, 0.8f}, {52, 6, 0.8f, 1.0f}}, 2);
  open();
  staff()->onPlayButton();
  staff()->onNextNoteButton();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  staff()->onPreNoteButton();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  staff()->onPreNoteButton();
  EXPECT_TRUE(takeVoices().empty());
  EXPECT_EQ(toasts(), std::vector<std::string>{TanvelStaffScene::kNothingMoreToast});
  staff()->onNextNoteButton();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
}

TEST_F(StaffDemonstrationTest, APreviousTapAfterAFirstChordStrikesItAgain) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}, {52, 6, 0.01f, 0.5f}, {54, 7, 0.6f, 1.0f}}, 2);
  open();
  tick();
  EXPECT_EQ(takeVoices().size(), 2u);
  staff()->onPreNoteButton();
  EXPECT_EQ(takeVoices(), (std::vector<std::string>{"playSimple(6, 1, 1, false)", "playSimple(5, 1, 1, false)"}));
  EXPECT_EQ(staff()->getNoteIndex(), 0);
  EXPECT_TRUE(toasts().empty());
}

// Tremolo voices come from the bank after the 21 plain samples.
TEST_F(StaffDemonstrationTest, FingerShakesEndOnTimeEvenPausedAndNeverOutliveTheirNote) {
  ReaderSong song({{54, 7, 0.0f, 0.5f, "Finger shake"},
                   {54, 7, 0.5f, 1.0f, "Finger shake"},
                   {50, 5, 0.6f, 0.7f},
                   {50, 5, 3.0f, 3.5f}},
                  2);
  open();
  tick();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(28, 1, 1, true)"});
  EXPECT_TRUE(staff()->isStringShaking(7));
  // A long frame across the boundary: the second tremolo starts before the
  // shake clock has seen the first one end, which is faded out first.
  ASSERT_TRUE(tickUntil([&] { return staff()->getPlayTime() > 0.45f; }));
  tick(1, 0.05f);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(28, 1, 1, true)"});
  tick(20);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  EXPECT_TRUE(staff()->isStringShaking(7));

  // Paused, the tremolo still stops at its end.
  staff()->onPlayButton();
  tick(40);
  EXPECT_FALSE(staff()->isStringShaking(7));
  tick(60);  // the voice engine's fades run out
  std::vector<std::string> stops = bed.calls({"stopSound"});
  EXPECT_NE(std::find(stops.begin(), stops.end(), "stopSound(1)"), stops.end());
  EXPECT_NE(std::find(stops.begin(), stops.end(), "stopSound(2)"), stops.end());
}

TEST_F(StaffDemonstrationTest, NotesOnStringsBeyondTheInstrumentAreSkippedWhole) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}, {50, 25, 0.0f, 0.5f}, {50, -1, 0.0f, 0.5f}}, 2);
  open();
  tick();
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  EXPECT_EQ(flashedStrings(), std::vector<int>{5});
}

}  // namespace
