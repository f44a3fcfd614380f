// The classic instrument's pictures: the layout on wide, narrow and inset
// screens, rebuilds, and what the strings show under the fingers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/time/Action.h"
#include "tests/home/ClassicInstrumentFixture.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using namespace tanvel::testing;
using engine::Vec2;

using Tags = std::vector<int>;

// Checks what the classic instrument draws by finding its nodes by tag or z order and reading
// their picture, place, scale, colour and running actions. Each test builds a home, then inspects
// the finished layout or plays scripted touches and steps frames to see a wobble, spark, label or
// puff come and go. The touches also list the voice commands they must send, so sound and picture
// are checked together. Touch y grows downwards and node y upwards, so expected heights are
// written as kH minus a line.
long countWithTag(const engine::Node* parent, int tag) {
  long n = 0;
  for (const engine::Node* node : parent->getChildren()) n += node->getTag() == tag;
  return n;
}

TEST_F(ClassicInstrumentTest, StringsStandOnTheirTableLinesWithBridgesShiftedToTheScreen) {
  struct Screen {
    float frameWidth;
    float frameHeight;
    float inset;
  };
  // If width() keeps the frame's proportions at a height of 1280, these screens are 720, about
  // 591, 960, 640 and 720 wide, which gives bridge shifts of 40, about -25, 160, 0 and 40. The
  // last one repeats the first with an inset, so a failure there alone points at the inset
  // handling.
  const Screen screens[] = {{1080, 1920, 0}, {1080, 2340, 0}, {1536, 2048, 0}, {1080, 2160, 0}, {1080, 1920, 40}};
  for (const Screen& screen : screens) {
    // Building shifts and rescales a table that later homes in the process reuse, so each screen
    // has to start over. The frame size and inset are then set before build(), because the layout
    // is worked out from them.
    fresh();
    harness_.director().getView().setFrameSize(screen.frameWidth, screen.frameHeight);
    PlatformUtils::getInstance()->setEdgeTB(screen.inset);
    const float w = width();
    SCOPED_TRACE(testing::Message() << "width " << w << ", inset " << screen.inset);
    build();

    const float shift = (w - 640) / 2;
    // The inset comes off both the top and the bottom, so the lines are squeezed into what remains
    // and start one inset lower. With kH at 1280, an inset of 40 gives 1200 / 1280 = 0.9375;
    // without an inset the factor is 1.
    const float squeeze = (kH - 2 * screen.inset) / kH;
    for (int s = 0; s < kTanvelStringCount; ++s) {
      SCOPED_TRACE(s);
      const XianSpan span = ClassicXianTable::kInitialXianSpan[static_cast<size_t>(s)];
      const float b = span.bridgeX + shift;
      const float y = kH - (screen.inset + squeeze * lineOf(s));
      // Strings 3, 8, 13 and 18 are green and the rest grey. Both halves are checked against the
      // same name, or a string could change colour at its bridge.
      const char* picture = s % 5 == 3 ? "string_green.png" : "string_grey.png";

      engine::Node* bridge = child(ClassicInstrument::kTagBridge + s);
      ASSERT_NE(bridge, nullptr);
      EXPECT_EQ(pictureOf(bridge), "icon_yanzhu.png");
      EXPECT_FLOAT_EQ(bridge->getPositionX(), b);
      EXPECT_FLOAT_EQ(bridge->getPositionY(), y);
      EXPECT_EQ(bridge->getLocalZOrder(), 10);

      auto* left = dynamic_cast<engine::Sprite*>(leftHalf(s));
      auto* right = dynamic_cast<engine::Sprite*>(rightHalf(s));
      ASSERT_NE(left, nullptr);
      ASSERT_NE(right, nullptr);
      EXPECT_EQ(pictureOf(left), picture);
      EXPECT_EQ(pictureOf(right), picture);
      // A half gets its length from its texture rect, not from scaling. The left one reaches from
      // the string's own left end to the bridge, the right one from the bridge to 16 units before
      // the screen's edge: on a width of 720, a bridge at 400 leaves 720 - 400 - 16 = 304.
      EXPECT_FLOAT_EQ(left->getTextureRect().size.width, b - ClassicXianTable::kXianLeftEndX[static_cast<size_t>(s)]);
      EXPECT_FLOAT_EQ(right->getTextureRect().size.width, w - b - 16);
      EXPECT_EQ(left->getTextureRect().size.height, 8);
      // The left half hangs by its right edge and the right half by its left edge, so both can
      // share the bridge's position and still meet there without overlapping.
      EXPECT_EQ(left->getAnchorPoint(), Vec2(1, 0.5f));
      EXPECT_EQ(right->getAnchorPoint(), Vec2(0, 0.5f));
      EXPECT_EQ(left->getPosition(), bridge->getPosition());
      EXPECT_EQ(right->getPosition(), bridge->getPosition());
      EXPECT_EQ(left->getLocalZOrder(), 101);
      EXPECT_EQ(right->getLocalZOrder(), 131);

      engine::Node* spark = child(ClassicInstrument::kTagSpark + s);
      ASSERT_NE(spark, nullptr);
      EXPECT_FALSE(spark->isVisible());
      // Until a finger moves it, the hidden spark waits midway between the left end of the press
      // area and the bridge. The press area scales with the width while the bridge is only
      // shifted, so the two terms must be worked out separately.
      EXPECT_FLOAT_EQ(spark->getPositionX(), (w / 720 * span.pressLeftX + b) / 2);
      EXPECT_FLOAT_EQ(spark->getPositionY(), y);
    }

    // The tag of each of these pictures is also its z order, which the loop below relies on;
    // changing a tag therefore changes what covers what.
    struct Picture {
      int tag;
      const char* name;
      Vec2 anchor;
      Vec2 position;
      float scaleY;
    };
    const float e = screen.inset;
    std::vector<Picture> pictures = {
        {ClassicInstrument::kTagWood, "bg_wood.jpg", {0.5f, 0}, {w / 2, 0}, 1},
        {ClassicInstrument::kTagLeftPanel, "bg_left.png", {0, 1}, {0, kH - e}, squeeze},
        {ClassicInstrument::kTagRightPanel, "bg_right.png", {1, 1}, {w, kH - e}, squeeze},
        {ClassicInstrument::kTagStringEndLeft, "icon_string_end_left.png", {0, 1}, {0, kH - e}, squeeze},
        {ClassicInstrument::kTagStringEndRight, "icon_string_end_right.png", {1, 1}, {w, kH - e}, squeeze},
    };
    // The four bands fill the strips that the inset leaves free. They are anchored on the inset's
    // inner edge and grow outwards from it, and unlike the panels they keep a vertical scale of 1.
    if (e > 0) {
      pictures.push_back({ClassicInstrument::kTagLeftTopBand, "bg_left_extension1.png", {0, 0}, {0, kH - e}, 1});
      pictures.push_back({ClassicInstrument::kTagRightTopBand, "bg_right_extension1.png", {1, 0}, {w, kH - e}, 1});
      pictures.push_back({ClassicInstrument::kTagLeftBottomBand, "bg_left_extension2.png", {0, 1}, {0, e}, 1});
      pictures.push_back({ClassicInstrument::kTagRightBottomBand, "bg_right_extension2.png", {1, 1}, {w, e}, 1});
    } else {
      for (int tag : {4, 5, 6, 7}) EXPECT_EQ(child(tag), nullptr) << "no inset bands without an inset";
    }
    for (const Picture& p : pictures) {
      SCOPED_TRACE(p.name);
      engine::Node* node = child(p.tag);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(pictureOf(node), p.name);
      EXPECT_EQ(node->getLocalZOrder(), p.tag);
      EXPECT_EQ(node->getAnchorPoint(), p.anchor);
      EXPECT_FLOAT_EQ(node->getPositionX(), p.position.x);
      EXPECT_FLOAT_EQ(node->getPositionY(), p.position.y);
      EXPECT_FLOAT_EQ(node->getScaleY(), p.scaleY);
    }
    // The phoenix stays out of the table because it scales evenly in both directions and sits at
    // fractions of the screen. It follows the width alone, so an inset neither squeezes nor moves
    // it.
    engine::Node* phoenix = child(ClassicInstrument::kTagPhoenix);
    ASSERT_NE(phoenix, nullptr);
    EXPECT_EQ(pictureOf(phoenix), "bg_phenix.png");
    EXPECT_FLOAT_EQ(phoenix->getScale(), w / 870);
    EXPECT_FLOAT_EQ(phoenix->getPositionX(), 0.58f * w);
    EXPECT_FLOAT_EQ(phoenix->getPositionY(), 0.57f * kH);
    EXPECT_EQ(phoenix->getLocalZOrder(), 1);
  }
}

