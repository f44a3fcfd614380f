#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "practice/ScoreText.h"

namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ScoreText, DigitRunsAreGroupedByThreesFromTheirRightEnd) {
  const std::pair<std::string, std::string> cases[] = {
      {"123", "123"},
      {"1234", "1,234"},
      {"12345", "12,345"},
      {"1234567", "1,234,567"},
      {"-12345", "-12,345"},
      {"12345.678", "12,345.678"},
      {"0.12345", "0.12,345"},
      {"1234 56789", "1,234 56,789"},
      {"得分12345分", "得分12,345分"},
      {"", ""},
      {"abc", "abc"},
  };
  for (const auto& [text, grouped] : cases) EXPECT_EQ(insertThousandsSeparators(text), grouped) << text;
}

TEST(ScoreText, TextsTooWideAreCutToWholeCharactersAndTheDots) {
  struct Case {
    std::string text;
    float width;
    float size;
    std::string fitted;
  };
  const std::string ten = repeated("名", 10);
  const Case cases[] = {
      // Seven fit in 168 of 188; the room of 20 is short of the dots' 32.6, so one more goes.
      {ten, 188, 24, repeated("名", 6) + "..."},
      {repeated("名", 4), 96, 24, repeated("名", 4)},  // exactly as wide: the test is strictly greater
      {repeated("名", 4), 50, 24, "..."},              // even with every character gone the dots need more
      {"abcdefghijklmnopqrstuvwxyz", 100, 20, "abcdefgh..."},
      {"ABCDEFGHIJ", 100, 20, "ABCDEF..."},
      {"01234567890123", 100, 20, "012345..."},
      {"abc", 100, 20, "abc"},
      {"abcdefghijk", 95, 20, "abcdefg..."},  // only the last letter overflows
      {"", 10, 20, ""},
      {"ééééé", 40, 20, "é..."},      // two-byte characters go whole
      {"abcdef", 0, 20, "..."},       // nothing fits: the dots alone
      {"abcdef", -5, 20, "..."},      // a negative width counts as 0
      {"abcdef", 10, 0, "abcdef"},    // no font size: unchanged, no endless trim
      {"A", 0, std::numeric_limits<float>::denorm_min(), "..."},  // a size whose steps round to 0 ends too
      {"ab\xE5", 100, 20, "ab\xE5"},  // a character cut short ends the walk
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitTextToWidth(c.text, c.width, c.size), c.fitted) << c.text << " " << c.width << " " << c.size;
  }
}

}  // namespace
