// Free play on the two homes as the app runs them: the host's tuning and
// settings, touches through the home's own listeners, and the voice commands
// that reach the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "engine/scene/Director.h"
#include "home/ClassicInstrument.h"
#include "home/NewHomeStringStack.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "music/XianLayer.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/home/StringTestSupport.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using Calls = std::vector<std::string>;
using tanvel::testing::AppTestBed;
using tanvel::testing::runHome;

constexpr float kH = 1280;

class HomeStringsTest : public tanvel::testing::HomeTest {
 protected:
  // Touches in view coordinates (y down), each followed by one frame.
  void down(int id, float x, float y) {
    bed().harness.touchDown(id, x, kH - y);
    bed().step();
  }
  void move(int id, float x, float y) {
    bed().harness.touchMove(id, x, kH - y);
    bed().step();
  }
  void up(int id, float x, float y) {
    bed().harness.touchUp(id, x, kH - y);
    bed().step();
  }
  Calls voices() { return voices_.take(); }
  void startVoices() {
    voices_ = tanvel::testing::VoiceCalls(bed().host);
    voices_.take();
  }

 private:
  tanvel::testing::VoiceCalls voices_{bed().host};
};

// String lines of the classic instrument on a 720-wide screen without inset.
constexpr float kLine2 = 174, kLine7 = 464, kLine10 = 639, kLine19 = 1162;

TEST_F(HomeStringsTest, TheClassicHomePlaysEveryTuningsOpenAndPressedPitches) {
  // String 2's open pitch, string 19's pressed one, string 7's tremolo and
  // string 2's novice label, from the tuning chart.
  struct Case {
    int tuning;
    std::string open2;
    std::string pressed19;
    std::string tremolo7;
    const char* novice2;
  };
  const Case cases[] = {
      {0, "1", "1.12246", "1", "num_note_3--.png"},
      {1, "1.05946", "1.05946", "1.05946", "num_note_1--.png"},
      {2, "1.05946", "1.12246", "1.05946", "num_note_5--.png"},
      {3, "1.05946", "1.12246", "1.05946", "num_note_2--.png"},
      {4, "1.05946", "1.12246", "1.05946", "num_note_6--.png"},
      {5, "1.05946", "1.18921", "1.05946", "num_note_3--.png"},
      {6, "1", "1.05946", "1", "num_note_6--.png"},
      {7, "1", "1.05946", "1", "num_note_2--.png"},
      {8, "1", "1.05946", "1", "num_note_5--.png"},
      {9, "1.05946", "1.12246", "1", "num_note_4--.png"},
      {10, "1", "1.12246", "1", "num_note_3--.png"},
      {-3, "1", "1.12246", "1", "num_note_3--.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tuning " << c.tuning);
    AppTestBed& bed = freshBed();
    bed.hostSays("getCurrentTuning", engine::JniArg(c.tuning));
    bed.hostSays("isNoviceNo", engine::JniArg(true));
    auto* home = runHome<TanvelScene_iPhone>(bed);
    ASSERT_NE(home, nullptr);
    startVoices();

    engine::Node* base = home->getChildByTag(TanvelHomeShell::kBaseLayerTag);
    EXPECT_EQ(pictureOf(base->getChildByTag(ClassicInstrument::kTagNoviceLabel + 2)), c.novice2);
    // A tap on string 2, a press of string 19 with a pluck, a rub on string 7.
    down(1, 600, kLine2);
    up(1, 600, kLine2);
    down(2, 300, kLine19);
    down(1, 600, kLine19);
    up(1, 600, kLine19);
    up(2, 300, kLine19);
    down(1, 600, kLine7);
    move(1, 612, kLine7);
    up(1, 612, kLine7);
    EXPECT_EQ(voices(), Calls({"playSimple(2, " + c.open2 + ", 1, false)", "playSimple(19, " + c.pressed19 + ", 1, false)",
                               "playSimple(28, " + c.tremolo7 + ", 1, true)", "fade(3)"}));
  }
}