TEST_F(ClassicInstrumentTest, RebuildsAndLaterHomesKeepOneOfEachPictureWhereItWas) {
  // An inset is needed for tags 4 to 7 to exist at all, and it makes a second squeeze of the lines
  // visible: applied twice, it would move every bridge.
  PlatformUtils::getInstance()->setEdgeTB(40);
  build(0, true, true);
  const Vec2 bridge0 = child(ClassicInstrument::kTagBridge)->getPosition();
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    instrument_->addTanvel();
    instrument_->changeUI();
    for (int s = 0; s < kTanvelStringCount; ++s) instrument_->initNoviceTips(s);
  }
  for (int s = 0; s < kTanvelStringCount; ++s) {
    for (int tag : {ClassicInstrument::kTagBridge + s, ClassicInstrument::kTagLeftHalf + s,
                    ClassicInstrument::kTagRightHalf + s, ClassicInstrument::kTagSpark + s,
                    ClassicInstrument::kTagNoviceLabel + s}) {
      // Adding without removing the old node would leave up to four of a picture after the three
      // rebuilds, stacked exactly on each other and so hard to notice on screen.
      EXPECT_EQ(countWithTag(base_, tag), 1) << "tag " << tag;
    }
  }
  for (int tag : {1, 2, 3, 4, 5, 6, 7, ClassicInstrument::kTagPhoenix, 199, 200}) {
    EXPECT_EQ(countWithTag(base_, tag), 1) << "tag " << tag;
  }
  EXPECT_EQ(child(ClassicInstrument::kTagBridge)->getPosition(), bridge0);

  // A second classic home in the same process starts from the shifted,
  // rescaled table and moves nothing again.
  instrument_->release();
  instrument_ = nullptr;
  build();
  EXPECT_EQ(child(ClassicInstrument::kTagBridge)->getPosition(), bridge0);
  // With kH at 1280 the squeeze is 0.9375, so a line at 58 lands at 40 + 54.375 = 94.375, and one
  // at 1220 at 40 + 1143.75 = 1183.75. Squeezing twice would miss both.
  EXPECT_FLOAT_EQ(bridge0.y, kH - 94.375f);
  EXPECT_FLOAT_EQ(child(ClassicInstrument::kTagBridge + 20)->getPositionY(), kH - 1183.75f);
}

