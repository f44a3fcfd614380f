// The period reward and reward rules dialogs share their item rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRewardRankLayer.h"
#include "challenge/ChallengeRewardRuleLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/base/RefArray.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

// Builds one reward whose icon address comes from its text, so a test can find a row's picture
// again by the text alone. With no button text the item stands for a row without a link button.
// The object is autoreleased: something, here the array in items(), must hold it before the pool
// is drained.
DataChallengeRewardItem* item(const std::string& detail, const std::string& button = "", const std::string& url = "") {
  auto* reward = new DataChallengeRewardItem;
  reward->icon = "http://127.0.0.1:18080/pic/" + detail + ".png";
  reward->detail = detail;
  reward->linkBtn = button;
  reward->linkUrl = url;
  reward->autorelease();
  return reward;
}

// The array is returned without an extra reference, so code that stores it in a raw field has to
// retain it as well.
engine::RefArray* items(std::initializer_list<DataChallengeRewardItem*> list) {
  engine::RefArray* array = engine::RefArray::create();
  for (DataChallengeRewardItem* one : list) array->pushBack(one);
  return array;
}

// Lookups and checks shared by the tests of both dialogs. They only read the built node tree, so a
// dialog must have been created first.
class ChallengeRewardLayersTest : public dialogtest::DialogTest {
 protected:
  // Where an item row's parts stand: its picture, and its link button if any.
  struct Row {
    SpriteWeb* picture = nullptr;
    engine::Label* detail = nullptr;
    // Stays null when no button stands beside the text.
    engine::MenuItem* link = nullptr;
  };
  // Gathers the parts of a row by what ties them together: the label by its text, the picture by
  // the address made from that text, the button by its height. The text must be in the dialog,
  // since the label's height is read as soon as a candidate button turns up.
  static Row rowOf(ChallengePopUpLayer* dialog, const std::string& detail) {
    Row row;
    row.detail = dialogtest::labelWithText(dialog, detail);
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      auto* picture = dynamic_cast<SpriteWeb*>(child);
      if (picture && picture->getUrl() == "http://127.0.0.1:18080/pic/" + detail + ".png") row.picture = picture;
    }
    for (engine::Node* child : dialog->getCloseMenu()->getChildren()) {
      auto* button = dynamic_cast<engine::MenuItemSprite*>(child);
      // Link buttons share the menu with the dialog's other buttons, and the nine-slice background
      // singles them out.
      if (!button || !dynamic_cast<engine::NineSliceSprite*>(button->getNormalImage())) continue;
      // A link sits 6 above its text's y: for a row at 296 it is at 302. Rows are at least 44
      // apart, so a neighbour's button cannot match.
      if (button->getPositionY() == row.detail->getPositionY() + 6) row.link = button;
    }
    return row;
  }
  // Checks one row against its picture x, text x and shared y. A failed ASSERT leaves only this
  // helper; the calling test goes on.
  static void expectRow(ChallengePopUpLayer* dialog, const std::string& detail, float pictureX, float textX,
                        float top) {
    SCOPED_TRACE(detail);
    const Row row = rowOf(dialog, detail);
    ASSERT_NE(row.picture, nullptr);
    ASSERT_NE(row.detail, nullptr);
    EXPECT_EQ(row.picture->getPosition(), engine::Vec2(pictureX, top));
    // Anchored at the top left corner, so the y checked above is the picture's upper edge.
    EXPECT_EQ(row.picture->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(row.picture->getFallback(), "icon_description_coupon.png");
    EXPECT_EQ(row.detail->getPosition(), engine::Vec2(textX, top));
    EXPECT_EQ(row.detail->getSystemFontSize(), 24);
  }
  // Hands a new summary to the manager and drops the local reference. The returned pointer is good
  // only while the manager keeps that summary, so fill it before setting another one.
  DataChallengeSummary* holdSummary() {
    auto* summary = new DataChallengeSummary;
    ChallengeManager::getInstance()->setSummary(summary);
    summary->release();
    return summary;
  }
};

