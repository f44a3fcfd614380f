#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "magic/MagicTanvelLayerDelegate.h"
#include "magic/SwapPointRecord.h"
#include "music/SongBook.h"

namespace engine {
class Event;
class GridNode;
class Sprite;
class Touch;
}  // namespace engine

// A float from low to high in 100 steps: low + (high - low) (random % 100) / 99.
float getRandomFloat(float low, float high);
// The breathing of a tip: scale1 at once, then for ever grow to scale1 u
// while brightening to opacity1 and shrink to scale2 while dimming to
// opacity2, 0.7 s each; u (0.9 to 1.1) is drawn once per call.
void runAnimationOnSprite(engine::Sprite* sprite, float scale1, float scale2, int opacity1, int opacity2);
// How many times a struck shake's tip pulses over its length; 0 for a short
// note, and never past the int range whatever the length.
int magicShakePulseCount(double seconds);

// The playable instrument of the magic practice: an ink-painting surface
// (a background, its rippling copy in a grid node, a slowly panning painting
// that brightens with every ripple, two edge masks and an endless cycle of
// rising poems) with the strings as invisible bands across it. The magic
// player asks it for glowing tips of due notes and arrow columns of runs;
// the user strikes a tip, the band of a tipped string, or swipes a run; the
// layer sounds the note and reports it to its delegate. Timing and judgement
// are the player's.
//
// A tip's tag and z-order are its note's index in the player's note list.
// A struck or hidden tip stops being live at once: it moves to the fading
// holder to play out its fade, and no lookup sees it again.
class MagicTanvelLayer : public engine::Layer {
 public:
  // Children: tags (and z-orders, where they are the same).
  static constexpr int kTagBackground = 1;
  static constexpr int kTagGrid = 2;
  static constexpr int kZPoem = 3;  // tag: poem index + 3
  static constexpr int kTagPainting = 10;
  static constexpr int kTagTopMask = 101;
  static constexpr int kTagBottomMask = 102;
  static constexpr int kZStreak = 103;
  static constexpr int kTagTips = 104;
  static constexpr int kTagFading = 105;  // same z as the tips
  static constexpr int kTagArrowBase = 4000;  // + 2 x first note index + i
  static constexpr int kTagShakeRingOffset = 5000;  // + the tip's tag

  static constexpr int kStringCount = 21;
  // Radius of a run's swipe capsule, and how far a finger must travel along
  // the run for the swipe to count.
  static constexpr float kSwipeRadius = 55.0f;
  static constexpr float kSwipeDistance = 80.0f;

  static MagicTanvelLayer* create(int stringCount, int stringOffset);
  ~MagicTanvelLayer() override;

  bool init() override;
  virtual bool initWith(int stringCount, int stringOffset);

  // Takes count bands from offset and removes every tip.
  void resetStrs(int stringCount, int stringOffset);
  void removeAllTapTip();
  // Retunes to a key in fifths (-3 to 5; others play as the base tuning)
  // and sets the voice engine's key.
  void resetKeyWith(int fifths);
  // Open-string MIDI pitch in the current key; -1 for no string.
  int noteOnStr(int string) const;

  void setDelegate(MagicTanvelLayerDelegate* delegate) { delegate_ = delegate; }
  MagicTanvelLayerDelegate* getDelegate() const { return delegate_; }

  // Sounds a note on its string through the voice engine.
  void playNoteWith(SongBook* note);
  // The tip of one due note; keepColour for a note of a chord, whose notes
  // share one colour.
  void showTapTip(SongBook* note, bool keepColour);
  // The two end tips and the arrow column of a run, given whole.
  void showGlissTip(const engine::RefVector<SongBook>& notes);
  // Hides the tips (and, from its last note, the arrows) of a finished run;
  // other notes are left alone.
  void hideTapTip(SongBook* note);
  // Silences every voice.
  static void stopAllStrAudio();

  // A tip's band point on the tip diagonal, for a band height h.
  engine::Vec2 calculateTargetPosition(const engine::Size& size, float edge, float h, int string) const;

  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

