#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/jni/ScriptedJniHost.h"
#include "engine/scene/Scene.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "tests/music/PlayerFixture.h"

// The play scene's wiring of the practice player and the note lane, as the
// scene does it: every player tick moves the lane, every judgement goes to
// the lane, a pause or resume of the player seeks the lane.
class LaneRelay : public StaveRecorder, public TanvelMoveNotationLayerDelegate {
 public:
  TanvelMoveNotationLayer* lane = nullptr;

  void onTimeUpdate(float dt) override;
  void onNoteResult(SongBook* note, int string, TapType type) override;
  void onPracticePause(float time) override;
  void onPracticePlay(float time) override;

  void changeOnStr(SongBook* note) override;
  void challengeEnd(long score) override;
  void onShieldPropAct() override;
  void onShieldPropActEnd() override;

  // What a test lets the scene do inside the lane's reports.
  std::function<void(SongBook*)> whenChanged;
  std::function<void()> whenEnded;

  std::vector<int> changedOnStr;  // note indices, oldest first
  std::vector<long> ends;
  int shieldActs = 0;
  int shieldActEnds = 0;
};

// A fresh engine, the player and a lane of 720 x 1280 (first string 5, 16
// rows) in a running scene, the scripted host installed.
class NotationLaneTest : public StavePlayerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A run as the scene starts one: the song read and loaded, the lane reset
  // with the player's notes, laid out on rows (5, 16) or (0, 21), the
  // lead-in handed to the player, the mode set, the lane sought to the
  // player's time, then both started.
  void startRun(const std::string& xml, ModePlay mode, float width = 720);
  // Frames of 1/60 s until the player waits for a note (practice) or the
  // note has a sprite (challenge).
  void untilWaiting(int frameLimit = 2000);
  // The tap the strings would send.
  float pluck(int index) { return player->onKeyDown(stringOf(index), false, true); }

  engine::Node* sprite(int index) const { return lane->noteSprite(index); }
  std::vector<int> spriteTags() const;
  // Every sprite's tag is the index of a shown note of the lane's list.
  void expectTagsAreShownNotes() const;
  float expectedX(int index) { return lane->noteX(*lane->getNoteList().at(index), lane->getLaneTime()); }

  engine::ScriptedJniHost* host = nullptr;
  engine::Scene* scene = nullptr;
  TanvelMoveNotationLayer* lane = nullptr;
  LaneRelay relay;
};
