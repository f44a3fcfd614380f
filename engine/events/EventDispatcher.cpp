#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// What the dispatcher remembers about one active touch: who claimed it at
// began, which all-at-once listeners received its began, and whether a
// swallowing claim took it (for its whole life, even if the claimer goes).
struct EventDispatcher::TouchRecord {
  Touch* touch = nullptr;
  RefVector<EventListener> claimers;
  RefVector<EventListener> holders;
  bool swallowed = false;
  bool forgotten = false;

  ~TouchRecord() {
    if (touch) touch->release();
  }
};

EventDispatcher& EventDispatcher::instance() {
  static EventDispatcher* dispatcher = new EventDispatcher;
  return *dispatcher;
}

EventDispatcher::EventDispatcher() { Ref::addDestroyHook(&EventDispatcher::forgetDestroyed); }

void EventDispatcher::forgetDestroyed(Ref* dying) {
  EventDispatcher& self = instance();
  if (self.listeners_.count(dying)) self.removeListenersFor(dying);
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
  if (!listener || !node) {
    log("EventDispatcher::addListener: null listener or node");
    return;
  }
  if (listener->registered_) {
    log("EventDispatcher::addListener: the listener is registered already");
    return;
  }
  listener->retain();
  listener->registered_ = true;
  listener->node_ = node;
  // A listener made before its node enters starts with the node's entry.
  listener->paused_ = !node->isRunning();
  listeners_[node].push_back(listener);
}

void EventDispatcher::unregister(EventListener* listener) {
  listener->registered_ = false;
  listener->node_ = nullptr;
  listener->release();
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener || !listener->registered_) {
    log("EventDispatcher::removeListener: the listener is not registered");
    return;
  }
  auto it = listeners_.find(listener->node_);
  if (it != listeners_.end()) {
    auto& own = it->second;
    own.erase(std::remove(own.begin(), own.end(), listener), own.end());
    if (own.empty()) listeners_.erase(it);
  }
  unregister(listener);
}

void EventDispatcher::removeListenersForNode(Node* node) { removeListenersFor(node); }

void EventDispatcher::removeListenersFor(const Ref* node) {
  auto it = listeners_.find(node);
  if (it == listeners_.end()) return;
  const std::vector<EventListener*> own = it->second;
  listeners_.erase(it);
  for (EventListener* listener : own) unregister(listener);
}

void EventDispatcher::pauseTarget(Node* node) {
  auto it = listeners_.find(node);
  if (it == listeners_.end()) return;
  for (EventListener* listener : it->second) listener->paused_ = true;
}

void EventDispatcher::resumeTarget(Node* node) {
  auto it = listeners_.find(node);
  if (it == listeners_.end()) return;
  for (EventListener* listener : it->second) listener->paused_ = false;
}

bool EventDispatcher::hasListeners(const Node* node) const { return listeners_.count(node) > 0; }

bool EventDispatcher::isActive(const EventListener* listener) const {
  const Node* node = listener->node_;
  return listener->registered_ && listener->enabled_ && !listener->paused_ && node && node->isRunning() &&
         node->isVisibleInTree();
}

void EventDispatcher::collectInDrawOrder(Node* node, std::vector<Node*>& out) const {
  // A hidden subtree takes no events, so it is not walked.
  if (!node->isVisible()) return;
  const auto& children = node->getChildren();
  long i = 0;
  for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) collectInDrawOrder(children.at(i), out);
  out.push_back(node);
  for (; i < children.size(); ++i) collectInDrawOrder(children.at(i), out);
}

RefVector<EventListener> EventDispatcher::orderedListeners(int type) const {
  RefVector<EventListener> ordered;
  Scene* scene = Director::instance().getRunningScene();
  if (!scene || listeners_.empty()) return ordered;
  std::vector<Node*> drawOrder;
  collectInDrawOrder(scene, drawOrder);
  for (auto node = drawOrder.rbegin(); node != drawOrder.rend(); ++node) {
    auto it = listeners_.find(*node);
    if (it == listeners_.end()) continue;
    for (EventListener* listener : it->second) {
      if (static_cast<int>(listener->getType()) == type && isActive(listener)) ordered.pushBack(listener);
    }
  }
  return ordered;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
  std::vector<TouchRecordPtr> records;
  for (const TouchPoint& point : points) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const TouchRecordPtr& r) { return r->touch->getId() == point.id; });
    if (phase == TouchPhase::Began) {
      if (it != touches_.end()) {
        log("EventDispatcher: touch %d began while already down, ignored", point.id);
        continue;
      }
      auto record = std::make_shared<TouchRecord>();
      record->touch = new Touch(point.id, point.location, point.locationInView);
      touches_.push_back(record);
      records.push_back(record);
    } else {
      if (it == touches_.end()) {
        log("EventDispatcher: touch %d is not down, event ignored", point.id);
        continue;
      }
      (*it)->touch->moveTo(point.location, point.locationInView);
      records.push_back(*it);
    }
  }
  if (records.empty()) return;
  if (phase == TouchPhase::Began) {
    dispatchBegan(records);
  } else {
    dispatchLater(phase, records);
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) forgetTouches(records);
}