TEST_F(ClassicInstrumentTest, NoviceLabelsNameTheOpenStringsOnTheirBridges) {
  build(9, true, true);
  for (int s = 0; s < kTanvelStringCount; ++s) {
    engine::Node* label = child(ClassicInstrument::kTagNoviceLabel + s);
    ASSERT_NE(label, nullptr) << s;
    EXPECT_EQ(label->getLocalZOrder(), 1800);
    EXPECT_EQ(label->getPosition(), child(ClassicInstrument::kTagBridge + s)->getPosition());
  }
  // Tuning 9 names string 2 with a 4 where tuning 0 has a 3, so this fails if the labels ignore
  // the chosen tuning.
  EXPECT_EQ(pictureOf(child(ClassicInstrument::kTagNoviceLabel + 2)), "num_note_4--.png");
  EXPECT_EQ(pictureOf(child(ClassicInstrument::kTagNoviceLabel + 20)), "num_note_1++.png");

  // An index of 21 or more asks for the pressed label: 21 + 2 is string 2 under a press, hence the
  // sharp. The tip uses the small picture and the flash the large one.
  EXPECT_EQ(instrument_->getTipLabel(21 + 2), "num_note_4#--.png");
  EXPECT_EQ(instrument_->getFlashLabel(21 + 2), "num_note_4#--_ipad.png");
}

