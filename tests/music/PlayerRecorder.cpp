/*
 * Turns player reports into short text lines that tests compare. The recorders pass their delegate
 * calls to record, which appends them to events in order of arrival with the note already reduced
 * to its index. traceFrom then formats the events from a given position, and take moves that
 * position forward.
 */
#include "tests/music/PlayerRecorder.h"

const char* tapTypeName(int type) {
  static const char* const kNames[] = {"None", "Perfect", "Great", "Good", "Miss"};
  return type >= 0 && type <= 4 ? kNames[type] : "?";
}

int PlayerRecording::indexOf(const SongBook* note) const {
  return note ? static_cast<int>(notes_.getIndex(note)) : -1;
}

void PlayerRecording::record(const char* name, const SongBook* note, float value, int extra) {
  events.push_back({name, indexOf(note), value, extra});
}

std::vector<std::string> PlayerRecording::traceFrom(size_t first) const {
  std::vector<std::string> lines;
  for (size_t i = first; i < events.size(); ++i) {
    const PlayerEvent& e = events[i];
    // These ticks are left out because their number depends on the frame rate; count still sees
    // them.
    if (e.name == "onTimeUpdate" || e.name == "onProgressUpdate") continue;
    std::string line = e.name;
    const std::string index = e.note >= 0 ? std::to_string(e.note) : "-";
    if (e.name == "onNoteResult") {
      line += " " + index + " " + tapTypeName(e.extra);
    } else if (e.name == "onPlayEnd" && e.extra != 0) {
      line += " " + std::to_string(e.extra);
    } else if (e.name == "hintOnGliss") {
      // value carries the last index here: notes 3 to 7 give "hintOnGliss 3-7", and an empty list
      // gives "hintOnGliss ---1".
      line += " " + index + "-" + std::to_string(static_cast<int>(e.value));
    } else if (e.name == "hintOn" && e.extra != 0) {
      line += " " + index + " chord";
    } else if (e.note >= 0) {
      line += " " + index;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> PlayerRecording::take() {
  std::vector<std::string> fresh = traceFrom(taken_);
  // Only the mark moves, after the lines are built. With three events and taken_ at 1, the last
  // two are returned and taken_ becomes 3; events keeps all three for count and trace.
  taken_ = events.size();
  return fresh;
}

int PlayerRecording::count(const std::string& name) const {
  int n = 0;
  for (const PlayerEvent& e : events) n += e.name == name ? 1 : 0;
  return n;
}

int PlayerRecording::results(TapType type) const {
  int n = 0;
  for (const PlayerEvent& e : events) n += e.name == "onNoteResult" && e.note >= 0 && e.extra == type ? 1 : 0;
  return n;
}

void StaveRecorder::onNoteResult(SongBook* note, int string, TapType type) {
  record("onNoteResult", note, static_cast<float>(string), type);
}

void MagicRecorder::onNoteResult(SongBook* note, int string, TapType type) {
  record("onNoteResult", note, static_cast<float>(string), type);
}

void MagicRecorder::hintOnGliss(const engine::RefVector<SongBook>& notes) {
  // Named by its first and last note.
  const int first = notes.empty() ? -1 : indexOf(notes.front());
  const int last = notes.empty() ? -1 : indexOf(notes.back());
  record("hintOnGliss", notes.empty() ? nullptr : notes.front(), static_cast<float>(last), 0);
  events.back().note = first;
}