TEST_F(HomeStringsTest, ClosingTheSettingsPageReTunesTheClassicStringsAndFadesATremolo) {
  AppTestBed& bed = this->bed();
  auto* home = runHome<TanvelScene_iPhone>(bed);
  ASSERT_NE(home, nullptr);
  engine::Node* base = home->getChildByTag(TanvelHomeShell::kBaseLayerTag);
  startVoices();
  down(1, 600, kLine10);
  move(1, 612, kLine10);
  EXPECT_EQ(voices(), Calls{"playSimple(31, 1, 1, true)"});

  bed.hostSays("getCurrentTuning", engine::JniArg(9));
  bed.hostSays("isNoviceNo", engine::JniArg(true));
  bed.hostSays("isSkillOn", engine::JniArg(false));
  HostCallbacks::onSettingEnd();
  bed.step();
  EXPECT_EQ(voices(), Calls{"fade(1)"}) << "the tremolo's looping voice does not play on";
  ASSERT_EQ(engine::Director::instance().getRunningScene()->getChildren().at(0), home);
  EXPECT_EQ(pictureOf(base->getChildByTag(ClassicInstrument::kTagNoviceLabel + 2)), "num_note_4--.png");
  // The strings are at rest: the finger still down plucks when it lifts,
  // and without techniques a rub is no tremolo.
  up(1, 612, kLine10);
  down(1, 600, kLine2);
  move(1, 612, kLine2);
  up(1, 612, kLine2);
  EXPECT_EQ(voices(), Calls({"playSimple(10, 1, 1, false)", "playSimple(2, 1.05946, 1, false)"}));
  for (int tag : {ClassicInstrument::kTagBridge, ClassicInstrument::kTagRightHalf, ClassicInstrument::kTagSpark}) {
    long count = 0;
    for (engine::Node* node : base->getChildren()) count += node->getTag() == tag;
    EXPECT_EQ(count, 1) << "rebuilt, not added twice: tag " << tag;
  }
}

