#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style diagnostics, to standard error unless a sink is installed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stand-in for the platform log ("D/<tag>: <text>").
void platformLog(const char* tag, const char* text);

using LogSink = std::function<void(const std::string& line)>;
// Replaces where log lines go; an empty sink restores standard error.
void setLogSink(LogSink sink);

// Assertions and index checks log "%s function:%s line:%d" and let the caller
// return a safe value. Tests read the count to catch unexpected ones.
void assertionFailed(const char* message, const char* function, int line);
int assertionCount();
void resetAssertionCount();

}  // namespace engine

#define ENGINE_CHECK(cond, message)                                   \
  ((cond) ? true : (::engine::assertionFailed((message), __func__, __LINE__), false))
