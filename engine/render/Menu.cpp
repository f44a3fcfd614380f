/*
 * Follows one touch at a time from the item it lands on to that item's activation. A claimed touch
 * puts the item in tracked_ with a reference of its own; moves switch its pressed look, and the
 * end, a cancel or leaving the scene clears tracked_ and drops the reference. Only an end that is
 * still on the item activates it.
 */
#include "engine/render/Menu.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/events/Touch.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"

namespace engine {

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithItems(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
  return twoPhaseCreate(new Menu, [&](Menu* menu) { return menu->initWithItems(items); });
}

Menu::~Menu() {
  if (tracked_) tracked_->release();
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  setContentSize(Director::instance().getWinSize());
  for (MenuItem* item : items) {
    // A null entry is dropped and the rest of the list is still added, so it does not fail the
    // menu.
    if (!item) {
      log("Menu: null item skipped");
      continue;
    }
    addChild(item);
  }
  touch_.attach(this, {[this](Touch* t, Event* e) { return onTouchBegan(t, e); },
                       [this](Touch* t, Event* e) { onTouchMoved(t, e); },
                       [this](Touch* t, Event* e) { onTouchEnded(t, e); },
                       [this](Touch* t, Event* e) { onTouchCancelled(t, e); }});
  return true;
}

void Menu::onEnter() {
  Node::onEnter();
  touch_.attach(this);
}

void Menu::onExit() {
  // Leaving the scene in mid-touch counts as a cancel: the item loses its pressed look and is not
  // activated.
  stopTracking();
  Node::onExit();
}

bool Menu::hits(const MenuItem* item, const Vec2& worldPoint) const {
  // The parent test matters for a tracked item: once removed from the menu during the touch, it no
  // longer counts as hit.
  if (!item->isVisible() || !item->isEnabled() || item->getParent() != this) return false;
  const Size& size = item->getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(item->convertToNodeSpace(worldPoint));
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
  const auto& children = getChildren().raw();
  // Walks the children from last to first, so the later of two overlapping items wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && hits(item, worldPoint)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  // A non-null tracked_ turns away a second finger until the first touch is over.
  if (!enabled_ || tracked_ || !isRunning() || !isVisibleInTree()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  item->retain();
  tracked_ = item;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  if (!tracked_) return;
  const bool inside = hits(tracked_, touch->getLocation());
  // Comparing with isSelected() calls the item only when the touch crosses its edge, not on each
  // move.
  if (inside && !tracked_->isSelected()) tracked_->selected();
  if (!inside && tracked_->isSelected()) tracked_->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  if (!tracked_) return;
  MenuItem* item = tracked_;
  // Cleared before the callback can run, so a callback that takes the menu off the scene finds
  // nothing to stop or release a second time.
  tracked_ = nullptr;
  RetainScope keepItem(item);
  item->release();  // the tracking reference; keepItem holds it for the call
  const bool inside = hits(item, touch->getLocation());
  item->unselected();
  // enabled_ is read again because the menu may have been disabled since the touch began.
  if (inside && enabled_) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) { stopTracking(); }

void Menu::stopTracking() {
  if (!tracked_) return;
  MenuItem* item = tracked_;
  tracked_ = nullptr;
  // Must come before release(), which may drop the last reference to the item.
  item->unselected();
  item->release();
}

}  // namespace engine
