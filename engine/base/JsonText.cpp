#include "engine/base/JsonText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <vector>

namespace engine {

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
  return true;
}

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes a scalar, or opens a container and returns true.
bool open(Writer& out, const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType: out.Null(); return false;
    case rapidjson::kFalseType: out.Bool(false); return false;
    case rapidjson::kTrueType: out.Bool(true); return false;
    case rapidjson::kStringType: out.String(value.GetString(), value.GetStringLength(), true); return false;
    case rapidjson::kObjectType: out.StartObject(); return true;
    case rapidjson::kArrayType: out.StartArray(); return true;
    case rapidjson::kNumberType: break;
  }
  if (value.IsInt64()) {
    out.Int64(value.GetInt64());
  } else if (value.IsUint64()) {
    out.Uint64(value.GetUint64());
  } else {
    out.Double(value.GetDouble());
  }
  return false;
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
  if (open(out, value)) stack.push_back({&value, 0});
  while (!stack.empty()) {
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
      if (container.IsArray()) {
        out.EndArray();
      } else {
        out.EndObject();
      }
      stack.pop_back();
    } else if (open(out, *child)) {
      stack.push_back({child, 0});
    }
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine
