/*
 * Pins down how loosely typed JSON from the service becomes challenge records: props, ranking rows
 * and the whole summary. Tables feed in missing, null, mistyped and out-of-range members and
 * compare the resulting fields, because the readers do not treat these alike. The summary tests go
 * through one helper that parses, reads, checks and releases.
 */
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "challenge/ChallengeAnswers.h"
#include "challenge/ChallengePropData.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefString.h"

namespace {

// A parse error is reported but does not stop the test, so a typo in a table shows up with its
// text. The length is passed along, so parsing does not look for a terminator.
rapidjson::Document parse(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  EXPECT_FALSE(doc.HasParseError()) << json;
  return doc;
}

struct PropCase {
  const char* json;
  int id;
  const char* key;
  const char* title;
  int icon, price, count;
};

TEST(ChallengePropDataTest, FillsOnlyTheFieldsItFinds) {
  // Numbers are read leniently: "2x" gives its leading 2, " 15" skips the blank, 2.9 is cut to 2
  // and 1e300 stops at the largest int. An integer beyond 32 bits keeps its low half instead, so
  // 4294967297 becomes 1. Booleans, arrays and objects leave the field alone, and texts accept
  // strings only.
  const PropCase cases[] = {
      {R"({"id":3,"price":10,"count":2,"key":"key1"})", 3, "key1", "", 0, 10, 2},
      {R"({"id":"30","price":"2x","count":" 15","icon":"-5"})", 30, "", "", -5, 2, 15},
      {R"({"price":"abc","count":null,"title":null,"params":{"a":1}})", 0, "", "", 0, 0, 0},
      {R"({"id":4294967297,"price":2.9,"count":1e300,"icon":true})", 1, "", "", 0, 2, 2147483647},
      {R"({"id":[1],"key":7,"title":{"a":"b"},"icon":{}})", 0, "", "", 0, 0, 0},
      {R"({"title":"护盾","key":"key4"})", 0, "key4", "护盾", 0, 0, 0},
      {R"([{"id":3}])", 0, "", "", 0, 0, 0},
      {R"("key1")", 0, "", "", 0, 0, 0},
  };
  for (const PropCase& c : cases) {
    ChallengePropData prop;
    // The parsed document is a temporary that dies at the end of this statement, so the checks
    // below see only what the prop has stored for itself.
    prop.setDataWith(parse(c.json));
    EXPECT_EQ(prop.id, c.id) << c.json;
    EXPECT_EQ(prop.key, c.key) << c.json;
    EXPECT_EQ(prop.title, c.title) << c.json;
    EXPECT_EQ(prop.detail, "") << c.json;
    EXPECT_EQ(prop.icon, c.icon) << c.json;
    EXPECT_EQ(prop.price, c.price) << c.json;
    EXPECT_EQ(prop.count, c.count) << c.json;
  }
}

struct RowCase {
  const char* json;
  int rank, score, userId, portrait;
  const char* nickname;
};

// Rows start from rank 5, score 50, user 9, portrait 8, nickname "old", so
// the table shows which members keep a field and which reset it.
TEST(RankChallengeBookTest, MissingKeepsNullResetsAndUserLevelDiffers) {
  // In the row itself a missing member keeps its old value and null sets 0. Inside "user", a
  // missing or null id or portrait becomes 0, and a "user" that is no object resets both as well.
  // A member of a wrong type, such as true or [], keeps the old value, and the nickname changes
  // only for a string.
  const RowCase cases[] = {
      {R"({"rank":1,"score":980,"user":{"id":17,"portrait":52,"nickname":"琴"}})", 1, 980, 17, 52, "琴"},
      {R"({"rank":"12","score":null})", 12, 0, 9, 8, "old"},
      {R"({})", 5, 50, 9, 8, "old"},
      {R"({"user":{}})", 5, 50, 0, 0, "old"},
      {R"({"user":null})", 5, 50, 0, 0, "old"},
      {R"({"user":"someone"})", 5, 50, 0, 0, "old"},
      {R"({"user":{"id":"17x","portrait":null,"nickname":null}})", 5, 50, 17, 0, "old"},
      {R"({"user":{"id":true,"portrait":[],"nickname":42}})", 5, 50, 9, 8, "old"},
      {R"({"rank":2.7,"score":"-99999999999"})", 2, -2147483647 - 1, 9, 8, "old"},
      {R"({"rank":false,"score":{}})", 5, 50, 9, 8, "old"},
      {R"([1])", 5, 50, 9, 8, "old"},
  };
  // The start values differ from 0 and from one another, so a kept field cannot be mistaken for a
  // reset one.
  for (const RowCase& c : cases) {
    RankChallengeBook row;
    row.rank = 5;
    row.score = 50;
    row.userId = 9;
    row.portrait = 8;
    row.nickname = "old";
    row.setDataWith(parse(c.json));
    EXPECT_EQ(row.rank, c.rank) << c.json;
    EXPECT_EQ(row.score, c.score) << c.json;
    EXPECT_EQ(row.userId, c.userId) << c.json;
    EXPECT_EQ(row.portrait, c.portrait) << c.json;
    EXPECT_EQ(row.nickname, c.nickname) << c.json;
  }
  EXPECT_EQ(RankChallengeBook().nickname, "用户昵称");
}

// Reads a summary answer and hands it to the check, then frees it.
template <class Check>
void withSummary(const std::string& json, Check check) {
  // The document outlives the check. The summary arrives with a reference that belongs to this
  // helper, and an ASSERT failing in the check returns from the lambda only, so the release still
  // runs.
  const rapidjson::Document doc = parse(json);
  DataChallengeSummary* summary = challenge::readSummary(doc);
  check(*summary);
  summary->release();
}

// The cast is unchecked and the index is the caller's duty, so tests assert the list size before
// they read rows.
const RankChallengeBook* row(const engine::RefArray* rows, long i) {
  return static_cast<const RankChallengeBook*>(rows->at(i));
}

TEST(ChallengeSummaryTest, RankingIsPaddedToTenPlaceholderRows) {
  withSummary(R"({"rank":[{"rank":1},{"rank":2},{"rank":3}]})", [](const DataChallengeSummary& s) {
    ASSERT_EQ(s.rankList->size(), 10);
    EXPECT_EQ(row(s.rankList, 2)->rank, 3);
    // A row sent without a nickname keeps the class default, which differs from the text of a
    // padding row.
    EXPECT_EQ(row(s.rankList, 2)->nickname, "用户昵称");
    for (long i = 3; i < 10; ++i) {
      // Padding rows take their rank from their position: index 3 is rank 4.
      EXPECT_EQ(row(s.rankList, i)->rank, i + 1);
      EXPECT_EQ(row(s.rankList, i)->score, 0);
      EXPECT_EQ(row(s.rankList, i)->nickname, "暂无用户");
    }
  });
  std::string eleven = R"({"rank":[)";
  // Ranks run 10, 20 up to 110, so the last check tells a rank taken from the service from one
  // counted by position, and shows that lists over ten are not cut.
  for (int i = 1; i <= 11; ++i) eleven += std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i * 10) + "}";
  withSummary(eleven + "]}", [](const DataChallengeSummary& s) {
    ASSERT_EQ(s.rankList->size(), 11);
    EXPECT_EQ(row(s.rankList, 10)->rank, 110);
  });
  // A missing, empty or mistyped list is no error: it gives ten padding rows.
  for (const char* json : {R"({})", R"({"rank":[]})", R"({"rank":{"a":1}})", R"({"rank":"x"})"}) {
    withSummary(json, [&](const DataChallengeSummary& s) {
      ASSERT_EQ(s.rankList->size(), 10) << json;
      EXPECT_EQ(row(s.rankList, 0)->rank, 1) << json;
      EXPECT_EQ(row(s.rankList, 9)->nickname, "暂无用户") << json;
    });
  }
  // An element that is no object is a row at its start values.
  withSummary(R"({"rank":[5]})", [](const DataChallengeSummary& s) {
    EXPECT_EQ(row(s.rankList, 0)->rank, 0);
    EXPECT_EQ(row(s.rankList, 1)->rank, 2);
  });
}

