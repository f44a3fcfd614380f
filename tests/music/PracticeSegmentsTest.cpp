#include <gtest/gtest.h>

#include "tests/music/ScoreBuilder.h"

namespace {

using score::attributes;
using score::note;

MusicXMLParser* parser() { return MusicXMLParser::getInstance(); }

std::string quarters(int count, const char* step = "C", int octave = 5) {
  std::string body;
  for (int i = 0; i < count; ++i) body += note(step, octave, 1);
  return body;
}

// n measures of four quarters; `special` replaces the body of one measure.
std::string quarterSong(int measures, int specialIndex = -1, const std::string& special = "") {
  std::vector<std::string> bodies;
  for (int i = 0; i < measures; ++i) {
    std::string body = i == 0 ? attributes(1, 0) : "";
    body += i == specialIndex ? special : quarters(4);
    bodies.push_back(body);
  }
  return score::song(bodies);
}

// Segments before the last follow each other without gap or overlap over
// every note; the last covers the whole song.
void expectSegmentsCoverTheSong(const char* name) {
  MusicXMLParser* p = parser();
  ASSERT_FALSE(p->paragraphs.empty()) << name;
  const long count = p->paragraphs.size();
  const SongPara* whole = p->paragraphs.back();
  EXPECT_EQ(whole->firstNote, 0) << name;
  EXPECT_EQ(whole->lastNote, p->notes.size() - 1) << name;
  EXPECT_EQ(whole->firstMeasure, 0) << name;
  EXPECT_EQ(whole->lastMeasure, p->measures.size() - 1) << name;
  int64_t next = 0;
  for (long i = 0; i + 1 < count; ++i) {
    const SongPara* s = p->paragraphs.at(i);
    EXPECT_EQ(s->firstNote, next) << name << " segment " << i;
    EXPECT_GE(s->lastNote, s->firstNote) << name << " segment " << i;
    EXPECT_LE(s->firstMeasure, s->lastMeasure) << name << " segment " << i;
    next = s->lastNote + 1;
  }
  if (count > 1) {
    EXPECT_EQ(next, p->notes.size()) << name;
  }
}

TEST(PracticeSegmentsTest, CutsFallOnTheWidestGapNearTheBoundary) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  // A half note on beats 1 and 2 of the 9th measure leaves the widest gap:
  // segment 1 ends with it.
  ASSERT_TRUE(readScore(folder, quarterSong(16, 8, note("D", 5, 2) + quarters(2))));
  ASSERT_EQ(p->paragraphs.size(), 3);
  EXPECT_EQ(p->paragraphs.at(0)->lastNote, 32);
  EXPECT_EQ(p->paragraphs.at(0)->lastMeasure, 8);
  EXPECT_EQ(p->notes.at(32)->note, 74);
  EXPECT_EQ(p->paragraphs.at(1)->firstNote, 33);
  EXPECT_EQ(p->paragraphs.at(1)->firstMeasure, 8);
  EXPECT_EQ(p->paragraphs.at(1)->lastMeasure, 15);

  // 20 measures, two segments of nominally 10: with equal gaps the latest
  // one in the window (to the end of the 11th measure) wins.
  ASSERT_TRUE(readScore(folder, quarterSong(20)));
  ASSERT_EQ(p->paragraphs.size(), 3);
  EXPECT_EQ(p->paragraphs.at(0)->lastNote, 43);
  EXPECT_EQ(p->paragraphs.at(0)->lastMeasure, 10);
  expectSegmentsCoverTheSong("20 measures");

  // Fewer than 8 measures: the whole song only; 8 to 15: one segment equal
  // to it, and the whole song.
  ASSERT_TRUE(readScore(folder, quarterSong(7)));
  EXPECT_EQ(p->paragraphs.size(), 1);
  ASSERT_TRUE(readScore(folder, quarterSong(12)));
  ASSERT_EQ(p->paragraphs.size(), 2);
  EXPECT_EQ(p->paragraphs.at(0)->lastNote, p->paragraphs.at(1)->lastNote);
  EXPECT_EQ(p->paragraphs.at(0)->lastMeasure, 11);
}

