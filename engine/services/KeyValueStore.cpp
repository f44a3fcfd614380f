#include "engine/services/KeyValueStore.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace engine {

namespace {

// Reads the store's file as a stream of events (iteratively, so no depth
// exhausts the stack), with every number handed over as the text the file
// holds. A value of a kind the store does not write (a fraction, a number too
// long for 64 bits or past the double range, a list, null...) is kept as it
// was written, digit for digit: read into a double it would come back as
// another number, and one past the double range could not be written back at
// all, which would leave the file cut short.
class StoreFileReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StoreFileReader> {
 public:
  enum class Kind { Bool, Int, String, Other };
  struct Value {
    std::string key;
    Kind kind = Kind::Other;
    bool boolValue = false;
    int intValue = 0;
    std::string text;  // a string's text, or the JSON text of another kind
  };

  bool read(const std::string& text, std::string& reason) {
    rapidjson::Reader reader;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(in, *this);
    if (reader.HasParseError()) {
      reason = notAnObject_ ? "not an object" : rapidjson::GetParseError_En(reader.GetParseErrorCode());
      return false;
    }
    // Only a NUL can end a successful read before the end of the text.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
      reason = "bytes after the root value";
      return false;
    }
    return true;
  }

  std::vector<Value> values;

  // The events. Depth 1 holds the store's own entries; anything deeper is
  // part of a value of another kind, written out as it comes.
  bool Null() {
    return scalar([&] { return out_.Null(); }, [&] { add(Kind::Other).text = "null"; });
  }
  bool Bool(bool b) {
    return scalar([&] { return out_.Bool(b); }, [&] { add(Kind::Bool).boolValue = b; });
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return scalar([&] { return out_.RawValue(text, length, rapidjson::kNumberType); },
                  [&] {
                    int n = 0;
                    const auto [end, error] = std::from_chars(text, text + length, n);
                    if (error == std::errc() && end == text + length) {
                      add(Kind::Int).intValue = n;
                    } else {
                      add(Kind::Other).text.assign(text, length);
                    }
                  });
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return scalar([&] { return out_.String(text, length, true); },
                  [&] { add(Kind::String).text.assign(text, length); });
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (depth_ > 1) return out_.Key(text, length, true);
    key_.assign(text, length);
    return true;
  }
  bool StartObject() {
    return open(true, [&] { return out_.StartObject(); });
  }
  bool StartArray() {
    return open(false, [&] { return out_.StartArray(); });
  }
  bool EndObject(rapidjson::SizeType) {
    return close([&] { return out_.EndObject(); });
  }
  bool EndArray(rapidjson::SizeType) {
    return close([&] { return out_.EndArray(); });
  }

 private:
  template <class Write, class Keep>
  bool scalar(Write write, Keep keep) {
    if (depth_ == 0) return rootIsNoObject();
    if (depth_ > 1) return write();
    keep();
    return true;
  }
  template <class Write>
  bool open(bool object, Write write) {
    if (depth_ == 0) {
      if (!object) return rootIsNoObject();
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      buffer_.Clear();
      out_.Reset(buffer_);
    }
    ++depth_;
    return write();
  }
  template <class Write>
  bool close(Write write) {
    if (--depth_ == 0) return true;
    if (!write()) return false;
    if (depth_ == 1) add(Kind::Other).text.assign(buffer_.GetString(), buffer_.GetSize());
    return true;
  }
  Value& add(Kind kind) {
    values.push_back(Value{key_, kind, false, 0, {}});
    return values.back();
  }
  bool rootIsNoObject() {
    notAnObject_ = true;
    return false;
  }

  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> out_{buffer_};
  std::string key_;
  int depth_ = 0;
  bool notAnObject_ = false;
};

}  // namespace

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

  // A damaged file nested a million deep must not exhaust the stack.
  std::string reason;
  StoreFileReader file;
  if (!file.read(text, reason)) {
    // Set aside, not deleted, and under a name of its own: whatever it holds,
    // and whatever earlier damaged files held, may still be recovered by hand.
    const std::string aside = setAsideName(path);
    const bool setAside = files.renameFile(path, aside);
    log("KeyValueStore: %s is unreadable (%s); %s, starting empty", path.c_str(), reason.c_str(),
        setAside ? ("set aside as " + aside).c_str() : "could not set it aside");
    return;
  }
  for (StoreFileReader::Value& value : file.values) {
    Entry entry;
    switch (value.kind) {
      case StoreFileReader::Kind::Bool: entry.type = Entry::Type::Bool; break;
      case StoreFileReader::Kind::Int: entry.type = Entry::Type::Int; break;
      case StoreFileReader::Kind::String: entry.type = Entry::Type::String; break;
      case StoreFileReader::Kind::Other: entry.type = Entry::Type::Other; break;
    }
    entry.boolValue = value.boolValue;
    entry.intValue = value.intValue;
    entry.stringValue = std::move(value.text);
    entries_[value.key] = std::move(entry);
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