void EventDispatcher::dispatchBegan(const std::vector<TouchRecordPtr>& began) {
  // One-by-one listeners, per touch, until a swallowing claim.
  for (const auto& record : began) {
    EventTouch event(TouchPhase::Began, {record->touch});
    const RefVector<EventListener> listeners = orderedListeners(static_cast<int>(EventListener::Type::TouchOneByOne));
    for (EventListener* base : listeners) {
      if (record->forgotten) break;
      if (!isActive(base)) continue;
      auto* listener = static_cast<TouchOneByOneListener*>(base);
      if (!listener->onTouchBegan) continue;
      RetainScope keepNode(listener->getNode());
      event.setCurrentTarget(listener->getNode());
      auto handler = listener->onTouchBegan;
      if (handler(record->touch, &event)) {
        record->claimers.pushBack(listener);
        if (listener->isSwallowTouches()) {
          record->swallowed = true;
          break;
        }
      }
      if (event.isStopped()) break;
    }
  }

  // All-at-once listeners with every touch nobody swallowed.
  std::vector<TouchRecordPtr> open;
  for (const auto& record : began) {
    if (!record->swallowed && !record->forgotten) open.push_back(record);
  }
  if (open.empty()) return;
  std::vector<Touch*> touches;
  for (const auto& record : open) touches.push_back(record->touch);
  EventTouch event(TouchPhase::Began, touches);
  const RefVector<EventListener> listeners = orderedListeners(static_cast<int>(EventListener::Type::TouchAllAtOnce));
  for (EventListener* base : listeners) {
    if (!isActive(base)) continue;
    auto* listener = static_cast<TouchAllAtOnceListener*>(base);
    for (const auto& record : open) record->holders.pushBack(listener);
    if (listener->onTouchesBegan) {
      RetainScope keepNode(listener->getNode());
      event.setCurrentTarget(listener->getNode());
      auto handler = listener->onTouchesBegan;
      handler(touches, &event);
    }
    if (event.isStopped()) break;
  }
}

void EventDispatcher::dispatchLater(TouchPhase phase, const std::vector<TouchRecordPtr>& records) {
  // One-by-one: only the claimers, in claim order; one that became inactive
  // gets nothing more.
  for (const auto& record : records) {
    EventTouch event(phase, {record->touch});
    const RefVector<EventListener> claimers = record->claimers;
    for (EventListener* base : claimers) {
      if (!isActive(base)) {
        record->claimers.eraseObject(base);
        continue;
      }
      auto* listener = static_cast<TouchOneByOneListener*>(base);
      const auto& handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                            : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                         : listener->onTouchCancelled;
      if (handler) {
        RetainScope keepNode(listener->getNode());
        event.setCurrentTarget(listener->getNode());
        auto call = handler;
        call(record->touch, &event);
      }
      if (event.isStopped()) break;
    }
  }

  // All-at-once: each holder with the unswallowed touches it holds.
  for (const auto& record : records) {
    const RefVector<EventListener> holders = record->holders;
    for (EventListener* holder : holders) {
      if (!isActive(holder)) record->holders.eraseObject(holder);
    }
  }
  EventTouch event(phase, {});
  const RefVector<EventListener> listeners = orderedListeners(static_cast<int>(EventListener::Type::TouchAllAtOnce));
  for (EventListener* base : listeners) {
    if (!isActive(base)) continue;
    auto* listener = static_cast<TouchAllAtOnceListener*>(base);
    std::vector<Touch*> mine;
    for (const auto& record : records) {
      if (!record->swallowed && record->holders.contains(listener)) mine.push_back(record->touch);
    }
    if (mine.empty()) continue;
    const auto& handler = phase == TouchPhase::Moved   ? listener->onTouchesMoved
                          : phase == TouchPhase::Ended ? listener->onTouchesEnded
                                                       : listener->onTouchesCancelled;
    if (handler) {
      RetainScope keepNode(listener->getNode());
      EventTouch own(phase, mine);
      own.setCurrentTarget(listener->getNode());
      auto call = handler;
      call(mine, &own);
      if (own.isStopped()) break;
    }
  }
}

void EventDispatcher::forgetTouches(const std::vector<TouchRecordPtr>& records) {
  for (const auto& record : records) {
    record->forgotten = true;
    touches_.erase(std::remove(touches_.begin(), touches_.end(), record), touches_.end());
  }
}

void EventDispatcher::cancelAllTouches() {
  if (touches_.empty()) return;
  const std::vector<TouchRecordPtr> active = touches_;
  dispatchLater(TouchPhase::Cancelled, active);
  forgetTouches(active);
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  EventKeyboard event(code, pressed);
  const RefVector<EventListener> listeners = orderedListeners(static_cast<int>(EventListener::Type::Keyboard));
  for (EventListener* base : listeners) {
    if (!isActive(base)) continue;
    auto* listener = static_cast<KeyListener*>(base);
    const auto& handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
    if (handler) {
      RetainScope keepNode(listener->getNode());
      event.setCurrentTarget(listener->getNode());
      auto call = handler;
      call(code, &event);
    }
    if (event.isStopped()) break;
  }
}

void EventDispatcher::resetForTests() {
  for (auto& record : touches_) record->forgotten = true;
  touches_.clear();
  auto all = listeners_;
  listeners_.clear();
  for (auto& entry : all) {
    for (EventListener* listener : entry.second) unregister(listener);
  }
}

}  // namespace engine
