#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenge/ChallengeCountDownLayer.h"
#include "engine/base/RetainScope.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

class Owner final : public ChallengeCountDownLayerDelegate {
 public:
  std::vector<int> tags;
  std::function<void(int tag)> onOver;
  void onCountDownOver(int tag) override {
    tags.push_back(tag);
    if (onOver) onOver(tag);
  }
};

class ChallengeCountDownLayerTest : public dialogtest::DialogTest {
 protected:
  ChallengeCountDownLayer* start(float seconds, int tag, ChallengeCountDownLayerDelegate* delegate) {
    ChallengeCountDownLayer* overlay = ChallengeCountDownLayer::createLayer(delegate, seconds, tag);
    opener->addChild(overlay, tag, tag);
    overlay->startCountDown();
    return overlay;
  }

  // Runs frames of the given lengths and writes down, frame by frame (from
  // 1), each digit that starts its pop-in and the frame the owner is told:
  // "3@1 2@61 1@121 end@175". A pop-in started in a frame is stopped after
  // it, so the next start shows however long the frames are; in the last
  // frame the removal stops it, and the new picture tells the digit.
  std::string run(ChallengeCountDownLayer* overlay, const std::vector<float>& frames) {
    std::string journal;
    engine::Sprite* digit = overlay->getDigitSprite();
    engine::RetainScope keep(digit);  // the overlay frees its children when it goes
    std::string shown = shownDigit(digit);
    for (size_t frame = 1; frame <= frames.size(); ++frame) {
      const size_t toldBefore = owner.tags.size();
      harness.step(1, frames[frame - 1]);
      if (digit->getNumberOfRunningActions() > 0 || shownDigit(digit) != shown) {
        journal += shownDigit(digit) + "@" + std::to_string(frame) + " ";
      }
      shown = shownDigit(digit);
      digit->stopAllActions();
      if (owner.tags.size() > toldBefore) {
        journal += "end@" + std::to_string(frame);
        break;
      }
    }
    return journal;
  }

  static std::string shownDigit(engine::Sprite* digit) {
    for (int d = 1; d <= 3; ++d) {
      const std::string name = "pic_countdown_" + std::to_string(d) + ".png";
      if (digit->getTexture() == engine::TextureCache::instance().addImage(name)) return std::to_string(d);
    }
    return "?";
  }

  Owner owner;
};

TEST(ChallengeCountDownDigits, OnlyTheWholePartOfTheOldRemainderPicksTheDigit) {
  struct Case {
    float before, after;
    int digit;
  };
  const Case cases[] = {
      {3.0f, 2.98f, 3}, {2.0f, 1.99f, 2}, {1.01f, 0.99f, 1},  // each boundary crossed
      {2.5f, 2.4f, 0},  {3.5f, 3.2f, 0},                      // no boundary
      {4.1f, 3.9f, 0},                                        // above 3 nothing shows
      {3.5f, 2.9f, 3},  {2.5f, 0.5f, 2},                      // a long frame shows one digit
      {1.0f, -0.5f, 1}, {0.9f, 0.0f, 0},  {0.05f, -0.01f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChallengeCountDownLayer::digitCrossed(c.before, c.after), c.digit) << c.before << " -> " << c.after;
  }
}

TEST_F(ChallengeCountDownLayerTest, ThreeSecondsShowThreeTwoOneThenTellTheOwnerAndGo) {
  ChallengeCountDownLayer* overlay = ChallengeCountDownLayer::createLayer(&owner, 3, 3200);
  engine::Sprite* digit = overlay->getDigitSprite();
  ASSERT_NE(digit, nullptr);
  EXPECT_EQ(shownDigit(digit), "3");
  EXPECT_EQ(digit->getPosition(), engine::Vec2(360, 640));
  EXPECT_EQ(digit->getOpacity(), 0);
  EXPECT_EQ(digit->getScale(), 1.2f);
  opener->addChild(overlay, 3200, 3200);
  harness.step(10);
  EXPECT_EQ(digit->getNumberOfRunningActions(), 0);  // created, not counting
  EXPECT_FLOAT_EQ(overlay->getSecondsLeft(), 3);

  overlay->startCountDown();
  // 3 - 59/60 is above 2 in single precision, 3 - 60/60 is not; the end
  // frame is the first whose remainder is below 0.1.
  float left = 3;
  int endFrame = 0;
  while (left >= 0.1f) {
    left -= 1.0f / 60;
    ++endFrame;
  }
  const std::string journal = run(overlay, std::vector<float>(200, 1.0f / 60));
  EXPECT_EQ(journal, "3@1 2@61 1@121 end@" + std::to_string(endFrame));
  EXPECT_EQ(owner.tags, std::vector<int>{3200});
  EXPECT_EQ(opener->getChildByTag(3200), nullptr);
  harness.step(30);
  EXPECT_EQ(owner.tags.size(), 1u);
}

