#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

namespace engine {
class RefArray;
}

// The reward rules of the current period: for each band of ranks its
// picture and the band's items, with the footer line at the bottom.
class ChallengeRewardRuleLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_description_challenge.png";
  static constexpr engine::Size kSize{560, 720};
  static constexpr int kTag = 13;  // also its z-order on the challenge home
  static constexpr float kFirstBandDrop = 128;  // below the panel's top edge
  static constexpr float kBandGap = 24;         // between a band's last item and the next band
  static constexpr float kItemGap = 12;         // above each item
  static constexpr float kItemHeight = 32;

  // `rules` (of DataChallengeRewardRule) belongs to the period summary; the
  // dialog holds a reference. Null counts as no rules.
  static ChallengeRewardRuleLayer* createLayer(const std::string& title, const engine::Size& size,
                                               engine::RefArray* rules);
  ~ChallengeRewardRuleLayer() override;

  // The picture of band k (from 0), numbered from 1 in the rules' order.
  static std::string bandPicture(long band);

  // The link button of an item; the dialog stays open.
  virtual void onOpenUrl(engine::Ref* sender, const std::string& url);

  engine::RefArray* getRuleArr() const { return ruleArr; }

 private:
  ChallengeRewardRuleLayer() = default;
  void addContents();

  engine::RefArray* ruleArr = nullptr;  // retained; may be null
};
