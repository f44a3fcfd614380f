#include <gtest/gtest.h>

#include <cmath>

#include "music/XianPitch.h"
#include "tests/music/ScoreBuilder.h"

namespace {

using score::attributes;
using score::note;
using score::rest;

const std::string kTieStart = "<notations><tied type=\"start\"/></notations>";
const std::string kTieStop = "<notations><tied type=\"stop\"/></notations>";
const std::string kTieBoth = "<notations><tied type=\"stop\"/><tied type=\"start\"/></notations>";
const std::string kChord = "<chord/>";
const std::string kGrace = "<grace/>";
const std::string kArpeggio = "<notations><arpeggiate/></notations>";

std::string mark(const char* name, const char* type) {
  return std::string("<notations><") + name + " type=\"" + type + "\"/></notations>";
}

struct Step {
  int xian;
  float start;
  float end;
  const char* phase;
  int finger;
};

// Reads one measure (fifths 0, divisions 1 unless the body says otherwise)
// and returns the melody list.
const engine::RefVector<SongBook>& readMelody(const WritableFolder& folder, const std::string& body,
                                              int divisions = 1) {
  EXPECT_TRUE(readScore(folder, score::song({attributes(divisions, 0) + body})));
  return MusicXMLParser::getInstance()->melodyNotes;
}

void expectSteps(const engine::RefVector<SongBook>& notes, long from, const std::vector<Step>& steps) {
  ASSERT_GE(notes.size(), from + static_cast<long>(steps.size()));
  for (size_t i = 0; i < steps.size(); ++i) {
    const SongBook* n = notes.raw()[static_cast<size_t>(from) + i];
    EXPECT_EQ(n->xian, steps[i].xian) << "step " << i;
    EXPECT_NEAR(n->startTime, steps[i].start, 1e-4) << "step " << i;
    EXPECT_NEAR(n->endTime, steps[i].end, 1e-4) << "step " << i;
    EXPECT_EQ(n->skillPhase, steps[i].phase) << "step " << i;
    EXPECT_EQ(n->fingerType, steps[i].finger) << "step " << i;
  }
}

TEST(NoteExpansionTest, ArpeggiatedChordRollsUpByStep) {
  WritableFolder folder;
  const auto& melody = readMelody(folder, score::tempo(60) + note("C", 4, 2) + note("C", 5, 1, kArpeggio) +
                                              note("E", 5, 1, kChord + kArpeggio) + note("G", 5, 1, kChord + kArpeggio));
  ASSERT_EQ(melody.size(), 4);
  const float starts[] = {2.0f, 2.075f, 2.15f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(melody.at(i + 1)->startTime, starts[i], 1e-4);
    EXPECT_NEAR(melody.at(i + 1)->endTime, starts[i] + 1.0f, 1e-4);
  }
}

TEST(NoteExpansionTest, TiesMergeIntoTheNoteTheyContinue) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<float> starts;  // of every melody note left
    std::vector<float> ends;
  };
  const Case cases[] = {
      {"two tied quarters", note("C", 5, 1, kTieStart) + note("C", 5, 1, kTieStop), {0}, {1.0f}},
      {"tied on both sides", note("C", 5, 1, kTieStart) + note("C", 5, 1, kTieBoth) + note("C", 5, 2, kTieStop), {0},
       {2.0f}},
      {"chord tied to a chord",
       note("C", 5, 1, kTieStart) + note("E", 5, 1, kChord + kTieStart) + note("C", 5, 1, kTieStop) +
           note("E", 5, 1, kChord + kTieStop),
       {0, 0},
       {1.0f, 1.0f}},
      {"a different pitch is no tie", note("C", 5, 1, kTieStart) + note("D", 5, 1, kTieStop), {0, 0.5f}, {0.5f, 1.0f}},
  };
  WritableFolder folder;
  for (const Case& c : cases) {
    const auto& melody = readMelody(folder, c.body);
    ASSERT_EQ(melody.size(), static_cast<long>(c.ends.size())) << c.name;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_NEAR(melody.raw()[i]->startTime, c.starts[i], 1e-5) << c.name;
      EXPECT_NEAR(melody.raw()[i]->endTime, c.ends[i], 1e-5) << c.name;
    }
    // The written length stays that of the first note.
    EXPECT_FLOAT_EQ(melody.at(0)->durationTime, 0.5f) << c.name;
  }
}

