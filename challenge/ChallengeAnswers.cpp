/*
 * Builds reference-counted challenge records out of parsed JSON answers. The list readers share
 * one path: forEachElement supplies the elements, a reader makes an object from each, and adopt
 * leaves the array as its owner. readSummary makes an empty summary first and then passes it
 * through the private helpers, each of which fills its own group of fields from the same root
 * object. Absent members are handled field by field: some lists come back empty, some fields keep
 * their start value, and the rank list is padded.
 */
#include "challenge/ChallengeAnswers.h"

#include "challenge/ChallengePropData.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/JsonMember.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefString.h"

namespace challenge {
namespace {

// The array member's elements, or none for a missing member or another kind.
template <class Visit>
void forEachElement(const rapidjson::Value& object, const char* key, Visit visit) {
  const rapidjson::Value* member = findMember(object, key);
  // GetArray may only be called on an array, so the kind is tested first; a null or a single
  // object under the key is visited zero times.
  if (!member || !member->IsArray()) return;
  for (const rapidjson::Value& element : member->GetArray()) visit(element);
}

// Appends a new object and gives up the creator's reference to it.
void adopt(engine::RefArray* array, engine::Ref* object) {
  // The array takes its own reference before the creator's is dropped. In the other order the
  // object, still at one reference, would be destroyed before the array held it.
  array->pushBack(object);
  object->release();
}

DataChallengeRewardRule* readRewardRule(const rapidjson::Value& value) {
  auto* rule = new DataChallengeRewardRule;
  rule->rankMin = readInteger(value, "rank_min");
  rule->rankMax = readInteger(value, "rank_max");
  // Never null: a rule without "reward" gets an empty array.
  rule->items = readRewardItemList(value, "reward");
  return rule;
}

// Turns a zero-based position into a one-based rank, so index 4 becomes rank 5.
RankChallengeBook* placeholderRow(long index) {
  auto* row = new RankChallengeBook;
  row->rank = static_cast<int32_t>(index + 1);
  row->nickname = kPlaceholderNickname;
  return row;
}

void readRankList(DataChallengeSummary& summary, const rapidjson::Value& root) {
  const rapidjson::Value* rank = findMember(root, "rank");
  const long n = rank && rank->IsArray() ? static_cast<long>(rank->Size()) : 0;
  summary.rankList = new engine::RefArray;
  // The larger of the two counts wins. An answer with 4 rows gives 10: positions 0 to 3 are read
  // and positions 4 to 9 become placeholders ranked 5 to 10. An answer with 12 rows keeps all 12
  // and gets no placeholder.
  const long rows = n > kSummaryRankRows ? n : kSummaryRankRows;
  for (long i = 0; i < rows; ++i) {
    adopt(summary.rankList, i < n ? readRow((*rank)[static_cast<rapidjson::SizeType>(i)]) : placeholderRow(i));
  }
}

void readRewardRules(DataChallengeSummary& summary, const rapidjson::Value& root) {
  const rapidjson::Value* rules = findMember(root, "rewardRule");
  // An empty array is treated like a missing one, so rewardRules keeps its start value instead of
  // pointing to an empty list. The assignment below releases nothing, which suits a freshly made
  // summary.
  if (!rules || !rules->IsArray() || rules->Empty()) return;
  summary.rewardRules = new engine::RefArray;
  for (const rapidjson::Value& element : rules->GetArray()) adopt(summary.rewardRules, readRewardRule(element));
}

void readRankRules(DataChallengeSummary& summary, const rapidjson::Value& root) {
  const rapidjson::Value* rules = findMember(root, "rankRule");
  if (!rules || !rules->IsArray() || rules->Empty()) return;
  summary.rankRules = readTextList(root, "rankRule");
}

void readLastReward(DataChallengeSummary& summary, const rapidjson::Value& root) {
  const rapidjson::Value& reward = objectMember(root, "reward");
  // The rank decides whether there is a last reward at all: without one, or with a null one, the
  // items are not read even if they are present.
  if (!findNonNullMember(reward, "rank")) return;
  summary.rewardRank = readIntegerOrText(reward, "rank");
  summary.rewardItems = readRewardItemList(reward, "reward");
}

void readLoginReward(DataChallengeSummary& summary, const rapidjson::Value& root) {
  if (!findNonNullMember(root, "loginReward")) {
    // No login reward, or a null one, counts as already received, and the three tier amounts are
    // left alone.
    summary.loginReceived = true;
    return;
  }
  const rapidjson::Value& body = objectMember(root, "loginReward");
  const rapidjson::Value* received = findMember(body, "received");
  // Needs a JSON true; a number 1 or the text "true" reads as not received.
  summary.loginReceived = received && received->IsTrue();
  const rapidjson::Value& tiers = objectMember(body, "reward");
  summary.loginRewardNormal = readInteger(tiers, kLoginTierNormal);
  summary.loginRewardSecond = readInteger(tiers, kLoginTierSecond);
  summary.loginRewardThird = readInteger(tiers, kLoginTierThird);
}

}  // namespace

RankChallengeBook* readRow(const rapidjson::Value& value) {
  auto* row = new RankChallengeBook;
  row->setDataWith(value);
  return row;
}

engine::RefArray* readRowList(const rapidjson::Value& object, const char* key) {
  auto* rows = new engine::RefArray;
  forEachElement(object, key, [&](const rapidjson::Value& element) { adopt(rows, readRow(element)); });
  return rows;
}

// Elements of other kinds are converted too, not skipped, so the list has the same length and
// order as the JSON array.
engine::RefArray* readTextList(const rapidjson::Value& object, const char* key) {
  auto* texts = new engine::RefArray;
  forEachElement(object, key,
                 [&](const rapidjson::Value& element) { adopt(texts, new engine::RefString(textOf(element))); });
  return texts;
}

engine::RefArray* readPropList(const rapidjson::Value& object, const char* key) {
  auto* props = new engine::RefArray;
  forEachElement(object, key, [&](const rapidjson::Value& element) {
    auto* prop = new ChallengePropData;
    prop->setDataWith(element);
    adopt(props, prop);
  });
  return props;
}

DataChallengeRewardItem* readRewardItem(const rapidjson::Value& value) {
  auto* item = new DataChallengeRewardItem;
  item->icon = readText(value, "icon");
  item->detail = readText(value, "detail");
  // The nested link object is flattened into two fields of the item.
  const rapidjson::Value& link = objectMember(value, "link");
  item->linkBtn = readText(link, "btn");
  item->linkUrl = readText(link, "url");
  return item;
}

engine::RefArray* readRewardItemList(const rapidjson::Value& object, const char* key) {
  auto* items = new engine::RefArray;
  forEachElement(object, key, [&](const rapidjson::Value& element) { adopt(items, readRewardItem(element)); });
  return items;
}

DataChallengeSummary* readSummary(const rapidjson::Value& root) {
  auto* summary = new DataChallengeSummary;
  const rapidjson::Value& period = objectMember(root, "summary");
  summary->id = readIntegerOrText(period, "id");
  summary->beginTime = readText(period, "begin_time");
  summary->endTime = readText(period, "end_time");
  readRankList(*summary, root);
  // A missing or null "userRank" makes no row, so the field keeps its start value.
  if (const rapidjson::Value* own = findNonNullMember(root, "userRank")) summary->userRank = readRow(*own);
  readRewardRules(*summary, root);
  readRankRules(*summary, root);
  readLastReward(*summary, root);
  readLoginReward(*summary, root);
  return summary;
}

RankChallengeBook* readCloseToRank(const rapidjson::Value& root) {
  const rapidjson::Value* row = findMember(root, "closeToRank");
  if (!row) return nullptr;
  if (row->IsObject()) return readRow(*row);
  // The first element is not tested for its kind: an array holding one null still gives a row,
  // while an empty array gives a null pointer.
  if (row->IsArray() && !row->Empty()) return readRow((*row)[0]);
  return nullptr;
}

}  // namespace challenge
