#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/VoiceRamps.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "home/HomeTouchHooks.h"
#include "music/SongTypes.h"

namespace engine {
class Node;
class RefDictionary;
class RefString;
class Sprite;
class Touch;
}  // namespace engine

// The classic home's own guzheng, drawn straight onto the home's base layer:
// 21 strings with bridges, plucked when a finger leaves them, pressed left of
// the bridge, swept in glissandos, and, while the technique setting is on,
// trembled, glided and held by several fingers at once. The home owns it,
// hands it the host's settings and passes it its all-at-once touch events;
// every sound goes through the voice engine.
class ClassicInstrument : public engine::Ref {
 public:
  // Tags of the base layer's children (z-order equal to the tag unless given).
  static constexpr int kTagWood = 1;
  static constexpr int kTagLeftPanel = 2;
  static constexpr int kTagRightPanel = 3;
  static constexpr int kTagLeftTopBand = 4;
  static constexpr int kTagLeftBottomBand = 5;
  static constexpr int kTagRightTopBand = 6;
  static constexpr int kTagRightBottomBand = 7;
  // The phoenix has no tag of its own in the drawing; this private one lets a
  // rebuild replace it instead of piling up copies.
  static constexpr int kTagPhoenix = 8;
  static constexpr int kTagStringEndLeft = 199;
  static constexpr int kTagStringEndRight = 200;
  static constexpr int kTagBridge = 10;       // + string, all at z 10
  static constexpr int kTagLeftHalf = 101;    // + string, all at z 101
  static constexpr int kTagRightHalf = 131;   // + string, all at z 131
  static constexpr int kTagSpark = 301;       // + string, all at z 301
  static constexpr int kTagNoviceLabel = 1801;  // + string, all at z 1800
  static constexpr int kZNoviceLabel = 1800;
  static constexpr int kTagPressTip = 1901;  // + string, all at z 1900
  static constexpr int kZPressTip = 1900;
  static constexpr int kTagTremoloLabel = 2001;  // + string, all at z 2000
  static constexpr int kZLabel = 2000;           // tremolo labels and label flashes
  static constexpr int kZPuff = 1499;            // puffs, on the home itself
  // The wobble of a string half, a pluck's or a tremolo's.
  static constexpr int kWobbleActionTag = 0;

  // home: the layer the puffs go on; baseLayer: its child that carries the
  // instrument (at the origin). Neither is retained: the home owns this.
  static ClassicInstrument* create(engine::Node* home, engine::Node* baseLayer, float screenWidth,
                                   float designHeight);
  ~ClassicInstrument() override;

  void setHooks(HomeTouchHooks hooks) { hooks_ = std::move(hooks); }
  void setSkillOn(bool on) { skillOn = on; }
  void setNoviceOn(bool on) { noviceOn = on; }
  void setTuning(int value) { tuning = value; }

  // Every string back at rest: open pitch, not pressed, no tremolo, both
  // halves white, no spark. The home does this before it builds or rebuilds.
  void resetXians();

  // Layout and tables.
  void addTanvel();
  void changeUI();
  void yinjieWithSound();
  void changeSoundXishu();
  void initNoviceTips(int xian);

  // Touch handlers: the home's all-at-once listener passes its events here.
  void onTouchesBegan(const std::vector<engine::Touch*>& touches);
  void onTouchesMoved(const std::vector<engine::Touch*>& touches);
  void onTouchesEnded(const std::vector<engine::Touch*>& touches);
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches);

  // Hit tests on a point in view coordinates; -1 for no string.
  int whichXianToTap(const engine::Vec2& point) const;
  int whichXianIsOn(const engine::Vec2& point) const;
  int whichXianContainPoint(const engine::Vec2& point) const;

  // State a test or the home may read.
  bool getIsPressed(int xian) const { return at(isPressed, xian, false); }
  bool getIsLunzhi(int xian) const { return at(isLunzhi, xian, false); }
  bool getIsHeld(int xian) const { return at(isHeld, xian, false); }
  bool getIsMultiTouched(int xian) const { return at(isMultiTouched, xian, false); }
  long getTouchPointCount() const;
  const std::string& getFlashLabel(int index) const;
  const std::string& getTipLabel(int index) const;

 private:
  template <class T>
  using PerXian = std::array<T, kTanvelStringCount>;

  ClassicInstrument(engine::Node* home, engine::Node* baseLayer, float screenWidth, float designHeight);
  template <class T>
  static T at(const PerXian<T>& values, int xian, T fallback) {
    return xian >= 0 && xian < kTanvelStringCount ? values[static_cast<size_t>(xian)] : fallback;
  }

  // The touch record.
  void recordTouches(const std::vector<engine::Touch*>& touches);
  void forgetTouches(const std::vector<engine::Touch*>& touches);
  // Lifted or cancelled fingers; a lift that is not played (it only hid the
  // ad bubble) plucks and puffs nothing but ends what the fingers held.
  void endTouches(const std::vector<engine::Touch*>& touches, bool played);
  std::vector<engine::Vec2> recordedPoints() const;

  // Press, pluck, looks.
  void anxianWithEvent(const std::vector<engine::Touch*>& touches, TouchState state);
  void releasePress(int xian);
  void press(int xian, float x);
  void markTouched(int xian, float x, bool touched);
  void glissando(const engine::Touch* touch);
  void releaseOnPluckSide(const engine::Touch* touch);
  void playSoundOfXian(int xian);
  void yinjieAction(int labelIndex);
  void bendAction(engine::Node* half);
  static void finishedActiong(engine::Node* half, float restY);
  void setXianWithTag(int tag, bool on);
  void initNoviceTipsAnYin(int xian);
  void afterLastFinger();

  // Techniques.
  void xuanxianWithEvent();
  void howManyXianIsOn();
  bool isHuazhiWithTouch(const engine::Touch* touch) const;
  void lunzhiWithIndex(int xian);
  void yinjieLunAction(int labelIndex);
  void startXianLunActionWithIndex(int xian);
  void stopLunZhiWithIndex(int xian);
  void stopYinjieLun(int xian);
  void stopBendingWithIndex(int xian);
  void stopTremolosAfterMove();
  void stopTremolosAfterRelease();
  void stopHeldStrings();
  void checkHuaYin(const std::vector<engine::Touch*>& touches);
  void XianLunAction(const std::vector<engine::Touch*>& touches);
  void puffAt(float x, float y);

  // Pictures.
  engine::Node* child(int tag) const;
  engine::Sprite* placePicture(engine::Sprite* sprite, int tag, int z, const engine::Vec2& position,
                               const engine::Vec2& anchor);
  engine::Vec2 bridgePosition(int xian) const;
  float restYOf(const engine::Node* half) const;
  void settleHalf(engine::Node* half);

  engine::Node* home_;
  engine::Node* baseLayer_;
  HomeTouchHooks hooks_;

  int tuning = 0;
  bool skillOn = true;
  bool noviceOn = false;
  float designHeight;
  float screenWidth;
  engine::RefVector<engine::RefString> flashLabels;
  engine::RefVector<engine::RefString> tipLabels;
  engine::RefDictionary* touchPoints = nullptr;  // retained

  PerXian<float> pitchRatio{};
  PerXian<bool> isPressed{};
  PerXian<bool> isSelected{};
  PerXian<int> touchCount{};
  PerXian<bool> isMultiTouched{};
  PerXian<bool> isOn{};
  PerXian<bool> isHeld{};
  PerXian<bool> isLunzhi{};
  PerXian<float> glideRatio{};
  PerXian<float> lastGlideRatio{};
};