TEST(ChallengeSummaryTest, PeriodRulesAndLastReward) {
  withSummary(
      R"({"summary":{"id":"7","begin_time":"2024-05-06 00:00","end_time":5},
          "userRank":{"rank":4,"user":{"id":1001}},
          "rewardRule":[{"rank_min":1,"rank_max":"3","reward":[{"icon":"http://a/i.png","detail":"x",
                         "link":{"btn":"go","url":"http://a/l"}}]},
                        {"rank_min":4,"rank_max":10,"reward":[]}, 3],
          "rankRule":["one",2,"three"],
          "reward":{"rank":"2","reward":[{"detail":"coins"}]}})",
      [](const DataChallengeSummary& s) {
        EXPECT_EQ(s.id, 7);
        EXPECT_EQ(s.beginTime, "2024-05-06 00:00");
        // A time that is not a string is dropped, whereas the id above accepts "7".
        EXPECT_EQ(s.endTime, "");
        ASSERT_NE(s.userRank, nullptr);
        EXPECT_EQ(s.userRank->userId, 1001);
        ASSERT_NE(s.rewardRules, nullptr);
        ASSERT_EQ(s.rewardRules->size(), 3);
        const auto* first = static_cast<const DataChallengeRewardRule*>(s.rewardRules->at(0));
        EXPECT_EQ(first->rankMin, 1);
        EXPECT_EQ(first->rankMax, 0);  // rank bounds are integers only
        const auto* item = static_cast<const DataChallengeRewardItem*>(first->items->at(0));
        EXPECT_EQ(item->icon, "http://a/i.png");
        EXPECT_EQ(item->linkBtn, "go");
        EXPECT_EQ(item->linkUrl, "http://a/l");
        const auto* second = static_cast<const DataChallengeRewardRule*>(s.rewardRules->at(1));
        ASSERT_NE(second->items, nullptr);
        EXPECT_TRUE(second->items->empty());
        // The third element is the number 3, yet it still yields a rule with an empty item list,
        // so readers can use the items without a null check.
        const auto* third = static_cast<const DataChallengeRewardRule*>(s.rewardRules->at(2));
        ASSERT_NE(third->items, nullptr);
        EXPECT_TRUE(third->items->empty());
        ASSERT_NE(s.rankRules, nullptr);
        ASSERT_EQ(s.rankRules->size(), 3);
        // A rule that is no text keeps its place as an empty string, so the rules after it do not
        // move up.
        EXPECT_EQ(static_cast<const engine::RefString*>(s.rankRules->at(1))->getString(), "");
        EXPECT_EQ(s.rewardRank, 2);
        ASSERT_NE(s.rewardItems, nullptr);
        const auto* reward = static_cast<const DataChallengeRewardItem*>(s.rewardItems->at(0));
        EXPECT_EQ(reward->detail, "coins");
        EXPECT_EQ(reward->linkBtn, "");
      });

  // Without a usable rank the last reward is ignored, even when it lists items: the rank stays 1
  // and the items stay null. Empty or mistyped rule lists are null too, not empty arrays.
  const char* withoutLastReward[] = {R"({"reward":{"reward":[{"detail":"x"}]}})", R"({"reward":{"rank":null}})",
                                     R"({"reward":"rank"})", R"({"rewardRule":[],"rankRule":[]})",
                                     R"({"summary":null,"userRank":null,"rewardRule":{},"rankRule":"a"})"};
  for (const char* json : withoutLastReward) {
    withSummary(json, [&](const DataChallengeSummary& s) {
      EXPECT_EQ(s.id, 0) << json;
      EXPECT_EQ(s.userRank, nullptr) << json;
      EXPECT_EQ(s.rewardRules, nullptr) << json;
      EXPECT_EQ(s.rankRules, nullptr) << json;
      EXPECT_EQ(s.rewardRank, 1) << json;
      EXPECT_EQ(s.rewardItems, nullptr) << json;
    });
  }
  withSummary(R"({"reward":{"rank":3}})", [](const DataChallengeSummary& s) {
    // A rank without a list gives an empty array, so null items mean no last reward and empty ones
    // a reward with nothing in it.
    ASSERT_NE(s.rewardItems, nullptr);
    EXPECT_TRUE(s.rewardItems->empty());
  });
}

