/*
 * Runs the MusicXML reader end to end: a test writes a score into a writable folder, has the
 * parser read it, then checks the melody, accompaniment and merged note lists and the measure
 * records they point to. The parser is a singleton, so the song of one read stays until another
 * read replaces it. The file-handling tests build on this: they read a good song first and then
 * check whether a refused or failed read left it in place. Later tests also check which calls
 * delete the file from the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/music/ScoreBuilder.h"

namespace {

using score::attributes;
using score::note;

// The instance outlives a test, so a test has to read its own score before it looks at the lists.
MusicXMLParser* parser() { return MusicXMLParser::getInstance(); }

// One expected note, with times in seconds from the start of the song. A rest has pitch 0 and
// string 0.
struct Expected {
  int pitch;
  int xian;
  float start;
  float end;
  // Null leaves the text unchecked.
  const char* musje;
};

// A wrong count ends only this helper, which keeps the loop from indexing past the list; the
// calling test goes on.
void expectNotes(const engine::RefVector<SongBook>& notes, const std::vector<Expected>& expected) {
  ASSERT_EQ(notes.size(), static_cast<long>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const SongBook* n = notes.raw()[i];
    EXPECT_EQ(n->note, expected[i].pitch) << "note " << i;
    EXPECT_EQ(n->xian, expected[i].xian) << "note " << i;
    EXPECT_NEAR(n->startTime, expected[i].start, 1e-4) << "note " << i;
    EXPECT_NEAR(n->endTime, expected[i].end, 1e-4) << "note " << i;
    if (expected[i].musje) {
      EXPECT_EQ(n->musjeStr, expected[i].musje) << "note " << i;
    }
  }
}

TEST(MusicXMLReadingTest, SingleStaffSongIsAllMelody) {
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
  MusicXMLParser* p = parser();
  // Sound tempo 89.6 rounds to 90; in measure 3 a sound tempo of 0.3 is
  // ignored and the metronome's 60 holds.
  const float q = 60.0f / 90;
  // The first two measures last 6 quarters of 2/3 s, so measure 3 starts at 4 s, and at tempo 60
  // its notes last 1 s each. With two sharps D is degree 1, so 62 and 74 both give "1": the stored
  // text has no octave mark.
  expectNotes(p->melodyNotes, {
                                  {62, 10, 0, q, "1"},
                                  {64, 11, q, 1.5f * q, "2"},
                                  {66, 12, 1.5f * q, 2 * q, "3"},
                                  {67, 12, 2 * q, 3 * q, "4"},
                                  {69, 13, 3 * q, 5 * q, "5"},
                                  {0, 0, 5 * q, 6 * q, "0"},
                                  {71, 14, 4, 5, "6"},
                                  {73, 14, 5, 6, "7"},
                                  {74, 15, 6, 7, "1"},
                              });
  EXPECT_TRUE(p->accompanimentNotes.empty());
  EXPECT_EQ(p->notes.size(), p->melodyNotes.size());
  EXPECT_FALSE(p->isSurpportBothHands());

  ASSERT_EQ(p->measures.size(), 3);
  EXPECT_EQ(p->measures.at(0)->tempo, 90);
  EXPECT_EQ(p->measures.at(2)->tempo, 60);
  EXPECT_EQ(p->measures.at(0)->beats, 3);
  EXPECT_EQ(p->measures.at(0)->fifths, 2);
  EXPECT_EQ(p->measures.at(2)->fifths, 2);
  EXPECT_EQ(p->measures.at(1)->divisions, 256);
  // Both indices count from 0 and are inclusive. Measure 1 holds notes 0 to 3, so measure 2 spans
  // the long note at 4 and the rest at 5.
  EXPECT_EQ(p->measures.at(1)->firstNote, 4);
  EXPECT_EQ(p->measures.at(1)->lastNote, 5);

  // Divisions 480: an eighth (240) is 128; at tempo 90 it lasts a third of a second.
  const SongBook* eighth = p->melodyNotes.at(1);
  // Durations are scaled to 256 per quarter whatever the file's divisions: 240 * 256 / 480 = 128.
  EXPECT_FLOAT_EQ(eighth->duration, 128);
  EXPECT_NEAR(eighth->durationTime, 0.3333f, 1e-4);
  EXPECT_EQ(eighth->volume, 1.0f);
  EXPECT_EQ(eighth->measure, p->measures.at(0));
  EXPECT_EQ(p->melodyNotes.at(5)->volume, 1.0f);  // a rest
}

TEST(MusicXMLReadingTest, SecondStaffIsAccompanimentWithItsOwnRunningTime) {
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::fixture("piano_two_staves.xml")));
  MusicXMLParser* p = parser();
  // The voice-2 note is dropped; no backup is needed between the staves.
  expectNotes(p->melodyNotes, {{72, 14, 0, 0.5f, nullptr}, {74, 15, 0.5f, 1, nullptr}, {76, 16, 1, 2, nullptr},
                               {0, 0, 2, 4, nullptr}});
  expectNotes(p->accompanimentNotes, {{48, 4, 0, 2, nullptr}, {52, 6, 0, 2, nullptr}, {43, 2, 2, 4, nullptr}});
  for (const SongBook* n : p->accompanimentNotes) {
    // Track 0 is still the first part: a second staff shares its part's track, while the notes of
    // a second part carry 1.
    EXPECT_EQ(n->voiceTrack, 0);
    EXPECT_FLOAT_EQ(n->volume, 0.9f);
  }
  EXPECT_TRUE(p->isSurpportBothHands());
  // Merged by start, the melody first on equal starts.
  std::vector<int> merged;
  for (const SongBook* n : p->notes) merged.push_back(n->note);
  // At 0 s the melody's 72 precedes the chord 48, 52; at 2 s the melody's rest (0) precedes 43.
  EXPECT_EQ(merged, (std::vector<int>{72, 48, 52, 74, 76, 0, 43}));
}

TEST(MusicXMLReadingTest, LaterPartReusesMeasureRecordsAndTheStateInForce) {
  WritableFolder folder;
  ASSERT_TRUE(readScore(folder, score::fixture("two_parts.xml")));
  MusicXMLParser* p = parser();
  EXPECT_EQ(p->melodyNotes.size(), 3);
  // The second part's first measures keep the first part's divisions (2) and key
  // (two sharps); its new third measure reads divisions 1.
  expectNotes(p->accompanimentNotes,
              {{50, 5, 0, 1, nullptr}, {53, 6, 1, 2, nullptr}, {45, 3, 2, 4, nullptr}, {50, 5, 4, 6, nullptr}});
  for (const SongBook* n : p->accompanimentNotes) {
    EXPECT_EQ(n->voiceTrack, 1);
    EXPECT_FLOAT_EQ(n->volume, 0.9f);
  }
  // Parts share records by position: the second part reuses the first two and adds only its third
  // measure.
  ASSERT_EQ(p->measures.size(), 3);
  EXPECT_EQ(p->measures.at(0)->fifths, 2);
  // Compares pointers: the note must refer to the very record in the list, not to an equal one.
  EXPECT_EQ(p->accompanimentNotes.at(0)->measure, p->measures.at(0));
  EXPECT_EQ(p->accompanimentNotes.at(3)->measure, p->measures.at(2));
}

TEST(MusicXMLReadingTest, KeyAndTempoRules) {
  struct Case {
    const char* name;
    std::vector<std::string> measures;
    int fifths[2];   // of the two measure records
    int tempo[2];
    // The string shows whether the key in force was really applied to the note. With two sharps
    // F#5 has a string of its own, 17; with none it has no string and takes that of E5 below it,
    // 16.
    int xian;        // of the note in measure 2 (F#5, MIDI 78)
  };
  // The last argument raises F5 by a semitone.
  const std::string f5sharp = note("F", 5, 1, "", 1);
  // Where no measure names a tempo, 120 holds. A tempo first given in measure 2 does not reach
  // back, hence {120, 66}.
  const Case cases[] = {
      {"no key keeps the default two sharps", {attributes(1) + note("C", 5, 1), f5sharp}, {2, 2}, {120, 120}, 17},
      {"key carries to later measures", {attributes(1, 0) + note("C", 5, 1), f5sharp}, {0, 0}, {120, 120}, 16},
      {"key without mode is not read",
       {attributes(1, 0) + note("C", 5, 1), "<attributes><key><fifths>3</fifths></key></attributes>" + f5sharp},
       {0, 0},
       {120, 120},
       16},
      {"minor mode still sets fifths", {attributes(1, 2, "minor") + note("C", 5, 1), f5sharp}, {2, 2}, {120, 120}, 17},
      {"tempo carries and a later one changes it",
       {attributes(1) + score::tempo(72) + note("C", 5, 1), score::tempo(100.4) + f5sharp},
       {2, 2},
       {72, 100},
       17},
      {"a metronome sets the tempo",
       {attributes(1) + note("C", 5, 1),
        "<direction><direction-type><metronome><per-minute>66</per-minute></metronome></direction-type></direction>" +
            f5sharp},
       {2, 2},
       {120, 66},
       17},
      {"the first direction with a tempo wins",
       {attributes(1) + score::tempo(80) + score::tempo(140) + note("C", 5, 1), f5sharp},
       {2, 2},
       {80, 80},
       17},
  };
  WritableFolder folder;
  // The cases share one parser, so they also show that a read starts from the defaults: 120 is
  // expected again after a song that ended at tempo 100.
  for (const Case& c : cases) {
    ASSERT_TRUE(readScore(folder, score::song(c.measures))) << c.name;
    MusicXMLParser* p = parser();
    ASSERT_EQ(p->measures.size(), 2) << c.name;
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(p->measures.at(m)->fifths, c.fifths[m]) << c.name;
      EXPECT_EQ(p->measures.at(m)->tempo, c.tempo[m]) << c.name;
    }
    EXPECT_EQ(p->melodyNotes.at(1)->xian, c.xian) << c.name;
  }
}

TEST(MusicXMLReadingTest, ReadsThroughTheWritableFolderAndKeepsOrDropsFiles) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
  const long songNotes = p->notes.size();

  struct Case {
    const char* name;
    std::string text;
    bool available;  // isXMLAvailable
    bool kept;       // the file is still there after parse
  };
  const Case cases[] = {
      {"not XML", "this is not <xml", false, false},
      {"empty file", "", false, false},
      {"XML but no part", "<html><body>hi</body></html>", true, false},
      {"root only", "<score-partwise/>", true, false},
  };
  for (const Case& c : cases) {
    folder.write("bad.xml", c.text);
    // The check deletes a file that does not load as XML, so the file's existence afterwards must
    // match the result.
    EXPECT_EQ(p->isXMLAvailable("bad.xml"), c.available) << c.name;
    EXPECT_EQ(folder.exists("bad.xml"), c.available) << c.name;
    // Written again because the check may just have deleted it.
    folder.write("bad.xml", c.text);
    EXPECT_FALSE(p->parseNotesFromMusicXML("bad.xml", 3)) << c.name;
    EXPECT_EQ(folder.exists("bad.xml"), c.kept) << c.name;
    // A file that does not load leaves the song read before.
    EXPECT_EQ(p->notes.size(), songNotes) << c.name;
  }
  EXPECT_FALSE(p->isXMLAvailable("missing.xml"));

  // A readable score without notes empties the model and stays on disk.
  folder.write("empty.xml", score::document({score::part({score::measure(1, attributes(1))})}));
  EXPECT_TRUE(p->isXMLAvailable("empty.xml"));
  // False here means no notes, not a bad file, so the result alone does not tell the two apart.
  EXPECT_FALSE(p->parseNotesFromMusicXML("empty.xml", 0));
  EXPECT_TRUE(folder.exists("empty.xml"));
  EXPECT_TRUE(p->notes.empty());
  EXPECT_TRUE(p->measures.empty());
  ASSERT_EQ(p->paragraphs.size(), 1);
  // Last indices are inclusive, so -1 marks an empty range.
  EXPECT_EQ(p->paragraphs.at(0)->lastNote, -1);
  EXPECT_EQ(p->paragraphs.at(0)->lastMeasure, -1);
}

// Pitch and start of every note: enough to tell two songs apart.
std::string songShape(const MusicXMLParser& p) {
  std::string shape;
  for (const SongBook* n : p.notes) shape += std::to_string(n->note) + "@" + std::to_string(n->startTime) + " ";
  return shape;
}

TEST(MusicXMLReadingTest, AReadAfterTheCheckGetsWhatTheFileHoldsThen) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  const std::string first = score::fixture("single_staff.xml");
  const std::string other = score::fixture("jasmine_flower.xml");
  // The same length as the first, one pitch changed.
  std::string sameSize = first;
  const size_t step = sameSize.find("<step>D</step>");
  ASSERT_NE(step, std::string::npos);
  // Skips the 6 characters of "<step>" to reach the letter. D becomes E with the length unchanged,
  // so comparing file sizes could not reveal the edit.
  sameSize[step + 6] = 'E';
  ASSERT_TRUE(readScore(folder, other));
  const std::string otherShape = songShape(*p);
  ASSERT_TRUE(readScore(folder, sameSize));
  const std::string sameSizeShape = songShape(*p);
  ASSERT_TRUE(readScore(folder, first));
  const std::string firstShape = songShape(*p);
  // If the two shapes were equal, the "one pitch changed" case could not tell a stale document
  // from a new read.
  ASSERT_NE(firstShape, sameSizeShape);

  struct Case {
    const char* name;
    const char* between;  // what happens to song.xml between the check and the read
    std::string text;     // what song.xml then holds
    // Also tells whether song.xml exists afterwards, since a file that fails to load is deleted.
    bool read;
    // Failed reads expect the other song, which was in the model before the check.
    const std::string* shape;  // the song after the read
  };
  const Case cases[] = {
      {"unchanged", "keep", first, true, &firstShape},
      {"rewritten alike", "write", first, true, &firstShape},
      {"another song", "write", other, true, &otherShape},
      {"one pitch changed", "write", sameSize, true, &sameSizeShape},
      {"no longer XML", "write", "<score-partwise><part>", false, &otherShape},
      {"removed", "remove", "", false, &otherShape},
  };
  for (const Case& c : cases) {
    // Each case starts from another song, so a read that kept the model
    // shows it.
    ASSERT_TRUE(readScore(folder, other));
    folder.write("song.xml", first);
    // Must come before the change below: the check loads the document that the read may reuse if
    // the file still holds the same.
    ASSERT_TRUE(p->isXMLAvailable("song.xml")) << c.name;
    if (std::string(c.between) == "write") folder.write("song.xml", c.text);
    if (std::string(c.between) == "remove") std::remove((folder.path() + "song.xml").c_str());
    EXPECT_EQ(p->parseNotesFromMusicXML("song.xml", 0), c.read) << c.name;
    EXPECT_EQ(songShape(*p), *c.shape) << c.name;
    EXPECT_EQ(folder.exists("song.xml"), c.read) << c.name;
  }

  // The check's document serves one read of its own file: a read of another
  // file drops it, and the file is read anew afterwards.
  folder.write("song.xml", first);
  folder.write("other.xml", other);
  ASSERT_TRUE(p->isXMLAvailable("song.xml"));
  ASSERT_TRUE(p->parseNotesFromMusicXML("other.xml", 0));
  EXPECT_EQ(songShape(*p), otherShape);
  // The check above saw the first version. Reusing its document would give the old pitch, so the
  // expected shape proves a new read.
  folder.write("song.xml", sameSize);
  ASSERT_TRUE(p->parseNotesFromMusicXML("song.xml", 0));
  EXPECT_EQ(songShape(*p), sameSizeShape);
}

TEST(MusicXMLReadingTest, NamesThatAreNotPlainFileNamesAreNeitherReadNorDeleted) {
  WritableFolder folder;
  MusicXMLParser* p = parser();
  ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
  const long songNotes = p->notes.size();
  // A bad score just outside the writable folder, reachable by "..".
  const std::string outside = folder.path() + "../tanvel_outside_" + std::to_string(getpid()) + ".xml";
  {
    std::FILE* f = std::fopen(outside.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Text that is not XML would be deleted by the check if the name reached the file, so its
    // survival shows that the name was refused first.
    std::fputs("not xml", f);
    std::fclose(f);
  }
  const std::string outsideName = "../" + outside.substr(outside.rfind('/') + 1);
  // A valid score under the plain name: if "a/song.xml" or ".song.xml" were trimmed to it, the
  // read would succeed and the test would fail.
  folder.write("song.xml", score::fixture("single_staff.xml"));
  // In order: a parent folder, an empty name, a subfolder, a leading dot, a backslash, a line
  // break and a name of 300 characters.
  for (const std::string& name : {outsideName, std::string(""), std::string("a/song.xml"), std::string(".song.xml"),
                                  std::string("a\\b.xml"), std::string("song.xml\nx"), std::string(300, 'a')}) {
    EXPECT_FALSE(p->isXMLAvailable(name)) << name;
    EXPECT_FALSE(p->parseNotesFromMusicXML(name, 0)) << name;
    EXPECT_EQ(p->notes.size(), songNotes) << name;
  }
  // Removal succeeds only if the file is still there, so this is both the check and the cleanup.
  EXPECT_EQ(std::remove(outside.c_str()), 0) << "the file outside was deleted";
  EXPECT_TRUE(folder.exists("song.xml"));
}

}  // namespace
