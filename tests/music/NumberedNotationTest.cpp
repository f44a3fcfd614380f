#include <gtest/gtest.h>

#include "tests/music/ScoreBuilder.h"

namespace {

MusicXMLParser* parser() { return MusicXMLParser::getInstance(); }

// Writes the texts of a sequence of pitches in one key, as one read would.
std::vector<std::string> texts(int doPitch, const std::vector<int>& pitches, std::vector<std::string>* returned = nullptr) {
  MusicXMLParser* p = parser();
  p->accidentals.clear();
  p->doPitch = doPitch;
  std::vector<std::string> result;
  for (int pitch : pitches) {
    SongBook note;
    note.note = static_cast<uint8_t>(pitch);
    const std::string shown = p->noteMusjeStr(&note);
    if (returned) returned->push_back(shown);
    result.push_back(note.musjeStr);
  }
  p->accidentals.clear();
  return result;
}

TEST(NumberedNotationTest, DegreesAccidentalsAndOctaves) {
  struct Case {
    const char* name;
    int doPitch;
    std::vector<int> pitches;
    std::vector<std::string> musje;
  };
  const Case cases[] = {
      {"two sharps", 62, {62, 64, 66, 59, 74, 61}, {"1", "2", "3", "6", "1", "7"}},
      {"a raise holds until the natural returns", 60, {61, 61, 60, 61}, {"#1", "1", "♮1", "#1"}},
      {"an octave above and one below share a state", 60, {49, 73}, {"#1", "1"}},
      {"a natural without a raise is plain", 60, {60, 65, 67}, {"1", "4", "5"}},
      {"chromatic degrees are the raised degree below", 60, {63, 66, 68, 70}, {"#2", "#4", "#5", "#6"}},
      {"a rest", 60, {0}, {"0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.doPitch, c.pitches), c.musje) << c.name;

  // The returned text carries octave marks and "n" for the natural sign.
  std::vector<std::string> shown;
  texts(60, {84, 48, 73, 72, 37}, &shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"1''", "1,", "#1'", "n1'", "#1,,"}));
}

TEST(NumberedNotationTest, ReadSongsWriteTextsPerMeasureKeyForTheWholeSong) {
  WritableFolder folder;
  // The key changes in measure 2 and with it degree 1; the raise of measure
  // 1 (octave count 1, degree 1) is still in force there, so D5, degree 1
  // an octave up, is shown restored.
  std::vector<std::string> measures = {score::attributes(1, 0) + score::note("C", 5, 1, "", 1),
                                       score::attributes(1, 2) + score::note("D", 5, 1),
                                       score::note("C", 5, 1, "", 1)};
  ASSERT_TRUE(readScore(folder, score::song(measures)));
  MusicXMLParser* p = parser();
  ASSERT_EQ(p->notes.size(), 3);
  EXPECT_EQ(p->notes.at(0)->musjeStr, "#1");
  EXPECT_EQ(p->notes.at(1)->musjeStr, "♮1");
  EXPECT_EQ(p->notes.at(2)->musjeStr, "7");
  EXPECT_EQ(p->doPitch, 62);
  EXPECT_TRUE(p->accidentals.empty());

  // A raise in the first measure is still in force in the last; each read
  // starts without accidentals, so the first one is shown again.
  ASSERT_TRUE(readScore(folder, score::song({score::attributes(1, 0) + score::note("C", 5, 1, "", 1),
                                             score::note("C", 5, 1, "", 1), score::note("C", 5, 1, "", 1)})));
  EXPECT_EQ(p->notes.at(0)->musjeStr, "#1");
  EXPECT_EQ(p->notes.at(2)->musjeStr, "1");
}

}  // namespace
