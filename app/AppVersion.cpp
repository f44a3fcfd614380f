/*
 * Supplies the version as a string literal, which callers never free.
 */
#include "app/AppVersion.h"

namespace tanvel {
const char* appVersion() { return "1.0.0"; }
}  // namespace tanvel
