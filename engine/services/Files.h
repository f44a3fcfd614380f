#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Where assets are found and where the app may write. Every operation but
// fullPathForFilename takes a full path as given; only fullPathForFilename
// searches.
class Files {
 public:
  static Files& instance();
  // A fresh state: the given asset root as the only search path and the
  // given writable folder (each left at its default when empty).
  static void resetForTests(const std::string& assetRoot = "", const std::string& writablePath = "");

  // The folder relative search paths hang from; it is itself the first
  // search path until the list is replaced.
  void setAssetRoot(const std::string& dir);
  const std::string& getAssetRoot() const { return assetRoot_; }

  // A relative path is relative to the asset root. Folders that do not exist
  // stay in the list: they simply never hold a file.
  void addSearchPath(const std::string& path, bool front = false);
  // Absolute folders, each ending with a separator, in search order.
  std::vector<std::string> getSearchPaths() const;
  void setSearchPaths(const std::vector<std::string>& paths);

  // An absolute name is itself when it is a regular file; otherwise the
  // first search folder holding a regular file of that name wins. "" when
  // none does and for an empty name. A name found once is remembered until
  // the search changes (see getSearchGeneration); a name not found is
  // searched again every time, so a file that arrives later is found.
  std::string fullPathForFilename(const std::string& name) const;

  // Counts the changes that can make a name resolve differently: the asset
  // root, the search paths, and a file written, removed or renamed through
  // this class in a search folder or at a path a name resolved to. Whoever remembers resolved names
  // forgets them when it moves.
  uint64_t getSearchGeneration() const { return searchGeneration_; }
  // For code that puts files into a search folder by other means than this
  // class: every remembered resolution is forgotten.
  void noteFilesChanged();
  // Forgets one name's remembered resolution (its file proved missing or
  // unreadable), so the next lookup searches again.
  void forgetResolution(const std::string& name);

  // Absolute, ending with a separator, created when missing.
  std::string getWritablePath() const;
  void setWritablePath(const std::string& path);

  // True only for a regular file.
  bool isFileExist(const std::string& path) const;
  // Removes a regular file; never a folder. False when nothing was removed.
  bool removeFile(const std::string& path);

  // The whole file; empty when it cannot be read.
  std::vector<unsigned char> getDataFromFile(const std::string& path) const;
  std::string getStringFromFile(const std::string& path) const;

  // Atomic: written to path + ".tmp" in the same folder, then renamed over
  // the target. False on any error, and then no partial file is left.
  bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path);
  bool writeStringToFile(const std::string& text, const std::string& path);
  bool writeBytesToFile(const void* data, size_t size, const std::string& path);

  bool renameFile(const std::string& from, const std::string& to);

 private:
  Files();
  std::string resolveFolder(const std::string& path) const;
  std::string searchFor(const std::string& name) const;
  // A change at `path` forgets the remembered resolutions when the path lies
  // in a search folder.
  void noteChangeAt(const std::string& path);

  std::string assetRoot_;
  // As given: relative entries follow the asset root when it moves.
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
  uint64_t searchGeneration_ = 0;
  // Hits only, each the full path of a regular file found by its name.
  mutable std::map<std::string, std::string, std::less<>> resolved_;
};

}  // namespace engine
