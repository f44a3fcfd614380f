/*
 * Checks the layout, texts and button reports of the TipsChallengeFail card inside the scene that
 * the shared dialog fixture provides. open creates a card and shows it under one fixed tag with
 * Owner as its delegate, while nextPlace supplies the optional record of the next place. The tests
 * then find sprites and labels by picture name or text and compare positions, or tap a button and
 * read what Owner recorded. Because the cards share a tag, one card has to be gone before the next
 * is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "challenge/RankChallengeBook.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "practice/TipsChallengeFail.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

constexpr int kTag = 3011;

// Keeps the reports in order, so comparing the list with a single-entry vector proves both which
// slot ran and that it ran once.
class Owner final : public TipsChallengeFailDeleagte {
 public:
  std::vector<std::string> calls;
  void onTipsChallengeFailClose() override { calls.emplace_back("close"); }
  void onTipsChallengeFailRevival() override { calls.emplace_back("revive"); }
  void onTipsChallengeFailExit() override { calls.emplace_back("exit"); }
};

class TipsChallengeFailTest : public practicetest::PracticeDialogTest {
 protected:
  // Gives back the reference that new took for the last record; nextPlace has already released the
  // earlier ones.
  ~TipsChallengeFailTest() override {
    if (next) next->release();
  }
  // The fixture holds one record at a time. Each call releases the previous one, so a test must
  // not go on using an older pointer unless it took its own reference.
  RankChallengeBook* nextPlace(int rank, int score, const std::string& nickname = "晚舟") {
    if (next) next->release();
    next = new RankChallengeBook;
    next->rank = rank;
    next->score = score;
    next->portrait = 802;
    next->nickname = nickname;
    return next;
  }
  // A null delegate is replaced by the recording owner, so a card with no owner has to be made
  // through createLayer directly.
  TipsChallengeFail* open(int reviveCost, int progress, int score, RankChallengeBook* record,
                          TipsChallengeFailDeleagte* delegate = nullptr) {
    TipsChallengeFail* card =
        TipsChallengeFail::createLayer(delegate ? delegate : &owner, "渔舟唱晚", reviveCost, progress, score, record);
    show(card, kTag);
    return card;
  }

  Owner owner;
  RankChallengeBook* next = nullptr;
};

TEST_F(TipsChallengeFailTest, TheNextPlaceMakesTheCardTallAndTheReviveCostMovesTheExit) {
  struct Case {
    int rank;  // of the next place; 0 and below, or none: no row
    bool record;
    int reviveCost;
    float height;
    float ornaments;
    float exitY;
  };
  // The row adds 140 to the height, and the ornaments stand 32 beyond half of it: 672 / 2 + 32 =
  // 368 and 532 / 2 + 32 = 298. The third case passes a record whose rank is 0, which must give
  // the short card just as a missing record does.
  const Case cases[] = {
      {2, true, 30, 672, 368, 48},
      {2, true, 0, 672, 368, 68},
      {0, true, 30, 532, 298, 48},
      {0, false, 0, 532, 298, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rank " << c.rank << " record " << c.record << " cost " << c.reviveCost);
    TipsChallengeFail* card = open(c.reviveCost, 40, 100, c.record ? nextPlace(c.rank, 500) : nullptr);
    EXPECT_EQ(card->getCard()->getContentSize(), engine::Size(532, c.height));
    EXPECT_EQ(spritesOf(card, "bg_window_up_s.png").at(0)->getPosition(), engine::Vec2(360, 640 + c.ornaments));
    EXPECT_EQ(spritesOf(card, "bg_window_down_s.png").at(0)->getPosition(), engine::Vec2(360, 640 - c.ornaments));
    // The picture, progress and title are measured down from the card's top edge and so shift with
    // its height, while the hint and the exit button keep their distance from the bottom.
    EXPECT_EQ(spritesOf(card, "pic_result_challenge_fail.png").at(0)->getPosition(),
              engine::Vec2(266, c.height - 80));
    EXPECT_EQ(dialogtest::labelWithText(card, "进度：40%")->getPosition(), engine::Vec2(266, c.height - 188));
    engine::Label* name = dialogtest::labelWithText(card, "渔舟唱晚");
    EXPECT_EQ(name->getPosition(), engine::Vec2(266, c.height - 232));
    EXPECT_EQ(name->getOpacity(), 153);
    EXPECT_EQ(dialogtest::labelWithText(card, "挑战失败？激活道具试试吧")->getPosition(), engine::Vec2(266, 8));
    EXPECT_EQ(card->getExitButton()->getPosition(), engine::Vec2(266, c.exitY));
    EXPECT_EQ(card->getCloseButton()->getPosition(), engine::Vec2(524, c.height - 8));
    EXPECT_EQ(card->getReviveButton() != nullptr, c.reviveCost > 0);
    EXPECT_EQ(spritesOf(card, "bg_result_challenge_rankingup.png").size(), c.height == 672 ? 1u : 0u);
    if (c.reviveCost > 0) {
      engine::Node* revive = card->getReviveButton();
      EXPECT_EQ(revive->getPosition(), engine::Vec2(266, 152));
      EXPECT_EQ(revive->getContentSize(), engine::Size(344, 96));
      // The text can be a literal because 30 is the only positive cost in the table.
      engine::Label* cost = dialogtest::labelWithText(revive, "- 30");
      ASSERT_NE(cost, nullptr);
      EXPECT_EQ(cost->getPosition(), engine::Vec2(220, 48));
      ASSERT_EQ(spritesOf(revive, "icon_songs_lanbei.png").size(), 1u);
      // The icon starts where the cost text ends, so its x depends on the measured label width and
      // a longer number pushes it right.
      EXPECT_EQ(spritesOf(revive, "icon_songs_lanbei.png").at(0)->getPosition(),
                engine::Vec2(220 + cost->getContentSize().width, 48));
    }
    card->removeFromParent();
  }
}

TEST_F(TipsChallengeFailTest, TheNextPlaceRowShowsItsCrownOrNumberFrameNameScoreAndTheGap) {
  TipsChallengeFail* second = open(30, 0, 11000, nextPlace(2, 12500));
  // Crown, frame, name and score share this height, 356 above the bottom of the tall card.
  const float y = 672 - 316;
  ASSERT_EQ(spritesOf(second, "icon_ranking_crown_2.png").size(), 1u);
  EXPECT_EQ(spritesOf(second, "icon_ranking_crown_2.png").at(0)->getPosition(), engine::Vec2(62, y));
  ASSERT_EQ(spritesOf(second, "icon_ranking_avatar_frame_2.png").size(), 1u);
  EXPECT_EQ(spritesOf(second, "icon_ranking_avatar_frame_2.png").at(0)->getPosition(), engine::Vec2(136, y));
  EXPECT_EQ(dialogtest::labelWithText(second, "晚舟")->getPosition(), engine::Vec2(164, y));
  engine::Label* score = dialogtest::labelWithText(second, "12,500");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getBitmapFont(), engine::BitmapFont::forFile("condensed.fnt"));
  EXPECT_EQ(score->getPosition(), engine::Vec2(464, y));
  engine::Label* gap = dialogtest::labelWithText(second, "还差1,500分排名即可上升至第2名");
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->getPosition(), engine::Vec2(266, 672 - 374));
  EXPECT_EQ(dialogtest::labelsWithText(second, "进度：0%").size(), 1u);
  // Comparing the whole list also proves that the portrait, id 802 from nextPlace, is requested
  // just once.
  EXPECT_EQ(downloads(), std::vector<std::string>{ServiceSettings::baseAddress() + "/attachment?id=802&size=60x60"});
  second->removeFromParent();

  const std::string longName = "一个很长很长很长很长很长的昵称啊";
  TipsChallengeFail* ninth = open(30, 0, 11000, nextPlace(9, 12500, longName));
  // Rank 9 shows its number where rank 2 had a crown, and takes frame 4 instead of frame 2.
  EXPECT_EQ(dialogtest::labelWithText(ninth, "9")->getPosition(), engine::Vec2(85, y));
  EXPECT_EQ(spritesOf(ninth, "icon_ranking_avatar_frame_4.png").size(), 1u);
  EXPECT_TRUE(spritesOf(ninth, "icon_ranking_crown_1.png").empty());
  EXPECT_TRUE(dialogtest::labelsWithText(ninth, longName).empty());
  bool cut = false;
  // The shortened text is not known beforehand, so the label is found by its position. The size
  // check comes first because substr would throw on a string shorter than three bytes, and it also
  // demands that something is left before the dots.
  ninth->visitInDrawOrder([&](engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label && label->getPosition() == engine::Vec2(164, y)) {
      cut = label->getString().size() > 3 && label->getString().substr(label->getString().size() - 3) == "...";
    }
  });
  EXPECT_TRUE(cut);
}

TEST_F(TipsChallengeFailTest, TheGapIsPrintedAsComputedEvenBelowZeroAndAtTheIntLimits) {
  EXPECT_EQ(TipsChallengeFail::gapText(12500, 11000, 2), "还差1,500分排名即可上升至第2名");
  EXPECT_EQ(TipsChallengeFail::gapText(100, 100, 4), "还差0分排名即可上升至第4名");
  // The lowest int minus 100 is -2,147,483,748, which no longer fits in 32 bits, so the difference
  // has to be computed in a wider type. The next line spans the full range: 2147483647 +
  // 2147483648 = 4,294,967,295.
  EXPECT_EQ(TipsChallengeFail::gapText(-2147483647 - 1, 100, 5), "还差-2,147,483,748分排名即可上升至第5名");
  EXPECT_EQ(TipsChallengeFail::gapText(2147483647, -2147483647 - 1, 1), "还差4,294,967,295分排名即可上升至第1名");
}

TEST_F(TipsChallengeFailTest, CloseAndExitReportThenGoReviveOnlyReports) {
  struct Case {
    engine::Node* (TipsChallengeFail::*button)() const;
    const char* call;
    // Whether the card is still in the scene after the tap; a card that stays must be removed here
    // before the next case reuses the tag.
    bool stays;
  };
  const Case cases[] = {
      {&TipsChallengeFail::getCloseButton, "close", false},
      {&TipsChallengeFail::getExitButton, "exit", false},
      {&TipsChallengeFail::getReviveButton, "revive", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    owner.calls.clear();
    TipsChallengeFail* card = open(30, 50, 0, nullptr);
    tap((card->*c.button)());
    EXPECT_EQ(owner.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(opener->getChildByTag(kTag) == card, c.stays);
    if (c.stays) card->removeFromParent();
  }
  EXPECT_EQ(touchesBelow, 0);

  // Without an owner close still closes.
  TipsChallengeFail* orphan = TipsChallengeFail::createLayer(nullptr, "", 30, 0, 0, nullptr);
  show(orphan, kTag);
  // With no delegate, revive has nobody to tell and must still leave the card in place.
  tap(orphan->getReviveButton());
  EXPECT_EQ(opener->getChildByTag(kTag), orphan);
  tap(orphan->getCloseButton());
  EXPECT_EQ(opener->getChildByTag(kTag), nullptr);
}

}  // namespace
