/*
 * Lays out the reward rules from top to bottom, with one running height y shared by all bands and
 * items. createLayer stores a retained reference to the rules and then runs addContents, which
 * walks them once and finishes with the footer. Bands have no fixed height: each one pushes the
 * next down by its picture and its items.
 */
#include "challenge/ChallengeRewardRuleLayer.h"

#include "challenge/DataChallengeSummary.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"

namespace {

constexpr float kBandX = 32;
constexpr float kPictureX = 56;
constexpr float kTextX = 100;

}  // namespace

ChallengeRewardRuleLayer* ChallengeRewardRuleLayer::createLayer(const std::string& title, const engine::Size& size,
                                                                engine::RefArray* rules) {
  return createWithFrame(new ChallengeRewardRuleLayer, title, size, [rules](ChallengeRewardRuleLayer* built) {
    // Must come before addContents, which reads the array. The destructor gives this reference
    // back.
    built->ruleArr = retainedOrNull(rules);
    built->addContents();
  });
}

ChallengeRewardRuleLayer::~ChallengeRewardRuleLayer() {
  if (ruleArr) ruleArr->release();
}

std::string ChallengeRewardRuleLayer::bandPicture(long band) {
  return "icon_description_" + std::to_string(band + 1) + ".png";
}

void ChallengeRewardRuleLayer::addContents() {
  const long rules = ruleArr ? ruleArr->size() : 0;
  // Starts one gap too high, because every band first subtracts kBandGap. With a height of 720, y
  // starts at 616 and the first band's top is 592. Without a picture its first item stands at 580
  // and leaves y at 548; if that is the only item, the next band's top is 524.
  float y = panelSize.height - kFirstBandDrop + kBandGap;
  for (long k = 0; k < rules; ++k) {
    const auto* rule = dynamic_cast<const DataChallengeRewardRule*>(ruleArr->at(k));
    // A skipped rule takes no height but uses up its k, so later bands keep the picture numbers of
    // their positions.
    if (!rule) continue;
    const float top = y - kBandGap;
    y = top;
    // The service decides how many bands there are; one without a picture takes no height.
    if (engine::Sprite* picture = engine::Sprite::create(bandPicture(k))) {
      picture->setAnchorPoint(engine::Vec2(0, 1));
      picture->setPosition(kBandX, top);
      panel->addChild(picture);
      y -= picture->getContentSize().height;
    } else {
      engine::log("ChallengeRewardRuleLayer: no picture %s, band %ld without one", bandPicture(k).c_str(), k);
    }
    const long items = rule->items ? rule->items->size() : 0;
    for (long i = 0; i < items; ++i) {
      const auto* item = dynamic_cast<const DataChallengeRewardItem*>(rule->items->at(i));
      if (!item) continue;
      y -= kItemGap;
      addRewardItemRow(*item, kPictureX, kTextX, y,
                       [this](engine::Ref* sender, const std::string& url) { onOpenUrl(sender, url); });
      y -= kItemHeight;
    }
  }
  addFooter();
}

void ChallengeRewardRuleLayer::onOpenUrl(engine::Ref*, const std::string& url) { openLink(url); }
