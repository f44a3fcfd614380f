/*
 * Resolves asset names to full paths and reads, replaces, renames and removes files. A name is
 * tried in each search folder in order, and a hit is remembered in resolved_. Changes made through
 * this class, and changes to the root or search folders, drop those memories and move
 * searchGeneration_, by which a path remembered elsewhere can be seen to be stale. Reading,
 * writing and isFileExist take a path as given and never search, so asset names go through
 * fullPathForFilename first.
 */
#include "engine/services/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr char kSeparator = '/';
constexpr const char* kTempSuffix = ".tmp";

// Folders are kept with a closing separator, so a name can be appended directly and a prefix test
// stops at a folder boundary: "/a/b/" does not match "/a/bc/x".
std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != kSeparator) folder.push_back(kSeparator);
  return folder;
}

std::string absoluteFolder(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) return withSeparator(path);
  // Works on the text alone, so the folder need not exist and links are not resolved:
  // "/app/data/../img" becomes "/app/img/".
  return withSeparator(absolute.lexically_normal().string());
}

bool isRegularFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // Follows links, so a link to a file counts. An error gives false, the same as a missing file.
  return fs::is_regular_file(fs::path(path), error);
}

// Only names the folder; getWritablePath creates it.
std::string defaultWritablePath() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = "/tmp";
  return withSeparator((temp / "engine-writable").string());
}

// Writes everything, retrying short writes and interrupted calls.
bool writeAll(int fd, const unsigned char* bytes, size_t size) {
  // If 4 of 10 bytes are taken, the next call starts at byte 4 with 6 left. Size 0 succeeds
  // without touching the pointer, and on failure errno is left for the caller to report.
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

template <class Container>
Container readWhole(const std::string& path) {
  // A missing file, a folder and an empty file all give an empty container, so a caller that must
  // tell them apart checks isFileExist as well.
  if (!isRegularFile(path)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // The extra parentheses make this a variable; without them it would declare a function.
  Container data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  return data;
}

}  // namespace

Files& Files::instance() {
  // Never deleted, so it can still be used while other statics are destroyed at exit.
  static Files* files = new Files;
  return *files;
}

void Files::resetForTests(const std::string& assetRoot, const std::string& writablePath) {
  Files& files = instance();
  // The count goes on: a remembered resolution made before the reset must
  // never look current after it.
  const uint64_t generation = files.searchGeneration_ + 1;
  // Assigned in place, so references obtained from instance() stay valid.
  files = Files();
  files.searchGeneration_ = generation;
  if (!assetRoot.empty()) files.setAssetRoot(assetRoot);
  if (!writablePath.empty()) files.setWritablePath(writablePath);
}

// The working directory is read once, here; changing it later does not move the asset root.
Files::Files() : assetRoot_(absoluteFolder(".")), searchPaths_{""}, writablePath_(defaultWritablePath()) {}

void Files::setAssetRoot(const std::string& dir) {
  if (dir.empty()) {
    log("Files::setAssetRoot: empty folder ignored");
    return;
  }
  // Relative search folders are stored as given and resolved at lookup, so they follow the root:
  // "img" under /app/ becomes /mod/img/ once the root is /mod/.
  assetRoot_ = absoluteFolder(dir);
  noteFilesChanged();
}

std::string Files::resolveFolder(const std::string& path) const {
  if (!path.empty() && path.front() == kSeparator) return withSeparator(path);
  return absoluteFolder(assetRoot_ + path);
}

void Files::addSearchPath(const std::string& path, bool front) {
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), path);
  } else {
    searchPaths_.push_back(path);
  }
  noteFilesChanged();
}

std::vector<std::string> Files::getSearchPaths() const {
  std::vector<std::string> result;
  result.reserve(searchPaths_.size());
  // Returns resolved folders, not the stored text. Handing them back to setSearchPaths ties them
  // to the current root.
  for (const std::string& path : searchPaths_) result.push_back(resolveFolder(path));
  return result;
}

void Files::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_ = paths;
  noteFilesChanged();
}

void Files::noteFilesChanged() {
  ++searchGeneration_;
  resolved_.clear();
}