TEST_F(ChallengeRewardLayersTest, PeriodRewardShowsTheRankAndTheItemsAtFixedHeights) {
  DataChallengeSummary* summary = holdSummary();
  summary->rewardRank = 7;
  summary->rewardItems =
      items({item("优惠券", "去使用", "http://127.0.0.1:18080/use"), item("挑战券 x2"), item("会员三天", "查看", "")});
  // The field is a plain pointer, so the summary's hold on the array has to be counted by hand.
  summary->rewardItems->retain();
  ChallengeRewardRankLayer* dialog =
      ChallengeRewardRankLayer::createLayer(ChallengeRewardRankLayer::kTitle, ChallengeRewardRankLayer::kSize);
  show(dialog, 14);

  engine::Label* header = dialogtest::labelWithText(dialog, "恭喜你在曲目挑战中排名");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->getPosition(), engine::Vec2(280, 478));
  engine::Label* rank = dialog->getRankLabel();
  EXPECT_EQ(rank->getString(), "第 7 名");
  EXPECT_EQ(rank->getTextColor(), engine::Color4B(253, 239, 220, 255));
  EXPECT_EQ(dialogtest::worldPoint(rank), dialogtest::worldPoint(rank->getParent()));  // centred in its plate
  EXPECT_EQ(dialogtest::worldPoint(rank->getParent(), {0.5f, 1}),
            dialogtest::worldPoint(dialog->getPanel(), {0, 0}) + engine::Vec2(280, 426));
  EXPECT_EQ(dialogtest::labelWithText(dialog, "获得以下奖励")->getPosition(), engine::Vec2(44, 344));
  // Rows step down by 48 from 296, giving 296, 248 and 200.
  expectRow(dialog, "优惠券", 44, 88, 296);
  expectRow(dialog, "挑战券 x2", 44, 88, 248);
  expectRow(dialog, "会员三天", 44, 88, 200);

  // The link button follows its text; an item without a button text has none.
  const Row coupon = rowOf(dialog, "优惠券");
  ASSERT_NE(coupon.link, nullptr);
  // The text starts at x 88, and the button follows 12 after its measured width.
  EXPECT_EQ(coupon.link->getPosition(), engine::Vec2(88 + coupon.detail->getContentSize().width + 12, 302));
  engine::Label* linkText = dialogtest::labelWithText(coupon.link, "去使用");
  ASSERT_NE(linkText, nullptr);
  EXPECT_EQ(coupon.link->getContentSize(), engine::Size(linkText->getContentSize().width + 24, 40));
  EXPECT_EQ(linkText->getPosition(), engine::Vec2(24, 20));
  // 153 of 255 is 60 percent opacity.
  EXPECT_EQ(linkText->getOpacity(), 153);
  EXPECT_EQ(rowOf(dialog, "挑战券 x2").link, nullptr);

  // Links open through the host and leave the dialog open; an empty link does nothing.
  tap(coupon.link);
  tap(rowOf(dialog, "会员三天").link);
  // A single entry covers both taps: opening the empty address would have added a second one.
  EXPECT_EQ(hostTexts("transToShortLink"), std::vector<std::string>{"http://127.0.0.1:18080/use"});
  EXPECT_EQ(opener->getChildByTag(14), dialog);

  // The summary may be replaced while the dialog shows.
  ChallengeManager::getInstance()->setSummary(nullptr);
  harness.step(1);
  // Relies on the confirm button being the menu's last child, behind the link buttons.
  engine::MenuItem* confirm = static_cast<engine::MenuItem*>(dialog->getCloseMenu()->getChildren().back());
  EXPECT_EQ(dialogtest::worldPoint(confirm, {0.5f, 0}),
            dialogtest::worldPoint(dialog->getPanel(), {0, 0}) + engine::Vec2(280, 48));
  tap(confirm);
  EXPECT_EQ(opener->getChildByTag(14), nullptr);
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ChallengeRewardLayersTest, PeriodRewardOfAHundredThousandItemsBuildsTheRowsInsideThePanel) {
  DataChallengeSummary* summary = holdSummary();
  summary->rewardItems = engine::RefArray::create();
  summary->rewardItems->retain();
  for (int i = 0; i < 100000; ++i) summary->rewardItems->pushBack(item("item" + std::to_string(i)));
  ChallengeRewardRankLayer* dialog =
      ChallengeRewardRankLayer::createLayer(ChallengeRewardRankLayer::kTitle, ChallengeRewardRankLayer::kSize);
  show(dialog, 14);
  long pictures = 0;
  for (engine::Node* child : dialog->getPanel()->getChildren()) pictures += dynamic_cast<SpriteWeb*>(child) ? 1 : 0;
  // Seven rows fit: the seventh is at 296 - 6 * 48 = 8, while an eighth would be at -40, below the
  // panel's bottom edge.
  EXPECT_EQ(pictures, 7);
  expectRow(dialog, "item6", 44, 88, 8);
  EXPECT_TRUE(dialogtest::labelsWithText(dialog, "item7").empty());
}

