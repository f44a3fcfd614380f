#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

// What the staff guide tells the score view that laid it.
class StaffTipsLayerDelegate {
 public:
  virtual ~StaffTipsLayerDelegate() = default;
  // The user is closing the guide.
  virtual void onCloseStaffTips() = 0;
};

// The one-time guide over the whole score view: two frames, the caption
// "弹奏演示" and, a second later, a hint picture. Every touch is kept from the
// screen below; once the hint shows, a touch closes the guide. Whether it is
// shown at all is the owner's choice (its stored "StaffTipsShowed"); the guide
// reads and writes no setting.
class StaffTipsLayer : public engine::Layer {
 public:
  static constexpr const char* kCaption = "弹奏演示";
  static constexpr const char* kShownKey = "StaffTipsShowed";
  static constexpr int kZOrder = 50000;
  static constexpr float kHintDelay = 1.0f;

  static StaffTipsLayer* create();

  bool init() override;
  // Builds the content and starts the hint's timer; the owner calls it once.
  void addUI();
  void setDelegate(StaffTipsLayerDelegate* delegate) { delegate_ = delegate; }
  void addExitTips();
  bool isClosable() const { return closable_; }

 private:
  StaffTipsLayer() = default;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  StaffTipsLayerDelegate* delegate_ = nullptr;  // not owned
  bool closable_ = false;
  bool built_ = false;
};
