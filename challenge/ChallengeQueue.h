#pragma once

// The stored forms of the challenge client's per-user state: the queue of
// finish results that still have to reach the service, and the best practice
// stars. Pure text functions, so the stored format is pinned in one place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace challenge {

struct QueueRecord {
  int32_t challengeId = 0;
  int32_t score = 0;
};

// "challenge" + user id, e.g. challenge1001, or challenge-1 when logged out.
std::string queueKey(int32_t userId);
// "practiceStar" + user id + "_" + song key + "_" + segment, e.g. practiceStar1001_42_3.
std::string practiceStarKey(int32_t userId, const std::string& songKey, int32_t segment);

// "5120:3880" for run 5120 with score 3880.
std::string formatRecord(int32_t challengeId, int32_t score);
// A record split at ":" with empty pieces dropped is usable when it gives at
// least two pieces; id and score are the leading integers of the first two.
std::optional<QueueRecord> parseRecord(const std::string& record);
// The stored text split at ";" with empty pieces dropped, keeping only the
// usable records (each unusable one is logged and dropped, so it cannot block
// the records behind it).
std::vector<std::string> parseQueueText(const std::string& text);
// The records joined with ";", no leading or trailing separator.
std::string joinQueue(const std::vector<std::string>& records);

}  // namespace challenge
