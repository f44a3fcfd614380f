#pragma once

// The current challenge period as the summary answer describes it. Filled
// field by field by the challenge client; read directly by the challenge
// home and its dialogs. Each record holds one reference to every array and
// row it points at.

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefArray.h"

class RankChallengeBook;

// One reward with its picture, text and optional link.
class DataChallengeRewardItem : public engine::Ref {
 public:
  std::string icon;     // URL of the reward's picture
  std::string detail;   // the reward's text
  std::string linkBtn;  // label of the link button; empty without a link
  std::string linkUrl;  // address the link button opens through the host
};

// The reward of one band of ranks, kept as the service sends it.
class DataChallengeRewardRule : public engine::Ref {
 public:
  ~DataChallengeRewardRule() override;

  int32_t rankMin = 0;
  int32_t rankMax = 0;
  engine::RefArray* items = nullptr;  // of DataChallengeRewardItem; set by the answer
};

class DataChallengeSummary : public engine::Ref {
 public:
  ~DataChallengeSummary() override;

  int32_t id = 0;
  std::string beginTime;
  std::string endTime;
  engine::RefArray* rankList = nullptr;     // of RankChallengeBook, at least 10 rows
  RankChallengeBook* userRank = nullptr;    // null when the answer has none
  engine::RefArray* rewardRules = nullptr;  // of DataChallengeRewardRule; null when none
  engine::RefArray* rankRules = nullptr;    // of engine::RefString; null when none
  int32_t rewardRank = 1;
  engine::RefArray* rewardItems = nullptr;  // of DataChallengeRewardItem; null without a last-period reward
  int32_t loginRewardNormal = 0;
  int32_t loginRewardSecond = 0;
  int32_t loginRewardThird = 0;
  bool loginReceived = false;
};
