#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/PassBuffers.h"

namespace engine {

class Action;
class Node;

// Steps every running action once per scheduler tick, before any update
// target, in the order the actions were started. Holds the target and the
// action retained until the action ends or is stopped.
class ActionRunner {
 public:
  static ActionRunner& instance();

  // An action runs once: a second run is refused (logged).
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  // The first running action with the tag, in start order.
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  long getNumberOfRunningActionsInTarget(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  void update(float dt);

  // Drops every action and releases what it held.
  void resetForTests();

 private:
  struct Record {
    Action* action = nullptr;
    Node* target = nullptr;
    bool paused = false;
    bool removed = false;
  };
  using RecordPtr = std::shared_ptr<Record>;

  ActionRunner() = default;
  void removeRecord(const RecordPtr& record);
  RecordPtr findRecord(const Action* action) const;

  std::vector<RecordPtr> records_;  // in start order
  PassBuffers<RecordPtr> passes_;
  std::unordered_map<const Node*, std::vector<RecordPtr>> byTarget_;
};

}  // namespace engine
