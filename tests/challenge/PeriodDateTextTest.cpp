#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "challenge/PeriodDateText.h"

namespace {

TEST(PeriodDateTextTest, Utf8SubstringCutsWholeCharactersByPosition) {
  struct Case {
    std::string text;
    int from;
    int to;
    std::string expected;
  };
  const std::string three = "挑战赛";  // three 3-byte characters
  const Case cases[] = {
      {"2024-05-06", 5, 7, "05"},
      {"abc", 0, 3, "abc"},
      {"abc", 1, 1, ""},
      {three, 0, 2, "挑战"},
      {three, 2, 3, "赛"},
      {three, 2, 1, ""},  // from after to
      {three, 0, 4, ""},  // fewer characters than asked for
      {"ab", 0, 3, ""},   // fewer bytes than `to`
      {"a\xF0\x9F\x8E\xB5" "b", 1, 3, "\xF0\x9F\x8E\xB5" "b"},  // a 4-byte character
      // A stray continuation byte leads a two-byte character.
      {"\x80xyz", 0, 2, "\x80xy"},
      // A lead byte claiming more than is left ends with the text.
      {"ab\xE6\x8C", 2, 3, "\xE6\x8C"},
      {"abcdef\xFF", 6, 7, "\xFF"},
      {"", 0, 0, ""},
      {"abc", -1, 2, "ab"},
      {"abc", -3, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8Substring(c.text, c.from, c.to), c.expected) << c.text << " " << c.from << ".." << c.to;
  }
}

TEST(PeriodDateTextTest, OldLongLeadBytesClaimFiveToSevenBytes) {
  // Lead bytes of the old long forms, each at the edges of its range.
  const std::pair<unsigned char, size_t> leads[] = {{0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6},
                                                    {0xFD, 6}, {0xFE, 7}, {0xFF, 7}};
  for (const auto& [lead, bytes] : leads) {
    SCOPED_TRACE(static_cast<int>(lead));
    const std::string character = std::string(1, static_cast<char>(lead)) + std::string(bytes - 1, '\x80');
    const std::string text = "a" + character + "bc";
    EXPECT_EQ(utf8Substring(text, 1, 2), character);
    EXPECT_EQ(utf8Substring(text, 2, 4), "bc");
    // Cut short, the character ends with the text.
    EXPECT_EQ(utf8Substring("a" + character.substr(0, bytes - 1), 1, 2), character.substr(0, bytes - 1));
  }
}

TEST(PeriodDateTextTest, MonthAndDayOfBothEndsOrNothingForABareDate) {
  struct Case {
    const char* begin;
    const char* end;
    const char* expected;  // null: no text
  };
  const Case cases[] = {
      {"2024-05-06 08:00:00", "2024-05-12 23:59:59", "5月6日 至 5月12日"},
      {"2024-12-31 00:00:00", "2025-01-01 00:00:00", "12月31日 至 1月1日"},
      {"2024-05-06", "2024-05-12 23:59:59", nullptr},  // exactly 10 bytes
      {"2024-05-06 08:00:00", "2024-05-12", nullptr},
      {"", "", nullptr},
      {"abcdefghijk", "abcdefghijk", "0月0日 至 0月0日"},
      // Positions count characters, not bytes.
      {"2024年05月06日 8时", "2024-05-12 23:59:59", "5月6日 至 5月12日"},
  };
  for (const Case& c : cases) {
    const auto text = periodDateText(c.begin, c.end);
    if (c.expected) {
      EXPECT_EQ(text.value_or("<none>"), c.expected) << c.begin;
    } else {
      EXPECT_FALSE(text.has_value()) << c.begin;
    }
  }
}

}  // namespace
