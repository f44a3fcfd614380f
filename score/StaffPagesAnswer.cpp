#include "score/StaffPagesAnswer.h"

#include <cstdio>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/ServiceSettings.h"
#include "challenge/JsonMember.h"
#include "engine/base/Value.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A scalar; containers are walked by the caller. False when the writer
// refuses the value (a number that is not finite).
bool writeScalar(Writer& writer, const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return writer.Null();
    case rapidjson::kFalseType:
      return writer.Bool(false);
    case rapidjson::kTrueType:
      return writer.Bool(true);
    case rapidjson::kStringType:
      return writer.String(value.GetString(), value.GetStringLength());
    case rapidjson::kNumberType:
      // The same choice of form as the document's own writer makes.
      if (value.IsDouble()) return writer.Double(value.GetDouble());
      if (value.IsInt()) return writer.Int(value.GetInt());
      if (value.IsUint()) return writer.Uint(value.GetUint());
      if (value.IsInt64()) return writer.Int64(value.GetInt64());
      return writer.Uint64(value.GetUint64());
    case rapidjson::kObjectType:
    case rapidjson::kArrayType:
      break;
  }
  return true;
}

struct Open {
  const rapidjson::Value* container;
  rapidjson::SizeType next;
};

}  // namespace

std::string staffPagesUrl(const std::string& puId) {
  char query[32];
  std::snprintf(query, sizeof query, "?puId=%d", engine::leadingInt(puId));
  return ServiceSettings::baseAddress() + "/song/pu" + query;
}

std::string compactJsonText(const rapidjson::Value& root) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  std::vector<Open> open;
  // Like the document's own writer, the text ends where the writer refuses a value.
  bool writing = true;
  auto enter = [&](const rapidjson::Value& value) {
    if (value.IsObject() || value.IsArray()) {
      writing = value.IsObject() ? writer.StartObject() : writer.StartArray();
      open.push_back({&value, 0});
    } else {
      writing = writeScalar(writer, value);
    }
  };
  enter(root);
  while (writing && !open.empty()) {
    Open& top = open.back();
    const rapidjson::Value& container = *top.container;
    if (container.IsObject()) {
      if (top.next == container.MemberCount()) {
        writing = writer.EndObject(container.MemberCount());
        open.pop_back();
        continue;
      }
      const auto member = container.MemberBegin() + top.next;
      ++top.next;
      if (!writer.Key(member->name.GetString(), member->name.GetStringLength())) break;
      enter(member->value);  // may grow `open`: `top` is not used after this
    } else {
      if (top.next == container.Size()) {
        writing = writer.EndArray(container.Size());
        open.pop_back();
        continue;
      }
      const rapidjson::Value& element = container[top.next];
      ++top.next;
      enter(element);
    }
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool readStaffPageUrls(const rapidjson::Value& answer, std::vector<std::string>& urls) {
  urls.clear();
  if (!answer.IsObject() || !challenge::isCleanZeroErrorCode(answer)) return false;
  const rapidjson::Value* imgs = challenge::findMember(challenge::objectMember(answer, "pu"), "imgs");
  if (!imgs || !imgs->IsArray()) return false;
  for (const rapidjson::Value& img : imgs->GetArray()) {
    if (img.IsString()) urls.emplace_back(img.GetString(), img.GetStringLength());
  }
  return !urls.empty();
}
