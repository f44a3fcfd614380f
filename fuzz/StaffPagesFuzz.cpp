// Feeds one arbitrary body to what the score views take from a "/song/pu"
// answer: the page URLs, and the compact text they store, which must be the
// very bytes the document's own (recursive) writer gives. Inputs are short
// enough for that writer's recursion.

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
  answer.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
  if (answer.HasParseError()) return 0;

  std::vector<std::string> urls;
  if (readStaffPageUrls(answer, urls) && urls.empty()) std::abort();

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  answer.Accept(writer);
  if (engine::writeJsonValue(answer) != std::string(buffer.GetString(), buffer.GetSize())) std::abort();
  return 0;
}
