#pragma once

// The challenge service's request texts: URLs, compact JSON bodies and tags.
// Pure functions, so each request's exact bytes are checked without a host.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace challenge {

// Tags the answer handlers dispatch on. An upload's tag is its challenge id.
constexpr char kTagInfo[] = "challengeInfo";
constexpr char kTagSummary[] = "challengeSummary";
constexpr char kTagEnter[] = "challengeEnter";
constexpr char kTagFinish[] = "challengeFinish";
constexpr char kTagFail[] = "challengeFAIL";
constexpr char kTagResurgence[] = "challengeResurgence";
constexpr char kTagReward[] = "challengeReward";

constexpr char kPathInfo[] = "/song/challenge";
constexpr char kPathSummary[] = "/song/challenge/summary";
constexpr char kPathEnter[] = "/song/challenge/enter";
constexpr char kPathFinish[] = "/song/challenge/finished";
constexpr char kPathFail[] = "/song/challenge/failed";
constexpr char kPathResurgence[] = "/song/challenge/resurgence";
constexpr char kPathReward[] = "/song/challenge/reward";

// The instrument the summary is asked for.
constexpr int32_t kSummaryInstrument = 32;
// GETs are cached this long by the host; POSTs time out after this long.
constexpr float kCacheSeconds = 60.0f;
constexpr float kTimeOutSeconds = 60.0f;

std::string infoUrl(const std::string& base, int32_t songId);
std::string summaryUrl(const std::string& base);
std::string postUrl(const std::string& base, const char* path);

// {"summaryId"?, "props":[...], "userId", "songId", "cost"}: "summaryId" only
// when a summary is held; "props" always, possibly empty.
std::string enterBody(std::optional<int32_t> summaryId, const std::vector<int32_t>& propIds, int32_t userId,
                      int32_t songId, int32_t cost);
// {"userId","challengeId","score"}: finish, fail and upload.
std::string scoreBody(int32_t userId, int32_t challengeId, int32_t score);
// {"userId","challengeId","cost"}
std::string resurgenceBody(int32_t userId, int32_t challengeId, int32_t cost);
// {"type"}: escaped by the writer, whatever the caller passes.
std::string rewardBody(const std::string& type);

// An upload's tag: the challenge id in signed decimal.
std::string uploadTag(int32_t challengeId);

}  // namespace challenge