TEST(PracticeSegmentsTest, StringRangesCountSoundingNotesAndTheMelodyApart) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("piano_two_staves.xml")));
  ASSERT_EQ(p->paragraphs.size(), 1);
  const SongPara* whole = p->paragraphs.at(0);
  EXPECT_EQ(whole->xianMax, 16);
  EXPECT_EQ(whole->xianMin, 2);
  EXPECT_EQ(whole->xianMaxRightOnly, 16);
  EXPECT_EQ(whole->xianMinRightOnly, 14);

  // Generated notes do not count: a glissando from string 3 to 7 counts nothing.
  ASSERT_TRUE(readScore(folder, score::song({attributes(1, 0) +
                                             note("A", 2, 1, "<notations><glissando type=\"start\"/></notations>") +
                                             note("G", 3, 1, "<notations><glissando type=\"stop\"/></notations>") +
                                             note("C", 4, 1)})));
  EXPECT_EQ(p->paragraphs.at(0)->xianMax, 9);
  EXPECT_EQ(p->paragraphs.at(0)->xianMin, 9);

  // Rests only: the ranges stay at their start values.
  ASSERT_TRUE(readScore(folder, score::song({attributes(1, 0) + score::rest(4)})));
  const SongPara* rests = p->paragraphs.at(0);
  EXPECT_EQ(rests->xianMax, 0);
  EXPECT_EQ(rests->xianMin, 127);
  EXPECT_EQ(rests->xianMaxRightOnly, 0);
  EXPECT_EQ(rests->xianMinRightOnly, 127);
}

TEST(PracticeSegmentsTest, SegmentQueries) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, quarterSong(16, 8, note("D", 5, 2) + quarters(2))));
  ASSERT_EQ(p->paragraphs.size(), 3);
  EXPECT_EQ(p->getParaWith(1), p->paragraphs.at(1));
  EXPECT_EQ(p->getParaWith(99), p->paragraphs.at(2));
  EXPECT_EQ(p->getParaWith(-1), nullptr);

  const engine::RefVector<SongBook> first = p->getNotesOfPara(0);
  ASSERT_EQ(first.size(), 33);
  EXPECT_EQ(first.front(), p->notes.at(0));
  EXPECT_EQ(first.back(), p->notes.at(32));
  EXPECT_EQ(p->getNotesOfPara(1).front(), p->notes.at(33));
  for (int whole : {2, MusicXMLParser::kWholeSong}) {
    EXPECT_EQ(p->getNotesOfPara(whole).raw(), p->notes.raw());
  }
  EXPECT_TRUE(p->getNotesOfPara(-1).empty());

  // Windows of one quarter at each note's own tempo; none for a note of no length.
  ASSERT_TRUE(readScore(folder, score::song({attributes(1, 0) + note("C", 5, 2) + note("D", 5, 0),
                                             score::tempo(60) + note("E", 5, 1)})));
  p->setPreDetectTimes(256);
  EXPECT_FLOAT_EQ(p->notes.at(0)->preDetectTime, 0.5f);
  EXPECT_EQ(p->notes.at(1)->preDetectTime, 0);
  EXPECT_FLOAT_EQ(p->notes.at(2)->preDetectTime, 1.0f);
}

TEST(PracticeSegmentsTest, SegmentsCoverEverySongWithoutGapOrOverlap) {
  WritableFolder folder;
  struct Case {
    const char* name;
    std::string xml;
  };
  // A second part that names measures 16 and 17 at time 0 pulls their
  // windows before the second segment's start, over a whole note that
  // leaves the widest gap of the song.
  std::vector<std::string> melody;
  for (int i = 1; i <= 24; ++i) {
    melody.push_back(score::measure(i, i == 1 ? attributes(1, 0) + note("C", 5, 4) : quarters(4)));
  }
  const std::string earlyWindows = score::document(
      {score::part(melody), score::part({score::measure(16, note("C", 3, 4)), score::measure(17, note("D", 3, 4))})});
  // A melody that stops after four measures leaves later cuts without a
  // melody note to search.
  std::vector<std::string> shortMelody;
  std::vector<std::string> longBass;
  for (int i = 1; i <= 16; ++i) {
    if (i <= 4) shortMelody.push_back(score::measure(i, (i == 1 ? attributes(1, 0) : "") + quarters(4)));
    longBass.push_back(score::measure(i, quarters(2, "C", 3) + note("D", 3, 2)));
  }
  const std::string melodyEndsEarly = score::document({score::part(shortMelody), score::part(longBass)});

  const Case cases[] = {
      {"windows before the segment start", earlyWindows},
      {"melody ends early", melodyEndsEarly},
      {"16 quarters measures", quarterSong(16)},
      {"35 measures", quarterSong(35, 20, note("C", 5, 4))},
      {"single_staff", score::fixture("single_staff.xml")},
      {"piano_two_staves", score::fixture("piano_two_staves.xml")},
      {"two_parts", score::fixture("two_parts.xml")},
      {"pickup", score::fixture("pickup.xml")},
      {"tie_across_bar", score::fixture("tie_across_bar.xml")},
      {"flower_edges", score::fixture("flower_edges.xml")},
      {"bad_elements", score::fixture("bad_elements.xml")},
      {"jasmine_flower", score::fixture("jasmine_flower.xml")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(readScore(folder, c.xml)) << c.name;
    expectSegmentsCoverTheSong(c.name);
  }
  ASSERT_TRUE(readScore(folder, earlyWindows));
  EXPECT_EQ(parser()->paragraphs.size(), 4);
}

}  // namespace
