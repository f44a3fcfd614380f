/*
 * Builds the staff-pages request URL and picks the page URLs out of the parsed answer.
 */
#include "score/StaffPagesAnswer.h"

#include <cstdio>

#include "app/ServiceSettings.h"
#include "challenge/JsonMember.h"
#include "engine/base/Value.h"

std::string staffPagesUrl(const std::string& puId) {
  char query[32];
  // The prefix takes 6 characters and an int at most 11, so 32 bytes hold the query with its
  // terminator.
  std::snprintf(query, sizeof query, "?puId=%d", engine::leadingInt(puId));
  return ServiceSettings::baseAddress() + "/song/pu" + query;
}

bool readStaffPageUrls(const rapidjson::Value& answer, std::vector<std::string>& urls) {
  // Emptied first, so a refused answer leaves no URLs from an earlier one.
  urls.clear();
  if (!answer.IsObject() || !challenge::isCleanZeroErrorCode(answer)) return false;
  const rapidjson::Value* imgs = challenge::findMember(challenge::objectMember(answer, "pu"), "imgs");
  if (!imgs || !imgs->IsArray()) return false;
  for (const rapidjson::Value& img : imgs->GetArray()) {
    if (img.IsString()) urls.emplace_back(img.GetString(), img.GetStringLength());
  }
  return !urls.empty();
}
