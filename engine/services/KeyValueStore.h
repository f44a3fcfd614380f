#pragma once

#include <map>
#include <string>

namespace engine {

// Small typed settings (bool, int, string) under any text key, kept as one
// JSON object in the writable folder and rewritten atomically on every
// change, so a value set survives a restart without a flush.
class KeyValueStore {
 public:
  static constexpr const char* kFileName = "settings.json";
  static constexpr const char* kCorruptSuffix = ".corrupt";

  static KeyValueStore& instance();
  // Points the store at folder + "settings.json" (the writable path when the
  // folder is empty), removes that file and starts empty.
  static void resetForTests(const std::string& folder = "");

  // Replaces what is held with the file in the folder (the writable path
  // when empty). A file that is not a JSON object is renamed aside to
  // "settings.json.corrupt" (or, when that is taken, the first free
  // "settings.json.corrupt.1", ".2", ...) and the store starts empty.
  // Members of kinds the store does not write are kept as they were.
  void open(const std::string& folder = "");

  // A missing key, or one stored with another type, gives the default.
  bool getBool(const std::string& key, bool defaultValue = false);
  int getInt(const std::string& key, int defaultValue = 0);
  std::string getString(const std::string& key, const std::string& defaultValue = "");

  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key);
  void remove(const std::string& key);

  // Writes the file now. False when it could not be written; the values stay
  // in memory either way.
  bool flush();

  std::string filePath();

 private:
  struct Entry {
    // Other: a value of another kind, held as its JSON text.
    enum class Type { Bool, Int, String, Other };
    Type type = Type::Bool;
    bool boolValue = false;
    int intValue = 0;
    std::string stringValue;
  };

  KeyValueStore() = default;
  void ensureOpen();
  void set(const std::string& key, Entry entry);
  const Entry* find(const std::string& key, Entry::Type type);
  std::string serialize() const;
  static std::string setAsideName(const std::string& path);

  bool opened_ = false;
  std::string folder_;
  std::map<std::string, Entry> entries_;
};

}  // namespace engine
