#pragma once

#include <optional>
#include <string>

// The characters of a UTF-8 text whose index i satisfies from <= i < to. A
// character is a lead byte and the bytes its value claims (a stray
// continuation byte leads a two-byte character, a character cut short ends
// with the text). Empty when from > to, or when the text has fewer than `to`
// bytes or fewer than `to` characters.
std::string utf8Substring(const std::string& text, int from, int to);

// "5月6日 至 5月12日" from the period's start and end texts, which begin with
// a year-month-day date ("2024-05-06 08:00:00"); nothing when either is 10
// bytes long or shorter, so a bare date leaves the shown line as it was.
std::optional<std::string> periodDateText(const std::string& beginTime, const std::string& endTime);