TEST(NoteExpansionTest, GraceNotesTakeTheirTimeFromTheNoteBefore) {
  WritableFolder folder;
  const auto& melody =
      readMelody(folder, note("C", 5, 2) + note("D", 5, -1, kGrace) + note("E", 5, -1, kGrace) + note("F", 5, 1));
  ASSERT_EQ(melody.size(), 4);
  EXPECT_NEAR(melody.at(1)->startTime, 0.875f, 1e-5);
  EXPECT_NEAR(melody.at(1)->endTime, 0.9375f, 1e-5);
  EXPECT_NEAR(melody.at(2)->startTime, 0.9375f, 1e-5);
  EXPECT_NEAR(melody.at(2)->endTime, 1.0f, 1e-5);
  EXPECT_NEAR(melody.at(3)->startTime, 1.0f, 1e-5);
  for (int i : {1, 2}) {
    EXPECT_EQ(melody.at(i)->skill, "SKILL_SLASH");
    EXPECT_FLOAT_EQ(melody.at(i)->duration, 32);
    EXPECT_FLOAT_EQ(melody.at(i)->volume, 0.9f);
  }

  // Runs of grace notes of any length, each run leaning on its own note.
  std::string graces;
  for (int i = 0; i < 5; ++i) graces += note("D", 5, -1, kGrace);
  const auto& runs = readMelody(folder, note("C", 5, 2) + graces + note("C", 5, 1) + graces.substr(0, graces.size() * 3 / 5) +
                                            note("E", 5, 1));
  const float graceStarts[] = {0.6875f, 0.75f, 0.8125f, 0.875f, 0.9375f, -1, 1.3125f, 1.375f, 1.4375f};
  ASSERT_EQ(runs.size(), 11);
  for (int i = 0; i < 9; ++i) {
    if (graceStarts[i] < 0) continue;
    EXPECT_NEAR(runs.at(i + 1)->startTime, graceStarts[i], 1e-5) << i;
    EXPECT_NEAR(runs.at(i + 1)->endTime, graceStarts[i] + 0.0625f, 1e-5) << i;
  }
  EXPECT_NEAR(runs.at(10)->startTime, 1.5f, 1e-5);

  // A chord of grace notes moves as one when the next grace note joins.
  const auto& chord = readMelody(folder, note("C", 5, 2) + note("D", 5, -1, kGrace) +
                                             note("F", 5, -1, kGrace + kChord) + note("E", 5, -1, kGrace) +
                                             note("G", 5, 1));
  ASSERT_EQ(chord.size(), 5);
  const float chordStarts[] = {0.875f, 0.875f, 0.9375f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(chord.at(i + 1)->startTime, chordStarts[i], 1e-5) << i;
    EXPECT_NEAR(chord.at(i + 1)->endTime, chordStarts[i] + 0.0625f, 1e-5) << i;
  }

  // At the start of a part a grace note has nothing to lean on: it takes
  // the first slot and pushes both staves' running times to its end.
  const auto& first = readMelody(folder, note("D", 5, -1, kGrace) + note("C", 5, 1));
  ASSERT_EQ(first.size(), 2);
  EXPECT_NEAR(first.at(0)->startTime, 0.0f, 1e-6);
  EXPECT_NEAR(first.at(0)->endTime, 0.0625f, 1e-6);
  EXPECT_NEAR(first.at(1)->startTime, 0.0625f, 1e-6);
}

