#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/ColorLayer.h"
#include "music/SongBook.h"
#include "music/SongTypes.h"
#include "practice/NotationLaneSprites.h"
#include "practice/TanvelMoveNotationLayerDelegate.h"

namespace engine {
class Label;
class MenuItemToggle;
class NineSliceSprite;
class ProgressSprite;
class Ref;
class Sprite;
class Texture;
}  // namespace engine
class SpriteWeb;

// The note lane of the practice play scene. Every melody note of the loaded
// segment comes in at the left edge on its string's row and moves right to
// the judge line, reaching it exactly when the practice player expects the
// tap. The lane keeps its own clock, which the scene keeps equal to the
// player's; it also counts the judgements (score, combo, health, the
// challenge shields) and draws the counters panel and the challenge head-up
// display. It never plays sound and never judges a tap itself.
//
// Sprite tags in the note layer are always indices of noteList (and their z
// order); a note list is only replaced through resetMeaseAndNotes, which
// clears every sprite first.
class TanvelMoveNotationLayer : public engine::ColorLayer {
 public:
  static constexpr int kStringCount = 21;

  // Tags of the lane's own children.
  static constexpr int kNoteLayerTag = 1;
  static constexpr int kTipLayerTag = 2;
  static constexpr int kHealthFrameTag = 200;
  static constexpr int kHealthBarTag = 201;
  static constexpr int kHealthLabelTag = 202;
  static constexpr int kAvatarTag = 220;
  static constexpr int kAvatarFrameTag = 221;
  static constexpr int kLifeShieldIconTag = 250;
  static constexpr int kTimeIconTag = 260;
  static constexpr int kComboShieldIconTag = 270;
  static constexpr int kComboShieldCountTag = 271;
  static constexpr int kComboBonusIconTag = 280;
  // The score label and its caption share a tag: both are held by field.
  static constexpr int kScoreTag = 500;
  static constexpr int kFoldMenuTag = 501;
  static constexpr int kFirstRowTag = 502;
  static constexpr int kRowCountLabelTag = 503;
  static constexpr int kRowXLabelTag = 504;
  static constexpr int kLifeShieldAniTag = 800;
  // Tags inside the tip layer and inside note sprites.
  static constexpr int kAppraisalTag = 400;
  static constexpr int kSungDegreeTag = 600;  // + string
  static constexpr int kNoteLabelTag = 9999;
  static constexpr int kFirstDotTag = 100;
  static constexpr int kShakeRightEndTag = 1;
  // Name of a challenge glide bubble whose first note has been judged.
  static constexpr const char* kJudgedRunName = "judgedRun";

  // The counters panel's rows, in tag order.
  enum CounterRow { RowCombo = 0, RowPerfect, RowGreat, RowGood, RowMiss, RowTotal };

  // Null when the colour layer cannot be made.
  static TanvelMoveNotationLayer* create(float width, float height, const engine::Color4B& color, int firstString,
                                         int rows);
  ~TanvelMoveNotationLayer() override;

  using engine::ColorLayer::initWithColor;
  virtual bool initWithColor(float width, float height, const engine::Color4B& color, int firstString, int rows);
  // Re-lays the lane for another size and other rows; sprites keep their x.
  using engine::ColorLayer::setContentSize;
  virtual void setContentSize(const engine::Size& size, int firstString, int rows);

  // Null clears.
  void setDelegate(TanvelMoveNotationLayerDelegate* delegate) { this->delegate = delegate; }
  // Switches the panel and the head-up display, then empties the lane.
  void setPlayMode(ModePlay mode);
  // A ratio that is not a positive finite number is refused (logged).
  void setRatioSpeed(float ratio);

  // Loads the notes (start order) and computes the lead-in. startIndex is
  // clamped to the list. An empty list only clears the lane.
  void resetMeaseAndNotes(const engine::RefVector<SongBook>& notes, float time, int startIndex);
  // Empties the lane: clock 0, no sprites or tips, counters zeroed.
  void clearAllNotes();

  float getPreTime() const { return preTime; }
  float getPreDetectBeat() const { return preDetectBeat; }

