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

// A scalar, or the opening of a container; the caller walks the container.
void writeScalar(Writer& writer, const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      writer.Null();
      return;
    case rapidjson::kFalseType:
      writer.Bool(false);
      return;
    case rapidjson::kTrueType:
      writer.Bool(true);
      return;
    case rapidjson::kStringType:
      writer.String(value.GetString(), value.GetStringLength());
      return;
    case rapidjson::kNumberType:
      // The same choice of form as the document's own writer makes.
      if (value.IsDouble()) {
        writer.Double(value.GetDouble());
      } else if (value.IsInt()) {
        writer.Int(value.GetInt());
      } else if (value.IsUint()) {
        writer.Uint(value.GetUint());
      } else if (value.IsInt64()) {
        writer.Int64(value.GetInt64());
      } else {
        writer.Uint64(value.GetUint64());
      }
      return;
    case rapidjson::kObjectType:
    case rapidjson::kArrayType:
      return;
  }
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
  auto enter = [&](const rapidjson::Value& value) {
    if (value.IsObject()) {
      writer.StartObject();
      open.push_back({&value, 0});
    } else if (value.IsArray()) {
      writer.StartArray();
      open.push_back({&value, 0});
    } else {
      writeScalar(writer, value);
    }
  };
  enter(root);
  while (!open.empty()) {
    Open& top = open.back();
    const rapidjson::Value& container = *top.container;
    if (container.IsObject()) {
      if (top.next == container.MemberCount()) {
        writer.EndObject(container.MemberCount());
        open.pop_back();
        continue;
      }
      const auto member = container.MemberBegin() + top.next;
      ++top.next;
      writer.Key(member->name.GetString(), member->name.GetStringLength());
      enter(member->value);  // may grow `open`: `top` is not used after this
    } else {
      if (top.next == container.Size()) {
        writer.EndArray(container.Size());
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
