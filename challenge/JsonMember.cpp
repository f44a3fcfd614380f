/*
 * Turns members of RapidJSON values into engine values, integers, flags and text, checking the
 * kind before each read. There are two number paths. readNumber and readFlag convert through
 * getJsonMemberValue, where an unusable member becomes -1; the record readers use
 * jsonNumberToInt32, where it gives 0 or leaves the field alone. Swapping one path for the other
 * changes the results for null, bools and very large unsigned numbers.
 */
#include "challenge/JsonMember.h"

#include <limits>

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Low 32 bits as a signed value, without relying on implementation-defined
// narrowing.
int32_t lowBits(int64_t value) {
  // 4294967301 keeps 5; 4294967295 has low bits above the int32 maximum, so 2^32 is subtracted and
  // -1 results.
  const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
  return low <= static_cast<uint32_t>(kInt32Max) ? static_cast<int32_t>(low)
                                                 : static_cast<int32_t>(static_cast<int64_t>(low) - (int64_t{1} << 32));
}

}  // namespace

engine::Value getJsonMemberValue(const rapidjson::Value& object, const std::string& key) {
  if (!object.IsObject()) return engine::Value(-1);
  // A name with its length, so the comparison is byte-wise over the whole key.
  const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
  const auto it = object.FindMember(name);
  if (it == object.MemberEnd()) return engine::Value(-1);
  const rapidjson::Value& v = it->value;
  if (v.IsBool()) return engine::Value(v.GetBool());
  if (v.IsInt()) return engine::Value(static_cast<int>(v.GetInt()));
  if (v.IsInt64()) return engine::Value(static_cast<int>(lowBits(v.GetInt64())));
  // Values that fit the signed range were taken by the tests above, so only those from 2^63 up
  // arrive here; moved higher, this test would also catch ordinary positive integers.
  if (v.IsUint64()) return engine::Value(-1);
  if (v.IsDouble()) return engine::Value(v.GetDouble());
  if (v.IsString()) return engine::Value(std::string(v.GetString(), v.GetStringLength()));
  return engine::Value(-1);
}

namespace challenge {

const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject() || !key) return nullptr;
  const auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value* findNonNullMember(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* member = findMember(object, key);
  return member && !member->IsNull() ? member : nullptr;
}

const rapidjson::Value& objectMember(const rapidjson::Value& object, const char* key) {
  // Static, so the returned reference stays valid after the call.
  static const rapidjson::Value empty(rapidjson::kObjectType);
  const rapidjson::Value* member = findMember(object, key);
  return member && member->IsObject() ? *member : empty;
}

int32_t readNumber(const rapidjson::Value& object, const char* key, int32_t missing) {
  // Presence is tested first because getJsonMemberValue answers -1 for a missing member and for
  // null alike; a member that is there but null gives -1, not `missing`.
  if (!hasMember(object, key)) return missing;
  return getJsonMemberValue(object, key).asInt();
}

bool readFlag(const rapidjson::Value& object, const char* key, bool missing) {
  if (!hasMember(object, key)) return missing;
  return getJsonMemberValue(object, key).asBool();
}

bool jsonNumberToInt32(const rapidjson::Value& value, int32_t& out) {
  if (value.IsInt64()) {
    out = lowBits(value.GetInt64());
    return true;
  }
  // Unsigned beyond the signed 64-bit range: the low 32 bits still apply.
  if (value.IsUint64()) {
    // Masking before the cast keeps the value within the signed range: 2^63 + 5 gives 5.
    out = lowBits(static_cast<int64_t>(value.GetUint64() & 0xFFFFFFFFu));
    return true;
  }
  if (value.IsDouble()) {
    out = engine::saturatingInt(value.GetDouble());
    return true;
  }
  return false;
}

bool readIntField(const rapidjson::Value& object, const char* key, int32_t& field) {
  const rapidjson::Value* member = findMember(object, key);
  if (!member) return false;
  if (member->IsString()) {
    field = engine::leadingInt(textOf(*member));
    return true;
  }
  return jsonNumberToInt32(*member, field);
}

bool readTextField(const rapidjson::Value& object, const char* key, std::string& field) {
  const rapidjson::Value* member = findMember(object, key);
  if (!member || !member->IsString()) return false;
  field = textOf(*member);
  return true;
}

int32_t readIntegerOrText(const rapidjson::Value& object, const char* key) {
  int32_t value = 0;
  // The result can be ignored: a failed read leaves the 0 set above.
  readIntField(object, key, value);
  return value;
}

int32_t readInteger(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* member = findMember(object, key);
  int32_t value = 0;
  return member && jsonNumberToInt32(*member, value) ? value : 0;
}

std::string textOf(const rapidjson::Value& value) {
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string();
}

std::string readText(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* member = findMember(object, key);
  return member ? textOf(*member) : std::string();
}

// "0", "+0" and "-00" pass; an empty text, a lone sign, "0x0" and the JSON number 0.0 do not.
// Going by the stored length means an embedded NUL fails too.
bool isCleanZeroErrorCode(const rapidjson::Value& root) {
  const rapidjson::Value* code = findMember(root, "errorCode");
  if (!code) return false;
  if (code->IsInt64()) return code->GetInt64() == 0;
  if (code->IsUint64()) return false;
  if (!code->IsString()) return false;
  const char* text = code->GetString();
  const size_t length = code->GetStringLength();
  size_t i = 0;
  if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == length) return false;
  for (; i < length; ++i) {
    if (text[i] != '0') return false;
  }
  return true;
}

}  // namespace challenge
