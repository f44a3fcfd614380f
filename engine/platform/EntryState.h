#pragma once

namespace engine::entry {

// What the entry points remember between calls. Kept apart from Entry.cpp so
// that the test harness can reset it without linking the entry points, and
// with them the app-init hook, into every test program.
struct EntryState {
  bool hookCalled = false;
  bool launched = false;
};

EntryState& state();

}  // namespace engine::entry