TEST_F(ClassicInstrumentTest, APluckWobblesTheRightHalfAndFlashesTheLargeLabel) {
  build();
  const float y10 = lineOf(10);
  const float rest = kH - y10;
  run({Op::Down, 1, kPluckX, y10, {}});
  EXPECT_EQ(rightHalf(10)->getColor(), engine::Color3B(155, 155, 155)) << "the touched half greys";
  run({Op::Up, 1, kPluckX, y10, {pluck(10)}});
  EXPECT_EQ(rightHalf(10)->getColor(), engine::Color3B::WHITE);

  std::vector<engine::Node*> flashes = childrenAtZ(base_, ClassicInstrument::kZLabel);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(pictureOf(flashes[0]), "num_note_1_ipad.png");
  EXPECT_EQ(flashes[0]->getPosition(), child(ClassicInstrument::kTagBridge + 10)->getPosition());

  // Up and down half a unit, 0.048 s a leg, ten times: 0.96 s.
  float lowest = rest, highest = rest;
  // Taking a step as a sixtieth of a second, 56 steps are about 0.93 s, just inside the 0.96 s of
  // the wobble, and the three further steps below pass its end. A leg lasts less than three
  // frames, so the sampled extremes may miss the true ones; hence the tolerance.
  for (int frame = 0; frame < 56; ++frame) {
    harness_.step();
    lowest = std::min(lowest, rightHalf(10)->getPositionY());
    highest = std::max(highest, rightHalf(10)->getPositionY());
  }
  EXPECT_NEAR(highest, rest + 0.5f, 0.05f);
  EXPECT_NEAR(lowest, rest - 0.5f, 0.05f);
  EXPECT_NE(rightHalf(10)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr);
  harness_.step(3);
  EXPECT_EQ(rightHalf(10)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr);
  // The comparison is exact because any remainder would add up, and the string would creep away
  // from its bridge pluck after pluck.
  EXPECT_EQ(rightHalf(10)->getPositionY(), rest);
  EXPECT_TRUE(childrenAtZ(base_, ClassicInstrument::kZLabel).empty()) << "the flash lasts 0.5 s";
}

TEST_F(ClassicInstrumentTest, APressShowsTheSparkAtTheFingerAndGreysTheLeftHalf) {
  build();
  const float y5 = lineOf(5), y12 = lineOf(12);
  run({Op::Down, 1, kPressX, y5, {}});
  engine::Node* spark = child(ClassicInstrument::kTagSpark + 5);
  EXPECT_TRUE(spark->isVisible());
  EXPECT_EQ(spark->getPositionX(), kPressX);
  EXPECT_EQ(leftHalf(5)->getColor(), engine::Color3B(155, 155, 155));
  EXPECT_TRUE(instrument_->getIsPressed(5));
  // The move is also a glide step, sent to the string's voice (none yet).
  run({Op::Move, 1, kPressX + 30, y5, {"setSoundPitch(-1, 1.00579)"}});
  EXPECT_EQ(spark->getPositionX(), kPressX + 30);

  // A second finger on another string; lifting it keeps the first one's half grey.
  run({Op::Down, 2, kPluckX, y12, {}});
  run({Op::Up, 2, kPluckX, y12, {pluck(12)}});
  EXPECT_EQ(leftHalf(5)->getColor(), engine::Color3B(155, 155, 155));
  EXPECT_EQ(rightHalf(12)->getColor(), engine::Color3B::WHITE);

  // Sliding to the next string's press side moves the press with the finger.
  run({Op::Move, 1, kPressX + 30, lineOf(6), {}});
  EXPECT_FALSE(spark->isVisible());
  EXPECT_EQ(leftHalf(5)->getColor(), engine::Color3B::WHITE);
  EXPECT_FALSE(instrument_->getIsPressed(5));
  EXPECT_TRUE(instrument_->getIsPressed(6));
  run({Op::Up, 1, kPressX + 30, lineOf(6), {}});
  EXPECT_FALSE(child(ClassicInstrument::kTagSpark + 6)->isVisible());
  EXPECT_EQ(leftHalf(6)->getColor(), engine::Color3B::WHITE);
  EXPECT_FALSE(instrument_->getIsPressed(6));
}

