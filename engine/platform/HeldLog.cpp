#include "engine/platform/HeldLog.h"

#include <deque>
#include <mutex>

#include "engine/base/Log.h"

namespace engine::entry {
namespace {

// A host takes the lines every frame; this bounds what a host that stops
// taking them can pile up.
constexpr size_t kMostHeldLines = 10000;

struct Held {
  std::mutex mutex;
  std::deque<std::string> lines;
  size_t dropped = 0;
};

Held& held() {
  static Held instance;
  return instance;
}

}  // namespace

void holdLog() {
  // Lines may come from any thread (a transfer's worker, say).
  setLogSink([](const std::string& line) {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.lines.size() == kMostHeldLines) {
      h.lines.pop_front();
      ++h.dropped;
    }
    h.lines.push_back(line);
  });
}

std::vector<std::string> takeLog() {
  Held& h = held();
  std::lock_guard<std::mutex> lock(h.mutex);
  std::vector<std::string> out;
  out.reserve(h.lines.size() + 1);
  if (h.dropped > 0) out.push_back("log: " + std::to_string(h.dropped) + " older lines dropped");
  h.dropped = 0;
  for (std::string& line : h.lines) out.push_back(std::move(line));
  h.lines.clear();
  return out;
}

}  // namespace engine::entry
