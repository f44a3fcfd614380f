#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The magic surfaces' pictures, picked at random from these fixed lists of
// asset names (all under the "Pic/MagicTanvel" folders). Read-only after load.

// Glow dots of a due note. Only the first five are ever picked (index
// random % kMagicTipColourPicks); the yellow dot is listed but never shown.
inline const std::array<std::string, 6> magicTipColours = {"green.png", "black.png",  "blue.png",
                                                           "purple.png", "red.png", "yellow.png"};
constexpr uint32_t kMagicTipColourPicks = 5;

// Ink streaks flashed where a string is struck.
inline const std::array<std::string, 5> magicLineImages = {"line_1.png", "line_2.png", "line_3.png", "line_4.png",
                                                           "line_5.png"};

// The painting that pans behind the strings.
inline const std::array<std::string, 7> magicPaintings = {
    "guohua_1_ipad.jpg", "guohua_2_ipad.jpg", "guohua_3_ipad.jpg", "guohua_4_ipad.jpg",
    "guohua_5_ipad.jpg", "guohua_6_ipad.jpg", "guohua_7_ipad.jpg"};

// The four poem groups; a cycle draws a group for every poem.
extern const std::array<std::vector<std::string>, 4> magicPoemGroups;

// A poem sprite carries its index in its group as its tag, offset by this, so
// that the next pick can go on from it.
constexpr int kMagicPoemTagOffset = 3;

struct MagicPoemPick {
  int group = 0;
  int index = 0;
};

// The next poem: group random & 3; index 0 to begin a cycle (finishedTag < 0),
// else the finished poem's index plus one wrapped to the new group's size.
MagicPoemPick magicPoemPick(uint32_t random, int finishedTag);
// The index after a finished poem's tag within a group of groupSize names.
int magicPoemIndexAfter(int finishedTag, int groupSize);
