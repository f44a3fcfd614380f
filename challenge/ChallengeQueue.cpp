/*
 * Converts queued challenge results to one text and back, and builds the per-user keys. Records
 * are "id:score" joined by semicolons, such as "12:300;15:90". parseQueueText uses parseRecord
 * only to test each piece and keeps the piece's own text, which joinQueue can join again.
 */
#include "challenge/ChallengeQueue.h"

#include "engine/base/Value.h"
#include "engine/base/Log.h"

namespace challenge {
namespace {

constexpr char kQueueKeyPrefix[] = "challenge";
constexpr char kStarKeyPrefix[] = "practiceStar";
constexpr char kRecordSeparator = ';';
constexpr char kFieldSeparator = ':';

std::vector<std::string> splitDroppingEmpty(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The bound includes text.size(), where the last round finds nothing and ends the loop. Thus
  // "12:300;;15:90;" gives two pieces and an empty text none.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::string queueKey(int32_t userId) { return kQueueKeyPrefix + std::to_string(userId); }

std::string practiceStarKey(int32_t userId, const std::string& songKey, int32_t segment) {
  return kStarKeyPrefix + std::to_string(userId) + "_" + songKey + "_" + std::to_string(segment);
}

std::string formatRecord(int32_t challengeId, int32_t score) {
  return std::to_string(challengeId) + kFieldSeparator + std::to_string(score);
}

std::optional<QueueRecord> parseRecord(const std::string& record) {
  const std::vector<std::string> pieces = splitDroppingEmpty(record, kFieldSeparator);
  // "12:" has one piece and is refused; in "12:300:7" the third piece is ignored.
  if (pieces.size() < 2) return std::nullopt;
  return QueueRecord{engine::leadingInt(pieces[0]), engine::leadingInt(pieces[1])};
}

std::vector<std::string> parseQueueText(const std::string& text) {
  std::vector<std::string> records;
  for (std::string& piece : splitDroppingEmpty(text, kRecordSeparator)) {
    if (!parseRecord(piece)) {
      engine::log("ChallengeManager: unusable queued result \"%s\" dropped", piece.c_str());
      continue;
    }
    records.push_back(std::move(piece));
  }
  return records;
}

std::string joinQueue(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) {
    // The separator goes only between records, so an empty queue gives an empty text.
    if (!text.empty()) text += kRecordSeparator;
    text += record;
  }
  return text;
}

}  // namespace challenge
