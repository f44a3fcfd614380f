#pragma once

#include <string>

// Texts for labels, prepared without asking the engine to measure anything.

// A copy of `text` with "," between groups of three digits, counted from the
// right end of every run of ASCII digits; other bytes are copied as they are.
std::string insertThousandsSeparators(const std::string& text);

// `text` (UTF-8) unchanged when its estimated width at `fontSize` fits
// `maxWidth`, else its longest prefix of whole characters that leaves room
// for "...", followed by "...". Widths come from a fixed factor per character
// chosen by its first byte. A font size of 0 or less returns the text
// unchanged; a negative width counts as 0.
std::string fitTextToWidth(const std::string& text, float maxWidth, float fontSize);
