/*
 * Checks how the rule dialog lays out its numbered texts and its footer. Each test opens the
 * dialog on an array of strings, finds labels by their exact text and compares their geometry, so
 * the texts within a test have to differ from one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenge/ChallengeRankRuleLayer.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

class ChallengeRankRuleLayerTest : public dialogtest::DialogTest {
 protected:
  ChallengeRankRuleLayer* open(engine::RefArray* rules) {
    ChallengeRankRuleLayer* dialog =
        ChallengeRankRuleLayer::createLayer(ChallengeRankRuleLayer::kTitle, ChallengeRankRuleLayer::kSize, rules);
    show(dialog, 12);
    return dialog;
  }
  static void expectFooter(ChallengeRankRuleLayer* dialog) {
    engine::Label* footer = dialogtest::labelWithText(dialog, "本活动最终解释权归橡台所有");
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_NE(footer, nullptr);
    // With the anchor at bottom centre, x is the middle of the text and y its lower edge.
    EXPECT_EQ(footer->getPosition(), engine::Vec2(280, 24));
    EXPECT_EQ(footer->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(footer->getSystemFontSize(), 20);
    EXPECT_EQ(footer->getOpacity(), 77);
  }
};

TEST_F(ChallengeRankRuleLayerTest, NumberedRulesIn448By80BoxesAbove104UnitSteps) {
  // 16 characters of 28 fill a line of 448: 40 make three lines, and the box shows two.
  std::string longRule;
  // The character takes several bytes in UTF-8, so it is appended as a string; the count of 40 is
  // in characters, not bytes.
  for (int i = 0; i < 40; ++i) longRule += "规";
  engine::RefArray* rules = engine::RefArray::create();
  const std::vector<std::string> texts = {"每期挑战持续五天", longRule, "同分按时间先后排名", "四", "五", "六"};
  for (const std::string& text : texts) rules->pushBack(engine::RefString::create(text));
  // The summary may drop its array while the dialog shows.
  rules->retain();
  ChallengeRankRuleLayer* dialog = open(rules);
  rules->release();
  // The test has given up its own reference and a frame has passed, so the labels checked below
  // cannot depend on the caller keeping the array.
  harness.step(1);

  // Top edges, as the labels are anchored top left: 600 - 104 * i, which leaves 24 between boxes
  // of 80.
  const float tops[] = {600, 496, 392, 288, 184, 80};
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    engine::Label* number = dialogtest::labelWithText(dialog, std::to_string(i + 1) + ". ");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getPosition(), engine::Vec2(32, tops[i]));
    EXPECT_EQ(number->getAnchorPoint(), engine::Vec2(0, 1));
    engine::Label* rule = dialogtest::labelWithText(dialog, texts[i]);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getPosition(), engine::Vec2(72, tops[i]));
    EXPECT_EQ(rule->getContentSize(), engine::Size(448, 80));
    EXPECT_EQ(rule->getSystemFontName(), "Arial");
    EXPECT_EQ(rule->getTextColor(), engine::Color4B(74, 27, 27, 255));
  }
  engine::Label* cut = dialogtest::labelWithText(dialog, longRule);
  EXPECT_EQ(cut->getLineCount(), 3);
  // The line count covers the whole text, 16 + 16 + 8 characters, while the shown lines stop at
  // what fits the box.
  EXPECT_EQ(cut->getShownLines().size(), 2u);
  expectFooter(dialog);
}

TEST_F(ChallengeRankRuleLayerTest, NoRulesOrANullArrayShowTheFooterOnly) {
  // The cast gives both list elements the same type, which the braced list needs.
  for (engine::RefArray* rules : {engine::RefArray::create(), static_cast<engine::RefArray*>(nullptr)}) {
    ChallengeRankRuleLayer* dialog = open(rules);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, "1. ").size(), 0u);
    expectFooter(dialog);
    // The panel holds the close menu and the footer.
    EXPECT_EQ(dialog->getPanel()->getChildrenCount(), 2);
    dialog->removeFromParent();
  }
}

}  // namespace
