#pragma once

// Readers that turn members of the challenge service's answers into records.
// Each returns a new object with one reference that the caller owns; a member
// of the wrong kind reads by the rules of its kind (a list of a non-array has
// no elements, an element that is no object gives a record at start values).

#include <rapidjson/document.h>

#include "engine/base/RefArray.h"

class DataChallengeRewardItem;
class DataChallengeSummary;
class RankChallengeBook;

namespace challenge {

// Rows placed after the answer's own when it has fewer than this many.
constexpr long kSummaryRankRows = 10;
constexpr const char* kPlaceholderNickname = "暂无用户";

// The sign-in reward tiers inside "loginReward"."reward", best first.
// "second" and "third" follow the service's "normal" and await its owner's word.
constexpr const char* kLoginTierNormal = "normal";
constexpr const char* kLoginTierSecond = "second";
constexpr const char* kLoginTierThird = "third";

RankChallengeBook* readRow(const rapidjson::Value& value);
// One row per element when the member is an array; an empty array otherwise.
engine::RefArray* readRowList(const rapidjson::Value& object, const char* key);
// One engine string per element (read as text) when the member is an array.
engine::RefArray* readTextList(const rapidjson::Value& object, const char* key);
// One ChallengePropData per element when the member is an array.
engine::RefArray* readPropList(const rapidjson::Value& object, const char* key);
DataChallengeRewardItem* readRewardItem(const rapidjson::Value& value);
// One item per element when the member is an array; empty otherwise.
engine::RefArray* readRewardItemList(const rapidjson::Value& object, const char* key);

// The whole period from a summary answer's root object.
DataChallengeSummary* readSummary(const rapidjson::Value& root);

// The fail answer's row just above the user: "closeToRank" as an object, or
// the first element of a non-empty array; null otherwise.
RankChallengeBook* readCloseToRank(const rapidjson::Value& root);

}  // namespace challenge
