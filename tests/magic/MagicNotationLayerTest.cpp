// The magic score panel driven by scripted judgements: counts, combo and
// total, the rows' column folding and spreading, the judgement picture, and
// clearing before a run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "magic/MagicNotationLayer.h"

namespace {

constexpr TapType P = TapTypePerfect;
constexpr TapType G = TapTypeGreat;
constexpr TapType D = TapTypeGood;
constexpr TapType M = TapTypeMiss;

// Each test judges a real panel in a running scene through showTapResultTip, then reads its
// counters and its rows, tagged 502 for the combo down to 506 for the Misses. With an edge of 20
// the column is measured from kTop = 1260.
class MagicNotationLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Search paths have to be set before create, since a panel built without them has no rows and
    // no total label. The edge comes first too, because the expected row positions are measured
    // from it.
    for (const char* folder : {"Pic/TanvelScenePic/play", "Pic/Other"}) engine::Files::instance().addSearchPath(folder);
    PlatformUtils::getInstance()->setEdgeTB(kEdge);
    panel = MagicNotationLayer::create(720, 1280, {0, 0, 0, 0}, 5, 16);
    ASSERT_NE(panel, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(panel, 20, 20);
    harness.director().runWithScene(scene);
    harness.step();
  }
  // The edge lives in a shared instance, so it goes back to 0 for later tests.
  void TearDown() override { PlatformUtils::getInstance()->setEdgeTB(0); }

  void judge(const std::vector<TapType>& taps) {
    for (TapType tap : taps) panel->showTapResultTip(tap);
  }
  // A missing label gives "?", which equals no expected count, so the comparison fails with
  // readable text. The row itself must exist.
  std::string countOf(int tag) const {
    auto* label = dynamic_cast<engine::Label*>(panel->getRow(tag)->getChildByTag(MagicNotationLayer::kTagRowCount));
    return label ? label->getString() : "?";
  }
  std::vector<std::string> allCounts() const {
    std::vector<std::string> counts;
    for (int tag = 502; tag <= 506; ++tag) counts.push_back(countOf(tag));
    return counts;
  }
  std::vector<int> rowOpacities() const {
    std::vector<int> opacities;
    for (int tag = 502; tag <= 506; ++tag) opacities.push_back(panel->getRow(tag)->getOpacity());
    return opacities;
  }
  float rowY(int tag) const { return panel->getRow(tag)->getPositionY(); }
  int judgementPictures() const { return static_cast<int>(panel->getJudgementLayer()->getChildrenCount()); }

  static constexpr float kEdge = 20;
  static constexpr float kTop = 1280 - kEdge;
  engine::testing::Harness harness;
  MagicNotationLayer* panel = nullptr;
};

TEST_F(MagicNotationLayerTest, ScriptedJudgementsCountAndScore) {
  struct Step {
    const char* why;
    std::vector<TapType> taps;
    int64_t total;
    int combo, maxCombo;
  };
  // The steps run on one panel and build on each other: 170, then 30, 50, 0 and 10 make 260. A
  // combo that was broken restarts at 1, which is why the fourth Perfect earns 50 and not 60.
  const Step steps[] = {
      {"three Perfects: 50 + 60 + 60", {P, P, P}, 170, 3, 3},
      {"a Great adds its 30 and ends the combo", {G}, 200, 0, 3},
      {"the next Perfect earns its base again", {P}, 250, 1, 3},
      {"a Miss adds nothing; the highest combo stays", {M}, 250, 0, 3},
      {"a Good adds 10", {D}, 260, 0, 3},
      {"no matching note changes nothing", {TapTypeNone}, 260, 0, 3},
  };
  for (const Step& s : steps) {
    judge(s.taps);
    EXPECT_EQ(panel->total, s.total) << s.why;
    EXPECT_EQ(panel->combo, s.combo) << s.why;
    EXPECT_EQ(panel->maxCombo, s.maxCombo) << s.why;
  }
  EXPECT_EQ(panel->perfect, 4);
  EXPECT_EQ(panel->great, 1);
  EXPECT_EQ(panel->good, 1);
  EXPECT_EQ(panel->miss, 1);
  // Row 502 shows the highest combo, 3, although the running combo is 0 by now.
  EXPECT_EQ(allCounts(), (std::vector<std::string>{"3", "4", "1", "1", "1"}));
  EXPECT_EQ(panel->getTotalLabel()->getString(), "260");

  // Twenty Perfects in a row: the twentieth earns 75.
  panel->clearAllNotes();
  judge(std::vector<TapType>(20, P));
  // 50 for the first, 18 times 60 for the next eighteen and 75 for the twentieth make 1205.
  EXPECT_EQ(panel->total, 1205);
  EXPECT_EQ(panel->getTotalLabel()->getString(), "1,205");
  EXPECT_EQ(panel->maxCombo, 20);

  // The caption stays 8 left of the total as it grows.
  panel->total = 1234567 - 75;
  judge({P});
  EXPECT_EQ(panel->getTotalLabel()->getString(), "1,234,567");
  EXPECT_FLOAT_EQ(panel->getScoreCaption()->getPositionX(), panel->getTotalLabel()->getBoundingBox().getMinX() - 8);
}

