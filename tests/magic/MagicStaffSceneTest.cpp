// The magic score view frame by frame: the ink surface above the pane, the
// glows and ripples of every struck note in the song's key, the practice
// button and the return, and the ways out. What it shares with the classic
// score view (requests, dialogs, stepping) is tested there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/render/GridNode.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicPlayPracticeScene.h"
#include "magic/MagicStaffScene.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/XianPitch.h"
#include "score/ExitDialog.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/practice/PracticeSceneSupport.h"
#include "tests/score/StaffTestSupport.h"

namespace {

using stafftest::ReaderSong;
using Lines = std::vector<std::string>;

class MagicStaffSceneTest : public stafftest::StaffSceneTest {
 protected:
  MagicStaffScene* openMagic(CategorySong* song = nullptr) {
    if (!song) song = makeSong();
    engine::Director::instance().pushScene(MagicStaffScene::createScene(song));
    song->release();
    tick(1, 0);
    return magic();
  }
  static MagicStaffScene* magic() { return dynamic_cast<MagicStaffScene*>(staff()); }
  static long stack() { return engine::Director::instance().getSceneStackSize(); }
  int glows() const {
    int n = 0;
    for (engine::Node* child : magic()->getChildren()) {
      const int tag = child->getTag();
      n += tag >= MagicStaffScene::kGlowTag && tag <= MagicStaffScene::kGlowTag + 20 ? 1 : 0;
    }
    return n;
  }
  std::vector<engine::Node*> poems() const {
    std::vector<engine::Node*> found;
    for (engine::Node* child : magic()->getChildren()) {
      if (child->getLocalZOrder() == MagicStaffScene::kPoemZ) found.push_back(child);
    }
    return found;
  }
  Lines notices() const { return bed.calls({"onSongLibPlayEnd", "onBoutiqueCourseEnd"}); }
};

TEST_F(MagicStaffSceneTest, TheSurfaceStandsAboveThePaneAndTheBar) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}});
  ASSERT_NE(openMagic(), nullptr);
  engine::Layer* surface = magic()->getSurface();
  ASSERT_NE(surface, nullptr);
  const auto* background = dynamic_cast<engine::Sprite*>(surface->getChildByTag(MagicStaffScene::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getPosition(), engine::Vec2(360, 640 + 280));
  ASSERT_NE(magic()->getGridNode(), nullptr);
  EXPECT_EQ(magic()->getGridNode()->getChildrenCount(), 1);
  engine::Sprite* painting = magic()->getPainting();
  ASSERT_NE(painting, nullptr);
  EXPECT_EQ(painting->getOpacity(), 0);
  // It covers the surface above the pane, its lower left corner on the pane's top.
  EXPECT_GE(painting->getContentSize().width * painting->getScale(), 720);
  EXPECT_FLOAT_EQ(painting->getPositionY() - painting->getContentSize().height * painting->getScale() / 2, 560);
  const engine::Node* top = surface->getChildByTag(MagicStaffScene::kTopMaskTag);
  const engine::Node* bottom = surface->getChildByTag(MagicStaffScene::kBottomMaskTag);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(top->getPosition(), engine::Vec2(360, 1280));
  EXPECT_EQ(bottom->getPosition(), engine::Vec2(360, 560));
  EXPECT_FLOAT_EQ(bottom->getScaleX(), background->getScaleX());

  // The first poem is the first picture of its group, and one shows at a time.
  ASSERT_EQ(poems().size(), 1u);
  EXPECT_EQ(poems()[0]->getTag(), 3);
  EXPECT_NE(magic()->getChildByTag(StaffViewLayer::kTag), nullptr);
  EXPECT_NE(magic()->getChildByTag(TanvelStaffScene::kBarTag), nullptr);
  tick(700);  // past two poems
  EXPECT_EQ(poems().size(), 1u);
}