TEST_F(ClassicInstrumentTest, NovicePressTipsFollowThePressingFinger) {
  build(0, true, true);
  const int tip9 = ClassicInstrument::kTagPressTip + 9, tip10 = ClassicInstrument::kTagPressTip + 10;
  run({Op::Down, 1, kPressX, lineOf(9), {}});
  ASSERT_NE(child(tip9), nullptr);
  // String 9 is an open 6 and rises by two semitones under a press, so its tip is a 7; string 10
  // is an open 1 and rises by one, to 1#.
  EXPECT_EQ(pictureOf(child(tip9)), "num_note_7-.png");
  EXPECT_EQ(child(tip9)->getLocalZOrder(), 1900);
  run({Op::Move, 1, kPressX, lineOf(10), {}});
  EXPECT_EQ(child(tip9), nullptr);
  ASSERT_NE(child(tip10), nullptr);
  EXPECT_EQ(pictureOf(child(tip10)), "num_note_1#.png");
  // A glide step takes the tip away: the string no longer sounds the pressed note.
  run({Op::Move, 1, kPressX + 5, lineOf(10), {"setSoundPitch(-1, 1.00579)"}});
  EXPECT_EQ(child(tip10), nullptr);
  run({Op::Move, 1, kPressX + 5, lineOf(9), {}});
  run({Op::Up, 1, kPressX + 5, lineOf(9), {}});
  EXPECT_EQ(child(tip9), nullptr);
  // The pluck side shows no tip.
  run({Op::Down, 1, kPluckX, lineOf(9), {}});
  EXPECT_EQ(child(tip9), nullptr);
}

TEST_F(ClassicInstrumentTest, ATremoloWobblesUntilTheFingerLeavesAndShowsItsLabel) {
  build();
  const float y10 = lineOf(10);
  const float rest = kH - y10;
  const int labelTag = ClassicInstrument::kTagTremoloLabel + 10;
  run({Op::Down, 1, kPluckX, y10, {}});
  run({Op::Move, 1, kPluckX + 12, y10, {tremolo(10)}});
  EXPECT_TRUE(instrument_->getIsLunzhi(10));
  ASSERT_NE(child(labelTag), nullptr);
  EXPECT_EQ(pictureOf(child(labelTag)), "num_note_1_ipad.png");
  EXPECT_EQ(child(labelTag)->getLocalZOrder(), 2000);
  // That is about 2 s, over twice the length of a pluck's wobble, so a wobble that merely ran its
  // ten rounds would be gone by now.
  harness_.step(120);
  EXPECT_NE(rightHalf(10)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr) << "wobbles without end";
  EXPECT_NEAR(rightHalf(10)->getPositionY(), rest, 0.51f);

  run({Op::Up, 1, kPluckX + 12, y10, {"fade(1)"}});
  EXPECT_FALSE(instrument_->getIsLunzhi(10));
  EXPECT_EQ(rightHalf(10)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr);
  EXPECT_EQ(rightHalf(10)->getPositionY(), rest);
  harness_.step(8);
  EXPECT_EQ(child(labelTag), nullptr) << "the label fades in 0.1 s and goes";
}

TEST_F(ClassicInstrumentTest, TheLastOfSeveralFingersStopsTheHeldStringsWobble) {
  build();
  const float y8 = lineOf(8);
  run({Op::Down, 1, kPluckX, y8, {}});
  run({Op::Down, 2, kPluckX + 20, y8, {}});
  // This small move is what makes the two fingers count together. Without it each finger plucks
  // for itself on lifting, and the string is never held.
  run({Op::Move, 2, kPluckX + 22, y8, {}});
  run({Op::Up, 1, kPluckX, y8, {pluck(8)}});
  EXPECT_TRUE(instrument_->getIsHeld(8));
  EXPECT_TRUE(instrument_->getIsMultiTouched(8));
  EXPECT_NE(rightHalf(8)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr);
  run({Op::Up, 2, kPluckX + 22, y8, {}});
  EXPECT_FALSE(instrument_->getIsHeld(8));
  EXPECT_FALSE(instrument_->getIsMultiTouched(8));
  EXPECT_EQ(rightHalf(8)->getActionByTag(ClassicInstrument::kWobbleActionTag), nullptr);
  EXPECT_EQ(rightHalf(8)->getPositionY(), kH - y8);
}

