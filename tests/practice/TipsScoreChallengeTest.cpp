/*
 * Drives the challenge result card through taps and reads back its sprites, labels and positions.
 * open() builds a card, shows it under the opener and hands it to the Owner, whose call list keeps
 * each callback as a plain string. The ticket count lives in the ChallengeManager singleton rather
 * than in the card, so the test about play again sets it itself before each tap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeStartTipsLayer.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "practice/TipsScoreChallenge.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

// The card hangs under the opener by this tag, so finding no child with it later means the card
// has gone.
constexpr int kTag = 3011;

class Owner final : public TipsScoreChallengeDeleagte {
 public:
  std::vector<std::string> calls;
  // Set by open() and not retained; the confirm callback reads its parent, so it has to be the
  // card whose button is tapped.
  engine::Node* card = nullptr;
  // Has to be noted inside the callback: once tap() returns, the card is already detached and the
  // order can't be seen any more.
  bool cardInPlaceAtConfirm = false;
  void onTipsScoreChallengeRestart() override { calls.emplace_back("restart"); }
  void onTipsScoreChallengeShare(int stars, int rank, int improveRank) override {
    // The order is stars, rank, climb: 3 stars at rank 12 after a climb of 4 give "share 3 12 4".
    // Using three different figures makes a swapped argument show.
    calls.push_back("share " + std::to_string(stars) + " " + std::to_string(rank) + " " + std::to_string(improveRank));
  }
  void onTipsScoreChallengeConfirm() override {
    calls.emplace_back("confirm");
    cardInPlaceAtConfirm = card && card->getParent() != nullptr;
  }
};

class TipsScoreChallengeTest : public practicetest::PracticeDialogTest {
 protected:
  TipsScoreChallenge* open(int stars, bool newRecord, int improveRank, int rank,
                           TipsScoreChallengeDeleagte* delegate = nullptr) {
    // A null delegate falls back to the fixture's owner, so a card without an owner must be
    // created directly, as the last test does.
    TipsScoreChallenge* card = TipsScoreChallenge::createLayer(delegate ? delegate : &owner, "渔舟唱晚", stars,
                                                               "12,345", "87%", "42", newRecord, improveRank, rank);
    owner.card = card;
    show(card, kTag);
    return card;
  }
  static bool shown(const engine::Node* node) { return node && node->isVisible(); }

  Owner owner;
};

// Ranks 1 to 50 offer share, and so does rank 51 once there is a climb. Rank 0 offers play again
// even with a climb of 3. A badge needs a new record: rank 1 gets the plain one, ranks 7 and 0 the
// personal one.
TEST_F(TipsScoreChallengeTest, TheRankAndClimbChooseShareOrPlayAgainAndTheRecordBadge) {
  struct Case {
    int rank;
    int improveRank;
    bool newRecord;
    bool share;
    const char* badge;  // null: none
  };
  const Case cases[] = {
      {1, 0, true, true, "icon_challenge_record.png"},
      {7, 0, true, true, "icon_challenge_record_personal.png"},
      {7, 0, false, true, nullptr},
      {0, 3, true, false, "icon_challenge_record_personal.png"},
      {50, 0, false, true, nullptr},
      {51, 0, false, false, nullptr},
      {51, 1, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rank " << c.rank << " climb " << c.improveRank);
    TipsScoreChallenge* card = open(2, c.newRecord, c.improveRank, c.rank);
    EXPECT_EQ(shown(card->getShareButton()), c.share);
    EXPECT_EQ(shown(card->getRestartButton()), !c.share);
    // Both buttons are built on the same spot and only visibility chooses between them, so a wrong
    // flag would leave two on top of each other or an empty place.
    EXPECT_EQ(card->getShareButton()->getPosition(), card->getRestartButton()->getPosition());
    EXPECT_EQ(card->getRestartButton()->getPosition(), engine::Vec2(266, 220));
    EXPECT_EQ(card->getConfirmButton()->getPosition(), engine::Vec2(266, 108));
    // Counting both pictures catches the wrong badge as well as a missing or doubled one.
    for (const char* badge : {"icon_challenge_record.png", "icon_challenge_record_personal.png"}) {
      const bool expected = c.badge && std::string(c.badge) == badge;
      ASSERT_EQ(spritesOf(card, badge).size(), expected ? 1u : 0u) << badge;
      if (expected) {
        EXPECT_EQ(spritesOf(card, badge).at(0)->getPosition(), engine::Vec2(428, 380));
      }
    }
    // The next case shows its card under the same tag, so this one has to go first.
    card->removeFromParent();
  }
}

TEST_F(TipsScoreChallengeTest, TheGradeScoreAccuracyAndComboStandWhereTheirNeighboursPutThem) {
  TipsScoreChallenge* card = open(3, false, 0, 0);
  EXPECT_EQ(card->getCard()->getContentSize(), engine::Size(532, 740));
  ASSERT_EQ(spritesOf(card, "pic_result_challenge_success_3.png").size(), 1u);
  EXPECT_EQ(spritesOf(card, "pic_result_challenge_success_3.png").at(0)->getPosition(), engine::Vec2(266, 698));
  // The two halves lie 402 above and below (360, 640), at y 1042 and 238.
  EXPECT_EQ(spritesOf(card, "bg_window_up_s.png").at(0)->getPosition(), engine::Vec2(360, 640 + 402));
  EXPECT_EQ(spritesOf(card, "bg_window_down_s.png").at(0)->getPosition(), engine::Vec2(360, 640 - 402));

  engine::Label* caption = dialogtest::labelWithText(card, "得分：");
  engine::Label* score = dialogtest::labelWithText(card, "12,345");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getBitmapFont(), engine::BitmapFont::forFile("condensed.fnt"));
  // Caption and score are centred as one run: were they 90 and 110 wide, the caption would stand
  // at (532 - 200) / 2 = 166.
  EXPECT_FLOAT_EQ(caption->getPositionX(),
                  (532 - caption->getContentSize().width - score->getContentSize().width) / 2);
  EXPECT_EQ(caption->getPositionY(), 400);
  EXPECT_EQ(score->getPosition(),
            engine::Vec2(caption->getBoundingBox().getMaxX(), caption->getBoundingBox().getMidY()));

  engine::Label* accuracy = dialogtest::labelWithText(card, "87%");
  ASSERT_NE(accuracy, nullptr);
  EXPECT_EQ(accuracy->getBitmapFont(), engine::BitmapFont::forFile("italic.fnt"));
  EXPECT_EQ(accuracy->getPosition(), engine::Vec2(62, 308));
  EXPECT_EQ(accuracy->getColor(), engine::Color3B(153, 100, 0));
  EXPECT_EQ(accuracy->getOpacity(), 153);
  // This pair grows to the right: a longer percentage pushes its caption along, keeping the gap of
  // 8.
  EXPECT_EQ(dialogtest::labelWithText(card, "正确率")->getPosition(),
            engine::Vec2(accuracy->getBoundingBox().getMaxX() + 8, 308));
  engine::Label* comboCaption = dialogtest::labelWithText(card, "最高连击");
  EXPECT_EQ(comboCaption->getBoundingBox().getMaxX(), 460);
  engine::Label* combo = dialogtest::labelWithText(card, "42");
  ASSERT_NE(combo, nullptr);
  // The combo pair is built from the right edge instead: its caption ends at 460 and the number,
  // anchored by its right side, grows leftwards.
  EXPECT_EQ(combo->getPosition(), engine::Vec2(comboCaption->getBoundingBox().getMinX() - 8, 308));
  EXPECT_EQ(combo->getAnchorPoint(), engine::Vec2(1, 0.5f));
}

TEST_F(TipsScoreChallengeTest, PlayAgainNeedsATicketOrTheNoTicketDialogsStart) {
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->ticket = 1;
  TipsScoreChallenge* card = open(2, false, 0, 0);
  tap(card->getRestartButton());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"restart"});
  EXPECT_EQ(card->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag), nullptr);

  owner.calls.clear();
  // The count is looked up at the tap, not when the card is built, so the same card now behaves
  // differently.
  manager->ticket = 0;
  tap(card->getRestartButton());
  EXPECT_TRUE(owner.calls.empty());
  // The cast gives null both for a missing child and for one of another type, and the assertion
  // below covers both.
  auto* tips = dynamic_cast<ChallengeStartTipsLayer*>(card->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag));
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getLocalZOrder(), 2001);
  // Its start button (the menu's third item) asks once per press; it stays until cleared.
  auto* start = static_cast<engine::MenuItem*>(tips->getCloseMenu()->getChildren().at(2));
  tap(start);
  tap(start);
  EXPECT_EQ(owner.calls, std::vector<std::string>({"restart", "restart"}));
  EXPECT_EQ(card->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag), tips);
  card->clearChallengeStartTips();
  EXPECT_EQ(card->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag), nullptr);
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(TipsScoreChallengeTest, ShareReportsItsFiguresAndConfirmReportsBeforeTheCardGoes) {
  TipsScoreChallenge* card = open(3, true, 4, 12);
  tap(card->getShareButton());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"share 3 12 4"});
  // Sharing leaves the card up; confirm is what takes it down.
  EXPECT_EQ(opener->getChildByTag(kTag), card);

  // Keeps the card alive past its own removal, so that getParent() can still be asked after the
  // tap.
  card->retain();
  tap(card->getConfirmButton());
  EXPECT_EQ(owner.calls.back(), "confirm");
  EXPECT_TRUE(owner.cardInPlaceAtConfirm);
  EXPECT_EQ(card->getParent(), nullptr);
  card->release();

  // Without an owner only confirm does anything: it still closes the card.
  TipsScoreChallenge* orphan = TipsScoreChallenge::createLayer(nullptr, "", 1, "", "", "", false, 0, 0);
  show(orphan, kTag);
  tap(orphan->getRestartButton());
  EXPECT_EQ(orphan->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag) != nullptr, true);  // no ticket
  orphan->clearChallengeStartTips();
  tap(orphan->getConfirmButton());
  EXPECT_EQ(opener->getChildByTag(kTag), nullptr);
  // Still the share and the confirm of the first card: the card without an owner added nothing.
  EXPECT_EQ(owner.calls.size(), 2u);
}

}  // namespace
