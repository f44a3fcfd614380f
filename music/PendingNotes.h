#pragma once

#include "engine/base/RefVector.h"
#include "engine/base/RetainScope.h"
#include "music/SongBook.h"

// The pending-note list both players keep: notes handed over by the clock
// and not yet hit, played or expired.
namespace pending {

// Empties the list from the back, so that it keeps its room and the ticks
// that fill it again never allocate.
inline void empty(engine::RefVector<SongBook>& notes) {
  while (!notes.empty()) notes.erase(notes.size() - 1);
}

// Takes every note out in order and takes back its hint as it leaves. The
// delegate is read afresh for each note: a listener may detach in between.
template <class Delegate>
void emptyTakingHintsBack(engine::RefVector<SongBook>& notes, Delegate* const& delegate) {
  while (!notes.empty()) {
    SongBook* note = notes.front();
    engine::RetainScope keep(note);
    notes.erase(0);
    if (delegate) delegate->hintOff(note);
  }
}

}  // namespace pending