TEST(NoteExpansionTest, GlissandoAndSlurRunsReplaceTheirTwoNotes) {
  // Fifths 0: string 3 is A2, 6 E3, 7 G3, 9 C4.
  WritableFolder folder;
  const auto& up = readMelody(folder, note("A", 2, 1, mark("glissando", "start")) + note("G", 3, 1, mark("glissando", "stop")));
  expectSteps(up, 0,
              {{3, 0, 0.2f, "start", 2}, {4, 0.2f, 0.4f, "middle", 2}, {5, 0.4f, 0.6f, "middle", 2},
               {6, 0.6f, 0.8f, "middle", 2}, {7, 0.8f, 1.0f, "stop", 2}});
  ASSERT_EQ(up.size(), 5);
  for (const SongBook* n : up) {
    EXPECT_TRUE(n->isGenerated);
    EXPECT_EQ(n->skill, "SKILL_GLISSANDO");
    EXPECT_FLOAT_EQ(n->volume, 0.9f);
    EXPECT_NEAR(n->duration, 0.2f / 0.5f * 256, 1e-3);
    EXPECT_EQ(n->note, noteOfXian(ModeTypeMajor, 0, n->xian));
    EXPECT_FALSE(n->glissando || n->glissandoStop || n->tieStart);
  }

  const auto& down = readMelody(folder, note("C", 4, 1, mark("slur", "start")) + note("E", 3, 1, mark("slur", "stop")));
  expectSteps(down, 0,
              {{9, 0, 0.25f, "start", 1}, {8, 0.25f, 0.5f, "middle", 1}, {7, 0.5f, 0.75f, "middle", 1},
               {6, 0.75f, 1.0f, "stop", 1}});

  // Runs go one way only: a rising slur or a falling glissando stays as written.
  const auto& slurUp = readMelody(folder, note("E", 3, 1, mark("slur", "start")) + note("C", 4, 1, mark("slur", "stop")));
  expectSteps(slurUp, 0, {{6, 0, 0.5f, "", 1}, {9, 0.5f, 1.0f, "", 1}});
  EXPECT_FALSE(slurUp.at(0)->isGenerated);
  const auto& glissDown =
      readMelody(folder, note("C", 4, 1, mark("glissando", "start")) + note("E", 3, 1, mark("glissando", "stop")));
  expectSteps(glissDown, 0, {{9, 0, 0.5f, "", 2}, {6, 0.5f, 1.0f, "", 2}});
}

TEST(NoteExpansionTest, FreeRunsBetweenTwoRestsSpanStringsByLength) {
  struct Case {
    const char* name;
    const char* markName;
    int length;  // of each rest, in quarters at tempo 120
    int first;
    int last;
    const char* lastPhase;
    int finger;
  };
  const Case cases[] = {
      {"glissando of 1 s", "glissando", 1, 4, 18, "stop", 2},
      {"slur of 1 s", "slur", 1, 17, 3, "stop", 1},
      // 21 steps would reach string 21, which is passed over: no step is "stop".
      {"glissando of 21 steps", "glissando", 2, 1, 20, "middle", 2},
      {"slur of 21 steps", "slur", 2, 20, 0, "stop", 1},
  };
  WritableFolder folder;
  for (const Case& c : cases) {
    const auto& melody = readMelody(folder, rest(c.length, mark(c.markName, "start")) + rest(c.length, mark(c.markName, "stop")));
    const int count = std::abs(c.last - c.first) + 1;
    ASSERT_EQ(melody.size(), count) << c.name;
    const float step = c.length * 1.0f / std::min(c.length * 15, 21);
    for (int i = 0; i < count; ++i) {
      const SongBook* n = melody.at(i);
      EXPECT_EQ(n->xian, c.first + (c.last > c.first ? i : -i)) << c.name;
      EXPECT_NEAR(n->startTime, step * i, 1e-4) << c.name;
      EXPECT_EQ(n->fingerType, c.finger) << c.name;
      EXPECT_TRUE(n->isGenerated) << c.name;
    }
    EXPECT_EQ(melody.at(0)->skillPhase, "start") << c.name;
    EXPECT_EQ(melody.back()->skillPhase, c.lastPhase) << c.name;
  }

  // Too short for one string: both rests stay.
  const auto& shortRun = readMelody(folder, rest(1, mark("glissando", "start")) + rest(1, mark("glissando", "stop")), 64);
  EXPECT_EQ(shortRun.size(), 2);
}