TEST_F(HomeStringsTest, TouchesThatOnlyHideTheAdBubbleAreNotPlayedNorKept) {
  AppTestBed& bed = this->bed();
  bed.hostSays("getSystemAds", engine::JniArg(R"({"home":[{"title":"Ad","link":"https://a.example/x","img":""}]})"));
  auto* home = runHome<TanvelScene_iPhone>(bed);
  ASSERT_NE(home, nullptr);
  startVoices();
  down(1, 600, kLine10);  // before the bubble
  bed.step(65);
  ASSERT_NE(home->getChildByTag(TanvelHomeShell::kAdBubbleTag), nullptr);
  ASSERT_TRUE(home->getChildByTag(TanvelHomeShell::kAdBubbleTag)->isVisible());
  up(1, 600, kLine10);
  down(2, 600, kLine2);
  up(2, 600, kLine2);
  EXPECT_EQ(voices(), Calls{});
  EXPECT_EQ(home->getInstrument()->getTouchPointCount(), 0) << "no finger that has left stays in the record";
  bed.step(15);
  down(2, 600, kLine2);
  up(2, 600, kLine2);
  EXPECT_EQ(voices(), Calls{"playSimple(2, 1, 1, false)"});
}


TEST_F(HomeStringsTest, AFingerLiftedUnderTheBubbleStillEndsItsOwnPressAndTremolo) {
  AppTestBed& bed = this->bed();
  bed.hostSays("getSystemAds", engine::JniArg(R"({"home":[{"title":"Ad","link":"https://a.example/x","img":""}]})"));
  auto* home = runHome<TanvelScene_iPhone>(bed);
  ASSERT_NE(home, nullptr);
  ClassicInstrument* strings = home->getInstrument();
  startVoices();
  // Before the bubble: a rub on string 10 and a press left of string 19's bridge.
  down(1, 600, kLine10);
  move(1, 612, kLine10);
  down(2, 300, kLine19);
  EXPECT_EQ(voices(), Calls{"playSimple(31, 1, 1, true)"});
  ASSERT_TRUE(strings->getIsPressed(19));
  bed.step(65);
  ASSERT_TRUE(home->isMainPopShowing());

  // Both lifts only hide the bubble, yet each finger's own work ends.
  up(1, 612, kLine10);
  up(2, 300, kLine19);
  EXPECT_EQ(voices(), Calls{"fade(1)"}) << "the tremolo does not loop on";
  EXPECT_FALSE(strings->getIsLunzhi(10));
  EXPECT_FALSE(strings->getIsPressed(19));
  engine::Node* base = home->getChildByTag(TanvelHomeShell::kBaseLayerTag);
  EXPECT_FALSE(base->getChildByTag(ClassicInstrument::kTagSpark + 19)->isVisible());
  bed.step(15);
  down(3, 600, kLine19);
  up(3, 600, kLine19);
  EXPECT_EQ(voices(), Calls{"playSimple(19, 1, 1, false)"}) << "the next pluck sounds open, not raised";
}
// New home rows: string s's row stands at y 10 + 60 (20 - s), its line 30 up.
float rowLine(int xian) { return kH - (10 + 60 * static_cast<float>(20 - xian) + 30); }

TEST_F(HomeStringsTest, TheNewHomesRowsPlayNothingUnderTheBubbleButALiftEndsTheirTremolo) {
  AppTestBed& bed = this->bed();
  bed.hostSays("getSystemAds", engine::JniArg(R"({"home":[{"title":"Ad","link":"https://a.example/x","img":""}]})"));
  auto* home = runHome<TanvelScene_New>(bed);
  ASSERT_NE(home, nullptr);
  startVoices();
  down(1, 600, rowLine(10));
  move(1, 612, rowLine(10));
  EXPECT_EQ(voices(), Calls{"playSimple(31, 1, 1, true)"});
  bed.step(65);
  ASSERT_TRUE(home->isMainPopShowing());

  up(1, 612, rowLine(10));
  // A tap and a rub that close the bubble (and run in its fade) play nothing.
  down(2, 600, rowLine(5));
  up(2, 600, rowLine(5));
  down(3, 600, rowLine(7));
  move(3, 615, rowLine(7));
  up(3, 615, rowLine(7));
  EXPECT_EQ(voices(), Calls{"fade(1)"});
  bed.step(15);
  ASSERT_FALSE(home->isMainPopShowing());
  down(2, 600, rowLine(5));
  up(2, 600, rowLine(5));
  EXPECT_EQ(voices(), Calls{"playSimple(5, 1, 1, false)"});
}

TEST_F(HomeStringsTest, TheNewHomesRowsPlayTheirOwnPitchesInEveryTuning) {
  for (int tuning = 0; tuning < 10; ++tuning) {
    SCOPED_TRACE(testing::Message() << "tuning " << tuning);
    AppTestBed& bed = freshBed();
    bed.hostSays("getCurrentTuning", engine::JniArg(tuning));
    auto* home = runHome<TanvelScene_New>(bed);
    ASSERT_NE(home, nullptr);
    startVoices();

    // A tap on string 10 folds the open panel and plucks on lifting; then its
    // slider bends the voice a semitone.
    EXPECT_TRUE(home->areMenusShown());
    down(1, 600, rowLine(10));
    EXPECT_FALSE(home->areMenusShown());
    up(1, 600, rowLine(10));
    down(2, 90, rowLine(10));
    move(2, 194, rowLine(10));
    up(2, 194, rowLine(10));
    EXPECT_EQ(voices(), Calls({"playSimple(10, 1, 1, false)", "setSoundPitch(1, 1.05946)", "setSoundPitch(1, 1)"}));
  }
}

TEST_F(HomeStringsTest, TheNewHomeReKeysItsRowsAndKeepsItsSpacingWhenTheSettingsPageCloses) {
  AppTestBed& bed = this->bed();
  auto* home = runHome<TanvelScene_New>(bed);
  ASSERT_NE(home, nullptr);
  NewHomeStringStack* stack = home->getStringStack();
  engine::Node* rows = stack->getRowContainer();
  auto* row0 = dynamic_cast<XianLayer*>(rows->getChildByTag(NewHomeStringStack::kTagFirstRow));
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(pictureOf(row0->getChildByTag(XianLayer::kTagNote)), "num_note_1--.png");

  // Two fingers in the strip spread by 40: the rows part by 10 more.
  bed.harness.touchDown(1, 50, 400);
  bed.harness.touchDown(2, 50, 600);
  engine::Director::instance().getView().touchesInDesignUnits(engine::TouchPhase::Moved, {1, 2}, {{50, 380}, {50, 620}});
  bed.harness.touchUp(1, 50, 380);
  bed.harness.touchUp(2, 50, 620);
  bed.step();
  EXPECT_EQ(stack->getXianDistance(), 10);
  EXPECT_EQ(row0->getPositionY(), 10 + 70 * 20);

  bed.hostSays("homePageType", engine::JniArg(2));
  bed.hostSays("getCurrentTuning", engine::JniArg(1));
  HostCallbacks::onSettingEnd();
  bed.step();
  EXPECT_EQ(stack->getRowContainer(), rows) << "the stack is re-keyed, not rebuilt";
  EXPECT_EQ(pictureOf(row0->getChildByTag(XianLayer::kTagNote)), "num_note_5---.png");
  EXPECT_EQ(stack->getXianDistance(), 10);
  EXPECT_EQ(row0->getPositionY(), 10 + 70 * 20);
  // The rebuilt sliders still stretch with the spacing.
  EXPECT_FLOAT_EQ(row0->getChildByTag(XianLayer::kTagSlider)->getContentSize().height, 70.0f / 60 * 48);
}

}  // namespace
