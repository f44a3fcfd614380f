#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

namespace engine {
class RefArray;
}

// The ranking rules of the current period as numbered paragraphs, with the
// footer line under them. Only the close button ends it.
class ChallengeRankRuleLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_ranking.png";
  static constexpr engine::Size kSize{560, 720};
  static constexpr int kTag = 12;  // also its z-order on the challenge home
  static constexpr float kRuleHeight = 104;
  static constexpr float kFirstRuleDrop = 120;  // below the panel's top edge
  // A rule wraps in this box and shows what fits in its height.
  static constexpr engine::Size kRuleBox{448, 80};

  // `rules` (of engine::RefString) belongs to the period summary; the dialog
  // holds a reference, so a summary replaced meanwhile leaves it valid. Null
  // counts as no rules.
  static ChallengeRankRuleLayer* createLayer(const std::string& title, const engine::Size& size,
                                             engine::RefArray* rules);
  ~ChallengeRankRuleLayer() override;

  engine::RefArray* getRuleArr() const { return ruleArr; }

 private:
  ChallengeRankRuleLayer() = default;
  void addContents();

  engine::RefArray* ruleArr = nullptr;  // retained; may be null
};
