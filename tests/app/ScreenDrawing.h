#pragma once

#include <string>
#include <vector>

namespace tanvel::testing {

// Draws the running scene as a 720- and a 1080-wide frame, as a person
// would see the screen, and checks what a person would: the picture is not
// blank and the renderer drew every node kind it met (no "cannot draw"
// line). The 1080-wide picture is written to the build's screens folder as
// NAME.png; labels that overlap are listed in overlaps.txt beside it (for
// information only, they fail nothing). Returns the problems found.
std::vector<std::string> drawScreen(const std::string& name);

}  // namespace tanvel::testing