// Two cases make memories stale: the path is itself a remembered result, or it lies in a search
// folder, where a new file can win over a remembered one. With folders /w/ and /app/, writing
// /w/a.png changes the answer for a.png although only /app/a.png was known.
void Files::noteChangeAt(const std::string& path) {
  std::error_code error;
  const std::string absolute = fs::absolute(fs::path(path), error).lexically_normal().string();
  for (const auto& known : resolved_) {
    if (known.second == absolute) {
      noteFilesChanged();
      return;
    }
  }
  for (const std::string& folder : searchPaths_) {
    const std::string resolved = resolveFolder(folder);
    if (absolute.compare(0, resolved.size(), resolved) == 0) {
      noteFilesChanged();
      return;
    }
  }
}

// Drops one name and leaves the generation alone, so paths remembered elsewhere still look
// current.
void Files::forgetResolution(const std::string& name) {
  auto known = resolved_.find(name);
  if (known != resolved_.end()) resolved_.erase(known);
}

std::string Files::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  auto known = resolved_.find(name);
  if (known != resolved_.end()) return known->second;
  std::string found = name.front() == kSeparator ? (isRegularFile(name) ? name : "") : searchFor(name);
  // Misses are not stored, so a file that appears later is found. A hit is returned without
  // looking at the disk again; a file deleted by other means goes unnoticed until the entry is
  // dropped.
  if (!found.empty()) resolved_.emplace(name, found);
  return found;
}

std::string Files::searchFor(const std::string& name) const {
  for (const std::string& path : searchPaths_) {
    std::string candidate = resolveFolder(path) + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return "";
}

std::string Files::getWritablePath() const {
  std::error_code error;
  fs::create_directories(fs::path(writablePath_), error);
  // The path is returned even when it could not be created; the caller then learns of it from the
  // failing write.
  if (error) log("Files::getWritablePath: cannot create %s: %s", writablePath_.c_str(), error.message().c_str());
  return writablePath_;
}

void Files::setWritablePath(const std::string& path) {
  if (path.empty()) {
    log("Files::setWritablePath: empty folder ignored");
    return;
  }
  writablePath_ = absoluteFolder(path);
}

bool Files::isFileExist(const std::string& path) const { return isRegularFile(path); }

bool Files::removeFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // Links are not followed: removing one never touches what it points at.
  const fs::file_status status = fs::symlink_status(fs::path(path), error);
  // A link is not a regular file to symlink_status, so it is refused and left in place.
  if (error || !fs::is_regular_file(status)) {
    if (fs::is_directory(status)) log("Files::removeFile: %s is a folder, not removed", path.c_str());
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    log("Files::removeFile: %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  noteChangeAt(path);
  return true;
}

std::vector<unsigned char> Files::getDataFromFile(const std::string& path) const {
  return readWhole<std::vector<unsigned char>>(path);
}

std::string Files::getStringFromFile(const std::string& path) const { return readWhole<std::string>(path); }

bool Files::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) {
  return writeBytesToFile(data.data(), data.size(), path);
}

bool Files::writeStringToFile(const std::string& text, const std::string& path) {
  return writeBytesToFile(text.data(), text.size(), path);
}

bool Files::writeBytesToFile(const void* data, size_t size, const std::string& path) {
  // Null data is fine with size 0, which writes an empty file.
  if (path.empty() || (size > 0 && !data)) {
    log("Files::writeBytesToFile: nothing to write to \"%s\"", path.c_str());
    return false;
  }
  // Beside the target, so the rename stays on one file system. The name is fixed, so two writes to
  // the same path must not overlap.
  const std::string temp = path + kTempSuffix;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("Files::writeBytesToFile: cannot create %s: %s", temp.c_str(), std::strerror(errno));
    return false;
  }
  // The data must be on disk before the rename makes it the file, or a crash
  // could leave an empty file where the old one was.
  bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
  // Saved at once because close can overwrite errno. The close runs in either case to free the
  // descriptor, and its own error counts only when the write had succeeded.
  int writeError = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (!ok) {
    log("Files::writeBytesToFile: cannot write %s: %s", temp.c_str(), std::strerror(writeError));
    ::unlink(temp.c_str());
    return false;
  }
  // Replaces an existing file in one step: a reader opening the path gets the old content or the
  // new, never a part.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    log("Files::writeBytesToFile: cannot replace %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  noteChangeAt(path);
  return true;
}

bool Files::renameFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  // An existing target is replaced. A move to another file system fails and returns false, as
  // nothing is copied.
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    log("Files::renameFile: %s -> %s: %s", from.c_str(), to.c_str(), std::strerror(errno));
    return false;
  }
  // Both ends matter: the old path may be a remembered result, and the new one may now win a
  // search.
  noteChangeAt(from);
  noteChangeAt(to);
  return true;
}

}  // namespace engine
