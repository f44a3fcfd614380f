#include <gtest/gtest.h>

#include "music/XianPitch.h"
#include "tests/music/ScoreBuilder.h"

namespace {

MusicXMLParser* parser() { return MusicXMLParser::getInstance(); }

struct Entry {
  int xian;
  float start;
  int finger = 0;
  bool generated = false;
};
constexpr int kRest = -1;  // xian of a rest entry

// Puts the entries into the melody list as the reader would leave them.
void setMelody(const std::vector<Entry>& entries) {
  MusicXMLParser* p = parser();
  p->melodyNotes.clear();
  for (const Entry& e : entries) {
    auto* n = new SongBook();
    if (e.xian != kRest) {
      n->xian = static_cast<int8_t>(e.xian);
      n->note = static_cast<uint8_t>(noteOfXian(ModeTypeMajor, 0, n->xian));
    }
    n->startTime = e.start;
    n->fingerType = static_cast<FingerType>(e.finger);
    n->isGenerated = e.generated;
    p->melodyNotes.pushBack(n);
    n->release();
  }
}

std::vector<int> fingers() {
  std::vector<int> result;
  for (const SongBook* n : parser()->melodyNotes) result.push_back(n->fingerType);
  return result;
}

std::vector<int> assign(const std::vector<Entry>& entries) {
  setMelody(entries);
  parser()->allotNoteFinger(true);
  parser()->allotNoteFinger(false);
  return fingers();
}

TEST(FingerAssignmentTest, TheHandCoversFourStringsAndMovesWhenANoteFallsOutside) {
  struct Case {
    const char* name;
    std::vector<Entry> melody;
    std::vector<int> fingers;
  };
  const Case cases[] = {
      // The window 5..8 closes upward at string 9: 4, 3, 2, 1; string 9
      // starts the last window, whose da the clean-up turns into gou.
      {"rising", {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {9, 4}}, {4, 3, 2, 1, 3}},
      // At string 5 the window 6..9 closes downward, anchored at 9 - 3.
      {"falling", {{9, 0}, {8, 1}, {7, 2}, {6, 3}, {5, 4}}, {1, 2, 3, 4, 3}},
      {"chord of two within two strings", {{10, 0}, {12, 0}}, {2, 1}},
      {"chord of two wider apart", {{10, 0}, {13, 0}}, {3, 1}},
      {"chord of three", {{8, 0}, {8, 1}, {10, 1}, {12, 1}}, {4, 3, 2, 1}},
      {"chord of four", {{6, 0}, {6, 1}, {8, 1}, {10, 1}, {12, 1}}, {3, 4, 3, 2, 1}},
      {"rests are passed over", {{5, 0}, {kRest, 1}, {6, 2}, {7, 3}}, {3, 0, 3, 2}},
      // Rests are left alone by the window rules, but a run of them is broken
      // up like any other run.
      {"two rests in a row", {{5, 0}, {kRest, 1}, {kRest, 2}, {6, 3}}, {3, 1, 0, 3}},
      {"nothing but generated notes", {{5, 0, 0, true}, {6, 1, 0, true}}, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(assign(c.melody), c.fingers) << c.name;
}

TEST(FingerAssignmentTest, MarkedNotesAnchorTheHandAndKeepTheirFingers) {
  // A glissando run (mo) between plain notes: both passes leave the run as
  // it is, and the hand is placed from it. String 4's mo closes the window
  // of string 3 at o = 4 - 2 + 1 = 3, not above its lowest string 3, so the
  // hand anchors at 3 - 3 = 0 and string 3 gets 4 - 3 = 1. String 9 joins
  // the window of the run's last string 6 and closes it at the end, where
  // either anchor (6, or 9 - 3) gives it 4 - 3 = 1.
  EXPECT_EQ(assign({{3, 0}, {4, 1, 2, true}, {5, 1.1f, 2, true}, {6, 1.2f, 2, true}, {9, 2}}),
            (std::vector<int>{1, 2, 2, 2, 1}));

  // Read from a file: the run keeps mo, the notes around it get fingers.
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::song({score::attributes(1, 0) + score::note("C", 4, 1) +
                                             score::note("A", 2, 1, "<notations><glissando type=\"start\"/></notations>") +
                                             score::note("G", 3, 1, "<notations><glissando type=\"stop\"/></notations>") +
                                             score::note("C", 4, 1)})));
  // C4 is string 9, the run strings 3 to 7. The run's first mo closes the
  // window of string 9 at o = 3 - 2 + 1 = 2, below it, so the hand anchors at
  // 9 - 3 = 6: string 9 gets 1. The closing C4 shares the last window with
  // string 7, which stays anchored at its lowest string 7: 4 - 2 = 2.
  std::vector<int> strings;
  for (const SongBook* n : parser()->melodyNotes) strings.push_back(n->xian);
  ASSERT_EQ(strings, (std::vector<int>{9, 3, 4, 5, 6, 7, 9}));
  EXPECT_EQ(fingers(), (std::vector<int>{1, 2, 2, 2, 2, 2, 2}));
}

TEST(FingerAssignmentTest, RepeatedFingerOnOneStringIsBrokenUp) {
  struct Case {
    const char* name;
    int before;        // finger of the note before the run, -1 for none
    bool beforeTogether;  // it starts with the run's first note
    int after;         // finger of the note after the run, -1 for none
    std::vector<int> run;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"three mo: the middle one becomes tuo", -1, false, -1, {2, 2, 2}, {2, 1, 2}},
      {"three tuo: the middle one becomes mo", -1, false, -1, {1, 1, 1}, {1, 2, 1}},
      {"two tuo after a mo: the second becomes mo", 2, false, -1, {1, 1}, {1, 2}},
      {"... unless the note after has mo", 2, false, 2, {1, 1}, {1, 1}},
      {"two tuo without a mo before: the first becomes mo", 3, false, -1, {1, 1}, {2, 1}},
      {"two gou: the first becomes tuo", -1, false, -1, {3, 3}, {1, 3}},
      {"two gou after a tuo: the second becomes tuo", 1, false, -1, {3, 3}, {3, 1}},
      {"four mo alternate", -1, false, -1, {2, 2, 2, 2}, {2, 1, 2, 1}},
      {"five tuo alternate", -1, false, -1, {1, 1, 1, 1, 1}, {1, 2, 1, 2, 1}},
      {"a run that begins inside a chord is left alone", 2, true, -1, {1, 1, 1}, {1, 1, 1}},
  };
  MusicXMLParser* p = parser();
  for (const Case& c : cases) {
    std::vector<Entry> entries;
    if (c.before >= 0) entries.push_back({4, c.beforeTogether ? 1.0f : 0.0f, c.before});
    for (size_t i = 0; i < c.run.size(); ++i) entries.push_back({7, 1.0f + static_cast<float>(i), c.run[i]});
    if (c.after >= 0) entries.push_back({9, 10, c.after});
    setMelody(entries);
    const long offset = c.before >= 0 ? 1 : 0;
    engine::RefVector<SongBook> run;
    for (size_t i = 0; i < c.run.size(); ++i) run.pushBack(p->melodyNotes.at(offset + static_cast<long>(i)));
    p->modifyConsecutiveSameFinger(c.before >= 0 ? p->melodyNotes.at(0) : nullptr,
                                   c.after >= 0 ? p->melodyNotes.back() : nullptr, run);
    std::vector<int> result;
    for (const SongBook* n : run) result.push_back(n->fingerType);
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

}  // namespace
