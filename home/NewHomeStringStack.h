#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "home/HomeTouchHooks.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

// The new home's instrument: 21 string rows stacked from string 20 at the
// bottom to string 0 at the top, the background behind them, and a strip
// along the left edge in which two fingers change the spacing between the
// rows and one finger scrolls the stack. Each row plays itself through its
// own touch listener; the stack sees the same touches through the home's.
class NewHomeStringStack : public engine::Ref {
 public:
  // On the base layer: the background (tags 1 to 3, and the phoenix) and the
  // row container; in the container the row of string i, tag 171 + i.
  static constexpr int kTagWood = 1;
  static constexpr int kTagLeftPanel = 2;
  static constexpr int kTagRightPanel = 3;
  // The phoenix has no tag of its own in the drawing; this private one lets
  // a rebuild replace it instead of piling up copies.
  static constexpr int kTagPhoenix = 8;
  static constexpr int kTagRowContainer = 172;
  static constexpr int kTagFirstRow = 171;
  static constexpr int kZRow = 171;
  // The strip: touches at x up to here pinch, below it scroll.
  static constexpr float kStripRightX = 96;
  static constexpr float kMaxSpacing = 60;
  static constexpr float kSettleSeconds = 0.2f;

  // baseLayer is not retained: the home that owns this owns it too.
  static NewHomeStringStack* create(engine::Node* baseLayer, float screenWidth, float designHeight);
  ~NewHomeStringStack() override = default;

  void setHooks(HomeTouchHooks hooks) { hooks_ = std::move(hooks); }

  // Builds the rows for a tuning key; once per home.
  void addTanvel(int tuning);
  void changeUI();
  // The host's settings changed: every row's tips back to rest, then every
  // row re-keyed.
  void resetTips();
  void updateStaves(int tuning);

  // Touch handlers: the home's all-at-once listener passes its events here.
  void onTouchesBegan(const std::vector<engine::Touch*>& touches);
  void onTouchesMoved(const std::vector<engine::Touch*>& touches);
  void onTouchesEnded(const std::vector<engine::Touch*>& touches);
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches);

  void onPinch(const std::vector<engine::Touch*>& touches);
  void updateXianLayerPosition(const std::vector<engine::Touch*>& touches);
  void fixXianLayerPosition();

  // The layout rules, as pure functions: where row k (string 20 - k) stands
  // for an inset and a spacing, and the spacing after a pinch step.
  static float rowY(int k, float edgeInset, float designHeight, float spacing);
  static float spacingAfterPinch(float spacing, float previousDistance, float distance);

  engine::Node* getRowContainer() const;
  int getTouchesDown() const { return touchesDown; }
  bool getIsPinchMode() const { return isPinchMode; }
  float getXianDistance() const { return xianDistance; }
  float getBaseXianLayerHeight() const { return baseXianLayerHeight; }
  float getMaxXianLayerHeight() const { return maxXianLayerHeight; }
  bool getIsScrolled() const { return isScrolled; }

 private:
  NewHomeStringStack(engine::Node* baseLayer, float screenWidth, float designHeight);
  template <class Visit>
  void forEachRow(Visit visit) const;
  // The lowest scroll position for the current spacing (the highest is 0).
  float lowestContainerY() const;

  engine::Node* baseLayer_;
  HomeTouchHooks hooks_;
  float designHeight;
  float screenWidth;
  int touchesDown = 0;
  bool isPinchMode = false;
  float xianDistance = 0;
  float baseXianLayerHeight = 0;
  float maxXianLayerHeight = 0;
  bool isScrolled = false;
};