TEST_F(MagicStaffSceneTest, AChordMakesAGlowAndARippleForEachNoteAndBrightensThePainting) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}, {52, 6, 0.0f, 0.5f}, {54, 7, 0.01f, 0.5f}, {57, 8, 1.0f, 1.5f}});
  ASSERT_NE(openMagic(), nullptr);
  magic()->onPlayButton();  // paused: the buttons step
  takeVoices();
  magic()->onNextNoteButton();
  EXPECT_EQ(glows(), 3);
  for (int s : {5, 6, 7}) EXPECT_NE(magic()->getChildByTag(MagicStaffScene::kGlowTag + s), nullptr) << s;
  EXPECT_EQ(magic()->getPainting()->getOpacity(), 45);
  EXPECT_EQ(magic()->getGridNode()->getNumberOfRunningActions(), 1);  // each ripple replaced the one before
  EXPECT_EQ(takeVoices().size(), 3u);

  // The glows flare and go; the ripple ends and leaves no grid behind.
  tick(90);
  EXPECT_EQ(glows(), 0);
  EXPECT_EQ(magic()->getGridNode()->getNumberOfRunningActions(), 0);
  EXPECT_EQ(magic()->getGridNode()->getGrid(), nullptr);
  EXPECT_LT(magic()->getPainting()->getOpacity(), 45);
  // Never brighter than 164: a ripple adds only while it is at most 149.
  for (int i = 0; i < 20; ++i) magic()->waterRippleWithPoint({360, 900});
  EXPECT_LE(magic()->getPainting()->getOpacity(), 164);
  EXPECT_GT(magic()->getPainting()->getOpacity(), 149);
}

TEST_F(MagicStaffSceneTest, NotesSoundInTheSongsKeyWithTheirPresses) {
  const int open7 = noteOfXian(ModeTypeMajor, -1, 7);
  ReaderSong song({{open7 + 2, 7, 0.0f, 0.5f}, {open7 + 3, 7, 0.5f, 1.0f}, {open7, 7, 1.0f, 1.5f}}, -1);
  ASSERT_NE(openMagic(), nullptr);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 3);
  EXPECT_EQ(TanvelStaffScene::getStringPitchIndex(7), 13);
  ASSERT_TRUE(tickUntil([&] { return magic()->getNoteIndex() >= 3; }));
  // Two above: ratio[13 + 2]; three above sounds the open string, as does the open note.
  EXPECT_EQ(takeVoices(), (Lines{"playSimple(7, 1.18921, 1, false)", "playSimple(7, 1.05946, 1, false)",
                                 "playSimple(7, 1.05946, 1, false)"}));
}

// Tremolo voices come from the bank after the 21 plain samples.
TEST_F(MagicStaffSceneTest, ASecondFingerShakeFadesTheFirstAndEveryShakeEndsOnTimeEvenPaused) {
  ReaderSong song({{54, 7, 0.0f, 0.5f, "Finger shake"}, {54, 7, 0.5f, 1.0f, "Finger shake"}, {50, 5, 3.0f, 3.5f}});
  ASSERT_NE(openMagic(), nullptr);
  tick();
  EXPECT_EQ(takeVoices(), Lines{"playSimple(28, 1, 1, true)"});
  EXPECT_TRUE(magic()->isStringShaking(7));
  // A long frame across the boundary: the second tremolo starts before the
  // shake clock has seen the first one end, which is faded out first.
  ASSERT_TRUE(tickUntil([&] { return magic()->getPlayTime() > 0.45f; }));
  tick(1, 0.05f);
  EXPECT_EQ(takeVoices(), Lines{"playSimple(28, 1, 1, true)"});
  magic()->onPlayButton();
  tick(40);
  EXPECT_FALSE(magic()->isStringShaking(7));
  tick(60);  // the voice engine's fades run out
  const Lines stops = bed.calls({"stopSound"});
  EXPECT_NE(std::find(stops.begin(), stops.end(), "stopSound(1)"), stops.end());
  EXPECT_NE(std::find(stops.begin(), stops.end(), "stopSound(2)"), stops.end());
}

TEST_F(MagicStaffSceneTest, GlowsLieOnTheirStringsLineRightOfTheBridgeLine) {
  ReaderSong song({{50, 0, 0.0f, 0.5f}, {62, 20, 0.0f, 0.5f}});
  const float e = 24;
  PlatformUtils::getInstance()->setEdgeTB(e);
  ASSERT_NE(openMagic(), nullptr);
  magic()->onPlayButton();
  const float h = (1280 - 560 - e) / 21;
  const auto bridge = [&](float y) { return 480 - (y - 560) * (480 - 180) / (1280 - e - 560); };
  for (int i = 0; i < 40; ++i) {
    for (int s : {0, 20}) {
      SCOPED_TRACE(s);
      SongBook* note = song.at(s == 0 ? 0 : 1);
      magic()->removeChildByTag(MagicStaffScene::kGlowTag + s);
      magic()->appearEmitterWithNote(note);
      const engine::Node* glow = magic()->getChildByTag(MagicStaffScene::kGlowTag + s);
      ASSERT_NE(glow, nullptr);
      const float line = s == 0 ? 1280 - e : 560 + h;
      EXPECT_LE(std::abs(glow->getPositionY() - line), h / 2 + 0.01f);
      EXPECT_GE(glow->getPositionX(), bridge(line) - 0.01f);
      EXPECT_LE(glow->getPositionX(), 720);
    }
  }
  // A note off the strings makes nothing.
  ReaderSong off({{50, 21, 0.0f, 0.5f}});
  const int before = glows();
  magic()->appearEmitterWithNote(off.at(0));
  EXPECT_EQ(glows(), before);
}

