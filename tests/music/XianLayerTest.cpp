/*
 * Drives one string's row with scripted touches and checks the host calls it sends, its child
 * nodes and the rules for its layout and note pictures. The fixture puts the rows of strings 5 and
 * 6 in a running scene. A test touches the screen through harness_, steps frames where an action
 * or a fade has to run, and reads the sent calls with take(), which also empties the log, so a
 * check sees only what was sent since the previous take(). The rule tests at the end skip the
 * fixture and call XianLayer's static functions directly.
 */
#include "music/XianLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TanvelAudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "music/XianConstants.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// Rows stand in a scene at y 600 (string 5) and 660 (string 6), so string 5's
// line is at y 630 on screen; the frame is 720 units wide, the bridge at 432.
class XianLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addStringPictureFolders();
    // The host is replaced before the audio engine is reset and made again, so the new engine
    // starts against the fresh host.
    host_ = &tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    TanvelAudioEngine::getInstance();
    engine::Scene* scene = engine::Scene::create();
    row_ = XianLayer::create(5, 720, 0);
    row_->setPosition(0, 600);
    scene->addChild(row_);
    // The neighbouring row would send calls of its own if it took string 5's touches; the exact
    // call lists in the tests rule that out.
    XianLayer* above = XianLayer::create(6, 720, 0);
    above->setPosition(0, 660);
    scene->addChild(above);
    harness_.director().runWithScene(scene);
    harness_.step();
  }
  void TearDown() override { TanvelAudioEngine::resetForTests(); }

  Calls take() { return tanvel::testing::takeCallLines(*host_); }

  // These helpers look the child up by tag on each call, so they still find the right node after
  // updateStave has rebuilt the row.
  engine::Node* part() const { return row_->getChildByTag(XianLayer::kTagSoundingPart); }
  engine::Node* spark() const { return row_->getChildByTag(XianLayer::kTagSpark); }
  engine::Node* slider() const { return row_->getChildByTag(XianLayer::kTagSlider); }
  long rubMarks() const {
    long n = 0;
    // Rub marks are told from the fixed children by their z order; the comparison adds 1 or 0.
    for (engine::Node* child : row_->getChildren()) n += child->getLocalZOrder() == XianLayer::kZRubMark;
    return n;
  }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost* host_ = nullptr;
  XianLayer* row_ = nullptr;
};

// Touch operations on string 5's row: y is relative to its string line.
struct Op {
  enum Kind { Down, Move, Up, Cancel } kind;
  int id;
  float x;
  // Added to 630 to give the screen y. An offset of 20 is still on the string, while 27 has left
  // it.
  float dy;
  Calls calls;  // sent by this operation
};

