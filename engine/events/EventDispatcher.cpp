/*
 * Routes touches and keys from the host to the listeners registered on the running scene's nodes.
 * A delivery takes a retained snapshot of listeners, then asks isActive again right before each
 * call, because an earlier handler may have changed the scene. The began phase decides who follows
 * a touch: its record in touches_ keeps claimers and holders, and later phases go to those alone.
 * Ended and cancelled touches are forgotten only after their delivery. The cached node order
 * depends on listenerGeneration_, so code that adds or removes listeners must raise that counter.
 */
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
  // Set once the touch has left touches_. A dispatchBegan still running further up the stack holds
  // the record and learns from this flag to stop.
  bool forgotten = false;

  ~TouchRecord() {
    if (touch) touch->release();
  }
};

// A snapshot of listeners for one delivery, each held until the delivery
// ends, so a handler may remove any listener or node of the list.
class EventDispatcher::ListenerPass {
 public:
  explicit ListenerPass(EventDispatcher& owner) : pass_(owner.listenerLists_) {}
  ~ListenerPass() {
    // This body runs before pass_ is destroyed, so the list can still be read here.
    for (EventListener* listener : pass_.list()) listener->release();
  }
  std::vector<EventListener*>& list() { return pass_.list(); }
  // Copies a record's listeners, held like the others.
  void assign(const RefVector<EventListener>& listeners) {
    for (EventListener* listener : listeners) {
      listener->retain();
      pass_.list().push_back(listener);
    }
  }

 private:
  PassBuffers<EventListener*>::Pass pass_;
};

EventDispatcher& EventDispatcher::instance() {
  // Never deleted, so a Ref that dies during static teardown can still reach it through
  // forgetDestroyed.
  static EventDispatcher* dispatcher = new EventDispatcher;
  return *dispatcher;
}

EventDispatcher::EventDispatcher() { Ref::addDestroyHook(&EventDispatcher::forgetDestroyed); }

void EventDispatcher::forgetDestroyed(Ref* dying) {
  EventDispatcher& self = instance();
  // Any kind of Ref may arrive here, so only its address is used. listenerCount_ belongs to Node
  // and is left alone, unlike in removeListenersForNode.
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
  ++node->listenerCount_;
  // The tree may be unchanged, so without this step nodesWithListeners could return a list that
  // lacks this node.
  ++listenerGeneration_;
}

// Callers take the listener out of listeners_ first; this clears its own state. The release comes
// last because it may destroy the listener.
void EventDispatcher::unregister(EventListener* listener) {
  ++listenerGeneration_;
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
  if (listener->node_->listenerCount_ > 0) --listener->node_->listenerCount_;
  if (it != listeners_.end()) {
    auto& own = it->second;
    own.erase(std::remove(own.begin(), own.end(), listener), own.end());
    // An empty entry must not stay: hasListeners asks only whether the key exists.
    if (own.empty()) listeners_.erase(it);
  }
  unregister(listener);
}

// A null node matches no entry, so the call then does nothing.
void EventDispatcher::removeListenersForNode(Node* node) {
  if (node) node->listenerCount_ = 0;
  removeListenersFor(node);
}

void EventDispatcher::removeListenersFor(const Ref* node) {
  auto it = listeners_.find(node);
  if (it == listeners_.end()) return;
  // Copied, and the entry erased, before any release: destroying a listener also destroys what its
  // handlers captured, and that may call back here and change the map.
  const std::vector<EventListener*> own = it->second;
  listeners_.erase(it);
  for (EventListener* listener : own) unregister(listener);
}

// Marks only the listeners registered now; one added later takes its paused state from the node's
// isRunning.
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

// unregister clears node_, so a listener removed during a delivery fails here although the
// snapshot still holds it.
bool EventDispatcher::isActive(const EventListener* listener) const {
  const Node* node = listener->node_;
  return listener->registered_ && listener->enabled_ && !listener->paused_ && node && node->isRunning() &&
         node->isVisibleInTree();
}

void EventDispatcher::collectInDrawOrder(Node* node, std::vector<Node*>& out) const {
  // Hidden subtrees are walked too: whether a listener hears is asked of
  // each when an event comes, so the walk holds for any visibility.
  const auto& children = node->getChildren();
  // Relies on children being sorted by z, as the first loop stops at the first child that is not
  // negative. Children with z -1, 0 and 2 give -1, the node, 0, 2; reversed for delivery that is
  // 2, 0, the node, -1.
  long i = 0;
  const long count = children.size();
  for (; i < count && children.at(i)->getLocalZOrder() < 0; ++i) collectInDrawOrder(children.at(i), out);
  if (node->listenerCount_ > 0) out.push_back(node);
  for (; i < count; ++i) collectInDrawOrder(children.at(i), out);
}

