/*
 * Supplies two scope-bound helpers for tests: one owns a temporary directory on disk, the other
 * diverts engine log lines into memory. Each takes effect in its constructor and is undone in its
 * destructor, so a test keeps the object alive for as long as it needs the effect.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace enginetest {

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer. On failure path_ stays
    // empty.
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Ends with a separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    // The sink captures this, so it must be cleared before lines_ is destroyed.
    engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
  }
  ~LogCapture() { engine::setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& part) const {
    for (const std::string& line : lines_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace enginetest
