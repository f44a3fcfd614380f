#pragma once

#include <string>

// Hands a practice result to the host's share page: the app's download page,
// the segment's share text, the title and the share picture. Both practice
// scenes share the same way.
void sharePracticeResult(const std::string& songName, int segment, int segmentCount);
