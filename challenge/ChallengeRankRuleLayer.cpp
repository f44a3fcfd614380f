/*
 * Builds a dialog panel that lists the period's rules as numbered paragraphs, one below another
 * from the top edge, then the footer. The rule array has to be in place before the contents are
 * built, because the loop reads its length and texts.
 */
#include "challenge/ChallengeRankRuleLayer.h"

#include "engine/base/RefArray.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"

namespace {

constexpr float kNumberX = 32;
constexpr float kRuleX = 72;
constexpr float kRuleFontSize = 28;

}  // namespace

ChallengeRankRuleLayer* ChallengeRankRuleLayer::createLayer(const std::string& title, const engine::Size& size,
                                                            engine::RefArray* rules) {
  return createWithFrame(new ChallengeRankRuleLayer, title, size, [rules](ChallengeRankRuleLayer* built) {
    built->ruleArr = retainedOrNull(rules);
    built->addContents();
  });
}

ChallengeRankRuleLayer::~ChallengeRankRuleLayer() {
  if (ruleArr) ruleArr->release();
}

void ChallengeRankRuleLayer::addContents() {
  const long rules = ruleArr ? ruleArr->size() : 0;
  for (long i = 0; i < rules; ++i) {
    // In a 720-high panel the tops fall at 600, 496, 392 and so on; the 80-high box leaves a gap
    // of 24 before the next rule.
    const float top = panelSize.height - kFirstRuleDrop - kRuleHeight * static_cast<float>(i);
    addText(panel, std::to_string(i + 1) + ". ", kRuleFontSize, engine::Vec2(0, 1), engine::Vec2(kNumberX, top));
    engine::Label* rule =
        addText(panel, textAt(ruleArr, i), kRuleFontSize, engine::Vec2(0, 1), engine::Vec2(kRuleX, top));
    rule->setDimensions(kRuleBox.width, kRuleBox.height);
  }
  addFooter();
}