  // Seeks the lane to t and leaves it paused. After a seek back every note
  // due at or after t is on the lane or still to come.
  void setTime(float t);
  // Takes player and lane back to just before note index falls due, as a
  // life shield and a revive do: no finger shake held, and that note and
  // every later one on the lane or still to come, to be judged again.
  // Returns the player's clock.
  float rewindToNote(int index);
  void startPlay();
  void pausePlay();
  // The player's tick: advances the clock, consumes held shakes, spawns.
  void updateNoteShow(float dt);

  // The player's judgement of note after a tap on string (null does nothing).
  void removeNoteWith(SongBook* note, int string, TapType type);
  // Counting, scoring, health and the appraisal tip.
  void showTapResultTip(TapType type, int noteIndex);
  // End call of a challenge sprite that ran off the right end: a Miss.
  void missNoteTip(engine::Node* sprite);
  // The run has ended: every note still on the lane unjudged, or still to
  // come, counts its Miss, in note order, until one of them ends the
  // challenge. False when one took the run back (a life shield): the lane
  // then holds the rewound run.
  bool missUnjudgedNotes();
  // End call of every tip animation.
  void removeTip(engine::Node* node);
  // No finger shake held on any string.
  static void resetFingerRemovingTag();

  // Counters panel and head-up display.
  void addTypeCountLabels();
  void initTypeCountNums();
  void spreadTypeCount(engine::Ref* sender);
  void refreshTopIco(engine::Sprite* row);
  void refreshLife();
  void refreshChallengeTools();
  void updatePortrait();
  void showLifeShieldAni(int variant);
  void shieldActOver(engine::Node* node);

  // Read by the scene at the end of a run; health is written back to 100 by
  // a revive, deathNoteIndex read for its rewind.
  int maxCombo = 0;
  int perfectCount = 0;
  int greatCount = 0;
  int goodCount = 0;
  int missCount = 0;
  int health = 100;
  int64_t score = 0;
  int deathNoteIndex = 0;

  // The held finger shake per string (note index, -1 for none) and the x at
  // which its bar stopped: shared by every lane of the process.
  static std::array<int, kStringCount> fingerRemovingTag;
  static std::array<float, kStringCount> fingerRemovingX;

  // Read-outs for tests and benchmarks.
  const engine::RefVector<SongBook>& getNoteList() const { return noteList; }
  engine::ColorLayer* getNoteLayer() const { return noteLayer; }
  engine::ColorLayer* getTipLayer() const { return tipLayer; }
  int getFirstString() const { return firstString; }
  int getRowCount() const { return rowCount; }
  float getRowHeight() const { return rowHeight; }
  float getTipScale() const { return tipScale; }
  float getSecondsPerUnit() const { return secondsPerUnit; }
  int getNextNoteIndex() const { return nextNoteIndex; }
  bool isLaneRunning() const { return running; }
  float getRatioSpeed() const { return ratioSpeed; }
  float getLaneTime() const { return laneTime; }
  ModePlay getModePlay() const { return modePlay; }
  bool getFingerSwitch() const { return fingerSwitch; }
  int getCombo() const { return combo; }
  bool isComboRunning() const { return comboRunning; }
  int getMissPenalty() const { return missPenalty; }
  int getComboHeal() const { return comboHeal; }
  engine::Label* getScoreLabel() const { return scoreLabel; }
  engine::Label* getScoreCaption() const { return scoreCaption; }
  engine::Sprite* getCounterRow(int row) const;
  engine::Sprite* getTopRow() const { return topRow; }
  bool isUnfolded() const { return unfolded; }
  engine::MenuItemToggle* getFoldToggle() const { return foldToggle; }
  bool isAvatarRequested() const { return avatarRequested; }
  // The note sprite tagged index, or null.
  engine::Node* noteSprite(int index) const;
  // Where note sits at lane time t, with the lane's current scale; sets
  // secondsPerUnit from the note as every placement does.
  float noteX(const SongBook& note, float t);
  float rowY(const SongBook& note) const;
  // The judge line's x.
  float judgeX() const;

 protected:
  TanvelMoveNotationLayer();

