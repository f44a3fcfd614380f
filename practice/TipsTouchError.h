#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Touch;
}  // namespace engine

// The owner of the touch-area hint: told how the user answered it.
class TipsTouchErrorDeleagte {
 public:
  // "不再提示": the user wants no more hints.
  virtual void onTipsTouchErrorUp() = 0;
  // "我知道了" or the close icon.
  virtual void onTipsTouchErrorDown() = 0;

 protected:
  ~TipsTouchErrorDeleagte() = default;
};

// The hint shown when a tap lands left of the strings: a picture of where
// to touch and two answers. An answer is told to the owner, then the hint
// hides itself for good; it stays in the scene, taking no touches.
class TipsTouchError : public engine::Layer {
 public:
  static constexpr int kTag = 3000;  // also its z-order on the play scene
  static constexpr const char* kNoMoreText = "不再提示";
  static constexpr const char* kUnderstoodText = "我知道了";

  static TipsTouchError* createLayer(TipsTouchErrorDeleagte* delegate);
  static TipsTouchError* create();

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  virtual void initBaseUI();
  virtual void onTipsTouchErrorUp(engine::Ref* sender);
  virtual void onTipsTouchErrorDown(engine::Ref* sender);

  // The panel's lowest point above the visible bottom: (H - 640) / 2 as a whole number.
  static int panelLift(float visibleHeight);

  engine::Node* getCloseButton() const { return closeButton; }
  engine::Node* getNoMoreButton() const { return noMoreButton; }
  engine::Node* getUnderstoodButton() const { return understoodButton; }

 private:
  TipsTouchError() = default;

  TipsTouchErrorDeleagte* delegate = nullptr;
  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;

  engine::Node* closeButton = nullptr;  // items of the hint's menu
  engine::Node* noMoreButton = nullptr;
  engine::Node* understoodButton = nullptr;
};
