/*
 * Formats diagnostics and hands each finished line to the installed sink, or to standard error
 * when there is none. Every route, failed assertions included, ends in emit, which holds the sink
 * mutex during the write. The shared state sits in function-local statics, so it is ready even for
 * code that logs during static initialisation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& sink() {
  static LogSink current;
  return current;
}

int& assertions() {
  static int count = 0;
  return count;
}

void emit(const std::string& line) {
  // The sink runs under this non-recursive mutex, so it must not log or call setLogSink itself.
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It consumes its argument list, hence the copy; an empty or
  // failed format still emits an empty line.
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    line.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  emit(line);
}

void platformLog(const char* tag, const char* text) {
  emit(std::string("D/") + (tag ? tag : "") + ": " + (text ? text : ""));
}

void setLogSink(LogSink newSink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(newSink);
}

void assertionFailed(const char* message, const char* function, int line) {
  ++assertions();
  log("%s function:%s line:%d", message ? message : "", function ? function : "", line);
}

int assertionCount() { return assertions(); }
void resetAssertionCount() { assertions() = 0; }

}  // namespace engine
