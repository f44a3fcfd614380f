/*
 * Checks the mapping between string numbers and pitches in both directions for each key signature.
 * noteOfXian turns a string into its open pitch; xianOfNote goes back, taking a pitch between two
 * strings to the lower one and holding pitches beyond the ends at string 0 or 20.
 */
#include <gtest/gtest.h>

#include <vector>

#include "music/XianPitch.h"

namespace {

std::vector<int> stringPitches(int fifths) {
  std::vector<int> pitches;
  for (int s = 0; s < kXianCount; ++s) pitches.push_back(noteOfXian(ModeTypeMajor, fifths, static_cast<int8_t>(s)));
  return pitches;
}

TEST(XianPitchTest, OpenStringPitchesFollowTheKey) {
  EXPECT_EQ(stringPitches(0),
            (std::vector<int>{38, 40, 43, 45, 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72, 74, 76, 79, 81, 84, 86}));
  EXPECT_EQ(stringPitches(2),
            (std::vector<int>{38, 40, 42, 45, 47, 50, 52, 54, 57, 59, 62, 64, 66, 69, 71, 74, 76, 78, 81, 83, 86}));
  EXPECT_EQ(noteOfXian(ModeTypeMajor, -4, 0), 36);
  EXPECT_EQ(noteOfXian(ModeTypeOther, -4, 20), 84);
  // The step above the top string, which generated runs may ask about.
  EXPECT_EQ(noteOfXian(ModeTypeMajor, 2, 21), 36 + 4 + 48);
}

TEST(XianPitchTest, PitchesMapToTheirStringOrTheOneBelow) {
  struct Case {
    int fifths;
    int pitch;
    int xian;
  };
  // In key 2, strings 9 and 10 sound 59 and 62, so 61 falls to 9. The two ends of int must land on
  // the outer strings without overflowing.
  const Case cases[] = {
      {2, 61, 9}, {2, 62, 10}, {0, 60, 9}, {2, 30, 0}, {2, 100, 20}, {0, 2147483647, 20}, {0, -2147483647 - 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xianOfNote(ModeTypeMajor, c.fifths, c.pitch), c.xian) << c.fifths << " " << c.pitch;
  }
}

TEST(XianPitchTest, EveryStringRoundTripsInEveryKey) {
  for (int fifths = kFifthsMin; fifths <= kFifthsMax; ++fifths) {
    for (int s = 0; s < kXianCount; ++s) {
      const int pitch = noteOfXian(ModeTypeMajor, fifths, static_cast<int8_t>(s));
      // Going out as Major and back as Other also shows that the mode does not change the mapping.
      EXPECT_EQ(xianOfNote(ModeTypeOther, fifths, pitch), s) << "fifths " << fifths << " string " << s;
    }
  }
}

TEST(XianPitchTest, KeysOutsideTheTableAreClampedNotReadPast) {
  EXPECT_EQ(noteOfXian(ModeTypeMajor, 9, 0), noteOfXian(ModeTypeMajor, 7, 0));
  EXPECT_EQ(xianOfNote(ModeTypeMajor, -12, 60), xianOfNote(ModeTypeMajor, -7, 60));
  // A string below 0 is held at 0, while 21, one past the top, still gets a pitch of its own.
  EXPECT_EQ(noteOfXian(ModeTypeMajor, 0, -3), noteOfXian(ModeTypeMajor, 0, 0));
}

}  // namespace
