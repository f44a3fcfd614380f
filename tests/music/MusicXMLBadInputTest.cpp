#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/TestSupport.h"
#include "tests/music/ScoreBuilder.h"

// Scores the reader must take without harm: pickups, keys outside the
// tables, measures left empty by ties, and elements it cannot read.

namespace {

using score::attributes;
using score::note;

MusicXMLParser* parser() { return MusicXMLParser::getInstance(); }

std::vector<int> pitches() {
  std::vector<int> result;
  for (const SongBook* n : parser()->notes) result.push_back(n->note);
  return result;
}

TEST(MusicXMLBadInputTest, PickupMeasureNumberedZeroGetsTheFirstRecord) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("pickup.xml")));
  ASSERT_EQ(p->measures.size(), 9);
  EXPECT_EQ(p->notes.size(), 17);
  EXPECT_EQ(p->notes.at(0)->measure, p->measures.at(0));
  EXPECT_EQ(p->measures.at(0)->firstNote, 0);
  EXPECT_EQ(p->measures.at(0)->lastNote, 0);
  EXPECT_EQ(p->notes.at(1)->measure, p->measures.at(1));
  EXPECT_EQ(p->notes.at(16)->measure, p->measures.at(8));
  EXPECT_EQ(p->paragraphs.size(), 2);

  // Numbered from 1 the same measures read exactly as they always did.
  std::string fromOne = score::fixture("pickup.xml");
  const size_t pickup = fromOne.find("<measure number=\"0\">");
  fromOne.replace(pickup, fromOne.find("</measure>", pickup) + 10 - pickup,
                  "<measure number=\"1\">" + attributes(1, 0) + note("C", 5, 2) + note("D", 5, 2) + "</measure>");
  const size_t second = fromOne.find("<measure number=\"1\">", pickup + 10);
  fromOne.replace(second, fromOne.find("</measure>", second) + 10 - second, "");
  ASSERT_TRUE(readScore(folder, fromOne));
  EXPECT_EQ(p->measures.size(), 8);
  EXPECT_EQ(p->notes.size(), 16);
  EXPECT_EQ(p->notes.at(2)->measure, p->measures.at(1));
}

TEST(MusicXMLBadInputTest, MeasureLeftEmptyByATieDropsTheRecordsButNotTheNotesMeasures) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("tie_across_bar.xml")));
  EXPECT_TRUE(p->measures.empty());
  ASSERT_EQ(p->notes.size(), 2);
  EXPECT_NEAR(p->notes.at(0)->endTime, 4.0f, 1e-5);
  ASSERT_EQ(p->paragraphs.size(), 1);
  EXPECT_EQ(p->paragraphs.at(0)->lastMeasure, -1);
  EXPECT_EQ(p->paragraphs.at(0)->lastNote, 1);
  // The notes' measures stay readable (the sanitizer build checks the reads).
  EXPECT_EQ(p->notes.at(0)->measure->fifths, 0);
  EXPECT_EQ(p->notes.at(1)->measure->tempo, 120);
  EXPECT_EQ(p->notes.at(0)->musjeStr, "1");
  EXPECT_EQ(p->notes.at(1)->musjeStr, "3");
  // The next read frees them for good.
  ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
  EXPECT_EQ(p->measures.size(), 3);
}

TEST(MusicXMLBadInputTest, KeysOutsideTheTablesAreIgnored) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("key_out_of_range.xml")));
  ASSERT_EQ(p->measures.size(), 3);
  std::vector<int> strings;
  for (const SongBook* n : p->notes) strings.push_back(n->xian);
  // F#5 sits on string 17 in two sharps, as before the bad keys.
  EXPECT_EQ(strings, (std::vector<int>{15, 17, 17}));
  for (const SongMeasure* m : p->measures) EXPECT_EQ(m->fifths, 2);
  EXPECT_EQ(p->notes.at(1)->musjeStr, "3");
}

TEST(MusicXMLBadInputTest, UnreadableElementsAreSkippedAndTheRestIsRead) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("bad_elements.xml")));
  // Steps H, octave 10 and a missing step drop their notes only; a huge
  // alter is kept to 8 bits.
  EXPECT_EQ(pitches(), (std::vector<int>{60, 64, 65, 66, 62, 64, 65}));
  // Measure numbers -5, "X1" and 2147483647 each get a record of their own.
  ASSERT_EQ(p->measures.size(), 4);
  // Divisions 0 counts as 256: a duration of 1 is 1/256 quarter.
  EXPECT_FLOAT_EQ(p->notes.at(0)->duration, 1);
  // Durations "abc", -3 and 1e999 are not read: those notes have no length.
  for (long i : {1, 2, 3}) EXPECT_EQ(p->notes.at(i)->duration, 0) << i;
  // "fifths" x is no key; tempos of 0, 1e9 and 40000 are ignored.
  EXPECT_EQ(p->measures.at(0)->fifths, 2);
  EXPECT_EQ(p->measures.at(0)->beats, 255);
  for (const SongMeasure* m : p->measures) EXPECT_EQ(m->tempo, 120);
  // A "tied" without attributes is not read.
  EXPECT_FALSE(p->notes.at(3)->tieStart || p->notes.at(3)->tieStop);
}

