/*
 * Pins down how members of a JSON answer become values, mostly through tables of literals. Each
 * literal goes through parse() and then through the function under test, with the JSON printed on
 * failure. The first test covers the general member value, the second compares five readers on the
 * same input, and the last covers the strict error code check. Many rows exist because the readers
 * disagree on them, so a change to one reader should alter only its own column.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "challenge/JsonMember.h"

namespace {

// A parse error is reported without stopping the test, since gtest's fatal assertions cannot be
// used in a function that returns a value.
rapidjson::Document parse(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  EXPECT_FALSE(doc.HasParseError()) << json;
  return doc;
}

struct MemberCase {
  const char* json;
  engine::Value expected;
};

// Integers beyond 32 bits wrap: 3000000000 - 2^32 = -1294967296. A result of -1 is ambiguous, as
// it is also what a missing member, null, an object, an array or a root that is not an object
// gives. Names match by case.
TEST(JsonMemberTest, MemberValueKeepsTheMembersOwnKind) {
  const MemberCase cases[] = {
      {R"({"n":4294967297})", engine::Value(1)},  // 2^32 + 1: the low 32 bits
      {R"({"n":3000000000})", engine::Value(-1294967296)},
      {R"({"n":-5})", engine::Value(-5)},
      {R"({"n":1.5})", engine::Value(1.5)},
      {R"({"n":true})", engine::Value(true)},
      {R"({"n":"12abc"})", engine::Value(std::string("12abc"))},
      {R"({"n":null})", engine::Value(-1)},
      {R"({"n":{}})", engine::Value(-1)},
      {R"({"n":[1]})", engine::Value(-1)},
      {R"({"n":18446744073709551615})", engine::Value(-1)},
      {R"({})", engine::Value(-1)},
      {R"({"N":1})", engine::Value(-1)},
      {R"({"n":7,"n":8})", engine::Value(7)},  // first match
      {R"([1,2])", engine::Value(-1)},
      {R"("n")", engine::Value(-1)},
  };
  for (const MemberCase& c : cases) {
    const rapidjson::Document doc = parse(c.json);
    EXPECT_EQ(getJsonMemberValue(doc, "n"), c.expected) << c.json;
  }
}

struct KindCase {
  const char* member;  // the value of "n"
  int number;          // number (variant), missing -> 0
  bool flag;           // flag (variant), missing -> false
  // Takes numbers and leading digits of text; booleans, null and containers give 0.
  int integerOrText;
  // Takes numbers only, so the text "2" gives 0 here.
  int integer;
  const char* text;
};

// One row per member kind, through every reading kind of the answers.
TEST(JsonMemberTest, ReadingKindsConvertEachMemberKind) {
  // Large values differ by kind: the text "99999999999" is clamped to INT_MAX, while the number
  // 4294967297 wraps to 1. Null, {} and [3] read as number -1 and therefore as a true flag.
  const KindCase cases[] = {
      {nullptr, 0, false, 0, 0, ""},
      {"2", 2, true, 2, 2, ""},
      {"0", 0, false, 0, 0, ""},
      {"\"2\"", 2, true, 2, 0, "2"},
      {"\" -5x\"", -5, true, -5, 0, " -5x"},
      {"\"abc\"", 0, true, 0, 0, "abc"},
      {"\"false\"", 0, false, 0, 0, "false"},
      {"\"99999999999\"", INT_MAX, true, INT_MAX, 0, "99999999999"},
      {"2.9", 2, true, 2, 2, ""},
      {"-1e300", INT_MIN, true, INT_MIN, INT_MIN, ""},
      {"true", 1, true, 0, 0, ""},
      {"false", 0, false, 0, 0, ""},
      {"null", -1, true, 0, 0, ""},
      {"{}", -1, true, 0, 0, ""},
      {"[3]", -1, true, 0, 0, ""},
      {"4294967297", 1, true, 1, 1, ""},
  };
  for (const KindCase& c : cases) {
    const std::string json = c.member ? std::string(R"({"n":)") + c.member + "}" : "{}";
    const rapidjson::Document doc = parse(json);
    // The default passed here is for a missing member only: null gives -1, not 0.
    EXPECT_EQ(challenge::readNumber(doc, "n", 0), c.number) << json;
    EXPECT_EQ(challenge::readFlag(doc, "n", false), c.flag) << json;
    EXPECT_EQ(challenge::readIntegerOrText(doc, "n"), c.integerOrText) << json;
    EXPECT_EQ(challenge::readInteger(doc, "n"), c.integer) << json;
    EXPECT_EQ(challenge::readText(doc, "n"), c.text) << json;
  }
}

// Success needs an integer zero, or text made of an optional minus sign and zeros with nothing
// around them.
TEST(JsonMemberTest, OnlyACleanZeroErrorCodeSucceeds) {
  const char* succeed[] = {R"({"errorCode":0})", R"({"errorCode":"0"})", R"({"errorCode":"00"})",
                           R"({"errorCode":"-0"})", R"({"errorCode":-0})"};
  // 0.0 fails because it is not an integer. 4294967296 is 2^32, whose low 32 bits are all zero, so
  // a check made after cutting it to 32 bits would wrongly accept it.
  const char* fail[] = {R"({})",
                        R"({"errorCode":null})",
                        R"({"errorCode":false})",
                        R"({"errorCode":0.0})",
                        R"({"errorCode":0.5})",
                        R"({"errorCode":""})",
                        R"({"errorCode":" 0"})",
                        R"({"errorCode":"0a"})",
                        R"({"errorCode":"-"})",
                        R"({"errorCode":"abc"})",
                        R"({"errorCode":1})",
                        R"({"errorCode":"1"})",
                        R"({"errorCode":4294967296})",
                        R"({"errorCode":[0]})",
                        R"([0])"};
  for (const char* json : succeed) EXPECT_TRUE(challenge::isCleanZeroErrorCode(parse(json))) << json;
  for (const char* json : fail) EXPECT_FALSE(challenge::isCleanZeroErrorCode(parse(json))) << json;
}

}  // namespace