TEST_F(XianLayerTest, GesturesOnTheSoundingPartPluckAndRubTheString) {
  const Calls pluck = {"playSimple(5, 1, 1, false)"};
  const Calls tremolo = {"playSimple(26, 1, 1, true)"};
  struct Gesture {
    const char* name;
    std::vector<Op> ops;
    // Whether a tremolo should still sound after the last operation. It also decides if a fade is
    // expected on the next frame.
    bool tremoloAfter;
  };
  // With the bridge at 432, x 500 is on the sounding part and 420 is off it. A level move of 15
  // starts a tremolo, while moves of 5 do not, nor does a move of 15 across and 40 up. The slider
  // finger goes down at x 50, inside the knob, whose right edge rests at 96.
  const Gesture gestures[] = {
      {"a tap plucks once, when the finger lifts", {{Op::Down, 1, 500, 0, {}}, {Op::Up, 1, 500, 0, pluck}}, false},
      {"a tap left of the bridge is silent", {{Op::Down, 1, 300, 0, {}}, {Op::Up, 1, 300, 0, {}}}, false},
      {"sliding off plucks on leaving, not again on lifting",
       {{Op::Down, 1, 500, 0, {}}, {Op::Move, 1, 495, 0, {}}, {Op::Move, 1, 420, 0, pluck}, {Op::Up, 1, 380, 0, {}}},
       false},
      {"leaving across the string plucks",
       {{Op::Down, 1, 500, 0, {}}, {Op::Move, 1, 500, 27, pluck}, {Op::Up, 1, 500, 27, {}}}, false},
      {"sliding on and lifting plucks once",
       {{Op::Down, 1, 400, 0, {}}, {Op::Move, 1, 450, 0, {}}, {Op::Up, 1, 450, 0, pluck}}, false},
      {"a cancelled touch plucks like a lift", {{Op::Down, 1, 500, 0, {}}, {Op::Cancel, 1, 500, 0, pluck}}, false},
      {"small moves do not rub",
       {{Op::Down, 1, 500, 0, {}}, {Op::Move, 1, 505, 0, {}}, {Op::Move, 1, 510, 0, {}}, {Op::Up, 1, 510, 0, pluck}},
       false},
      {"a steep move does not rub",
       {{Op::Down, 1, 500, -20, {}}, {Op::Move, 1, 515, 20, {}}, {Op::Up, 1, 515, 20, pluck}}, false},
      {"a rub starts one tremolo and lifting fades it without a pluck",
       {{Op::Down, 1, 500, 0, {}},
        {Op::Move, 1, 515, 0, tremolo},
        {Op::Move, 1, 530, 2, {}},
        {Op::Move, 1, 700, 0, {}},
        {Op::Up, 1, 700, 0, {}}},
       false},
      {"rubbing off the string ends no tremolo and plucks nothing",
       {{Op::Down, 1, 500, 0, {}}, {Op::Move, 1, 515, 0, tremolo}, {Op::Move, 1, 300, 0, {}}}, true},
      {"lifting the slider finger leaves another finger's tremolo sounding",
       {{Op::Down, 2, 50, 0, {}}, {Op::Down, 1, 500, 0, {}}, {Op::Move, 1, 515, 0, tremolo}, {Op::Up, 2, 50, 0, {}}},
       true},
      {"another finger lifting anywhere ends the tremolo",
       {{Op::Down, 1, 500, 0, {}},
        {Op::Move, 1, 515, 0, tremolo},
        {Op::Down, 2, 200, -400, {}},
        {Op::Up, 2, 200, -400, {}}},
       false},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    // gtest has already run SetUp once; running it again after a reset gives each gesture a new
    // scene, host and audio engine. The fade check below relies on this, since it expects the
    // voice to have id 1 every time.
    harness_.reset();
    SetUp();
    for (const Op& op : g.ops) {
      const float y = 630 + op.dy;
      switch (op.kind) {
        case Op::Down: harness_.touchDown(op.id, op.x, y); break;
        case Op::Move: harness_.touchMove(op.id, op.x, y); break;
        case Op::Up: harness_.touchUp(op.id, op.x, y); break;
        case Op::Cancel: harness_.touchCancel(op.id, op.x, y); break;
      }
      EXPECT_EQ(take(), op.calls) << "after touch at " << op.x;
    }
    EXPECT_EQ(row_->getIsLunzhi(), g.tremoloAfter);
    // An ended tremolo hands its voice to the fades.
    const bool rubbed = std::any_of(g.ops.begin(), g.ops.end(), [&](const Op& op) { return op.calls == tremolo; });
    harness_.step();
    const Calls next = take();
    if (rubbed && !g.tremoloAfter) {
      ASSERT_EQ(next.size(), 1u);
      // rfind from position 0 can match only at the start, so this is a prefix check: the voice
      // must be 1, but the volume is left open.
      EXPECT_EQ(next[0].rfind("setSoundVolume(1, ", 0), 0u) << next[0];
    } else {
      // Covers plain taps as well as a tremolo that still sounds: neither has a voice to fade on
      // this frame.
      EXPECT_EQ(next, Calls{});
    }
  }
}