struct LoginCase {
  const char* json;
  bool received;
  int normal, second, third;
};

TEST(ChallengeSummaryTest, SignInReward) {
  // No sign-in block, or null, counts as already received. Once a value is there, only a real true
  // does, so 1 or "yes" means not received. Amounts must be numbers: "1" gives 0 and 3.5 gives 3.
  const LoginCase cases[] = {
      {R"({})", true, 0, 0, 0},
      {R"({"loginReward":null})", true, 0, 0, 0},
      {R"({"loginReward":{}})", false, 0, 0, 0},
      {R"({"loginReward":{"received":false,"reward":{"normal":1,"second":2,"third":3}}})", false, 1, 2, 3},
      {R"({"loginReward":{"received":true,"reward":{"normal":"1","third":3.5}}})", true, 0, 0, 3},
      {R"({"loginReward":{"received":1,"reward":[1,2,3]}})", false, 0, 0, 0},
      {R"({"loginReward":"yes"})", false, 0, 0, 0},
  };
  for (const LoginCase& c : cases) {
    withSummary(c.json, [&](const DataChallengeSummary& s) {
      EXPECT_EQ(s.loginReceived, c.received) << c.json;
      EXPECT_EQ(s.loginRewardNormal, c.normal) << c.json;
      EXPECT_EQ(s.loginRewardSecond, c.second) << c.json;
      EXPECT_EQ(s.loginRewardThird, c.third) << c.json;
    });
  }
}

}  // namespace
