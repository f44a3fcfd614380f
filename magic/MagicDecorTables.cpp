/*
 * Holds the poem picture names in four groups and picks the next one, carrying on from the index
 * that the last poem's tag encodes.
 */
#include "magic/MagicDecorTables.h"

namespace {

std::vector<std::string> numberedNames(const std::string& prefix, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(prefix + std::to_string(i) + ".png");
  return names;
}

}  // namespace

const std::array<std::vector<std::string>, 4> magicPoemGroups = {
    numberedNames("poem_", 1, 19), numberedNames("poem_", 21, 23), numberedNames("poem_", 31, 47),
    numberedNames("poem_4_", 1, 9)};

int magicPoemIndexAfter(int finishedTag, int groupSize) {
  // An empty group would divide by zero, and a tag below 2 would give a negative index.
  if (groupSize <= 0 || finishedTag < kMagicPoemTagOffset - 1) return 0;
  // (tag - 2) is the finished index plus one: the tags start at the offset.
  return (finishedTag - (kMagicPoemTagOffset - 1)) % groupSize;
}

MagicPoemPick magicPoemPick(uint32_t random, int finishedTag) {
  MagicPoemPick pick;
  // The mask yields 0 to 3, which fits exactly four groups; another group count needs another
  // draw.
  pick.group = static_cast<int>(random & 3u);
  const int size = static_cast<int>(magicPoemGroups[static_cast<size_t>(pick.group)].size());
  pick.index = finishedTag < 0 ? 0 : magicPoemIndexAfter(finishedTag, size);
  return pick;
}
