#include "engine/services/KeyValueStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace engine {

KeyValueStore& KeyValueStore::instance() {
  static KeyValueStore* store = new KeyValueStore;
  return *store;
}

void KeyValueStore::resetForTests(const std::string& folder) {
  KeyValueStore& store = instance();
  const std::string base = folder.empty() ? Files::instance().getWritablePath() : folder;
  Files::instance().removeFile(base + kFileName);
  store.open(base);
}

void KeyValueStore::open(const std::string& folder) {
  std::string base = folder.empty() ? Files::instance().getWritablePath() : folder;
  if (base.back() != '/') base.push_back('/');
  folder_ = base;
  opened_ = true;
  entries_.clear();

  const std::string path = folder_ + kFileName;
  Files& files = Files::instance();
  if (!files.isFileExist(path)) return;
  const std::string text = files.getStringFromFile(path);

  rapidjson::Document document;
  // A damaged file nested a million deep must not exhaust the stack.
  std::string reason;
  const bool parsed = parseJsonText(document, text, &reason);
  if (!parsed || !document.IsObject()) {
    if (parsed) reason = "not an object";
    // Set aside, not deleted, and under a name of its own: whatever it holds,
    // and whatever earlier damaged files held, may still be recovered by hand.
    const std::string aside = setAsideName(path);
    const bool setAside = files.renameFile(path, aside);
    log("KeyValueStore: %s is unreadable (%s); %s, starting empty", path.c_str(), reason.c_str(),
        setAside ? ("set aside as " + aside).c_str() : "could not set it aside");
    return;
  }

  for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
    std::string key(member->name.GetString(), member->name.GetStringLength());
    const rapidjson::Value& value = member->value;
    Entry entry;
    if (value.IsBool()) {
      entry.type = Entry::Type::Bool;
      entry.boolValue = value.GetBool();
    } else if (value.IsInt()) {
      entry.type = Entry::Type::Int;
      entry.intValue = value.GetInt();
    } else if (value.IsString()) {
      entry.type = Entry::Type::String;
      entry.stringValue.assign(value.GetString(), value.GetStringLength());
    } else {
      // A kind the store does not write (a fraction, a large number, a list,
      // null...) is kept as it was, and written back unchanged.
      entry.type = Entry::Type::Other;
      entry.stringValue = writeJsonValue(value);
    }
    entries_[key] = std::move(entry);
  }
}

std::string KeyValueStore::setAsideName(const std::string& path) {
  Files& files = Files::instance();
  std::string name = path + kCorruptSuffix;
  for (int n = 1; files.isFileExist(name); ++n) name = path + kCorruptSuffix + "." + std::to_string(n);
  return name;
}

void KeyValueStore::ensureOpen() {
  if (!opened_) open();
}

std::string KeyValueStore::filePath() {
  ensureOpen();
  return folder_ + kFileName;
}

const KeyValueStore::Entry* KeyValueStore::find(const std::string& key, Entry::Type type) {
  ensureOpen();
  auto found = entries_.find(key);
  if (found == entries_.end() || found->second.type != type) return nullptr;
  return &found->second;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
  const Entry* entry = find(key, Entry::Type::Bool);
  return entry ? entry->boolValue : defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
  const Entry* entry = find(key, Entry::Type::Int);
  return entry ? entry->intValue : defaultValue;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  const Entry* entry = find(key, Entry::Type::String);
  return entry ? entry->stringValue : defaultValue;
}

void KeyValueStore::setBool(const std::string& key, bool value) {
  Entry entry;
  entry.type = Entry::Type::Bool;
  entry.boolValue = value;
  set(key, std::move(entry));
}

void KeyValueStore::setInt(const std::string& key, int value) {
  Entry entry;
  entry.type = Entry::Type::Int;
  entry.intValue = value;
  set(key, std::move(entry));
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
  Entry entry;
  entry.type = Entry::Type::String;
  entry.stringValue = value;
  set(key, std::move(entry));
}

void KeyValueStore::set(const std::string& key, Entry entry) {
  ensureOpen();
  entries_[key] = std::move(entry);
  flush();
}

bool KeyValueStore::hasKey(const std::string& key) {
  ensureOpen();
  return entries_.count(key) > 0;
}

void KeyValueStore::remove(const std::string& key) {
  ensureOpen();
  if (entries_.erase(key) > 0) flush();
}

bool KeyValueStore::flush() {
  ensureOpen();
  const std::string path = folder_ + kFileName;
  if (!Files::instance().writeStringToFile(serialize(), path)) {
    log("KeyValueStore: cannot write %s; the values are kept in memory only", path.c_str());
    return false;
  }
  return true;
}

std::string KeyValueStore::serialize() const {
  // The writer escapes every key and value, so any text round-trips.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const auto& [key, entry] : entries_) {
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true);
    switch (entry.type) {
      case Entry::Type::Bool: writer.Bool(entry.boolValue); break;
      case Entry::Type::Int: writer.Int(entry.intValue); break;
      case Entry::Type::String:
        writer.String(entry.stringValue.data(), static_cast<rapidjson::SizeType>(entry.stringValue.size()), true);
        break;
      case Entry::Type::Other:
        writer.RawValue(entry.stringValue.data(), entry.stringValue.size(), rapidjson::kNullType);
        break;
    }
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
