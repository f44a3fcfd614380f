#pragma once

#include <cstdint>
#include <string>

// The rules a run's result card is built from, as pure functions: the stars,
// the accuracy text and the practice share text.

// The judged notes of a run, summed without wrapping.
int64_t countedNotes(int perfect, int great, int good, int miss);

// Stars 1 to 3 for a score over `counted` judged notes: 3 from 35 points a
// note, 2 from 25, else 1 (so a run with no counted notes gets 3).
int starsFor(int64_t score, int64_t counted);

// The whole percentage of notes that were not missed, followed by "%"
// ("0%" when nothing was counted).
std::string accuracyTextFor(int perfect, int great, int good, int miss);

// What a practice share says: the segment's number (from 1) while it is an
// ordinary segment, the whole song for the last one.
std::string practiceShareText(const std::string& songName, int segment, int segmentCount);
