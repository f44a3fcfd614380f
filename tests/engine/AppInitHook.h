#pragma once

#include <functional>

#include "engine/platform/Application.h"

namespace enginetest {

// What the next call of engine::appInitHook does (typically: new an app).
std::function<void()>& appInitAction();
int& appInitCalls();

}  // namespace enginetest
