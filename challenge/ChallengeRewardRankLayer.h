#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

// Congratulates the user on the rank reached in the last period and lists
// the items won, from the period summary the challenge client holds.
class ChallengeRewardRankLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_reward.png";
  static constexpr engine::Size kSize{560, 584};
  static constexpr int kTag = 14;  // also its z-order on the challenge home
  static constexpr const char* kHeader = "恭喜你在曲目挑战中排名";
  static constexpr const char* kRankFormat = "第 %d 名";
  static constexpr const char* kItemsHeader = "获得以下奖励";
  // Items stand at a fixed height, not measured from the panel's top.
  static constexpr float kFirstItemTop = 296;
  static constexpr float kItemStep = 48;
  // The items whose top lies inside the panel (the last at 8); the rest of a
  // longer list is left out.
  static constexpr long kMaxItems = static_cast<long>(kFirstItemTop / kItemStep) + 1;

  static ChallengeRewardRankLayer* createLayer(const std::string& title, const engine::Size& size);

  // The link button of an item; the dialog stays open.
  virtual void onOpenUrl(engine::Ref* sender, const std::string& url);

  engine::Label* getRankLabel() const { return rankLabel_; }

 private:
  ChallengeRewardRankLayer() = default;
  void addContents();

  engine::Label* rankLabel_ = nullptr;
};
