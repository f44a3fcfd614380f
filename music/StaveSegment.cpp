#include "music/StaveSegment.h"

#include "music/PlayerRules.h"

StaveSegment StaveSegment::of(const engine::RefVector<SongBook>& notes, const SongPara* para) {
  StaveSegment segment;
  // A song without notes has nothing to play: the clock stays at 0 and the
  // segment never ends.
  if (notes.empty() || !para) return segment;
  segment.empty = false;
  segment.xianMinRightOnly = para->xianMinRightOnly;
  segment.xianMaxRightOnly = para->xianMaxRightOnly;
  // Byte arithmetic, as the range is kept: a range without melody stays odd.
  segment.xianNumRightOnly = static_cast<int8_t>(para->xianMaxRightOnly - para->xianMinRightOnly + 1);
  segment.start = notes.front()->startTime;
  segment.end = notes.back()->endTime + kSegmentTailSeconds;
  return segment;
}