// The list is reused while scene, tree generation and listener generation all match. The listener
// generations start at 1 and 0, so the first call builds it. The reference shows new contents
// after a rebuild, so don't keep it across handler calls.
const std::vector<Node*>& EventDispatcher::nodesWithListeners(Scene* scene) {
  const uint64_t tree = Node::getTreeGeneration();
  if (scene != listenerNodesScene_ || tree != listenerNodesTree_ || listenerGeneration_ != listenerNodesListeners_) {
    listenerNodes_.clear();
    collectInDrawOrder(scene, listenerNodes_);
    // Scene-graph order is the reverse of drawing order.
    std::reverse(listenerNodes_.begin(), listenerNodes_.end());
    listenerNodesScene_ = scene;
    listenerNodesTree_ = tree;
    listenerNodesListeners_ = listenerGeneration_;
  }
  return listenerNodes_;
}

// Appends to out, and adds nothing without a running scene. No handler runs in here, so the cached
// list and the map stay still during the loops.
void EventDispatcher::orderedListeners(int type, std::vector<EventListener*>& out) {
  Scene* scene = Director::instance().getRunningScene();
  if (!scene || listeners_.empty()) return;
  for (Node* node : nodesWithListeners(scene)) {
    auto it = listeners_.find(node);
    if (it == listeners_.end()) continue;
    for (EventListener* listener : it->second) {
      if (static_cast<int>(listener->getType()) == type && isActive(listener)) {
        listener->retain();
        out.push_back(listener);
      }
    }
  }
}

// First brings the record of each point up to date, then delivers them together. The local list
// shares ownership of the records, so they survive a handler that empties touches_.
void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
  PassBuffers<TouchRecordPtr>::Pass pass(recordLists_);
  std::vector<TouchRecordPtr>& records = pass.list();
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
      // Stored at once, so a second point with the same id in this very call is caught as already
      // down.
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
  // Done after delivery, so during an ended or cancelled handler the touch still counts in
  // getActiveTouchCount.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) forgetTouches(records);
}

// Runs two rounds. If touches 1 and 2 begin together and a one-by-one listener swallows 1, the
// all-at-once listeners get a single call with touch 2 only.
void EventDispatcher::dispatchBegan(const std::vector<TouchRecordPtr>& began) {
  // One-by-one listeners, per touch, until a swallowing claim.
  for (const auto& record : began) {
    PassBuffers<Touch*>::Pass one(touchLists_);
    one.list().push_back(record->touch);
    EventTouch event(TouchPhase::Began, one.list());
    // Taken anew for each touch, so listeners added or removed while the first touch was handled
    // already count for the second.
    ListenerPass listeners(*this);
    orderedListeners(static_cast<int>(EventListener::Type::TouchOneByOne), listeners.list());
    for (EventListener* base : listeners.list()) {
      // A handler may have called cancelAllTouches, which ends this touch in the middle of its
      // began.
      if (record->forgotten) break;
      if (!isActive(base)) continue;
      auto* listener = static_cast<TouchOneByOneListener*>(base);
      if (!listener->onTouchBegan) continue;
      RetainScope keepNode(listener->getNode());
      event.setCurrentTarget(listener->getNode());
      // Called through a copy, so the handler may replace or clear the listener's own member while
      // it runs.
      auto handler = listener->onTouchBegan;
      if (handler(record->touch, &event)) {
        // A claim without swallowing lets the loop go on, so one touch can have several claimers.
        record->claimers.pushBack(listener);
        if (listener->isSwallowTouches()) {
          record->swallowed = true;
          break;
        }
      }
      // Ends only this touch's first round. Unless swallowed or forgotten, it still reaches the
      // all-at-once listeners, with a new event.
      if (event.isStopped()) break;
    }
  }

  // All-at-once listeners with every touch nobody swallowed.
  PassBuffers<TouchRecordPtr>::Pass openPass(recordLists_);
  std::vector<TouchRecordPtr>& open = openPass.list();
  for (const auto& record : began) {
    if (!record->swallowed && !record->forgotten) open.push_back(record);
  }
  if (open.empty()) return;
  PassBuffers<Touch*>::Pass touchPass(touchLists_);
  std::vector<Touch*>& touches = touchPass.list();
  for (const auto& record : open) touches.push_back(record->touch);
  EventTouch event(TouchPhase::Began, touches);
  ListenerPass listeners(*this);
  orderedListeners(static_cast<int>(EventListener::Type::TouchAllAtOnce), listeners.list());
  for (EventListener* base : listeners.list()) {
    if (!isActive(base)) continue;
    auto* listener = static_cast<TouchAllAtOnceListener*>(base);
    // Recorded before the call and even without an onTouchesBegan handler, so a listener that only
    // sets onTouchesMoved still gets the moves.
    for (const auto& record : open) record->holders.pushBack(listener);
    if (listener->onTouchesBegan) {
      RetainScope keepNode(listener->getNode());
      event.setCurrentTarget(listener->getNode());
      auto handler = listener->onTouchesBegan;
      handler(touches, &event);
    }
    // Listeners not reached never become holders, so they get no later phase of these touches
    // either.
    if (event.isStopped()) break;
  }
}

