// Feeds one arbitrary body to what the score views take from a "/song/pu"
// answer, read as the request layer reads it: the page URLs, and the compact
// text they store, which must parse again and be the very bytes the
// document's own (recursive) writer gives. Inputs are short enough for that
// writer's recursion.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/JsonText.h"
#include "score/StaffPagesAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rapidjson::Document answer;
  if (!engine::parseJsonText(answer, std::string(reinterpret_cast<const char*>(data), size))) return 0;

  std::vector<std::string> urls;
  if (readStaffPageUrls(answer, urls) && urls.empty()) std::abort();

  const std::string stored = engine::writeJsonValue(answer);
  rapidjson::Document again;
  if (!engine::parseJsonText(again, stored)) std::abort();

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  answer.Accept(writer);
  if (stored != std::string(buffer.GetString(), buffer.GetSize())) std::abort();
  return 0;
}
