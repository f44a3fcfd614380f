/*
 * Checks the song records on their own, with no score read and no player running. The tests set
 * fields directly or call one method, then compare the results with fixed values, so a changed
 * default, texture name or timing formula shows up here first.
 */
#include <gtest/gtest.h>

#include "music/CategorySong.h"
#include "music/SongBook.h"
#include "music/SongPara.h"

namespace {

struct TextureCase {
  int finger;
  const char* skill;
  const char* phase;
  const char* texture;
};

// A flower skill at "start" or "stop" decides the mark, even for finger 9, which has none of its
// own. In the "middle" phase the finger's mark returns, and a glissando's "start" does not change
// it.
TEST(SongBookTest, FingerTextureFollowsFingerThenFlowerPhase) {
  const TextureCase cases[] = {
      {0, "", "", "songs_mark_mo.png"},
      {1, "", "", "songs_mark_tuo.png"},
      {4, "", "", "songs_mark_da.png"},
      {7, "", "", "songs_mark_ti1.png"},
      {8, "", "", "songs_mark_tiao.png"},
      {9, "", "", ""},
      {-1, "", "", ""},
      {1, "Flower means", "start", "songs_mark_flower_0.png"},
      {1, "Flower means", "stop", "songs_mark_flower_1.png"},
      {3, "Flower front", "middle", "songs_mark_gou.png"},
      {9, "Flower front", "start", "songs_mark_flower_0.png"},
      {1, "SKILL_GLISSANDO", "start", "songs_mark_tuo.png"},
  };
  for (const TextureCase& c : cases) {
    SongBook note;
    // The table holds plain ints so that values without a mark, such as -1 and 9, can be cast in
    // as well.
    note.fingerType = static_cast<FingerType>(c.finger);
    note.skill = c.skill;
    note.skillPhase = c.phase;
    EXPECT_EQ(note.fingerTexture(), c.texture) << c.finger << " " << c.skill << " " << c.phase;
  }
}

TEST(SongBookTest, HandleTimeUsesTempoAndDivisions) {
  SongBook note;
  note.duration = 256;
  note.handleTime(120, 256, 1.0f);
  // 60 / 120 seconds per quarter times 256 / 256 quarters is 0.5 s.
  EXPECT_FLOAT_EQ(note.durationTime, 0.5f);
  EXPECT_FLOAT_EQ(note.startTime, 1.0f);
  EXPECT_FLOAT_EQ(note.endTime, 1.5f);

  note.duration = 128;
  note.handleTime(90, 256, 0);
  // 60 / 90 times 128 / 256 is a third of a second.
  EXPECT_NEAR(note.durationTime, 0.3333f, 1e-4);

  // A tempo of 0 would divide by zero: the note gets no length instead.
  note.handleTime(0, 256, 2.0f);
  // The note still held 0.3333 s from the call before, so this also shows that the old length is
  // cleared.
  EXPECT_EQ(note.durationTime, 0);
  EXPECT_EQ(note.endTime, 2.0f);
}

TEST(SongRecordsTest, FreshRecordsHoldTheirDefaults) {
  SongMeasure measure;
  EXPECT_EQ(measure.firstNote, 2147483647);
  EXPECT_EQ(measure.tempo, 120);
  EXPECT_EQ(measure.fifths, 2);
  EXPECT_EQ(measure.divisions, 256);

  SongPara para;
  EXPECT_EQ(para.firstNote, 0);
  EXPECT_EQ(para.lastNote, 0);
  EXPECT_EQ(para.beats, 4);
  EXPECT_EQ(para.beatType, 4);
  EXPECT_EQ(para.xianMax, 0);
  // The minimum starts above the maximum, so an untouched range reads as empty.
  EXPECT_EQ(para.xianMin, 127);
  EXPECT_EQ(para.xianMaxRightOnly, 0);
  EXPECT_EQ(para.xianMinRightOnly, 127);

  SongBook note;
  EXPECT_EQ(note.volume, 1.0f);
  EXPECT_EQ(note.measure, nullptr);
  EXPECT_EQ(note.getReferenceCount(), 1u);
}

TEST(CategorySongTest, ConstructorKeepsEveryFieldInOrder) {
  // Neighbouring arguments of the same type differ, so two swapped fields would fail the test. The
  // ids stay strings.
  CategorySong song("name", "audio", "video", "seg", "77", "12", "3", 1, 5, 2, 4);
  EXPECT_EQ(song.name, "name");
  EXPECT_EQ(song.digital_audio, "audio");
  EXPECT_EQ(song.video_link, "video");
  EXPECT_EQ(song.segment, "seg");
  EXPECT_EQ(song.pu_id, "77");
  EXPECT_EQ(song.idSong, "12");
  EXPECT_EQ(song.boutiqueCourseId, "3");
  EXPECT_EQ(song.favorite, 1);
  EXPECT_EQ(song.version_code, 5);
  EXPECT_EQ(song.challenge, 2);
  EXPECT_EQ(song.difficulty, 4);
}

}  // namespace
