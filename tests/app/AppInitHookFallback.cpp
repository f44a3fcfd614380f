// The app tests use the engine's test harness, which reaches the engine's
// entry points and with them engine::appInitHook. Until the app's own hook is
// linked into the tests, this weak stand-in satisfies the link; the app's
// strong definition replaces it without a clash.
#include "engine/platform/Application.h"

__attribute__((weak)) void engine::appInitHook() {}
