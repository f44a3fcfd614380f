#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Sprite;
class Touch;
}  // namespace engine

// One playable string drawn as a row 60 units high: a left part up to the
// bridge, the sounding part right of it, a numbered-notation picture of the
// open note and a slider at the left edge that bends the string by up to
// three semitones. The string sounds when a finger leaves the sounding part or
// lifts off it, plays a tremolo while a finger rubs along it, and bends while
// the slider is dragged. Every row hears every touch nobody swallowed.
class XianLayer : public engine::Layer {
 public:
  // Children, each with z-order equal to its tag unless given.
  static constexpr int kTagBridge = 10;
  static constexpr int kTagLeftPart = 101;
  static constexpr int kTagSoundingPart = 131;
  static constexpr int kTagEndLeft = 199;
  static constexpr int kTagEndRight = 200;
  static constexpr int kTagPitchMarks = 151;  // 151 to 153, all at z 151
  static constexpr int kTagSlider = 231;
  static constexpr int kTagSpark = 301;
  static constexpr int kTagNote = 1901;
  static constexpr int kZNote = 1900;
  static constexpr int kZRubMark = 1499;
  // The shake of the sounding part, a pluck's or a tremolo's.
  static constexpr int kShakeActionTag = 0;

  static constexpr float kRowHeight = 60.0f;
  static constexpr float kLineY = 30.0f;
  static constexpr float kSliderRestX = 96.0f;
  static constexpr float kSliderMaxX = 314.0f;
  static constexpr int kMaxPitchStep = 3;

  static XianLayer* create(int xian, float rowWidth, int keyType);

  // Re-keys the row: the note picture follows, the slider goes back to rest.
  void updateStave(int keyType);
  // The sounding part back to white, the spark hidden.
  void resetTips();
  // The slider grows with the spacing the home puts between rows (0 to 60).
  void setPitchHeight(float spacing);
  // The string line in the parent's coordinates.
  float getXianPositionY() const;
  // Asked before a touch is played: true while touches only close something
  // shown above the row (the home's ad bubble). A lifted finger still ends
  // its own slider hold and tremolo.
  void setPlayGate(std::function<bool()> swallows) { playGate = std::move(swallows); }

  int getXianIndex() const { return xianIndex; }
  int getPitchStep() const { return pitchStep; }
  bool getIsLunzhi() const { return isLunzhi; }
  int getPitchTouchId() const { return pitchTouchId; }

  // The row's rules, as pure functions.
  static float bridgeXFor(float winWidth);
  // Octave row of string 0's picture, and string 0's position in the
  // pentatonic pattern, for a key.
  static int octaveBaseFor(int keyType);
  static int degreeShiftFor(int keyType);
  static int notePictureIndex(int xian, int keyType, int step);
  static int sliderStepAt(float knobX);
  static float stepRatio(int step);

 protected:
  XianLayer() = default;
  bool initWith(int xian, float rowWidth, int keyType);

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

 private:
  void buildRow();
  bool isOnSoundingPart(const engine::Vec2& point) const;
  bool isSliderTouch(const engine::Touch* touch) const;
  void setPitchStep(int step);
  void pluck();
  void startTremolo();
  void stopTremolo();
  void leaveRubMark(float x);
  void shakeSoundingPart(int times);
  void stopShake();
  void settleSoundingPart();
  void showTouched(bool touched);
  engine::Sprite* soundingPart() const;
  engine::Node* child(int tag) const;

  int xianIndex = 0;
  float rowWidth = 0.0f;
  int keyType = 0;
  int octaveBase = 1;
  int degreeShift = 0;
  float winWidth = 0.0f;
  float bridgeX = 0.0f;
  bool isLunzhi = false;
  int pitchStep = 0;
  bool isPitchTouched = false;
  int pitchTouchId = -1;
  std::function<bool()> playGate;
};
