// The engine tests' own app-init hook: each test that starts the engine
// through its entry points says what the hook creates.
#include "tests/engine/AppInitHook.h"

namespace enginetest {

std::function<void()>& appInitAction() {
  static std::function<void()> action;
  return action;
}

int& appInitCalls() {
  static int calls = 0;
  return calls;
}

}  // namespace enginetest

void engine::appInitHook() {
  ++enginetest::appInitCalls();
  if (enginetest::appInitAction()) enginetest::appInitAction()();
}