TEST_F(XianLayerTest, TouchedStringGreysShakesAndSettles) {
  harness_.touchDown(1, 500, 630);
  EXPECT_EQ(part()->getColor(), (engine::Color3B{155, 155, 155}));
  EXPECT_TRUE(spark()->isVisible());
  // x 420 is left of the bridge at 432, so the finger leaves the sounding part. That plucks,
  // clears the touched look and starts the shake while the finger is still down.
  harness_.touchMove(1, 420, 630);
  EXPECT_FALSE(spark()->isVisible());
  EXPECT_EQ(part()->getColor(), engine::Color3B::WHITE);

  // The pluck's shake: ten times half a unit up and down, then back on the line.
  harness_.step(1);
  EXPECT_NEAR(part()->getPositionY(), 30.0f, 0.5f);
  EXPECT_NE(part()->getPositionY(), 30.0f);
  // The shake is still running after 1 + 56 = 57 steps and has ended by step 59, with the part
  // exactly back on its line.
  harness_.step(56);
  EXPECT_NE(part()->getActionByTag(XianLayer::kShakeActionTag), nullptr);
  harness_.step(2);
  EXPECT_EQ(part()->getActionByTag(XianLayer::kShakeActionTag), nullptr);
  EXPECT_EQ(part()->getPosition(), (engine::Vec2{432, 30}));
  harness_.touchUp(1, 420, 630);

  // A tremolo shakes until it ends and leaves a fading mark under each move.
  harness_.touchDown(2, 500, 630);
  harness_.touchMove(2, 520, 630);
  harness_.touchMove(2, 540, 631);
  harness_.touchMove(2, 560, 629);
  EXPECT_EQ(rubMarks(), 3);
  for (engine::Node* child : row_->getChildren()) {
    if (child->getLocalZOrder() != XianLayer::kZRubMark) continue;
    EXPECT_EQ(pictureOf(child), "yan_ipad.png");
    // The line is at y 30 in the row and a mark may stand up to 4 units off it, so a band is
    // checked and not a point.
    EXPECT_GE(child->getPositionY(), 26.0f);
    EXPECT_LE(child->getPositionY(), 34.0f);
    EXPECT_EQ(child->getScale(), 0.3f);
  }
  harness_.step(120);
  EXPECT_NE(part()->getActionByTag(XianLayer::kShakeActionTag), nullptr);
  EXPECT_EQ(rubMarks(), 0) << "each mark waits 0.4 s, fades 0.7 s and goes";
  harness_.touchUp(2, 560, 630);
  // No frame is stepped after the lift: ending the tremolo must itself stop the shake and put the
  // part back, or it would rest slightly off its line.
  EXPECT_EQ(part()->getActionByTag(XianLayer::kShakeActionTag), nullptr);
  EXPECT_EQ(part()->getPosition(), (engine::Vec2{432, 30}));
  EXPECT_FALSE(spark()->isVisible());
}

TEST_F(XianLayerTest, SliderBendsTheLiveVoiceByUpToThreeSemitones) {
  harness_.tap(500, 630, 9);  // a live voice, id 1
  // Drops the pluck's own call, so the first drag is compared with an empty log.
  take();
  harness_.touchDown(1, 50, 630);
  EXPECT_EQ(row_->getPitchTouchId(), 1);
  harness_.touchDown(2, 60, 630);  // one finger holds the slider at a time
  EXPECT_EQ(row_->getPitchTouchId(), 1);

  // The knob moves with the finger from x 96, within 96 to 314.
  struct Drag {
    float fingerX;
    float knobX;
    int step;
    Calls calls;
  };
  // A move adds the finger's change since its last move to the knob and then clamps it: 50 to 119
  // gives 96 + 69 = 165. Overshoot is not remembered. At 600 the knob is held at 314, and going
  // back 10 to 590 gives 304 at once. Steps begin at 166, 240 and 314, so 313 is still step 2. A
  // pitch call goes out only when the step changes, with ratio 2^(step/12): step 2 gives 1.12246.
  const Drag drags[] = {
      {119, 165, 0, {}},
      {120, 166, 1, {"setSoundPitch(1, 1.05946)"}},
      {154, 200, 1, {}},
      {194, 240, 2, {"setSoundPitch(1, 1.12246)"}},
      {267, 313, 2, {}},
      {274, 314, 3, {"setSoundPitch(1, 1.18921)"}},
      {600, 314, 3, {}},  // the slider finger on the sounding part plays nothing
      {590, 304, 2, {"setSoundPitch(1, 1.12246)"}},
      {-100, 96, 0, {"setSoundPitch(1, 1)"}},
      {150, 314, 3, {"setSoundPitch(1, 1.18921)"}},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.fingerX);
    harness_.touchMove(1, d.fingerX, 630);
    EXPECT_EQ(slider()->getPositionX(), d.knobX);
    EXPECT_EQ(row_->getPitchStep(), d.step);
    EXPECT_EQ(take(), d.calls);
  }

  // A pluck while bent sounds the bent pitch; the note picture follows the step.
  harness_.tap(500, 630, 3);
  EXPECT_EQ(take(), Calls({"playSimple(5, 1.18921, 1, false)"}));
  // The open note is 1-, at index 24; three semitones up is 27, which is 2#-.
  EXPECT_EQ(pictureOf(row_->getChildByTag(XianLayer::kTagNote)), "num_note_2#-.png");

  // Letting go: knob back at rest, step 0, the live voice unbent.
  harness_.touchUp(1, 150, 630);
  EXPECT_EQ(slider()->getPositionX(), 96.0f);
  EXPECT_EQ(row_->getPitchTouchId(), -1);
  EXPECT_EQ(row_->getPitchStep(), 0);
  EXPECT_EQ(take(), Calls({"setSoundPitch(2, 1)"}));
  EXPECT_EQ(pictureOf(row_->getChildByTag(XianLayer::kTagNote)), "num_note_1-.png");
}

