#pragma once

namespace tanvel {
// The native core's version, logged at start-up.
const char* appVersion();
}  // namespace tanvel
