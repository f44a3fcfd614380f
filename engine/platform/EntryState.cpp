/*
 * Holds the process's one EntryState, made on first use, with its reset and launched query.
 */
#include "engine/platform/EntryState.h"

#include "engine/platform/Entry.h"

namespace engine::entry {

EntryState& state() {
  static EntryState entryState;
  return entryState;
}

void resetForTests() { state() = EntryState{}; }

bool isLaunched() { return state().launched; }

}  // namespace engine::entry
