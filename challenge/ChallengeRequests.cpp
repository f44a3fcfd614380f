/*
 * Builds the URLs, JSON bodies and upload tags for the challenge service. The body functions share
 * one helper that opens and closes the object around a callback, so each supplies just its
 * members, in the order they are to appear in the text. No state is kept between calls.
 */
#include "challenge/ChallengeRequests.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace challenge {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The callback writes keys and values in turn. The outer braces are handled here, so it must close
// whatever nested array or object it opens.
template <class Fill>
std::string compactObject(Fill fill) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  fill(writer);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void intMember(Writer& writer, const char* name, int32_t value) {
  writer.Key(name);
  writer.Int(value);
}

}  // namespace

std::string infoUrl(const std::string& base, int32_t songId) {
  return base + kPathInfo + "?songId=" + std::to_string(songId);
}

std::string summaryUrl(const std::string& base) {
  return base + kPathSummary + "?instrument=" + std::to_string(kSummaryInstrument);
}

std::string postUrl(const std::string& base, const char* path) { return base + path; }

std::string enterBody(std::optional<int32_t> summaryId, const std::vector<int32_t>& propIds, int32_t userId,
                      int32_t songId, int32_t cost) {
  // Without a summary, with no props, user 7, song 42 and cost 5, the text is
  // {"props":[],"userId":7,"songId":42,"cost":5}.
  return compactObject([&](Writer& writer) {
    if (summaryId) intMember(writer, "summaryId", *summaryId);
    writer.Key("props");
    writer.StartArray();
    for (int32_t id : propIds) writer.Int(id);
    writer.EndArray();
    intMember(writer, "userId", userId);
    intMember(writer, "songId", songId);
    intMember(writer, "cost", cost);
  });
}

std::string scoreBody(int32_t userId, int32_t challengeId, int32_t score) {
  return compactObject([&](Writer& writer) {
    intMember(writer, "userId", userId);
    intMember(writer, "challengeId", challengeId);
    intMember(writer, "score", score);
  });
}

std::string resurgenceBody(int32_t userId, int32_t challengeId, int32_t cost) {
  return compactObject([&](Writer& writer) {
    intMember(writer, "userId", userId);
    intMember(writer, "challengeId", challengeId);
    intMember(writer, "cost", cost);
  });
}

std::string rewardBody(const std::string& type) {
  return compactObject([&](Writer& writer) {
    writer.Key("type");
    // The explicit length makes the writer escape a zero byte inside the text instead of ending
    // there.
    writer.String(type.data(), static_cast<rapidjson::SizeType>(type.size()));
  });
}

std::string uploadTag(int32_t challengeId) { return std::to_string(challengeId); }

}  // namespace challenge