  // The surface's effects, each run by the touches and tips above.
  void waterRippleWithPoint(const engine::Vec2& point);
  void waterRippleWithPointReversed(engine::Node* gridNode);
  void waveStringsWithPoint(const engine::Vec2& point);
  void nodeRunFadeAnimate(engine::Node* node);
  void nodeFinished(engine::Node* node);
  void nodeRunShakeFinger(engine::Node* tip, float seconds);
  void poemAppearAndDisappear(engine::Node* finished);
  void guoHuaFadeOutTick(float dt);

  // Swipe records: a counted swipe plays and reports the run's first note.
  void checkSwapRecord(SwapPointRecord* record);
  void swapRecordUpdate(const engine::Vec2& previous, const engine::Vec2& current);
  void swapRecordRemove(const engine::Vec2& current);

  // The unit-wide semitone index of a string (12 plays the sample as
  // recorded); 12 for no string.
  static int semitoneIndexOf(int string);
  // The voice engine's key for a key in fifths: 0 outside -3 to 5.
  static int keySigFor(int fifths);

  // Read-outs for the scene and its tests.
  int getStringCount() const { return stringCount; }
  int getStringOffset() const { return stringOffset; }
  float getBandHeight() const { return bandHeight; }
  float getEdge() const { return edge; }
  const engine::Size& getScreenSize() const { return screenSize; }
  int getKey() const { return key; }
  int getTipColour() const { return tipColour; }
  const std::vector<std::string>& getPoemNames() const { return poemNames; }
  const engine::RefVector<SwapPointRecord>& getSwapRecords() const { return swapRecords; }
  engine::Layer* getTipsLayer() const { return tipsLayer; }
  engine::Layer* getFadingLayer() const { return fadingLayer; }
  engine::GridNode* getGridNode() const { return gridNode; }
  engine::Sprite* getPainting() const { return painting; }
  // The band line of band i, and the strike test of a point in layer space.
  float bandY(int band) const;
  int bandAt(const engine::Vec2& point) const;

 protected:
  MagicTanvelLayer() = default;

 private:
  void addElement();
  void addGuoHuaRandomly();
  void showPoem(int finishedTag);
  engine::Sprite* makeTip(SongBook* note, int colour);
  void addArrows(int firstIndex, int noteCount, float yFirst, float yLast);
  void removeArrows();
  void moveToFading(engine::Node* node);

  // Live tips in drawing order, retained for the caller's pass.
  engine::RefVector<engine::Node> liveTips() const;
  // A tip's note by its tag in the player's list; null when out of range.
  SongBook* noteOfTip(const engine::Node* tip) const;
  // The notes that sound with this one, other than itself.
  engine::RefVector<SongBook> linkedNotesOf(const SongBook* note) const;
  bool inSwipeArea(const engine::RefVector<engine::Node>& tips, const engine::Vec2& point) const;
  SwapPointRecord* recordAt(const engine::Vec2& current) const;
  // One began touch: a swipe record, a tip hit or a band strike. False when
  // the rest of the call must be skipped (a tap on a run's tip).
  bool touchBegan(const engine::Vec2& world);
  void strikeTip(engine::Node* tip, SongBook* note);
  void strikeBand(int band, const engine::Vec2& point, const engine::RefVector<engine::Node>& tips);
  void report(SongBook* note, const engine::RefVector<SongBook>& linked);

  engine::Size screenSize;
  float edge = 0;
  std::vector<std::string> poemNames;
  engine::RefVector<SwapPointRecord> swapRecords;
  int stringCount = 0;
  float bandHeight = 0;
  int stringOffset = 0;
  int key = 2;
  int tipColour = -1;
  MagicTanvelLayerDelegate* delegate_ = nullptr;

  // Children, not retained.
  engine::GridNode* gridNode = nullptr;
  engine::Sprite* painting = nullptr;
  engine::Layer* tipsLayer = nullptr;
  engine::Layer* fadingLayer = nullptr;
};