TEST_F(ChallengeCountDownLayerTest, EachDigitPopsInHoldsAndFadesOutIn0_64Seconds) {
  ChallengeCountDownLayer* overlay = start(3, 3400, &owner);
  engine::Sprite* digit = overlay->getDigitSprite();
  harness.step(1, 0.01f);  // the 3 starts; its first step comes next frame
  struct Probe {
    float dt;
    uint8_t opacity;
    float scale;
  };
  const Probe probes[] = {
      {0.02f, 255, 1.2f},  // faded in
      {0.08f, 255, 1.0f},  // shrunk to full size
      {0.5f, 255, 1.0f},   // held
      {0.02f, 0, 1.0f},    // faded out
      {0.02f, 0, 1.2f},    // grown back, ready for the next digit
  };
  for (const Probe& p : probes) {
    harness.step(1, p.dt);
    EXPECT_EQ(digit->getOpacity(), p.opacity) << p.dt;
    EXPECT_FLOAT_EQ(digit->getScale(), p.scale) << p.dt;
  }
  EXPECT_EQ(digit->getNumberOfRunningActions(), 0);
}

TEST_F(ChallengeCountDownLayerTest, StartsAndFrameLengthsDecideWhichDigitsShow) {
  struct Case {
    float seconds;
    std::vector<float> frames;
    std::string journal;
  };
  const Case cases[] = {
      {5.0f, {1.5f, 1.0f, 1.0f, 1.0f, 1.0f}, "3@2 2@3 1@4 end@5"},  // nothing while above 3
      {0.05f, {0.01f}, "end@1"},                                    // ends at once, no digit
      {3.0f, {1.5f, 1.5f}, "3@1 1@2 end@2"},                        // the 2 is jumped over
      {3.0f, {0.5f, 2.45f}, "3@1 2@2 end@2"},                       // lands on 0.05: digit and end in one frame
      {1.05f, {0.06f, 0.5f, 0.4f}, "1@1 end@3"},
      {1.5f, {0.45f, 1.0f}, "1@2 end@2"},  // crosses 1.0 down to 0.05: the 1 starts as it ends
  };
  for (const Case& c : cases) {
    owner.tags.clear();
    ChallengeCountDownLayer* overlay = start(c.seconds, 3500, &owner);
    EXPECT_EQ(run(overlay, c.frames), c.journal) << c.seconds;
    EXPECT_EQ(owner.tags, std::vector<int>{3500});
    EXPECT_EQ(opener->getChildByTag(3500), nullptr);
  }
}

TEST_F(ChallengeCountDownLayerTest, TouchesNeverReachTheSceneBelowWhileItRuns) {
  start(3, 3200, &owner);
  for (int i = 0; i < 5; ++i) {
    tapAt({100.0f + 100 * i, 200.0f + 200 * i});
    harness.step(20);
  }
  EXPECT_EQ(touchesBelow, 0);
  harness.step(200);
  tapAt({360, 640});
  EXPECT_EQ(touchesBelow, 2);  // the claiming listener and the strings, once gone
}

TEST_F(ChallengeCountDownLayerTest, AnOwnerMayRemoveItInsideTheCallAndARemovedOneTellsNobody) {
  // The owner removes the overlay by its tag from inside the notice.
  owner.onOver = [this](int tag) { opener->removeChildByTag(tag); };
  start(0.5f, 3300, &owner);
  harness.step(60);
  EXPECT_EQ(owner.tags, std::vector<int>{3300});

  // An opener that removes it first stops it without a notice.
  owner.onOver = nullptr;
  owner.tags.clear();
  start(3, 3400, &owner);
  harness.step(30);
  opener->removeChildByTag(3400);
  harness.step(300);
  EXPECT_TRUE(owner.tags.empty());

  // Without an owner it simply ends.
  start(0.2f, 3500, nullptr);
  harness.step(30);
  EXPECT_EQ(opener->getChildByTag(3500), nullptr);
}

}  // namespace
