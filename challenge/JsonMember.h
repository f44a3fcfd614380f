#pragma once

// Reading members of the service's JSON answers. Answers come from outside:
// every read checks the value's kind first, so an answer of an unexpected
// shape reads as missing members instead of tripping RapidJSON's asserts.

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Value.h"

// The member `key` of `object` as an engine value of the member's own kind:
// bool, int (a wider integer keeps its low 32 bits), double or string. The
// int -1 when the member is missing, null, an object, an array, an unsigned
// integer beyond the signed 64-bit range, or when `object` is no object.
engine::Value getJsonMemberValue(const rapidjson::Value& object, const std::string& key);

namespace challenge {

// The member `key` of `object`, or null when `object` is no object or holds
// no member of exactly that name (first match wins).
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key);
inline bool hasMember(const rapidjson::Value& object, const char* key) {
  return findMember(object, key) != nullptr;
}
// A member that is present and not JSON null.
const rapidjson::Value* findNonNullMember(const rapidjson::Value& object, const char* key);
// The member when it is an object; otherwise (missing, null or another kind)
// an empty object, so its members read as missing.
const rapidjson::Value& objectMember(const rapidjson::Value& object, const char* key);

// The reading kinds of the answer handlers, each with its missing value:
// number: getJsonMemberValue as int (string by its leading integer, bools
//   1/0, null/object/array -1); `missing` when the member is absent.
int32_t readNumber(const rapidjson::Value& object, const char* key, int32_t missing);
// flag: getJsonMemberValue as bool (a string is false only for "0" and
//   "false"; null, object and array are true); `missing` when absent.
bool readFlag(const rapidjson::Value& object, const char* key, bool missing);
// integer or text: a string by its leading integer, an integer by its low 32
//   bits, a fraction truncated; anything else 0.
int32_t readIntegerOrText(const rapidjson::Value& object, const char* key);
// integer: as above but a string reads as 0.
int32_t readInteger(const rapidjson::Value& object, const char* key);
// text: a string's bytes; anything else the empty text.
std::string readText(const rapidjson::Value& object, const char* key);
std::string textOf(const rapidjson::Value& value);

// Record field readers: a string member by its leading integer, a JSON
// number by the rule below; false (field untouched) for a missing member and
// for null, bools, objects and arrays.
bool readIntField(const rapidjson::Value& object, const char* key, int32_t& field);
// A string member copied; any other kind, or a missing member, leaves the field.
bool readTextField(const rapidjson::Value& object, const char* key, std::string& field);

// A JSON number as int32 under the records' rules: an integer keeps its low
// 32 bits, a fraction is truncated and saturated. False for anything else.
bool jsonNumberToInt32(const rapidjson::Value& value, int32_t& out);

// The one success test of every answer: "errorCode" is a JSON integer 0, or
// a string of an optional sign and ASCII digits whose value is 0.
bool isCleanZeroErrorCode(const rapidjson::Value& root);

}  // namespace challenge