// No summary is set here, so the dialog has to open from a manager that holds none.
TEST_F(ChallengeRewardLayersTest, PeriodRewardWithoutASummaryShowsRankZeroAndNoItems) {
  ChallengeRewardRankLayer* dialog =
      ChallengeRewardRankLayer::createLayer(ChallengeRewardRankLayer::kTitle, ChallengeRewardRankLayer::kSize);
  show(dialog, 14);
  EXPECT_EQ(dialog->getRankLabel()->getString(), "第 0 名");
  // Without items no picture is requested.
  EXPECT_TRUE(downloads().empty());
}

TEST_F(ChallengeRewardLayersTest, RewardRulesStackBandsAndTheirItemsFromTheTop) {
  // Makes one rule with its own reference to its items; the rule itself is autoreleased and lives
  // on through the rules array.
  auto band = [](std::initializer_list<DataChallengeRewardItem*> list) {
    auto* rule = new DataChallengeRewardRule;
    rule->items = items(list);
    rule->items->retain();
    rule->autorelease();
    return rule;
  };
  engine::RefArray* rules = engine::RefArray::create();
  rules->pushBack(band({item("第一名奖励", "详情", "http://127.0.0.1:18080/first"), item("第一名加赠")}));
  rules->pushBack(band({item("前十名奖励")}));
  rules->pushBack(band({}));
  rules->pushBack(band({}));
  rules->pushBack(band({item("第五档奖励")}));  // no fifth band picture: the band takes no height
  ChallengeRewardRuleLayer* dialog =
      ChallengeRewardRuleLayer::createLayer(ChallengeRewardRuleLayer::kTitle, ChallengeRewardRuleLayer::kSize, rules);
  show(dialog, 13);

  // Band pictures are 120 high: 592 -> 472; items 12 below, 44 apart; next band 24 below the last item.
  std::vector<engine::Vec2> bandTops;
  for (engine::Node* child : dialog->getPanel()->getChildren()) {
    auto* sprite = dynamic_cast<engine::Sprite*>(child);
    // SpriteWeb is a Sprite too, so item pictures are left out to keep just the band pictures.
    if (sprite && !dynamic_cast<SpriteWeb*>(sprite)) bandTops.push_back(sprite->getPosition());
  }
  // The second item at 416 puts the next band 56 lower, at 360. An empty band takes 120 + 24, so
  // 172 leads to 28. Five rules give four pictures.
  EXPECT_EQ(bandTops, (std::vector<engine::Vec2>{{32, 592}, {32, 360}, {32, 172}, {32, 28}}));
  expectRow(dialog, "第一名奖励", 56, 100, 460);
  expectRow(dialog, "第一名加赠", 56, 100, 416);
  expectRow(dialog, "前十名奖励", 56, 100, 228);
  // After the fourth band the next top is 28 - 144 = -116, and with no picture height to subtract
  // the item lands 12 lower, at -128.
  expectRow(dialog, "第五档奖励", 56, 100, -128);  // rows past the panel are not scrolled
  // The index counts from 0, the picture names from 1.
  EXPECT_EQ(ChallengeRewardRuleLayer::bandPicture(0), "icon_description_1.png");

  tap(rowOf(dialog, "第一名奖励").link);
  EXPECT_EQ(hostTexts("transToShortLink"), std::vector<std::string>{"http://127.0.0.1:18080/first"});
  ASSERT_NE(dialogtest::labelWithText(dialog, "本活动最终解释权归橡台所有"), nullptr);
}

TEST_F(ChallengeRewardLayersTest, RewardRulesWithoutRulesShowTheFooterOnly) {
  // An empty list and a null one must give the same dialog. The cast gives both entries one type,
  // which the braced list needs.
  for (engine::RefArray* rules : {engine::RefArray::create(), static_cast<engine::RefArray*>(nullptr)}) {
    ChallengeRewardRuleLayer* dialog =
        ChallengeRewardRuleLayer::createLayer(ChallengeRewardRuleLayer::kTitle, ChallengeRewardRuleLayer::kSize, rules);
    show(dialog, 13);
    EXPECT_EQ(dialog->getPanel()->getChildrenCount(), 2);  // the close menu and the footer
    ASSERT_NE(dialogtest::labelWithText(dialog, "本活动最终解释权归橡台所有"), nullptr);
    // Clears the opener before the next round shows a dialog under the same tag.
    dialog->removeFromParent();
  }
}

}  // namespace
