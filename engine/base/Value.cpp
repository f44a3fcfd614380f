/*
 * Converts a loosely typed scalar to int, bool, double or text, and compares two of them. Each
 * accessor switches on the stored type and leaves string parsing to the leading-number helpers,
 * which read a numeric prefix and ignore what follows. Conversions never fail: text without a
 * number gives 0, and numbers outside the int range saturate.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

// The white space strtol would skip in the C locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the digits of a leading number start: after white space and an
// optional sign.
size_t skipSpaceAndSign(const std::string& text, bool& negative) {
  // Takes at most one sign: "  -12" gives index 3 and negative, while "+-5" stops at the '-',
  // where callers find no digit and return 0.
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

}  // namespace

int saturatingInt(double value) {
  // Casting NaN or an out-of-range double to int is undefined, so those cases are settled before
  // the cast, which truncates toward zero: -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int leadingInt(const std::string& text) {
  bool negative = false;
  size_t i = skipSpaceAndSign(text, negative);
  // Accumulate as a magnitude capped just past the int range, so any number
  // of digits saturates without overflowing.
  const int64_t cap = static_cast<int64_t>(INT_MAX) + 1;
  // "12abc" gives 12 and "3.9" gives 3. The cap, 2147483648, is exactly the magnitude of INT_MIN,
  // so "-99999999999" ends at INT_MIN, and the same digits without the sign are cut to INT_MAX
  // below.
  int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > cap) magnitude = cap;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX) return INT_MAX;
  return static_cast<int>(signedValue);
}

double leadingDouble(const std::string& text) {
  bool negative = false;
  const size_t start = skipSpaceAndSign(text, negative);
  // Only plain decimal numbers count: "inf", "nan" and hex are not numbers
  // in loosely typed data.
  const bool digitFirst = start < text.size() && isDigit(text[start]);
  // Accepts ".5" but not a lone ".". Hex text such as "0x1F" passes the digit test, yet only its
  // "0" is read.
  const bool pointFirst = start + 1 < text.size() && text[start] == '.' && isDigit(text[start + 1]);
  if (!digitFirst && !pointFirst) return 0;

  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  double value = 0;
  // from_chars takes no leading '+', which is why the sign was skipped beforehand and is applied
  // at the end. "-2.5e3x" is read as 2500 and returned as -2500.
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; strtod gives infinity or zero.
    value = std::strtod(std::string(first, result.ptr).c_str(), nullptr);
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

std::string shortestText(double value) {
  char buffer[64];
  // Gives the shortest digits that read back as the same double: 0.1 gives "0.1" and 1.0 gives
  // "1". The longest result has 24 characters, well within the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int Value::asInt() const {
  switch (type_) {
    case Type::Null: return 0;
    case Type::Bool: return bool_ ? 1 : 0;
    case Type::Int: return int_;
    case Type::Double: return saturatingInt(double_);
    // The text "true" gives 0 here, although a Bool true gives 1.
    case Type::String: return leadingInt(string_);
  }
  return 0;
}

bool Value::asBool() const {
  switch (type_) {
    case Type::Null: return false;
    case Type::Bool: return bool_;
    case Type::Int: return int_ != 0;
    case Type::Double: return double_ != 0;
    // An exact match on two spellings: "0.0" and "False" both count as true.
    case Type::String: return string_ != "0" && string_ != "false";
  }
  return false;
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Null: return 0;
    case Type::Bool: return bool_ ? 1 : 0;
    case Type::Int: return int_;
    case Type::Double: return double_;
    case Type::String: return leadingDouble(string_);
  }
  return 0;
}

std::string Value::asString() const {
  switch (type_) {
    case Type::Null: return "";
    case Type::Bool: return bool_ ? "true" : "false";
    case Type::Int: return std::to_string(int_);
    case Type::Double: return shortestText(double_);
    case Type::String: return string_;
  }
  return "";
}

bool Value::operator==(const Value& other) const {
  // No conversion across types: Int 1 and Double 1.0 are unequal. A Double holding NaN is unequal
  // even to itself.
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return bool_ == other.bool_;
    case Type::Int: return int_ == other.int_;
    case Type::Double: return double_ == other.double_;
    case Type::String: return string_ == other.string_;
  }
  return false;
}

}  // namespace engine