TEST_F(MagicNotationLayerTest, TheChangedRowTakesTheTopAndTheOthersCloseUp) {
  panel->clearAllNotes();
  harness.step(60);
  // Folded at the start: only the combo row shows, at the top slot.
  EXPECT_EQ(rowOpacities(), (std::vector<int>{255, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(rowY(502), kTop - 38);

  judge({G});
  harness.step(60);
  EXPECT_EQ(panel->getTopRow(), panel->getRow(504));
  EXPECT_EQ(rowOpacities(), (std::vector<int>{0, 0, 255, 0, 0}));
  // Rows before the top keep their slot index, the rows after move up one.
  EXPECT_FLOAT_EQ(rowY(504), kTop - 38);
  // With row 504 on top, the others fill slots 42 apart from kTop - 84 down. Rows 505 and 506 go
  // from index 3 and 4 to 2 and 3, so 506 lies 84 + 3 * 42 = 210 below kTop.
  EXPECT_FLOAT_EQ(rowY(502), kTop - 84);
  EXPECT_FLOAT_EQ(rowY(503), kTop - 126);
  EXPECT_FLOAT_EQ(rowY(505), kTop - 168);
  EXPECT_FLOAT_EQ(rowY(506), kTop - 210);
  const engine::Node* count = panel->getRow(504)->getChildByTag(MagicNotationLayer::kTagRowCount);
  EXPECT_EQ(count->getOpacity(), 212);

  // A second Great leaves the column where it is.
  judge({G});
  // Row 504 is already on top, so no move may start; no frame is stepped first, as a short move
  // could end unseen.
  EXPECT_EQ(panel->getRow(504)->getNumberOfRunningActions(), 0);

  // Spread, every row shows at once; pressed twice, the column folds again.
  panel->getFoldToggle()->activate();
  EXPECT_TRUE(panel->isSpread());
  EXPECT_EQ(panel->getFoldToggle()->getSelectedIndex(), 1);
  EXPECT_EQ(rowOpacities(), (std::vector<int>{255, 255, 255, 255, 255}));
  // A Miss while spread makes 506 the top row without hiding the others, so it is the one left
  // visible when the column folds again.
  judge({M});
  harness.step(60);
  EXPECT_EQ(rowOpacities(), (std::vector<int>{255, 255, 255, 255, 255}));
  panel->getFoldToggle()->activate();
  harness.step(60);
  EXPECT_FALSE(panel->isSpread());
  EXPECT_EQ(panel->getFoldToggle()->getSelectedIndex(), 0);
  EXPECT_EQ(rowOpacities(), (std::vector<int>{0, 0, 0, 0, 255}));
}

TEST_F(MagicNotationLayerTest, ClearingShowsZerosEvenSpreadAndTheBeatIsKept) {
  judge({P, P, G, D, M});
  panel->getFoldToggle()->activate();
  panel->clearAllNotes();
  EXPECT_EQ(allCounts(), (std::vector<std::string>(5, "0")));
  EXPECT_EQ(panel->getTotalLabel()->getString(), "0");
  EXPECT_EQ(panel->total, 0);
  EXPECT_EQ(panel->maxCombo, 0);
  EXPECT_TRUE(panel->isSpread());
  EXPECT_EQ(judgementPictures(), 0);

  // The beat is 256 from a note with a length, and stays so without one.
  engine::RefVector<SongBook> notes;
  auto* quarter = new SongBook();
  quarter->duration = 256;
  quarter->durationTime = 0.5f;
  notes.pushBack(quarter);
  // The vector holds its own reference, so it alone keeps the note alive while the note is changed
  // through the pointer below.
  quarter->release();
  judge({P});
  panel->resetMeaseAndNotes(notes, 0, 0);
  EXPECT_EQ(panel->total, 0);
  EXPECT_FLOAT_EQ(panel->getPreDetectBeat(), 256);
  // Zero duration and zero time give no beat to derive, so the last one has to stay, as with an
  // empty list.
  quarter->duration = 0;
  quarter->durationTime = 0;
  panel->resetMeaseAndNotes(notes, 0, 0);
  EXPECT_FLOAT_EQ(panel->getPreDetectBeat(), 256);
  panel->resetMeaseAndNotes(engine::RefVector<SongBook>(), 0, 0);
  EXPECT_FLOAT_EQ(panel->getPreDetectBeat(), 256);
}

TEST_F(MagicNotationLayerTest, OneJudgementPictureAtATime) {
  judge({P});
  harness.step(6);  // 0.1 s
  judge({G});
  ASSERT_EQ(judgementPictures(), 1);
  const auto* picture = dynamic_cast<engine::Sprite*>(panel->getJudgementLayer()->getChildByTag(400));
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->getScale(), 0.6f);
  // Fade in, grow, rise and fade: gone after 0.7 s.
  harness.step(41);
  // After 41 frames, about 0.68 s, the picture is still there; two more make about 0.72 s, past
  // its 0.7 s.
  EXPECT_EQ(judgementPictures(), 1);
  harness.step(2);
  EXPECT_EQ(judgementPictures(), 0);
}

// Counting does not depend on pictures: with nothing loaded the rows and the total label are null,
// yet judging, spreading and clearing still work. The two Perfects are cleared, so only the
// Great's 30 remains. A size of 0 by 0 becomes the visible size.
TEST(MagicNotationLayerBareTest, MissingPicturesAndFontsStillCount) {
  engine::testing::Harness harness;  // no search paths: nothing loads
  MagicNotationLayer* panel = MagicNotationLayer::create(0, 0, {0, 0, 0, 0}, 0, 0);
  ASSERT_NE(panel, nullptr);
  panel->showTapResultTip(TapTypePerfect);
  panel->showTapResultTip(TapTypePerfect);
  panel->spreadTypeCount(nullptr);
  panel->clearAllNotes();
  panel->showTapResultTip(TapTypeGreat);
  EXPECT_EQ(panel->total, 30);
  EXPECT_EQ(panel->getTotalLabel(), nullptr);
  EXPECT_EQ(panel->getRow(502), nullptr);
  EXPECT_EQ(panel->getContentSize(), engine::Director::instance().getVisibleSize());
}

}  // namespace
