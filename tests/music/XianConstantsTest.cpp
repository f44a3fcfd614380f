/*
 * Pins the 72 note picture names and the answer for an index outside them. index / 12 picks the
 * octave mark, from --- up to ++, and index % 12 the chromatic degree.
 */
#include "music/XianConstants.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/base/Log.h"

namespace {

TEST(XianConstantsTest, NamesFollowOctaveMarksAndChromaticDegrees) {
  const XianConstants* table = XianConstants::getInstance();
  // For example, 30 is 2 * 12 + 6: the third mark, "-", and the seventh degree, "4#".
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {0, "num_note_1---.png"}, {13, "num_note_1#--.png"}, {30, "num_note_4#-.png"}, {36, "num_note_1.png"},
      {47, "num_note_7.png"},   {56, "num_note_5#+.png"},  {71, "num_note_7++.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(table->getNoteName(c.index), c.name) << c.index;

  std::set<std::string> distinct;
  for (int i = 0; i < XianConstants::kNoteNameCount; ++i) distinct.insert(table->getNoteName(i));
  EXPECT_EQ(distinct.size(), 72u);
}

TEST(XianConstantsTest, IndexOutsideTheTableGivesNoNameAndLogs) {
  // The count outlives a single lookup, so it is cleared first to make the 2 come from these two
  // calls.
  engine::resetAssertionCount();
  EXPECT_EQ(XianConstants::getInstance()->getNoteName(72), "");
  EXPECT_EQ(XianConstants::getInstance()->getNoteName(-1), "");
  EXPECT_EQ(engine::assertionCount(), 2);
  engine::resetAssertionCount();
}

}  // namespace