TEST_F(XianLayerTest, RowIsLaidOutFromItsWidthsAndKey) {
  struct Child {
    int tag;
    int z;
    engine::Vec2 position;
    engine::Vec2 anchor;
    engine::Size size;
    const char* picture;
  };
  // The bridge stands at 0.6 * 720 = 432. The left piece of string hangs from it by its right edge
  // and reaches 432 - 367 = 65; the right piece starts there and reaches 432 + 272 = 704. Both run
  // under the end pictures, which cover 31 to 71 and 680 to 720 and have higher z orders. The
  // marks at 166, 240 and 314 stand where the slider's steps begin.
  const Child children[] = {
      {10, 10, {432, 30}, {0.5f, 0.5f}, {24, 40}, "icon_yanzhu.png"},
      {101, 101, {432, 30}, {1, 0.5f}, {367, 8}, "string_grey.png"},
      {131, 131, {432, 30}, {0, 0.5f}, {272, 8}, "string_grey.png"},
      {199, 199, {71, 30}, {1, 0.7f}, {40, 60}, "icon_end_left.png"},
      {200, 200, {720, 30}, {1, 0.7f}, {40, 60}, "icon_end_right.png"},
      {151, 151, {166, 30}, {0.5f, 0.5f}, {16, 48}, "mark_pitch_change.png"},
      {152, 151, {240, 30}, {0.5f, 0.5f}, {16, 48}, "mark_pitch_change.png"},
      {153, 151, {314, 30}, {0.5f, 0.5f}, {16, 48}, "mark_pitch_change.png"},
      {231, 231, {96, 30}, {1, 0.5f}, {315, 48}, ""},
      {301, 301, {432, 30}, {0.5f, 0.5f}, {64, 64}, "spark_ipad.png"},
      {1901, 1900, {30, 30}, {0.5f, 0.5f}, {36, 48}, "num_note_1-.png"},
  };
  EXPECT_EQ(row_->getContentSize(), (engine::Size{720, 60}));
  // As many as the table has rows, so a child missing from the table fails here.
  EXPECT_EQ(row_->getChildrenCount(), 11);
  for (const Child& c : children) {
    SCOPED_TRACE(c.tag);
    engine::Node* node = row_->getChildByTag(c.tag);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getLocalZOrder(), c.z);
    EXPECT_EQ(node->getPosition(), c.position);
    EXPECT_EQ(node->getAnchorPoint(), c.anchor);
    EXPECT_EQ(node->getContentSize(), c.size);
    if (*c.picture) {
      EXPECT_EQ(pictureOf(node), c.picture);
    }
  }
  EXPECT_FALSE(spark()->isVisible());
  EXPECT_EQ(pictureOf(XianLayer::create(3, 720, 0)->getChildByTag(131)), "string_green.png");

  // The slider grows with the spacing between rows; the line stays at y + 30
  // however the home scales the row.
  row_->setPitchHeight(30);
  EXPECT_EQ(slider()->getContentSize(), (engine::Size{315, 72}));
  // The scaling keeps the line in place. At half scale, 12 screen units above 630 are 24 in the
  // row, so 642 is row y 30 + 24 = 54, and 645 is 60.
  row_->setScaleY(0.5f);
  EXPECT_EQ(row_->getXianPositionY(), 630.0f);
  harness_.tap(500, 642);  // row y 54: on the string
  harness_.tap(500, 645);  // row y 60: off it
  EXPECT_EQ(take(), Calls({"playSimple(5, 1, 1, false)"}));

  // Re-keying rebuilds the row with the slider at rest.
  slider()->setPositionX(200);
  row_->updateStave(1);
  EXPECT_EQ(pictureOf(row_->getChildByTag(XianLayer::kTagNote)), "num_note_5--.png");
  EXPECT_EQ(slider()->getPositionX(), 96.0f);
  // Still 11: the rebuild replaces the old children and does not add a second set.
  EXPECT_EQ(row_->getChildrenCount(), 11);

  part()->setColor({155, 155, 155});
  spark()->setVisible(true);
  row_->resetTips();
  EXPECT_EQ(part()->getColor(), engine::Color3B::WHITE);
  EXPECT_FALSE(spark()->isVisible());
}