TEST_F(MagicStaffSceneTest, ThePracticeButtonOpensMagicPracticeOnTheReadSongAndTheReturnRebuildsTheSurface) {
  engine::Files::instance().writeStringToFile(tanvel::testing::practiceSongText(),
                                              bed.harness.writablePath() + "tanvel_9001.xml");
  ASSERT_TRUE(MusicXMLParser::getInstance()->parseNotesFromMusicXML("tanvel_9001.xml", 1));
  ASSERT_NE(openMagic(), nullptr);
  magic()->getSurface()->setName("built at the first entry");
  tick(100);
  EXPECT_GT(magic()->getNoteIndex(), 0);
  bed.clearCalls();

  magic()->onStaffViewBtn(StaffViewLayer::kPracticeTag);
  tick();
  auto* practice = dynamic_cast<MagicPlayPracticeScene*>(
      engine::Director::instance().getRunningScene()->getChildren().at(0));
  ASSERT_NE(practice, nullptr);
  EXPECT_EQ(practice->getFrom(), MagicPlayPracticeScene::kFromStaff);
  EXPECT_EQ(practice->getXmlPath(), "");
  EXPECT_EQ(practice->getParagraphCount(), 3);
  EXPECT_EQ(bed.events().back(), "SongsExercise/");

  practice->onParagraphExit();
  tick(1, 0);
  tick(1, 0);
  ASSERT_NE(magic(), nullptr);
  EXPECT_EQ(notices(), Lines{});
  EXPECT_EQ(magic()->getSurface()->getName(), "");
  // Surface, poem, pane and bar, besides a glow left flaring when the push came.
  EXPECT_EQ(static_cast<int>(magic()->getChildrenCount()) - glows(), 4);
  ASSERT_EQ(poems().size(), 1u);
  EXPECT_EQ(poems()[0]->getTag(), 3);
  EXPECT_EQ(magic()->getNoteIndex(), 0);
  ASSERT_TRUE(tickUntil([&] { return glows() > 0; }, 10));
}

TEST_F(MagicStaffSceneTest, LeavingOnceWithTheHostsNoticeAndASongWithoutNotesLeavesAtOnce) {
  {
    ReaderSong song({{50, 5, 0.0f, 0.5f}});
    ASSERT_NE(openMagic(makeSong("", "42", "15")), nullptr);
    bed.clearCalls();
    bed.harness.backKey();
    tick();
    ASSERT_NE(magic()->getChildByTag(ExitDialog::kTag), nullptr);
    magic()->onExitConfirm();
    magic()->onExitConfirm();
    tick(2);
    EXPECT_EQ(stack(), 1);
    EXPECT_EQ(notices(), Lines{"onBoutiqueCourseEnd()"});
  }
  stafftest::clearReader();
  bed.clearCalls();
  openMagic();
  tick(2);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(toasts(), Lines{"歌曲打开失败，请稍后再试"});
  EXPECT_EQ(notices(), Lines{"onSongLibPlayEnd()"});
}

}  // namespace

TEST_F(MagicStaffSceneTest, TheScoreViewWithAChordStruckDrawsAWholeScreen) {
  ReaderSong song({{50, 5, 0.0f, 0.5f}, {52, 6, 0.0f, 0.5f}, {54, 7, 0.01f, 0.5f}, {57, 8, 1.0f, 1.5f}});
  ASSERT_NE(openMagic(), nullptr);
  magic()->onPlayButton();
  magic()->onNextNoteButton();
  tick(10);
  const std::vector<std::string> problems = tanvel::testing::drawScreen("magic-score-view");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
