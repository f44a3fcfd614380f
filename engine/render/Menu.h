#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/NodeTouchHandler.h"

namespace engine {

class Event;
class MenuItem;
class Touch;

// Holds menu items and turns touches into activations. It is a swallowing
// one-by-one touch listener at its own place in the scene graph: it claims a
// touch only when the touch lands on a visible, enabled item (topmost
// first), so touches elsewhere go on to the listeners below. The item
// activates when the touch ends on it; ending elsewhere or a cancel does
// nothing. A window-sized node whose position is its lower-left corner.
class Menu : public Node {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithItems(const std::vector<MenuItem*>& items);
  ~Menu() override;

  bool init() override;
  virtual bool initWithItems(const std::vector<MenuItem*>& items);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void onEnter() override;
  void onExit() override;

  // The item a touch at this world point would hit, or null.
  MenuItem* itemAt(const Vec2& worldPoint) const;

 protected:
  Menu() = default;

 private:
  bool onTouchBegan(Touch* touch, Event* event);
  void onTouchMoved(Touch* touch, Event* event);
  void onTouchEnded(Touch* touch, Event* event);
  void onTouchCancelled(Touch* touch, Event* event);
  bool hits(const MenuItem* item, const Vec2& worldPoint) const;
  void stopTracking();

  bool enabled_ = true;
  NodeTouchHandler touch_;
  MenuItem* tracked_ = nullptr;                // retained while a touch is on it
};

}  // namespace engine
