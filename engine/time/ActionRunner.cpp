/*
 * Keeps each running action in a shared record listed twice: in start order for stepping, and
 * under its target for lookup, pausing and removal. Adding retains the action and its node, and
 * removeRecord is the one way out that undoes both listings and both retains. A step may run code
 * that adds or removes actions, so update walks a snapshot, and the record's removed flag tells
 * that walk which entries have ended meanwhile.
 */
#include "engine/time/ActionRunner.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/scene/Node.h"
#include "engine/time/Action.h"

namespace engine {

ActionRunner& ActionRunner::instance() {
  // Never deleted, so nodes destroyed during static destruction can still call in.
  static ActionRunner* runner = new ActionRunner;
  return *runner;
}

void ActionRunner::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    log("ActionRunner::addAction: null action or target");
    return;
  }
  if (action->hasRun()) {
    log("ActionRunner::addAction: an action runs only once");
    return;
  }
  // The mark is never cleared, so an action that was removed early cannot be added again either.
  action->markRun();
  action->retain();
  target->retain();
  auto record = std::make_shared<Record>();
  record->action = action;
  record->target = target;
  record->paused = paused;
  records_.push_back(record);
  byTarget_[target].push_back(record);
  // Start values are taken now, when the action is run.
  action->startWithTarget(target);
}

ActionRunner::RecordPtr ActionRunner::findRecord(const Action* action) const {
  for (const auto& record : records_) {
    if (record->action == action) return record;
  }
  return nullptr;
}

void ActionRunner::removeRecord(const RecordPtr& held) {
  // The argument may refer to an element of the very list erased from below; the copy keeps the
  // record alive to the end.
  RecordPtr record = held;
  if (record->removed) return;
  // Set before anything else, so a nested call for the same record returns at once and nothing is
  // released twice.
  record->removed = true;
  records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
  auto it = byTarget_.find(record->target);
  if (it != byTarget_.end()) {
    auto& own = it->second;
    own.erase(std::remove(own.begin(), own.end(), record), own.end());
    if (own.empty()) byTarget_.erase(it);
  }
  record->action->stop();
  // Releasing may destroy the target, whose destructor comes back here.
  Action* action = record->action;
  Node* target = record->target;
  // Both lists are already rid of the record, so a call coming back from a destructor finds them
  // consistent.
  action->release();
  target->release();
}

void ActionRunner::removeAction(Action* action) {
  RecordPtr record = findRecord(action);
  if (!record) {
    log("ActionRunner::removeAction: the action is not running");
    return;
  }
  removeRecord(record);
}

void ActionRunner::removeActionByTag(int tag, Node* target) {
  if (tag == Action::INVALID_TAG) {
    log("ActionRunner::removeActionByTag: -1 is no tag");
    return;
  }
  auto it = byTarget_.find(target);
  if (it != byTarget_.end()) {
    for (const auto& record : it->second) {
      if (record->action->getTag() == tag) {
        removeRecord(record);
        // The loop cannot go on after a removal: the list has changed and may be gone from the
        // map.
        return;
      }
    }
  }
  log("ActionRunner::removeActionByTag: no running action with tag %d", tag);
}

void ActionRunner::removeAllActionsFromTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  // A copy, since each removal shortens the list and the last one erases the map entry.
  const std::vector<RecordPtr> own = it->second;
  for (const auto& record : own) removeRecord(record);
}

Action* ActionRunner::getActionByTag(int tag, const Node* target) const {
  if (tag == Action::INVALID_TAG) return nullptr;
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return nullptr;
  for (const auto& record : it->second) {
    if (record->action->getTag() == tag) return record->action;
  }
  return nullptr;
}

long ActionRunner::getNumberOfRunningActionsInTarget(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? 0 : static_cast<long>(it->second.size());
}

// Reaches only the actions running now; one added later brings its own paused flag.
void ActionRunner::pauseTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (auto& record : it->second) record->paused = true;
}

void ActionRunner::resumeTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (auto& record : it->second) record->paused = false;
}

bool ActionRunner::isTargetPaused(const Node* target) const {
  auto it = byTarget_.find(target);
  // The oldest running action answers for the target; a target with none counts as not paused.
  return it != byTarget_.end() && !it->second.empty() && it->second.front()->paused;
}

void ActionRunner::update(float dt) {
  // Actions started during this pass take their first step next tick. The
  // snapshot keeps its room between ticks, so that a frame in which no
  // action starts allocates nothing.
  PassBuffers<RecordPtr>::Pass pass(passes_);
  pass.list().assign(records_.begin(), records_.end());
  for (const auto& record : pass.list()) {
    // Tested at each record's turn, so an action removed or paused by an earlier one in this pass
    // is not stepped.
    if (record->removed || record->paused) continue;
    // Held for the step: the action may stop itself or remove its node.
    RetainScope keepAction(record->action);
    RetainScope keepTarget(record->target);
    // The time left over is dropped, as nothing follows a top-level action.
    record->action->step(dt);
    if (record->action->isDone()) removeRecord(record);
  }
}

void ActionRunner::resetForTests() {
  const std::vector<RecordPtr> all = records_;
  for (const auto& record : all) removeRecord(record);
  records_.clear();
  byTarget_.clear();
}

}  // namespace engine
