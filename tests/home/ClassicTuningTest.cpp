// The classic instrument's per-tuning rules: which sample entry and press each
// string takes, which pictures name it, and how far a glide may bend it.

#include "home/ClassicTuning.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/placeholders/Manifest.h"

namespace {

// Pins down the tables and formulas behind the classic tunings, without building an instrument.
// Expected values are written out by hand and not computed from the code under test, and one test
// then compares press steps, label names and the shipped picture list with each other. Sample
// entries count semitones around 12, which leaves the pitch unchanged. The helper turns a row's
// spaced numbers into a list, one entry for each of the five strings in a pattern.
std::vector<int> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// String s takes entry s % 5. In tuning 1, string 7 uses position 2, so its sample is 13, a
// semitone up, and its press step is 1.
TEST(ClassicTuningTest, EachTuningRepeatsItsFiveStringPatternOverAllStrings) {
  struct Row {
    int tuning;
    const char* samples;
    const char* presses;
    const char* firstLabel;
  };
  // Written out from the instrument's tuning chart.
  const Row rows[] = {
      {0, "12 12 12 12 12", "1 1 1 1 2", "num_note_1--.png"},  {1, "12 12 13 12 12", "1 2 1 1 1", "num_note_5---.png"},
      {2, "12 12 13 12 13", "1 1 1 2 1", "num_note_2--.png"},  {3, "12 13 13 12 13", "2 1 1 1 1", "num_note_6---.png"},
      {4, "12 13 13 13 13", "1 1 2 1 1", "num_note_3--.png"},  {5, "13 13 13 13 13", "1 1 1 1 2", "num_note_1--.png"},
      {6, "11 12 12 12 12", "1 1 2 1 1", "num_note_3--.png"},  {7, "11 12 12 11 12", "2 1 1 1 1", "num_note_6---.png"},
      {8, "11 11 12 11 12", "1 1 1 2 1", "num_note_2--.png"},  {9, "12 12 12 12 12", "1 1 1 1 2", "num_note_1--.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tuning);
    const std::vector<int> samples = numbers(row.samples);
    const std::vector<int> presses = numbers(row.presses);
    EXPECT_EQ(classicLabelName(row.tuning, 0, false, false), row.firstLabel);
    for (int s = 0; s < kTanvelStringCount; ++s) {
      SCOPED_TRACE(s);
      // Tuning 9 is tuning 0 with string 2 alone a semitone up.
      const int expectedSample = row.tuning == 9 && s == 2 ? 13 : samples[static_cast<size_t>(s % 5)];
      EXPECT_EQ(classicSampleIndex(row.tuning, s), expectedSample);
      EXPECT_EQ(classicPressSteps(row.tuning, s), presses[static_cast<size_t>(s % 5)]);
    }
  }
}

TEST(ClassicTuningTest, UnknownTuningsPlayAsTuningZero) {
  // Values on both sides of the valid range 0 to 9 are tried, with 10 as the first one past it.
  for (int tuning : {-1, -7, 10, 11, 1000}) {
    SCOPED_TRACE(tuning);
    EXPECT_EQ(classicTuningOf(tuning), 0);
    for (int s = 0; s < kTanvelStringCount; ++s) {
      EXPECT_EQ(classicSampleIndex(tuning, s), classicSampleIndex(0, s));
      EXPECT_EQ(classicPressSteps(tuning, s), classicPressSteps(0, s));
      for (bool pressed : {false, true}) {
        EXPECT_EQ(classicLabelName(tuning, s, pressed, true), classicLabelName(0, s, pressed, true));
      }
    }
  }
}

TEST(ClassicTuningTest, LabelsFollowTheDegreeCycleWithOctaveMarks) {
  struct Case {
    int tuning;
    int xian;
    bool pressed;
    bool large;
    const char* name;
  };
  // The open strings run through 1, 2, 3, 5, 6, and the octave mark changes between 6 and 1: in
  // tuning 0, string 0 is 1-- and string 5 is 1-. A press moves 3 to 4 and 6 to 7 but only
  // sharpens 1, 2, 4 and 5. The last two cases lie just outside strings 0 to 20 and get an empty
  // name.
  const Case cases[] = {
      {0, 0, false, false, "num_note_1--.png"},   {0, 0, true, false, "num_note_1#--.png"},
      {0, 4, false, false, "num_note_6--.png"},   {0, 4, true, false, "num_note_7--.png"},
      {0, 5, false, false, "num_note_1-.png"},    {0, 12, false, false, "num_note_3.png"},
      {0, 12, true, true, "num_note_4_ipad.png"}, {0, 20, false, false, "num_note_1++.png"},
      {4, 19, false, false, "num_note_2++.png"},  {4, 19, true, false, "num_note_2#++.png"},
      {4, 20, false, false, "num_note_3++.png"},  {4, 20, true, false, "num_note_4++.png"},
      {6, 19, true, false, "num_note_2#++.png"},  {6, 20, true, false, "num_note_4++.png"},
      {1, 0, true, true, "num_note_5#---_ipad.png"}, {1, 2, false, false, "num_note_1--.png"},
      {3, 0, true, false, "num_note_7---.png"},   {3, 20, false, false, "num_note_6+.png"},
      {9, 2, false, false, "num_note_4--.png"},   {9, 2, true, false, "num_note_4#--.png"},
      {9, 2, false, true, "num_note_4--_ipad.png"}, {9, 3, false, false, "num_note_5--.png"},
      {0, -1, false, false, ""},                  {0, 21, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tuning << "/" << c.xian << (c.pressed ? " pressed" : "")
                                    << (c.large ? " large" : ""));
    EXPECT_EQ(classicLabelName(c.tuning, c.xian, c.pressed, c.large), c.name);
  }
}

// Two independent statements of the chart must agree: a press raises by a
// whole tone exactly the strings whose open degree is 6, and every label is a
// picture the app ships.
TEST(ClassicTuningTest, PressStepsAndLabelsAgreeWithTheDegrees) {
  placeholders::Manifest manifest;
  std::string error;
  ASSERT_TRUE(placeholders::readManifestFile(TANVEL_MANIFEST, manifest, error)) << error;
  std::set<std::string> pictures;
  for (const placeholders::ManifestEntry& entry : manifest.entries) pictures.insert(entry.name);

  for (int tuning = 0; tuning < kClassicTuningCount; ++tuning) {
    for (int s = 0; s < kTanvelStringCount; ++s) {
      SCOPED_TRACE(testing::Message() << tuning << "/" << s);
      const std::string open = classicLabelName(tuning, s, false, false);
      // Only the first ten characters are compared, so the octave marks after the 6 do not matter.
      // The equality works both ways: a 6 without a whole-tone press fails, and so does a
      // whole-tone press on another degree.
      EXPECT_EQ(classicPressSteps(tuning, s) == 2, open.compare(0, 10, "num_note_6") == 0) << open;
      for (bool pressed : {false, true}) {
        for (bool large : {false, true}) {
          const std::string name = classicLabelName(tuning, s, pressed, large);
          EXPECT_EQ(pictures.count(name), 1u) << name;
        }
      }
    }
  }
}

TEST(ClassicTuningTest, SemitoneRatiosAreEqualTempered) {
  struct Case {
    int entry;
    float ratio;
  };
  // The ratio is 2 to the power (entry - 12) / 12, so 14 gives 1.12246. Entries outside 0 to 24
  // fall back to 1, the unchanged pitch.
  const Case cases[] = {{12, 1.0f}, {11, 0.94387f}, {13, 1.05946f}, {14, 1.12246f}, {15, 1.18921f},
                        {0, 0.5f},  {24, 2.0f},      {-1, 1.0f},     {25, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_NEAR(semitoneRatio(c.entry), c.ratio, 1e-5f);
  }
  // Whole octaves must come out exact; the tolerance above would hide a rounding error.
  EXPECT_EQ(semitoneRatio(0), 0.5f);
  EXPECT_EQ(semitoneRatio(24), 2.0f);
}

TEST(ClassicTuningTest, GlideStepsATenthOfASemitoneUntilTheStringsLimit) {
  // This factor is about 2 to the power 1/120, a tenth of a semitone.
  EXPECT_EQ(classicGlideAfterStep(10, 1.0f, true), 1.0057929754f);
  struct Case {
    int xian;
    bool rising;
    int stepsToLimit;
    float limit;
  };
  // Twenty steps make two semitones (1.12246) and thirty make three (1.1892). Of the strings
  // tried, 0, 10 and 20 stop at two, while 4, 12 and 19 go on to three.
  const Case cases[] = {
      {10, true, 20, 1.12246f}, {10, false, 20, 0.8909f}, {12, true, 30, 1.1892f}, {12, false, 30, 0.8409f},
      {0, true, 20, 1.12246f},  {4, false, 30, 0.8409f},  {19, true, 30, 1.1892f}, {20, false, 20, 0.8909f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xian << (c.rising ? " up" : " down"));
    float ratio = 1.0f;
    for (int step = 1; step < c.stepsToLimit; ++step) {
      ratio = classicGlideAfterStep(c.xian, ratio, c.rising);
      // The limits are compared exactly, since the last step has to land on the limit itself and
      // not on a product of many rounded factors.
      ASSERT_NE(ratio, c.limit) << "reached early, at step " << step;
    }
    ratio = classicGlideAfterStep(c.xian, ratio, c.rising);
    EXPECT_EQ(ratio, c.limit);
    EXPECT_EQ(classicGlideAfterStep(c.xian, ratio, c.rising), c.limit) << "stays at the limit";
  }
}

}  // namespace
