#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Label;
class Touch;
}  // namespace engine

// The modal box a scene shows while a chosen song downloads and the technique
// samples load: a dimmed screen, a framed panel, a title the scene may
// replace while it waits, and a hint line from the host. From init on it
// swallows every touch, so nothing below it can be played meanwhile.
class LoadingLayer2 : public engine::Layer {
 public:
  static constexpr const char* kPanelPicture = "panel_loading_song.png";
  static constexpr const char* kTitle = "歌曲加载中\n请稍候...";
  static constexpr const char* kFontName = "Arial";
  static constexpr float kTitleFontSize = 30;
  static constexpr float kHintFontSize = 28;
  static constexpr float kHintY = 85;  // in the panel's own coordinates
  static constexpr float kDesignWidth = 720;
  static const engine::Color4B kDimColor;
  static const engine::Color3B kHintColor;

  static LoadingLayer2* create();
  ~LoadingLayer2() override = default;
  bool init() override;
  // Claims every touch.
  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  // Builds the dim, the panel, the title and the hint. A second call builds a
  // second panel over the first, and the title then names the new one.
  void show(const std::string& hint);
  // Replaces the title's text; nothing before show.
  void updateContent(const std::string& text);

  // The title label, null until show.
  engine::Label* getTitle() const { return title_; }

 protected:
  LoadingLayer2() = default;

 private:
  engine::Label* title_ = nullptr;  // a child of the panel, not retained here
};