TEST(MusicXMLBadInputTest, ScoresWithoutUsableContent) {
  struct Case {
    const char* name;
    std::string xml;
    bool read;
    bool kept;
    long notes;
  };
  std::string deep = "<score-partwise><part><measure number=\"1\">";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  deep += "</measure></part></score-partwise>";
  const Case cases[] = {
      {"parts without measures", "<score-partwise><part/><part id=\"P2\"></part></score-partwise>", false, true, 0},
      {"an empty part before the melody",
       score::document({"<part/>", score::part({score::measure(1, note("C", 5, 1))})}), true, true, 1},
      {"measure without a number", "<score-partwise><part><measure>" + note("C", 5, 1) + "</measure></part></score-partwise>",
       true, true, 1},
      {"empty pitch", score::song({"<note><pitch/><duration>1</duration></note>"}), false, true, 0},
      {"voice 2 only",
       score::song({"<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>2</voice></note>"}),
       false, true, 0},
      {"nested too deep", deep, false, false, 0},
      {"entities", score::song({"<note><pitch><step>&#67;</step><octave>4</octave></pitch><duration>1</duration></note>"}),
       true, true, 1},
      {"unknown entity", score::song({"<note><pitch><step>&bogus;</step><octave>4</octave></pitch></note>"}), false,
       true, 0},
  };
  WritableFolder folder;
  MusicXMLParser* p = parser();
  for (const Case& c : cases) {
    ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
    EXPECT_EQ(readScore(folder, c.xml), c.read) << c.name;
    EXPECT_EQ(folder.exists("song.xml"), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(p->notes.size(), c.notes) << c.name;
    }
  }
}

}  // namespace

namespace {

// A quarter of C5 whose written duration is the given text.
std::string noteLasting(const std::string& duration, const std::string& extra = "") {
  std::string text = note("C", 5, 1, extra);
  const std::string written = "<duration>1</duration>";
  return text.replace(text.find(written), written.size(), "<duration>" + duration + "</duration>");
}

void expectEveryTimeFiniteAndOrdered(const char* name) {
  for (const SongBook* n : parser()->notes) {
    EXPECT_TRUE(std::isfinite(n->startTime) && std::isfinite(n->endTime)) << name;
    EXPECT_TRUE(std::isfinite(n->duration) && std::isfinite(n->durationTime)) << name;
    EXPECT_GE(n->endTime, n->startTime) << name;
  }
}

}  // namespace

TEST(MusicXMLBadInputTest, LengthsTooLongForATimeAreSkippedAndEveryTimeStaysFinite) {
  const std::string glissStart = "<notations><glissando type=\"start\"/></notations>";
  const std::string glissStop = "<notations><glissando type=\"stop\"/></notations>";
  std::string manyLong;
  for (int i = 0; i < 300; ++i) manyLong += noteLasting("2e34");
  struct Case {
    const char* name;
    std::string body;
    long unreadLengths;  // notes whose written length was skipped
  };
  const Case cases[] = {
      {"a length of 5e34 quarters", noteLasting("5e34") + note("D", 5, 1), 1},
      {"a length of 1e38 quarters", noteLasting("1e38") + note("D", 5, 1), 1},
      {"a glissando after a huge note",
       noteLasting("1e35") + note("C", 5, 1, glissStart) + note("G", 5, 1, glissStop), 1},
      // A grace note whose length is skipped is a thirty-second, as without one.
      {"a huge grace note", note("C", 5, 1) + noteLasting("5e34", "<grace/>") + note("E", 5, 1), 0},
      // Each length fits; the 284th would end past the largest time.
      {"lengths that add up past any time", score::tempo(1) + manyLong, 17},
  };
  WritableFolder folder;
  for (const Case& c : cases) {
    enginetest::LogCapture log;
    ASSERT_TRUE(readScore(folder, score::song({attributes(1, 0) + c.body}))) << c.name;
    expectEveryTimeFiniteAndOrdered(c.name);
    long unread = 0;
    for (const SongBook* n : parser()->notes) unread += n->duration == 0 && !n->isGenerated ? 1 : 0;
    EXPECT_EQ(unread, c.unreadLengths) << c.name;
    EXPECT_TRUE(log.contains("out of range ignored")) << c.name;
  }
}

TEST(MusicXMLBadInputTest, ATieJoinsNotesOfOnePartOnly) {
  const std::string tieStart = "<notations><tied type=\"start\"/></notations>";
  const std::string tieStop = "<notations><tied type=\"stop\"/></notations>";
  WritableFolder folder;
  // The second part ends on a C5 from 1.5 s that starts a tie; the third
  // starts on a C5 at 0 that ends one. Both parts go to the accompaniment.
  const std::string xml = score::document({
      score::part({score::measure(1, attributes(1, 0) + note("E", 5, 4))}),
      score::part({score::measure(1, note("D", 5, 3) + note("C", 5, 1, tieStart))}),
      score::part({score::measure(1, note("C", 5, 1, tieStop) + note("D", 5, 3))}),
  });
  ASSERT_TRUE(readScore(folder, xml));
  expectEveryTimeFiniteAndOrdered("tie across parts");
  const auto& accompaniment = parser()->accompanimentNotes;
  ASSERT_EQ(accompaniment.size(), 4);
  EXPECT_FLOAT_EQ(accompaniment.at(1)->startTime, 1.5f);
  EXPECT_FLOAT_EQ(accompaniment.at(1)->endTime, 2.0f);
  EXPECT_FLOAT_EQ(accompaniment.at(2)->startTime, 0.0f);
  EXPECT_FLOAT_EQ(accompaniment.at(2)->endTime, 0.5f);
}
