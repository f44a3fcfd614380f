#pragma once

#include <string>
#include <vector>

// A host that shows the engine's log with its own output (and may wait for a
// line of it) takes the lines itself instead of finding them on standard error.
namespace engine::entry {

// From now on log lines wait for takeLog instead of going to standard error.
void holdLog();
// The lines logged since the last call, oldest first. When the host takes none
// for a long while, the oldest lines go and a line of their own counts them.
std::vector<std::string> takeLog();

}  // namespace engine::entry
