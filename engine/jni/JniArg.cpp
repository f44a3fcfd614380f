/*
 * Describes and compares typed call arguments, and checks them against JNI method descriptors.
 * parseJniSignature turns a descriptor into parameter and result types, and jniArgFits then tests
 * one argument against one such type. Only int, float, boolean, long, String and void are
 * understood; another type makes the whole parse fail.
 */
#include "engine/jni/JniArg.h"

#include <cstdio>

namespace engine {

JniArg JniArg::nullText() { return JniArg(); }

std::string JniArg::describe() const {
  char buffer[48];
  switch (kind_) {
    case Kind::Int:
      return std::to_string(int_);
    case Kind::Float:
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(float_));
      return buffer;
    case Kind::Bool:
      return bool_ ? "true" : "false";
    case Kind::Long:
      // The suffix tells a long from an int: 5L against 5.
      return std::to_string(long_) + "L";
    case Kind::Text:
      return "\"" + text_ + "\"";
    case Kind::NullText:
      return "null";
  }
  return "?";
}

bool JniArg::operator==(const JniArg& other) const {
  // Kinds never mix, so int 1 differs from long 1, and null text from empty text.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Int:
      return int_ == other.int_;
    case Kind::Float:
      // Plain float comparison: NaN does not equal itself, and 0 equals -0.
      return float_ == other.float_;
    case Kind::Bool:
      return bool_ == other.bool_;
    case Kind::Long:
      return long_ == other.long_;
    case Kind::Text:
      return text_ == other.text_;
    case Kind::NullText:
      return true;
  }
  return false;
}

namespace {

constexpr std::string_view kStringDescriptor = "Ljava/lang/String;";

// Reads one type at pos and advances past it.
std::optional<JniType> readType(std::string_view descriptor, size_t& pos) {
  if (pos >= descriptor.size()) return std::nullopt;
  switch (descriptor[pos]) {
    case 'I':
      ++pos;
      return JniType::Int;
    case 'F':
      ++pos;
      return JniType::Float;
    case 'Z':
      ++pos;
      return JniType::Bool;
    case 'J':
      ++pos;
      return JniType::Long;
    case 'V':
      ++pos;
      return JniType::Void;
    case 'L':
      if (descriptor.substr(pos, kStringDescriptor.size()) == kStringDescriptor) {
        pos += kStringDescriptor.size();
        return JniType::String;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<JniSignature> parseJniSignature(std::string_view descriptor) {
  if (descriptor.empty() || descriptor[0] != '(') return std::nullopt;
  JniSignature signature;
  size_t pos = 1;
  while (pos < descriptor.size() && descriptor[pos] != ')') {
    const std::optional<JniType> type = readType(descriptor, pos);
    // readType accepts V anywhere, so void as a parameter is refused here.
    if (!type || *type == JniType::Void) return std::nullopt;
    signature.parameters.push_back(*type);
  }
  if (pos >= descriptor.size()) return std::nullopt;
  ++pos;  // ')'
  const std::optional<JniType> result = readType(descriptor, pos);
  // Text left after the result type also fails the parse.
  if (!result || pos != descriptor.size()) return std::nullopt;
  signature.result = *result;
  return signature;
}

// Kinds must match exactly, with no widening: an int does not fit a long.
bool jniArgFits(const JniArg& arg, JniType type) {
  switch (type) {
    case JniType::Int:
      return arg.kind() == JniArg::Kind::Int;
    case JniType::Float:
      return arg.kind() == JniArg::Kind::Float;
    case JniType::Bool:
      return arg.kind() == JniArg::Kind::Bool;
    case JniType::Long:
      return arg.kind() == JniArg::Kind::Long;
    case JniType::String:
      return arg.kind() == JniArg::Kind::Text || arg.kind() == JniArg::Kind::NullText;
    case JniType::Void:
      return false;
  }
  return false;
}

}  // namespace engine
