/*
 * Makes the shown period line from two date-time texts. periodDateText cuts month and day out by
 * character position through utf8Substring, which steps by lead byte so that multi-byte characters
 * stay whole.
 */
#include "challenge/PeriodDateText.h"

#include <cstdio>
#include <vector>

#include "engine/base/Value.h"

namespace {

// How many bytes a character claims from its lead byte.
size_t claimedBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 7;
}

constexpr size_t kBareDateBytes = 10;

}  // namespace

std::string utf8Substring(const std::string& text, int from, int to) {
  // The negative test comes before the cast, which would turn a negative `to` into a huge size.
  if (from > to || to < 0 || text.size() < static_cast<size_t>(to)) return {};
  // Start offsets of the characters up to `to`; the text's end closes the last.
  std::vector<size_t> starts;
  // Collects one start more than `to`, which serves as the end offset: for 5 to 7 in "2024-05-06
  // 08:00:00" the cut is "05".
  for (size_t at = 0; at < text.size() && starts.size() <= static_cast<size_t>(to);) {
    starts.push_back(at);
    at += claimedBytes(static_cast<unsigned char>(text[at]));
  }
  if (starts.size() < static_cast<size_t>(to)) return {};
  if (from < 0) from = 0;
  if (from == to) return {};
  const size_t begin = starts[static_cast<size_t>(from)];
  const size_t end = static_cast<size_t>(to) < starts.size() ? starts[static_cast<size_t>(to)] : text.size();
  return text.substr(begin, end - begin);
}

std::optional<std::string> periodDateText(const std::string& beginTime, const std::string& endTime) {
  if (beginTime.size() <= kBareDateBytes || endTime.size() <= kBareDateBytes) return std::nullopt;
  const auto number = [](const std::string& time, int from, int to) {
    return engine::leadingInt(utf8Substring(time, from, to));
  };
  // Four numbers of up to 11 characters and 17 bytes of other UTF-8 text need at most 62 bytes
  // with the terminator.
  char text[96];
  std::snprintf(text, sizeof text, "%d月%d日 至 %d月%d日", number(beginTime, 5, 7), number(beginTime, 8, 10),
                number(endTime, 5, 7), number(endTime, 8, 10));
  return std::string(text);
}