TEST_F(ClassicInstrumentTest, PuffsMarkNewlyReachedStringsAndTremblingFingers) {
  build();
  // Puffs hang on the home, not on the node that carries the strings and labels, so they have to
  // be looked for there.
  const auto puffs = [this] { return childrenAtZ(home_, ClassicInstrument::kZPuff); };
  run({Op::Down, 1, kPluckX, lineOf(4), {}});
  run({Op::Move, 1, kPluckX + 1, lineOf(5), {pluck(4)}});
  ASSERT_EQ(puffs().size(), 1u);
  EXPECT_EQ(pictureOf(puffs()[0]), "yan_ipad.png");
  EXPECT_EQ(puffs()[0]->getPosition(), Vec2(kPluckX + 1, kH - lineOf(5)));
  EXPECT_FLOAT_EQ(puffs()[0]->getScale(), 0.3f);
  run({Op::Move, 1, kPluckX + 3, lineOf(5), {}});
  EXPECT_EQ(puffs().size(), 1u) << "no puff while the finger stays on its string";
  harness_.step(70);
  EXPECT_TRUE(puffs().empty()) << "gone after 0.4 s and a 0.7 s fade";

  // Trembling: every move puffs at the finger, 0 to 4 units above or below.
  engine::Random::instance().script({3, 1});
  // The finger is now at least 12 units from every earlier x of this touch and only 0.6 off the
  // line, which makes it a rub: more than 10 across, less than 20 up or down.
  run({Op::Move, 1, kPluckX + 15, lineOf(5) + 0.6f, {tremolo(5)}});
  ASSERT_EQ(puffs().size(), 1u);
  // The scripted 3 is the distance and the 1 sends it downwards; in the next script the 0 sends 4
  // upwards. The height loses its fraction: for a whole line the sum ends in .4, and that part is
  // cut off.
  EXPECT_EQ(puffs()[0]->getPosition(), Vec2(kPluckX + 15, std::trunc(kH - (lineOf(5) + 0.6f) - 3)));
  engine::Random::instance().script({4, 0});
  run({Op::Move, 1, kPluckX + 3, lineOf(5), {}});
  ASSERT_EQ(puffs().size(), 2u);
  EXPECT_EQ(puffs()[1]->getPosition(), Vec2(kPluckX + 3, kH - lineOf(5) + 4));
}

TEST_F(ClassicInstrumentTest, PuttingTheStringsAtRestFadesASoundingTremolo) {
  build();
  const float y10 = lineOf(10);
  run({Op::Down, 1, kPluckX, y10, {}});
  run({Op::Move, 1, kPluckX + 12, y10, {tremolo(10)}});
  run({Op::Down, 2, kPressX, lineOf(3), {}});
  // Both fingers are still down here, so the reset has to clear a trembling and a pressed string
  // without waiting for any lift.
  instrument_->resetXians();
  harness_.step();
  // One command for two active strings: the pressed string 3 has no voice of its own to fade.
  EXPECT_EQ(voices_->take(), Calls{"fade(1)"});
  EXPECT_FALSE(instrument_->getIsLunzhi(10));
  EXPECT_FALSE(instrument_->getIsPressed(3));
  EXPECT_EQ(rightHalf(10)->getColor(), engine::Color3B::WHITE);
  EXPECT_FALSE(child(ClassicInstrument::kTagSpark + 3)->isVisible());
  harness_.step(10);
  EXPECT_EQ(child(ClassicInstrument::kTagTremoloLabel + 10), nullptr);
}

}  // namespace
