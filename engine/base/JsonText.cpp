#include "engine/base/JsonText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The reader refuses an exponent past 308 as a number too big, but takes
// 2e308 to 9e308 (and their like) as infinity, which no writer can write
// back: a text stored from such a document would be cut off where it stands.
bool holdsNumberPastDoubleRange(const rapidjson::Value& root) {
  std::vector<const rapidjson::Value*> pending{&root};
  while (!pending.empty()) {
    const rapidjson::Value& value = *pending.back();
    pending.pop_back();
    if (value.IsDouble() && !std::isfinite(value.GetDouble())) return true;
    if (value.IsArray()) {
      for (const rapidjson::Value& element : value.GetArray()) pending.push_back(&element);
    } else if (value.IsObject()) {
      for (const auto& member : value.GetObject()) pending.push_back(&member.value);
    }
  }
  return false;
}

}  // namespace

bool parseJsonText(rapidjson::Document& document, const std::string& text, std::string* reason) {
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    if (reason) *reason = rapidjson::GetParseError_En(document.GetParseError());
    return false;
  }
  // Only a NUL can end a successful parse before the end of the text: JSON
  // allows none inside a value.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
    document.SetNull();
    if (reason) *reason = "bytes after the root value";
    return false;
  }
  if (holdsNumberPastDoubleRange(document)) {
    document.SetNull();
    if (reason) *reason = rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig);
    return false;
  }
  return true;
}

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes a scalar, or opens a container. False when the writer refuses the
// value (a number that is not finite).
bool begin(Writer& out, const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType: return out.Null();
    case rapidjson::kFalseType: return out.Bool(false);
    case rapidjson::kTrueType: return out.Bool(true);
    case rapidjson::kStringType: return out.String(value.GetString(), value.GetStringLength(), true);
    case rapidjson::kObjectType: return out.StartObject();
    case rapidjson::kArrayType: return out.StartArray();
    case rapidjson::kNumberType: break;
  }
  if (value.IsInt64()) return out.Int64(value.GetInt64());
  if (value.IsUint64()) return out.Uint64(value.GetUint64());
  return out.Double(value.GetDouble());
}

}  // namespace

std::string writeJsonValue(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  Writer out(buffer);
  // The containers being written, each with the index of its next element.
  struct Open {
    const rapidjson::Value* value;
    rapidjson::SizeType next;
  };
  std::vector<Open> stack;
  auto enter = [&](const rapidjson::Value& v) {
    if (!begin(out, v)) return false;
    if (v.IsObject() || v.IsArray()) stack.push_back({&v, 0});
    return true;
  };
  // Like the document's own writer, the text ends where the writer refuses a value.
  bool writing = enter(value);
  while (writing && !stack.empty()) {
    const rapidjson::Value& container = *stack.back().value;
    const rapidjson::SizeType i = stack.back().next++;
    const rapidjson::Value* child = nullptr;
    if (container.IsArray()) {
      if (i < container.Size()) child = &container[i];
    } else if (i < container.MemberCount()) {
      const auto member = container.MemberBegin() + i;
      out.Key(member->name.GetString(), member->name.GetStringLength(), true);
      child = &member->value;
    }
    if (!child) {
      writing = container.IsArray() ? out.EndArray() : out.EndObject();
      stack.pop_back();
    } else {
      writing = enter(*child);
    }
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
