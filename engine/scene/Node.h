#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/time/Scheduler.h"

namespace engine {

class Action;
class Touch;

// The scene-graph node: properties, a z-sorted tree of retained children,
// the enter/exit lifecycle, transforms and conversions, and shortcuts to
// the scheduler and the action runner with the node as target.
class Node : public Ref {
 public:
  static Node* create();
  Node() = default;
  ~Node() override;

  virtual bool init() { return true; }
  virtual void update(float dt) { (void)dt; }

  // Position, anchor, size.
  virtual void setPosition(const Vec2& position) { position_ = position; }
  void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
  void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
  void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }

  // Fractions of the content size: a size change moves the anchor in points.
  virtual void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  }
  // On: the position places the lower-left corner, whatever the anchor.
  void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  virtual void setContentSize(const Size& size) { contentSize_ = size; }
  const Size& getContentSize() const { return contentSize_; }

  // Scale, rotation (degrees, clockwise on screen).
  virtual void setScale(float scale) { scaleX_ = scaleY_ = scale; }
  virtual void setScaleX(float scale) { scaleX_ = scale; }
  virtual void setScaleY(float scale) { scaleY_ = scale; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setRotation(float degrees) { rotation_ = degrees; }
  float getRotation() const { return rotation_; }

  // Opacity and colour, with their cascades to the children.
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const;
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }
  Color3B getDisplayedColor() const;
  void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // Hidden nodes keep their actions and timers but take no events.
  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  bool isVisibleInTree() const;

  // Identity.
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // Tree. Children stay sorted by z, then by arrival.
  void addChild(Node* child);
  void addChild(Node* child, int localZOrder);
  void addChild(Node* child, int localZOrder, int tag);
  void addChild(Node* child, int localZOrder, const std::string& name);
  void setLocalZOrder(int localZOrder);
  int getLocalZOrder() const { return localZOrder_; }
  void reorderChild(Node* child, int localZOrder);
  Node* getParent() const { return parent_; }
  const RefVector<Node>& getChildren() const {
    sortChildren();
    return children_;
  }
  long getChildrenCount() const { return children_.size(); }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;

  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeAllChildrenWithCleanup(bool cleanup) { removeAllChildren(cleanup); }
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);

  // Lifecycle. Overrides must call the base (first or last both work).
  virtual void onEnter();
  virtual void onExit();
  // Stops actions, timers and listeners of this node and its subtree.
  virtual void cleanup();
  // The node's own timers, actions and listeners (not its children's).
  virtual void pause();
  virtual void resume();
  bool isRunning() const { return running_; }

  // Transforms: parent space, world (the running scene) space.
  Transform2D getNodeToParentTransform() const;
  Transform2D getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
  Transform2D getNodeToWorldTransform() const;
  Transform2D getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
  Rect getBoundingBox() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The same, relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;

  // Actions (the runner keeps the node and the action until it ends).
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  long getNumberOfRunningActions() const;

  // Timers. A node not running schedules paused; entering starts them.
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(const Scheduler::Callback& callback, const std::string& key, float interval = 0,
                unsigned repeat = Scheduler::REPEAT_FOREVER, float delay = 0);
  void scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  template <class T>
  void schedule(void (T::*function)(float), float interval = 0, unsigned repeat = Scheduler::REPEAT_FOREVER,
                float delay = 0) {
    T* self = static_cast<T*>(this);
    schedule([self, function](float dt) { (self->*function)(dt); }, Scheduler::memberKey(function), interval,
             repeat, delay);
  }
  template <class T>
  void scheduleOnce(void (T::*function)(float), float delay) {
    schedule(function, 0, 0, delay);
  }
  template <class T>
  void unschedule(void (T::*function)(float)) {
    unschedule(Scheduler::memberKey(function));
  }
  template <class T>
  bool isScheduled(void (T::*function)(float)) const {
    return isScheduled(Scheduler::memberKey(function));
  }
  // Timers and the per-frame update.
  void unscheduleAllCallbacks();

  // Subtree in drawing order: children with z < 0, the node, the others.
  void visitInDrawOrder(const std::function<void(Node*)>& visitor);

  // Moves whenever any tree changes shape (a child added, removed or
  // reordered, a node destroyed), so a walk of the tree can be kept until
  // it does.
  static uint64_t getTreeGeneration() { return treeGeneration_; }

 private:
  // The dispatcher counts the listeners it holds for the node, so its walk
  // of the tree looks up only the nodes that have any.
  friend class EventDispatcher;

  static uint64_t treeGeneration_;
  static uint64_t nextArrival_;

  // Children come in at the end and are put in order when next read, as a
  // batch: adding n rows costs n log n, not n squared.
  void sortChildren() const {
    if (sortedChildren_ < children_.size()) mergeChildren();
  }
  void mergeChildren() const;

  void insertChild(Node* child, int localZOrder);
  void detachChild(Node* child, bool cleanup);
  void pauseOwn();
  void resumeOwn();
  bool isAncestorOrSelf(const Node* node) const;

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  uint8_t opacity_ = 255;
  Color3B color_ = Color3B::WHITE;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool visible_ = true;
  bool ignoreAnchor_ = false;
  bool running_ = false;
  int localZOrder_ = 0;
  int tag_ = -1;
  std::string name_;
  Node* parent_ = nullptr;
  // Sorted by z, then arrival, up to sortedChildren_; those after came since.
  mutable RefVector<Node> children_;
  mutable long sortedChildren_ = 0;
  uint64_t arrival_ = 0;
  long listenerCount_ = 0;
};

}  // namespace engine