 private:
  // Scale and lead-in.
  void setSecondsPerUnitFrom(const SongBook& note);
  void layoutMetrics();
  SongBook* noteAt(int index) const;
  int indexOfNote(const SongBook* note) const;

  // Pictures, each looked up in the search paths once per lane.
  engine::Texture* picture(const std::string& name);
  // Null (logged) when the picture does not load.
  engine::Sprite* pictureSprite(const std::string& name);

  // Note sprites.
  engine::NineSliceSprite* bubbleOf(const char* name);
  engine::Node* createNoteSprite(int index);
  engine::Node* createTapBubble(int index);
  engine::Node* createShakeBar(const SongBook& note);
  engine::Node* createGlideBubble(const SongBook& first, const SongBook& last);
  engine::Label* createNoteLabel(const SongBook& note);
  void linkChord(int index, engine::Node* bubble);
  int glideEndIndex(int startIndex) const;

  // Scrolling.
  void runMoveAction(engine::Node* sprite);
  void spawnDueNotes();
  void updateHeldShakes();
  void changeStrNote(const SongBook& note);
  bool isHeldShake(int index, const SongBook& note) const;
  // Seeks to t; a seek back re-creates no note below firstIndex.
  void seekTo(float t, int firstIndex);

  // Judgement.
  void removeJudgedSprites(const SongBook& note, int string);
  void holdShakeBars(const SongBook& note, int string);
  int runStartIndex(int index) const;
  void removeGlideBubble(int stopIndex);
  void markRunJudged(int index);
  void showSungDegreeTip(const SongBook& note, int string);
  void countRow(int row, int count);
  void showScore();
  void lifeShieldRewind(int noteIndex);

  // Panel and head-up display.
  void buildHeadUpDisplay();
  void buildCounterPanel();
  void switchPanelForMode();
  void setRowOpacity(engine::Sprite* row, uint8_t caption, uint8_t labels);
  void moveScoreCaption();
  float visibleWidth() const;

  engine::RefVector<SongBook> noteList;
  int firstString = 5;
  int rowCount = 16;
  float rowHeight = 0;
  float tipScale = 0.5f;
  float secondsPerUnit;
  int nextNoteIndex = 0;
  bool running = false;
  float ratioSpeed = 1.0f;
  float laneTime = 0;
  ModePlay modePlay = ModePlayNone;
  bool fingerSwitch = false;
  float preTime = 0;
  float halfWidth = 0;
  float preDetectBeat = 0;
  int combo = 0;
  int missPenalty = 30;
  int comboHeal = 2;
  bool comboRunning = false;
  TanvelMoveNotationLayerDelegate* delegate = nullptr;
  engine::ColorLayer* noteLayer = nullptr;  // children of the lane
  engine::ColorLayer* tipLayer = nullptr;

  // Panel and head-up display nodes (children of the lane; any may be null
  // when its picture did not load).
  engine::Sprite* healthFrame = nullptr;
  engine::ProgressSprite* healthBar = nullptr;
  engine::Label* healthLabel = nullptr;
  SpriteWeb* avatar = nullptr;
  engine::Size avatarSize;
  engine::Sprite* avatarFrame = nullptr;
  engine::Sprite* lifeShieldIcon = nullptr;
  engine::Sprite* timeIcon = nullptr;
  engine::Sprite* comboShieldIcon = nullptr;
  engine::Label* comboShieldCountLabel = nullptr;
  engine::Sprite* comboBonusIcon = nullptr;
  engine::Label* scoreLabel = nullptr;
  engine::Label* scoreCaption = nullptr;
  engine::MenuItemToggle* foldToggle = nullptr;
  engine::Node* foldMenu = nullptr;
  std::array<engine::Sprite*, RowTotal> counterRows{};
  engine::Sprite* topRow = nullptr;
  bool unfolded = false;
  bool avatarRequested = false;
  notationLane::LanePictures pictures;
  std::map<std::string, engine::Texture*> textures;  // retained
  // The lane's size when the panel was built.
  engine::Size panelSize;

  // Bumped by every clear and every seek, so that a judgement whose report
  // moved the lane stops there.
  unsigned seekEpoch = 0;
};
