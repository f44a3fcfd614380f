#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/PassBuffers.h"
#include "engine/base/RefVector.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace engine {

class EventListener;
class Node;
class Ref;
class Scene;
class Touch;

// Delivers touches and keys to the listeners of the running scene in
// scene-graph order (the reverse of drawing order: higher z first, later
// sibling first, children with z >= 0 before their parent, listeners of one
// node in the order added). Only active listeners hear anything: the node is
// running and not paused, it and every ancestor are visible, the listener is
// enabled.
class EventDispatcher {
 public:
  // A touch point of one host event, in design units.
  struct TouchPoint {
    int id = 0;
    Vec2 location;        // world: y up
    Vec2 locationInView;  // view: origin top-left, y down
  };

  static EventDispatcher& instance();

  // The dispatcher retains the listener until it is removed, the node is
  // cleaned up or destroyed. A listener serves one node, once.
  void addListener(EventListener* listener, Node* node);
  void removeListener(EventListener* listener);
  void removeListenersForNode(Node* node);
  void pauseTarget(Node* node);
  void resumeTarget(Node* node);
  bool hasListeners(const Node* node) const;

  // Began and ended carry one pointer per host call; moved carries every
  // touch that moved. A began for an id already down, or another phase for
  // an unknown id, is ignored (logged).
  void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
  // Delivers every active touch as cancelled to its holders, then forgets it.
  void cancelAllTouches();
  long getActiveTouchCount() const { return static_cast<long>(touches_.size()); }

  void dispatchKey(KeyCode code, bool pressed);

  void resetForTests();

 private:
  struct TouchRecord;
  using TouchRecordPtr = std::shared_ptr<TouchRecord>;

  EventDispatcher();
  static void forgetDestroyed(Ref* dying);

  class ListenerPass;

  bool isActive(const EventListener* listener) const;
  // Active listeners of one type in scene-graph order, each retained: the
  // pass releases them when it ends.
  void orderedListeners(int type, std::vector<EventListener*>& out);
  void collectInDrawOrder(Node* node, std::vector<Node*>& out) const;
  const std::vector<Node*>& nodesWithListeners(Scene* scene);
  void unregister(EventListener* listener);
  void removeListenersFor(const Ref* node);
  void dispatchBegan(const std::vector<TouchRecordPtr>& began);
  void dispatchLater(TouchPhase phase, const std::vector<TouchRecordPtr>& records);
  void forgetTouches(const std::vector<TouchRecordPtr>& records);

  // Keyed by the node's Ref address, so a dying Ref can be looked up.
  std::unordered_map<const Ref*, std::vector<EventListener*>> listeners_;
  std::vector<TouchRecordPtr> touches_;  // in the order they began
  // The running scene's nodes that hold listeners, in scene-graph order,
  // kept while neither the tree's shape nor the listeners change.
  std::vector<Node*> listenerNodes_;
  const Scene* listenerNodesScene_ = nullptr;
  uint64_t listenerNodesTree_ = 0;
  uint64_t listenerNodesListeners_ = 0;
  uint64_t listenerGeneration_ = 1;
  // Room for the snapshots of each dispatch, kept between events.
  PassBuffers<EventListener*> listenerLists_;
  PassBuffers<Touch*> touchLists_;
  PassBuffers<TouchRecordPtr> recordLists_;
};

}  // namespace engine
