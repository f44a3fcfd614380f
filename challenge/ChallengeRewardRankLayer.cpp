/*
 * Builds the whole content of the rank reward dialog once, while the dialog is being created.
 * createLayer hands a new dialog and a callback to createWithFrame, and the callback runs
 * addContents, which hangs texts, item rows and the confirm button on the panel. The rank and the
 * items come from the manager's current summary; without one the dialog still opens, with rank 0
 * and no rows. Afterwards only presses run code here: link buttons reach onOpenUrl, and the
 * confirm button reaches onPopClose.
 */
#include "challenge/ChallengeRewardRankLayer.h"

#include <algorithm>
#include <cstdio>

#include "challenge/ChallengeManager.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"

namespace {

constexpr float kHeaderDrop = 106;
constexpr float kRankPictureDrop = 158;
constexpr float kItemsHeaderDrop = 240;
constexpr float kPictureX = 44;
constexpr float kTextX = 88;
constexpr float kHeaderFontSize = 24;
constexpr float kRankFontSize = 28;
constexpr engine::Color4B kRankColor{253, 239, 220, 255};
constexpr float kConfirmY = 48;
constexpr const char* kRankPicture = "bg_reward_rank.png";
constexpr const char* kConfirmButton = "btn_popup_confirm.png";

}  // namespace

ChallengeRewardRankLayer* ChallengeRewardRankLayer::createLayer(const std::string& title, const engine::Size& size) {
  return createWithFrame(new ChallengeRewardRankLayer, title, size,
                         [](ChallengeRewardRankLayer* built) { built->addContents(); });
}

void ChallengeRewardRankLayer::addContents() {
  const float width = panelSize.width;
  const float height = panelSize.height;
  // Read once, now: the labels keep their texts whatever the summary does later.
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;

  addText(panel, kHeader, kHeaderFontSize, engine::Vec2(0.5f, 1), engine::Vec2(width / 2, height - kHeaderDrop));

  char rank[48];
  std::snprintf(rank, sizeof rank, kRankFormat, summary ? summary->rewardRank : 0);
  const engine::Vec2 centre(0.5f, 0.5f);
  // With the picture loaded, the label is a child of the plate and is centred in the plate's own
  // coordinates; otherwise it hangs on the panel. Both branches must set rankLabel_, because the
  // colour is applied to it after them.
  if (engine::Sprite* plate = engine::Sprite::create(kRankPicture)) {
    plate->setAnchorPoint(engine::Vec2(0.5f, 1));
    plate->setPosition(width / 2, height - kRankPictureDrop);
    panel->addChild(plate);
    const engine::Size& plateSize = plate->getContentSize();
    rankLabel_ = addText(plate, rank, kRankFontSize, centre, engine::Vec2(plateSize.width / 2, plateSize.height / 2));
  } else {
    engine::log("ChallengeRewardRankLayer: no picture %s, the rank stands alone", kRankPicture);
    rankLabel_ = addText(panel, rank, kRankFontSize, centre, engine::Vec2(width / 2, height - kRankPictureDrop));
  }
  rankLabel_->setTextColor(kRankColor);

  addText(panel, kItemsHeader, kHeaderFontSize, engine::Vec2(0, 1), engine::Vec2(kPictureX, height - kItemsHeaderDrop));

  const engine::RefArray* items = summary ? summary->rewardItems : nullptr;
  const long listed = items ? items->size() : 0;
  // An answer may list thousands of items; a row per element would freeze
  // the engine thread for seconds, and rows below the panel show nothing.
  const long count = std::min(listed, kMaxItems);
  if (count < listed) engine::log("ChallengeRewardRankLayer: %ld items, the first %ld shown", listed, count);
  for (long i = 0; i < count; ++i) {
    const auto* item = dynamic_cast<const DataChallengeRewardItem*>(items->at(i));
    // An element that is null or of another type leaves its slot empty: the height comes from i,
    // so later rows do not move up.
    if (!item) continue;
    addRewardItemRow(*item, kPictureX, kTextX, kFirstItemTop - kItemStep * static_cast<float>(i),
                     [this](engine::Ref* sender, const std::string& url) { onOpenUrl(sender, url); });
  }

  addButton(closeMenu, kConfirmButton, engine::Vec2(0.5f, 0), engine::Vec2(width / 2, kConfirmY),
            [this](engine::Ref* sender) { onPopClose(sender); });
}

void ChallengeRewardRankLayer::onOpenUrl(engine::Ref*, const std::string& url) { openLink(url); }