TEST(NoteExpansionTest, FlowerOrnamentsFallIntoOrBeforeTheirNote) {
  WritableFolder folder;
  // "Flower means" on a half note before C4 (string 9): the note moves to
  // string 10 after a falling run from string 14.
  const auto& means = readMelody(folder, score::technique("Flower means") + note("G", 4, 2) + note("C", 4, 1));
  expectSteps(means, 0,
              {{14, 0, 0.1f, "start", 1}, {13, 0.1f, 0.2f, "middle", 1}, {12, 0.2f, 0.3f, "middle", 1},
               {11, 0.3f, 0.4f, "middle", 1}, {10, 0.4f, 1.0f, "stop", 1}, {9, 1.0f, 1.5f, "", 3}});
  EXPECT_EQ(means.at(4)->note, 62);
  EXPECT_EQ(means.at(4)->skill, "Flower means");
  EXPECT_FALSE(means.at(4)->isGenerated);
  EXPECT_TRUE(means.at(0)->isGenerated);

  // "Flower front" on a note from 3.0 to 5.0 s after another note.
  const auto& front = readMelody(folder, note("C", 4, 6) + score::technique("Flower front") + note("E", 4, 4));
  expectSteps(front, 0,
              {{9, 0, 2.2f, "", 3}, {15, 2.2f, 2.4f, "start", 1}, {14, 2.4f, 2.6f, "middle", 1},
               {13, 2.6f, 2.8f, "middle", 1}, {12, 2.8f, 3.0f, "stop", 1}, {11, 3.0f, 5.0f, "", 1}});

  // Near the top string only the steps that exist are made.
  const auto& top = readMelody(folder, note("C", 4, 6) + score::technique("Flower front") + note("A", 5, 4));
  ASSERT_EQ(top.size(), 4);
  EXPECT_EQ(top.at(1)->xian, 20);
  EXPECT_EQ(top.at(1)->skillPhase, "start");
  EXPECT_EQ(top.at(2)->xian, 19);
  EXPECT_EQ(top.at(2)->skillPhase, "stop");
}

TEST(NoteExpansionTest, OrnamentEdgesStayInRange) {
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::fixture("flower_edges.xml")));
  const auto& melody = MusicXMLParser::getInstance()->melodyNotes;
  for (const SongBook* n : melody) {
    EXPECT_GE(n->xian, 0);
    EXPECT_LE(n->xian, 20);
    EXPECT_GE(n->endTime, n->startTime);
  }
  // Before a note on the top string the ornament's own note is clamped to
  // string 20 and its steps above are passed over.
  ASSERT_EQ(melody.size(), 14);
  EXPECT_EQ(melody.at(0)->xian, 20);
  EXPECT_EQ(melody.at(0)->note, 86);
  EXPECT_EQ(melody.at(0)->skillPhase, "stop");
  // The last note of a measure has no note to lead into and keeps its pitch.
  EXPECT_EQ(melody.at(3)->xian, 20);
  EXPECT_EQ(melody.at(7)->xian, 16);
  EXPECT_EQ(melody.at(7)->note, 76);
  // A note shorter than the lead of "Flower front" ends where it starts.
  EXPECT_FLOAT_EQ(melody.at(8)->endTime, melody.at(8)->startTime);
  EXPECT_GT(melody.at(8)->startTime, 0);
}

TEST(NoteExpansionTest, RunsFromNotesWithoutLengthHaveNoNaN) {
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::fixture("zero_length_glissando.xml")));
  const auto& melody = MusicXMLParser::getInstance()->melodyNotes;
  ASSERT_GE(melody.size(), 2);
  for (const SongBook* n : melody) {
    EXPECT_TRUE(std::isfinite(n->duration));
    EXPECT_TRUE(std::isfinite(n->durationTime));
    EXPECT_TRUE(std::isfinite(n->startTime));
  }
  EXPECT_TRUE(melody.at(0)->isGenerated);
}

}  // namespace
