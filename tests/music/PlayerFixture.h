#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/Harness.h"
#include "music/MagicStavePlayer.h"
#include "music/StavePlayer.h"
#include "tests/music/PlayerRecorder.h"
#include "tests/music/ScoreBuilder.h"

// A fresh engine, the player singleton back at its start values with a
// recording delegate, and a writable folder for the song file. Time moves
// only through frames.
template <class Player, class Recorder>
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    player->resetForTests();
    player->setDelegate(&recorder);
  }
  // Back to the start values, so that no note of this song stays held.
  void TearDown() override { player->resetForTests(); }

  SongBook* noteAt(int index) const { return player->getNotesSong().at(index); }
  int stringOf(int index) const { return noteAt(index)->xian; }
  long noteCount() const { return player->getNotesSong().size(); }
  bool isPending(int index) const { return player->pendingNotes().contains(noteAt(index)); }

  // One frame of the given length: the player ticks once with it.
  void wait(float seconds) { harness.step(1, seconds); }
  // Frames of 1/60 s until the player hands notes over.
  void untilPending(int frameLimit = 2000) {
    for (int i = 0; i < frameLimit && player->pendingNotes().empty(); ++i) harness.step();
    ASSERT_FALSE(player->pendingNotes().empty()) << "nothing handed over";
  }

  engine::testing::Harness harness;
  WritableFolder folder;
  Player* player = Player::getInstance();
  Recorder recorder;
};

class StavePlayerFixture : public PlayerFixture<StavePlayer, StaveRecorder> {
 protected:
  // Reads the song and loads it the way the play scene does: the segment,
  // windows of one quarter note (beat 256), the lead-in, then the mode.
  void load(const std::string& xml, ModePlay mode, float preTime = 0, float beat = 256,
            int segment = MusicXMLParser::kWholeSong) {
    ASSERT_TRUE(readScore(folder, xml));
    player->setPara(segment);
    player->setPreDetectBeat(beat);
    player->setPreTimeS(preTime);
    player->setModePlay(mode);
    recorder.clear();
  }
  float songTime() const { return player->getCurTime() - player->getPreTimeS(); }
  // Frames of 1/60 s until song time reaches t (the clock must be running).
  void untilSongTime(float t, int frameLimit = 100000) {
    for (int i = 0; i < frameLimit && songTime() < t; ++i) harness.step();
    ASSERT_GE(songTime(), t);
  }
  float pluck(int index) { return player->onKeyDown(stringOf(index), false, true); }
  float shake(int index) { return player->onKeyDown(stringOf(index), true, true); }
};

class MagicStavePlayerFixture : public PlayerFixture<MagicStavePlayer, MagicRecorder> {
 protected:
  void load(const std::string& xml, float beat = 256, int segment = MusicXMLParser::kWholeSong) {
    ASSERT_TRUE(readScore(folder, xml));
    player->setPara(segment);
    player->setPreDetectBeat(beat);
    recorder.clear();
  }
  float tap(int index) { return player->onKeyDown(noteAt(index)); }
};
