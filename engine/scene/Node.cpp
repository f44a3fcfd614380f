/*
 * Keeps the node tree consistent while the enter, exit and cleanup handlers it calls may
 * themselves change that tree. Every insertion goes through insertChild and every removal through
 * detachChild; these two keep the sorted prefix of the child array and the tree generation right.
 * Entering and leaving walk a copy of the children and recheck each one before calling it.
 * Transforms, displayed opacity and colour are computed on demand by walking up the parents, so
 * nothing needs invalidating when a property changes. Actions, timers and listeners live in shared
 * singletons keyed by the node, which is why exit pauses them there and cleanup and the destructor
 * remove them.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/time/Action.h"
#include "engine/time/ActionRunner.h"

namespace engine {
namespace {

// Exact values at quarter turns, so a node turned 180 degrees maps points
// without the rounding noise of sin(pi).
void sinCosDegrees(float degrees, float& sine, float& cosine) {
  // fmod keeps the sign, so -90 gives quarter -1 and index ((-1 % 4) + 4) % 4 = 3: sine -1, cosine
  // 0. 450 comes down to 90 and index 1.
  const float turns = std::fmod(degrees, 360.0f);
  const float quarter = turns / 90.0f;
  if (quarter == std::floor(quarter)) {
    static constexpr float kSin[4] = {0, 1, 0, -1};
    static constexpr float kCos[4] = {1, 0, -1, 0};
    const int index = ((static_cast<int>(quarter) % 4) + 4) % 4;
    sine = kSin[index];
    cosine = kCos[index];
    return;
  }
  const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  sine = static_cast<float>(std::sin(radians));
  cosine = static_cast<float>(std::cos(radians));
}

}  // namespace

uint64_t Node::treeGeneration_ = 0;
// Used up by each insertion, a reorder included, and shared by all trees. No two children tie on
// it, so the order of equal z never depends on the sort being stable.
uint64_t Node::nextArrival_ = 0;

Node* Node::create() {
  return twoPhaseCreate(new Node, [](Node* node) { return node->init(); });
}

Node::~Node() {
  // A node dies only once nothing holds it; whatever it left registered goes
  // with it, so nothing calls back into a freed node.
  Scheduler::instance().unscheduleAllForTarget(this);
  ActionRunner::instance().removeAllActionsFromTarget(this);
  EventDispatcher::instance().removeListenersForNode(this);
  // A child retained elsewhere outlives this node, so its back pointer is cleared before the array
  // lets go of it. Children get no onExit or cleanup from here.
  for (Node* child : children_) child->parent_ = nullptr;
  children_.clear();
  ++treeGeneration_;
}

// Opacity and colour -----------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
  // The recursion stops at the first parent that does not cascade. Division truncates: 128 under a
  // displayed 128 gives 16384 / 255 = 64.
  if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
  return static_cast<uint8_t>(static_cast<unsigned>(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

Color3B Node::getDisplayedColor() const {
  if (!parent_ || !parent_->cascadeColor_) return color_;
  const Color3B above = parent_->getDisplayedColor();
  auto mix = [](uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(static_cast<unsigned>(own) * parent / 255u);
  };
  return {mix(color_.r, above.r), mix(color_.g, above.g), mix(color_.b, above.b)};
}

bool Node::isVisibleInTree() const {
  for (const Node* node = this; node; node = node->parent_) {
    if (!node->visible_) return false;
  }
  return true;
}

// Tree ------------------------------------------------------------------------

bool Node::isAncestorOrSelf(const Node* node) const {
  for (const Node* walk = this; walk; walk = walk->parent_) {
    if (walk == node) return true;
  }
  return false;
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
  if (!child) {
    log("Node::addChild: null child");
    return;
  }
  if (child->parent_) {
    log("Node::addChild: the child already has a parent; remove it first");
    return;
  }
  // A cycle would make the walks up parent_ endless. The parent test above does not catch it,
  // since the root of this very tree has no parent.
  if (isAncestorOrSelf(child)) {
    log("Node::addChild: a node cannot hold itself or an ancestor");
    return;
  }
  insertChild(child, localZOrder);
  child->parent_ = this;
  // Runs last, when the child is linked both ways, so its onEnter can already use getParent() and
  // world transforms.
  if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  // The tag is set before the checks, so it sticks even when addChild refuses the child.
  if (child) child->setTag(tag);
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child) child->setName(name);
  addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
  ++treeGeneration_;
  child->localZOrder_ = localZOrder;
  // After every child whose z is not greater: z first, then arrival. A
  // child that goes last, as most do, keeps the array sorted as it is.
  child->arrival_ = nextArrival_++;
  const long count = children_.size();
  // With z 0, 0, 5 all sorted, adding z 5 extends the sorted prefix to 4. Adding z 3 leaves it at
  // 3 of 4, and the next read merges the tail. Once a tail exists, later children join it whatever
  // their z.
  const bool last = sortedChildren_ == count && (count == 0 || children_.at(count - 1)->localZOrder_ <= localZOrder);
  children_.pushBack(child);
  if (last) ++sortedChildren_;
}

// Const because reading triggers it: getChildren() may rearrange the array, though never its
// contents. With z 0, 5 sorted and a tail of 3 the result is 0, 3, 5.
void Node::mergeChildren() const {
  children_.mergeSortedTail(sortedChildren_, [](const Node* a, const Node* b) {
    return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_ : a->arrival_ < b->arrival_;
  });
  sortedChildren_ = children_.size();
}

void Node::setLocalZOrder(int localZOrder) {
  if (parent_) {
    // Setting the z the node already has still moves it behind its siblings of that z.
    parent_->reorderChild(this, localZOrder);
  } else {
    localZOrder_ = localZOrder;
  }
}

void Node::reorderChild(Node* child, int localZOrder) {
  const long index = child ? children_.getIndex(child) : -1;
  if (index < 0) {
    log("Node::reorderChild: not a child of this node");
    return;
  }
  // A new arrival: the child goes after the others of its z.
  RetainScope keep(child);
  // The array's own reference goes here, which is what the scope above covers. The child keeps its
  // parent and running state, so no enter or exit handler fires.
  children_.erase(index);
  // The prefix shrinks only if the child stood inside it: with 3 of 5 sorted, erasing index 1
  // leaves 2, erasing index 4 leaves 3.
  if (index < sortedChildren_) --sortedChildren_;
  insertChild(child, localZOrder);
}

Node* Node::getChildByTag(int tag) const {
  // Looks at direct children only. Reading through getChildren() sorts first, so among duplicates
  // the lowest z, then the earliest arrival, wins.
  for (Node* child : getChildren()) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : getChildren()) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

// The child exits and is cleaned up while still linked, so its handlers can reach the parent.
// Without cleanup its actions, timers and listeners stay registered but paused, and resume when it
// enters a tree again.
void Node::detachChild(Node* child, bool cleanup) {
  RetainScope keep(child);
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // An exit or cleanup handler may have removed the child already.
  const long index = children_.getIndex(child);
  if (index < 0) return;
  child->parent_ = nullptr;
  children_.erase(index);
  if (index < sortedChildren_) --sortedChildren_;
  ++treeGeneration_;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) {
    log("Node::removeChild: not a child of this node");
    return;
  }
  detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  // Removes the first match only; a tag that is not found is passed over without a log line.
  if (Node* child = getChildByTag(tag)) detachChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) detachChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  // Handlers may change the real array during the loop, hence the copy. A child that one of them
  // removed or moved fails the parent test, and one added meanwhile stays.
  const RefVector<Node> children = getChildren();
  for (Node* child : children) {
    if (child->parent_ == this) detachChild(child, cleanup);
  }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  // The parent's reference may be the last one, so a caller that goes on using the node must hold
  // its own.
  if (parent_) parent_->removeChild(this, cleanup);
}

// Lifecycle -------------------------------------------------------------------

void Node::onEnter() {
  if (running_) return;
  // Set before the children enter: a child that a handler adds meanwhile is entered by addChild
  // itself, and the running_ test below keeps any child from entering twice.
  running_ = true;
  const RefVector<Node> children = getChildren();
  for (Node* child : children) {
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
  // Comes after the children, so this node's timers, actions and listeners wake only once its
  // subtree has entered.
  resumeOwn();
}

void Node::onExit() {
  if (!running_) return;
  pauseOwn();
  // Cleared before the children exit, so a child added by an exit handler is not entered into a
  // node that is leaving.
  running_ = false;
  const RefVector<Node> children = getChildren();
  for (Node* child : children) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
}

// Leaves running_ and the tree links as they are; the node can be used again, but must schedule
// and register anew.
void Node::cleanup() {
  ActionRunner::instance().removeAllActionsFromTarget(this);
  Scheduler::instance().unscheduleAllForTarget(this);
  EventDispatcher::instance().removeListenersForNode(this);
  const RefVector<Node> children = getChildren();
  for (Node* child : children) child->cleanup();
}

// Enter and exit use these, never the virtual pause()/resume(): subclasses
// override those without calling the base.
void Node::pauseOwn() {
  Scheduler::instance().pauseTarget(this);
  ActionRunner::instance().pauseTarget(this);
  EventDispatcher::instance().pauseTarget(this);
}

void Node::resumeOwn() {
  Scheduler::instance().resumeTarget(this);
  ActionRunner::instance().resumeTarget(this);
  EventDispatcher::instance().resumeTarget(this);
}

void Node::pause() { pauseOwn(); }
void Node::resume() { resumeOwn(); }

// Transforms ------------------------------------------------------------------

Transform2D Node::getNodeToParentTransform() const {
  // parent point = P + (ignoreAnchor ? A : 0) + R(-theta) (sx (x - Ax), sy (y - Ay))
  float sine = 0;
  float cosine = 1;
  sinCosDegrees(rotation_, sine, cosine);
  const Vec2 anchor = getAnchorPointInPoints();
  // With size 100 x 50, a middle anchor, position (200, 100) and scale 2, the corner lands at 200
  // - 2 * 50 = 100 and 100 - 2 * 25 = 50. Ignoring the anchor moves the origin to (250, 125) and
  // the corner to (150, 75): scale and rotation still pivot on the anchor, and the corner matches
  // the position only when neither is applied.
  const Vec2 origin = ignoreAnchor_ ? position_ + anchor : position_;
  Transform2D t;
  t.a = scaleX_ * cosine;
  // At 90 degrees b is -1 and a is 0, so the point (1, 0) turns to (0, -1): clockwise with y up.
  t.b = -scaleX_ * sine;
  t.c = scaleY_ * sine;
  t.d = scaleY_ * cosine;
  t.tx = origin.x - t.a * anchor.x - t.c * anchor.y;
  t.ty = origin.y - t.b * anchor.x - t.d * anchor.y;
  return t;
}

Transform2D Node::getNodeToWorldTransform() const {
  Transform2D t = getNodeToParentTransform();
  // The nearest parent is applied first and the root last, its own transform included. A node
  // outside the running scene gets the space around its own root.
  for (const Node* above = parent_; above; above = above->parent_) t = t.concat(above->getNodeToParentTransform());
  return t;
}

Rect Node::getBoundingBox() const {
  // In the parent's space and from this node's content size alone; children that stick out do not
  // widen it.
  return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // With size 100 x 50 and a middle anchor, the node's centre comes out as (0, 0) instead of (50,
  // 25).
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  if (!touch) {
    log("Node::convertTouchToNodeSpace: null touch");
    // A valid point too, so a caller cannot tell a null touch from one at the node's corner by the
    // result.
    return Vec2::ZERO;
  }
  return convertToNodeSpace(touch->getLocation());
}

// Children of z -1, 0 and 3 give -1, the node, 0, 3. The loops index the live array with a count
// taken once, so the visitor must not add, remove or reorder children of the nodes being walked.
void Node::visitInDrawOrder(const std::function<void(Node*)>& visitor) {
  sortChildren();
  long i = 0;
  const long count = children_.size();
  for (; i < count && children_.at(i)->localZOrder_ < 0; ++i) children_.at(i)->visitInDrawOrder(visitor);
  visitor(this);
  for (; i < count; ++i) children_.at(i)->visitInDrawOrder(visitor);
}

// Actions ---------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) {
    log("Node::runAction: null action");
    return nullptr;
  }
  // Paused while the node is not running; resumeOwn in onEnter starts it.
  ActionRunner::instance().addAction(action, this, !running_);
  return action;
}

void Node::stopAction(Action* action) {
  if (!action) {
    log("Node::stopAction: null action");
    return;
  }
  // Keeps one node from stopping an action that runs on another.
  if (action->getTarget() != this) {
    log("Node::stopAction: the action does not run on this node");
    return;
  }
  ActionRunner::instance().removeAction(action);
}

void Node::stopActionByTag(int tag) { ActionRunner::instance().removeActionByTag(tag, this); }

void Node::stopAllActions() { ActionRunner::instance().removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return ActionRunner::instance().getActionByTag(tag, this); }

long Node::getNumberOfRunningActions() const {
  return ActionRunner::instance().getNumberOfRunningActionsInTarget(this);
}

// Timers ----------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
  Scheduler::instance().scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() { Scheduler::instance().unscheduleUpdate(this); }

void Node::schedule(const Scheduler::Callback& callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
  Scheduler::instance().schedule(callback, this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key) {
  // Interval 0 and repeat 0: the delay alone sets the time of the single call.
  schedule(callback, key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Scheduler::instance().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return Scheduler::instance().isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { Scheduler::instance().unscheduleAllForTarget(this); }

}  // namespace engine