void EventDispatcher::dispatchLater(TouchPhase phase, const std::vector<TouchRecordPtr>& records) {
  // One-by-one: only the claimers, in claim order; one that became inactive
  // gets nothing more.
  for (const auto& record : records) {
    PassBuffers<Touch*>::Pass one(touchLists_);
    one.list().push_back(record->touch);
    EventTouch event(phase, one.list());
    ListenerPass claimers(*this);
    // The loop walks a copy because eraseObject below changes record->claimers.
    claimers.assign(record->claimers);
    for (EventListener* base : claimers.list()) {
      if (!isActive(base)) {
        // Dropped for good: a listener hidden during one move and shown again gets no further
        // moves and no end for this touch.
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
      // The remaining claimers miss this event only; they keep their claim and can get the next
      // one.
      if (event.isStopped()) break;
    }
  }

  // All-at-once: each holder with the unswallowed touches it holds.
  for (const auto& record : records) {
    ListenerPass holders(*this);
    holders.assign(record->holders);
    for (EventListener* holder : holders.list()) {
      if (!isActive(holder)) record->holders.eraseObject(holder);
    }
  }
  ListenerPass listeners(*this);
  // Delivery follows the present scene order, not the order in which holders were recorded.
  orderedListeners(static_cast<int>(EventListener::Type::TouchAllAtOnce), listeners.list());
  PassBuffers<Touch*>::Pass minePass(touchLists_);
  std::vector<Touch*>& mine = minePass.list();
  for (EventListener* base : listeners.list()) {
    if (!isActive(base)) continue;
    auto* listener = static_cast<TouchAllAtOnceListener*>(base);
    mine.clear();
    for (const auto& record : records) {
      // With touches 1, 2 and 3 moving, a listener that holds 1 and 3 gets one call with those
      // two.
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
      // Each listener has its own event, yet stopping one ends the delivery for all listeners
      // after it.
      if (own.isStopped()) break;
    }
  }
}

void EventDispatcher::forgetTouches(const std::vector<TouchRecordPtr>& records) {
  for (const auto& record : records) {
    // Records already gone from touches_ are harmless here, as happens when an ended handler calls
    // cancelAllTouches itself.
    record->forgotten = true;
    touches_.erase(std::remove(touches_.begin(), touches_.end(), record), touches_.end());
  }
}

void EventDispatcher::cancelAllTouches() {
  if (touches_.empty()) return;
  PassBuffers<TouchRecordPtr>::Pass pass(recordLists_);
  // A copy, since handlers may change touches_. A touch that begins during the delivery is not in
  // it and stays active.
  pass.list().assign(touches_.begin(), touches_.end());
  dispatchLater(TouchPhase::Cancelled, pass.list());
  forgetTouches(pass.list());
}

// Keys have no claims: each press or release goes down the order afresh until a handler stops it.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  EventKeyboard event(code, pressed);
  ListenerPass listeners(*this);
  orderedListeners(static_cast<int>(EventListener::Type::Keyboard), listeners.list());
  for (EventListener* base : listeners.list()) {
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
  ++listenerGeneration_;
  // Touches are dropped without a cancelled delivery, so no handler runs.
  for (auto& record : touches_) record->forgotten = true;
  touches_.clear();
  auto all = listeners_;
  listeners_.clear();
  for (auto& entry : all) {
    for (EventListener* listener : entry.second) unregister(listener);
  }
}

}  // namespace engine