TEST(XianLayerRulesTest, BridgeStandsFurtherRightOnNarrowScreens) {
  // The bridge takes 0.7 of the width at 500 and 520 but 0.6 from 523.34 up, so it drops from 364
  // to about 314 between those two widths.
  const struct {
    float width;
    float bridgeX;
  } cases[] = {{720, 432}, {500, 350}, {520, 364}, {523.34f, 0.6f * 523.34f}, {960, 576}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(XianLayer::bridgeXFor(c.width), c.bridgeX) << c.width;
}

TEST(XianLayerRulesTest, NotePictureNamesTheOpenNoteOfEveryStringInEveryKey) {
  // Five strings make an octave: in key 0, string 0 is 1--, string 5 is 1- and string 20 is 1++.
  // Keys 9 and 42 give the same names as key 0.
  const struct {
    int key;
    int xian;
    const char* name;
  } cases[] = {
      {0, 0, "num_note_1--.png"},  {0, 2, "num_note_3--.png"}, {0, 5, "num_note_1-.png"},
      {0, 20, "num_note_1++.png"}, {1, 0, "num_note_5---.png"}, {2, 0, "num_note_2--.png"},
      {3, 0, "num_note_6---.png"}, {4, 0, "num_note_3--.png"}, {9, 2, "num_note_3--.png"},
      {42, 0, "num_note_1--.png"},
  };
  const XianConstants* names = XianConstants::getInstance();
  for (const auto& c : cases) {
    // The table lists the key first, but notePictureIndex takes the string first.
    EXPECT_EQ(names->getNoteName(XianLayer::notePictureIndex(c.xian, c.key, 0)), c.name) << c.key << " " << c.xian;
  }

  // Every key, string and slider step names a picture that exists.
  engine::testing::Harness harness;
  addStringPictureFolders();
  for (int key = 0; key <= 9; ++key) {
    for (int xian = 0; xian <= 20; ++xian) {
      for (int step = 0; step <= 3; ++step) {
        const int index = XianLayer::notePictureIndex(xian, key, step);
        // Checked before the name is looked up, since an index outside the table gives an empty
        // name and a logged assertion.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, XianConstants::kNoteNameCount);
        EXPECT_NE(engine::Sprite::create(names->getNoteName(index)), nullptr) << names->getNoteName(index);
      }
    }
  }
}

TEST(XianLayerRulesTest, StringsOutsideTheInstrumentMakeNoRow) {
  engine::testing::Harness harness;
  // Taken after the harness exists, so its own objects do not count. A refused create must release
  // whatever it had built.
  const long live = engine::Ref::liveCount();
  EXPECT_EQ(XianLayer::create(21, 720, 0), nullptr);
  EXPECT_EQ(XianLayer::create(-1, 720, 0), nullptr);
  EXPECT_EQ(XianLayer::create(0, 0, 0), nullptr);
  EXPECT_EQ(engine::Ref::liveCount(), live);
}

}  // namespace
