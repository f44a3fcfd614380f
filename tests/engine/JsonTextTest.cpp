/*
 * Checks that JSON text is accepted or refused as a whole, and that what was read is written back
 * byte for byte. The first test covers parsing alone, the second sends text through the parser and
 * the writer in turn, and the third parses with RapidJSON itself so that the writer is judged
 * apart from the engine's parser.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/JsonText.h"

using engine::parseJsonText;
using engine::writeJsonValue;

namespace {

// Deep enough that code recursing once for each level would be likely to run out of stack.
constexpr size_t kDeep = 200000;

TEST(JsonTextTest, OneRootValueAndNothingButWhiteSpaceAfterIt) {
  struct Case {
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {"{}", true},
      {" [1, 2] \t\r\n", true},
      {"\"text\"", true},
      {"{}x", false},
      {"{} {}", false},
      {std::string("{}\0", 3), false},
      {std::string("[1]\0[2]", 7), false},
      {std::string("[\"a\0b\"]", 7), false},
      {"", false},
      {"   ", false},
      {"{\"a\":1,}", false},
      // Numbers past the double range, which no writer could write back.
      {"9e308", false},
      {"[1,{\"x\":-2e308}]", false},
      {"1e309", false},
      {"[1.7976931348623157e308,1e-400]", true},
      {std::string(kDeep, '[') + std::string(kDeep, ']'), true},
      {std::string(kDeep, '['), false},
      {std::string(kDeep, '{'), false},
  };
  for (const Case& c : cases) {
    rapidjson::Document document;
    std::string reason;
    EXPECT_EQ(parseJsonText(document, c.text, &reason), c.parses) << c.text.substr(0, 20);
    // A reason is given exactly when parsing fails: it stays empty on success.
    EXPECT_EQ(reason.empty(), c.parses) << c.text.substr(0, 20);
  }
}

TEST(JsonTextTest, ValuesOfEveryKindAndAnyDepthAreWrittenBackAsTheyWere) {
  // Besides nesting, these hold the ends of the integer ranges, 2^64 - 1 and -2^63, and an escaped
  // NUL that must stay escaped.
  const std::string texts[] = {
      R"({"a":1.5,"b":[1,-2,{"c":null}],"big":18446744073709551615,"neg":-9223372036854775808,)"
      R"("s":"x\"y\u0000z","t":true,"f":false,"e":{},"l":[]})",
      std::string(kDeep, '[') + std::string(kDeep, ']'),
      "[[{\"k\":[0.1,1e300,-0.0]}]]",
  };
  for (const std::string& text : texts) {
    rapidjson::Document document;
    ASSERT_TRUE(parseJsonText(document, text));
    const std::string written = writeJsonValue(document);
    // Compact already: written back exactly (a document compare would recurse).
    EXPECT_EQ(written, text) << text.substr(0, 40);
  }
  EXPECT_EQ(writeJsonValue(rapidjson::Value(7)), "7");
}

TEST(JsonTextTest, TheWrittenTextIsTheDocumentsOwn) {
  for (const char* text : {R"({"a":[1,-2,3.5,true,false,null,"x\"y"],"b":{},"c":[]})", R"([])", R"("only")",
                           R"({"big":18446744073709551615,"neg":-9223372036854775808,"u":4294967295})"}) {
    rapidjson::Document document;
    document.Parse(text);
    ASSERT_FALSE(document.HasParseError()) << text;
    EXPECT_EQ(writeJsonValue(document), text);
  }
  // A number that is not finite ends the text where the document's own writer ends it.
  rapidjson::Document document;
  document.Parse(R"({"a":[1,2],"b":0,"c":3})");
  // By default RapidJSON's Writer refuses infinity and Accept stops there, after {"a":[1,2],"b":
  // has been written. The member c never appears, and writeJsonValue must stop at the same byte.
  document["b"].SetDouble(std::numeric_limits<double>::infinity());
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  EXPECT_EQ(writeJsonValue(document), std::string(buffer.GetString(), buffer.GetSize()));
}

}  // namespace
