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
  // "settings.json.corrupt" and the store starts empty.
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
    enum class Type { Bool, Int, String };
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

  bool opened_ = false;
  std::string folder_;
  std::map<std::string, Entry> entries_;
};

}  // namespace engine
