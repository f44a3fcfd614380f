/*
 * Checks what the practice result card builds from the star count, the last flag, the login and
 * its text widths, and that its buttons report to the delegate while the card stays up. open()
 * supplies fixed figures, so a test varies just the stars, the flag, the name or the delegate. The
 * user comes from the platform host, whose answers logIn() scripts, so that call goes before
 * open(). Taking the card away is left to the delegate; here the tests do it themselves between
 * cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "practice/TipsScorePractice.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

class Owner final : public TipsScorePracticeDeleagte {
 public:
  std::vector<std::string> calls;
  void onTipsScorePracticeRestart() override { calls.emplace_back("restart"); }
  void onTipsScorePracticeConfirm() override { calls.emplace_back("confirm"); }
  void onTipsScorePracticeShare() override { calls.emplace_back("share"); }
  void onTipsScorePracticeExit() override { calls.emplace_back("exit"); }
};

class TipsScorePracticeTest : public practicetest::PracticeDialogTest {
 protected:
  TipsScorePractice* open(int stars, bool last, const std::string& name = "渔舟唱晚",
                          TipsScorePracticeDeleagte* delegate = nullptr) {
    TipsScorePractice* card = TipsScorePractice::createLayer(delegate ? delegate : &owner, name, stars, "12,345",
                                                             "87%", "42", "30", "8", "3", "1", last);
    show(card, TipsScorePractice::kTag);
    return card;
  }
  // Scripts the three host getters behind the user's line on the card. A user of -1 means nobody
  // is logged in, whatever the other two answers say.
  void logIn(int user, int portrait, const std::string& nickname) {
    host().find(PlatformUtils::kHostClass, "getUserId")->returns(engine::JniArg(static_cast<int32_t>(user)));
    host().find(PlatformUtils::kHostClass, "getLoginUserPortrait")
        ->returns(engine::JniArg(static_cast<int32_t>(portrait)));
    host().find(PlatformUtils::kHostClass, "getLoginUserNickname")->returns(engine::JniArg(nickname));
  }
  // Keeps the order in which spritesOf() finds the stars; the vectors are compared whole, so that
  // order counts as well as the places.
  static std::vector<engine::Vec2> starsOf(TipsScorePractice* card) {
    std::vector<engine::Vec2> at;
    for (engine::Node* star : spritesOf(card, "icon_result_exercise_star_1.png")) at.push_back(star->getPosition());
    return at;
  }

  Owner owner;
};

TEST_F(TipsScorePracticeTest, StarsRowAndTheSecondButtonFollowTheStarCount) {
  struct Case {
    int stars;
    std::vector<engine::Vec2> at;
    bool share;
  };
  // The row is centred on x 398 with 40 between stars, listed from right to left: two stars stand
  // at 398 + 20 and 398 - 20, three at 438, 398 and 358. Three stars bring the share button, fewer
  // bring restart.
  const Case cases[] = {
      {0, {}, false},
      {1, {{398, 486}}, false},
      {2, {{418, 486}, {378, 486}}, false},
      {3, {{438, 486}, {398, 486}, {358, 486}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    TipsScorePractice* card = open(c.stars, false);
    EXPECT_EQ(starsOf(card), c.at);
    EXPECT_NE(dialogtest::labelWithText(card, "练习评价"), nullptr);
    // The button that isn't offered is not built at all, so its getter returns null; it is not
    // merely hidden.
    EXPECT_EQ(card->getShareButton() != nullptr, c.share);
    EXPECT_EQ(card->getRestartButton() != nullptr, !c.share);
    engine::Node* second = c.share ? card->getShareButton() : card->getRestartButton();
    EXPECT_EQ(second->getPosition(), engine::Vec2(266, 152));
    EXPECT_EQ(spritesOf(card, "btn_result_share.png").size(), c.share ? 2u : 0u);  // normal and selected
    EXPECT_EQ(spritesOf(card, "btn_result_exercise_restart.png").size(), c.share ? 0u : 2u);
    card->removeFromParent();
  }
}

TEST_F(TipsScorePracticeTest, ButtonsOnlyReportAndTheCardStays) {
  struct Case {
    int stars;
    bool last;
    // A pointer to the getter lets one loop press different buttons, each looked up on the card
    // that the case has just opened.
    engine::Node* (TipsScorePractice::*button)() const;
    const char* slot;
    // The picture on the confirm button: the last flag turns next into exit, yet a tap reports
    // "confirm" either way.
    const char* bottomPicture;
  };
  const Case cases[] = {
      {2, false, &TipsScorePractice::getConfirmButton, "confirm", "btn_result_exercise_next.png"},
      {2, true, &TipsScorePractice::getConfirmButton, "confirm", "btn_result_exit.png"},
      {1, false, &TipsScorePractice::getRestartButton, "restart", "btn_result_exercise_next.png"},
      {3, true, &TipsScorePractice::getShareButton, "share", "btn_result_exit.png"},
      {0, false, &TipsScorePractice::getCloseButton, "exit", "btn_result_exercise_next.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    owner.calls.clear();
    TipsScorePractice* card = open(c.stars, c.last);
    EXPECT_EQ(spritesOf(card->getConfirmButton(), c.bottomPicture).size(), 2u);  // normal and selected
    tap((card->*c.button)());
    // Runs a few frames so that a removal or a second report put off until after the tap would
    // still be caught.
    harness.step(3);
    EXPECT_EQ(owner.calls, std::vector<std::string>{c.slot});
    EXPECT_EQ(opener->getChildByTag(TipsScorePractice::kTag), card);
    EXPECT_TRUE(card->isVisible());
    card->removeFromParent();
  }
  // The card's lower left corner is at (360 - 266, 640 - 360) = (94, 280), and the button's top
  // right corner is (524, 712) inside it, which makes (618, 992) in the world.
  EXPECT_EQ(dialogtest::worldPoint(open(0, false)->getCloseButton(), {1, 1}),
            engine::Vec2(360 - 266 + 524, 640 - 360 + 712));
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(TipsScorePracticeTest, VisibleItTakesEveryTouchHiddenTheSceneGetsThem) {
  TipsScorePractice* card = open(1, false);
  tapAt({20, 20});
  EXPECT_EQ(touchesBelow, 0);
  card->setVisible(false);
  tapAt({20, 20});
  // One tap adds 2 to the count, so 2 means that this tap got through and the earlier one did not.
  EXPECT_EQ(touchesBelow, 2);
  // The button still exists on the hidden card and is aimed at directly, but the owner must hear
  // nothing.
  tap(card->getRestartButton());
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(TipsScorePracticeTest, TheUserIsShownByNicknameOrAsLoggedOut) {
  // 77 is the portrait number given to logIn() below, so the address shows that the host's answer
  // was used.
  const std::string avatarUrl = ServiceSettings::baseAddress() + "/attachment?id=77&size=60x60";
  // The nickname is set although nobody is logged in, so a card that showed it regardless would
  // fail.
  logIn(-1, 77, "琴友");
  TipsScorePractice* out = open(2, false);
  EXPECT_NE(dialogtest::labelWithText(out, "未登录"), nullptr);
  EXPECT_TRUE(dialogtest::labelsWithText(out, "琴友").empty());
  EXPECT_EQ(downloads(), std::vector<std::string>{avatarUrl});  // asked for even when logged out
  out->removeFromParent();

  // The note sign takes four bytes in UTF-8 and a surrogate pair in a Java string, so an exact
  // match shows that it survives the way from the host to the label.
  logIn(1001, 77, "琴友🎵");
  TipsScorePractice* in = open(2, false);
  engine::Label* nickname = dialogtest::labelWithText(in, "琴友🎵");
  ASSERT_NE(nickname, nullptr);
  EXPECT_EQ(nickname->getPosition(), engine::Vec2(128, 600));
  EXPECT_EQ(nickname->getAnchorPoint(), engine::Vec2(0, 0.5f));
}

TEST_F(TipsScorePracticeTest, TheFiguresStandWhereTheirCaptionsWidthsPutThem) {
  const std::string longName = "高山流水高山流水高山流水高山流水";
  TipsScorePractice* card = open(2, false, longName);
  engine::Label* name = nullptr;
  // The name is expected to be cut, so it can't be looked up by its text; font size and position
  // pick it out instead.
  card->visitInDrawOrder([&](engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label && label->getSystemFontSize() == 28 && label->getPosition() == engine::Vec2(150, 24)) name = label;
  });
  ASSERT_NE(name, nullptr);
  // Sizes are in bytes: the full name has 16 characters of 3 bytes, 48 in all. The dots are ASCII,
  // so the last three bytes are exactly the ellipsis.
  EXPECT_LT(name->getString().size(), longName.size());
  EXPECT_EQ(name->getString().substr(name->getString().size() - 3), "...");

  // The counts end 8 left of their captions, 6 above their tops.
  engine::Label* combo = dialogtest::labelWithText(card, "42");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->getBitmapFont(), engine::BitmapFont::forFile("italic.fnt"));
  EXPECT_EQ(combo->getPosition(), engine::Vec2(122, 552));
  EXPECT_EQ(combo->getAnchorPoint(), engine::Vec2(1, 1));
  // The same x as the two-digit count above: the column is aligned on its right edge, whatever the
  // number of digits.
  EXPECT_EQ(dialogtest::labelWithText(card, "1")->getPosition(), engine::Vec2(122, 384));

  engine::Label* accuracyCaption = dialogtest::labelWithText(card, "正确率");
  const float captionWidth = accuracyCaption->getContentSize().width;
  EXPECT_EQ(accuracyCaption->getBoundingBox().getMinX(), 388);
  // The wider the caption, the further left the number: a caption 60 wide would put it at 388 - 60
  // + 8 = 336.
  EXPECT_EQ(dialogtest::labelWithText(card, "87%")->getPosition(),
            engine::Vec2(388 - captionWidth + 8, accuracyCaption->getBoundingBox().getMidY()));

  engine::Label* scoreCaption = dialogtest::labelWithText(card, "得分：");
  engine::Label* score = dialogtest::labelWithText(card, "12,345");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getBitmapFont(), engine::BitmapFont::forFile("condensed.fnt"));
  // Widths are read from the built labels, so the check doesn't depend on the metrics of the fonts
  // in use.
  const float together = scoreCaption->getContentSize().width + score->getContentSize().width;
  EXPECT_FLOAT_EQ(scoreCaption->getPositionX(), (532 - together) / 2);
  EXPECT_EQ(score->getPosition(),
            engine::Vec2(scoreCaption->getBoundingBox().getMaxX(), scoreCaption->getBoundingBox().getMidY()));
}

TEST_F(TipsScorePracticeTest, EmptyTextsAndNoOwnerStillBuildAnInertCard) {
  TipsScorePractice* card = TipsScorePractice::createLayer(nullptr, "", 0, "", "", "", "", "", "", "", true);
  show(card, TipsScorePractice::kTag);
  // With no delegate a tap has nobody to tell, and since the card never closes itself here, it
  // must still be up afterwards.
  tap(card->getConfirmButton());
  tap(card->getCloseButton());
  EXPECT_EQ(opener->getChildByTag(TipsScorePractice::kTag), card);
}

}  // namespace
