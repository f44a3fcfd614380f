/*
 * Both checks compare bytes with fixed ASCII ranges, so a slash, a space or any byte of a UTF-8
 * accented letter rejects the whole name.
 */
#include "app/PlainName.h"

namespace {

constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxFileNameLength = 128;

bool isIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool isPlainId(const std::string& text) {
  if (text.empty() || text.size() > kMaxIdLength) return false;
  for (char c : text) {
    if (!isIdChar(c)) return false;
  }
  return true;
}

bool isPlainFileName(const std::string& text) {
  // Testing for empty first keeps text[0] meaningful; ".." fails, "a..b" passes.
  if (text.empty() || text.size() > kMaxFileNameLength || text[0] == '.') return false;
  for (char c : text) {
    if (!isIdChar(c) && c != '.') return false;
  }
  return true;
}
