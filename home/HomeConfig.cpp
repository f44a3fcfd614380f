/*
 * Reads three host JSON texts into plain home records: tips, ads and the guide. Each reader parses
 * the text, checks the shape it needs and copies the members out through configText, so the
 * results do not depend on the parsed document. A text of the wrong shape gives an empty result
 * and not an error, while a single odd member just reads as empty.
 */
#include "home/HomeConfig.h"

#include <rapidjson/document.h>

#include "challenge/JsonMember.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"

namespace {

// The member as a text: a string's bytes, an integer's decimal text, else
// (missing or another kind) the empty text.
std::string configText(const rapidjson::Value& object, const char* key, const char* what) {
  const rapidjson::Value* member = challenge::findMember(object, key);
  // A missing member is silent; only one of another kind, such as a boolean or a fraction, is
  // logged.
  if (!member) return std::string();
  // The explicit length keeps text that contains a zero byte whole.
  if (member->IsString()) return std::string(member->GetString(), member->GetStringLength());
  if (member->IsInt64()) return std::to_string(member->GetInt64());
  // Reached only by integers above the signed 64-bit range, so large ids keep all their digits.
  if (member->IsUint64()) return std::to_string(member->GetUint64());
  engine::log("%s: \"%s\" is not a text; read as empty", what, key);
  return std::string();
}

// The root object of a configuration text, or false with a log line.
bool parseObject(const std::string& json, rapidjson::Document& document, const char* what) {
  if (json.empty()) {
    engine::log("%s: empty; left out", what);
    return false;
  }
  // A host text of any depth is read without exhausting the stack.
  std::string reason;
  if (!engine::parseJsonText(document, json, &reason)) {
    engine::log("%s: not JSON (%zu bytes, %s); left out", what, json.size(), reason.c_str());
    return false;
  }
  if (!document.IsObject()) {
    engine::log("%s: not a JSON object; left out", what);
    return false;
  }
  return true;
}

// The array "home" of the root, or null with a log line.
const rapidjson::Value* homeArray(const rapidjson::Value& root, const char* what) {
  // The returned pointer leads into the caller's document and is valid only as long as that lives.
  const rapidjson::Value* home = challenge::findMember(root, "home");
  if (!home || !home->IsArray()) {
    engine::log("%s: no array \"home\"; left out", what);
    return nullptr;
  }
  return home;
}

}  // namespace

HomeTips readHomeTips(const std::string& json) {
  constexpr const char* what = "system tips";
  rapidjson::Document document;
  if (!parseObject(json, document, what)) return {};
  const rapidjson::Value* home = homeArray(document, what);
  // An empty array is an ordinary case with no tip, so it is not logged.
  if (!home || home->Empty()) return {};
  // Only the first element is read; later ones are ignored.
  const rapidjson::Value& first = (*home)[0];
  if (!first.IsObject()) {
    engine::log("%s: \"home\"[0] is not an object; left out", what);
    return {};
  }
  return {configText(first, "title", what), configText(first, "link", what)};
}

std::vector<HomeAd> readHomeAds(const std::string& json) {
  constexpr const char* what = "system ads";
  constexpr size_t kShortestParsed = 6;
  // Returns before parseObject, so an empty or very short text gives no ads and no log line.
  if (json.size() < kShortestParsed) return {};
  rapidjson::Document document;
  if (!parseObject(json, document, what)) return {};
  const rapidjson::Value* home = homeArray(document, what);
  if (!home) return {};
  std::vector<HomeAd> ads;
  for (const rapidjson::Value& element : home->GetArray()) {
    if (!element.IsObject()) {
      engine::log("%s: an element of \"home\" is not an object; skipped", what);
      // One bad element costs only itself; the ads around it keep their order.
      continue;
    }
    ads.push_back({configText(element, "title", what), configText(element, "link", what),
                   configText(element, "img", what)});
  }
  return ads;
}

// nullopt means the guide as a whole was unusable. A returned guide can still have empty fields,
// since only "music", "song" and "courseId" must be there.
std::optional<HomeGuide> readHomeGuide(const std::string& json) {
  constexpr const char* what = "config guide";
  rapidjson::Document document;
  if (!parseObject(json, document, what)) return std::nullopt;
  const rapidjson::Value* music = challenge::findMember(document, "music");
  const rapidjson::Value* song = challenge::findMember(document, "song");
  // For "courseId" presence is enough here: a value that is not a text or an integer is logged
  // below and read as empty.
  if (!music || !song || !challenge::hasMember(document, "courseId")) {
    engine::log("%s: \"music\", \"song\" or \"courseId\" missing; not read", what);
    return std::nullopt;
  }
  if (!music->IsObject() || !song->IsObject()) {
    engine::log("%s: \"music\" or \"song\" is not an object; not read", what);
    return std::nullopt;
  }
  HomeGuide guide;
  guide.title = configText(*music, "title", what);
  guide.detail = configText(*music, "detail", what);
  guide.image = configText(*music, "img_url", what);
  guide.video = configText(*music, "v_m3u8", what);
  // The fallback applies when "v_m3u8" is missing, empty or not a text; if both fail, video stays
  // empty.
  if (guide.video.empty()) guide.video = configText(*music, "v_normal", what);
  guide.songId = configText(*song, "id", what);
  guide.songName = configText(*song, "name", what);
  guide.songAudio = configText(*song, "digital_audio", what);
  guide.songPuId = configText(*song, "pu_id", what);
  guide.courseId = configText(document, "courseId", what);
  return guide;
}
