#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The plain C++ values that cross the JNI bridge: the argument and result
// types the host's static methods use. Constructors are exact on purpose, so a
// call site that passes a double or an unsigned value does not compile rather
// than reaching the host as the wrong Java type.
class JniArg {
 public:
  enum class Kind { Int, Float, Bool, Long, Text, NullText };

  JniArg(int32_t value) : kind_(Kind::Int), int_(value) {}
  JniArg(float value) : kind_(Kind::Float), float_(value) {}
  JniArg(bool value) : kind_(Kind::Bool), bool_(value) {}
  JniArg(int64_t value) : kind_(Kind::Long), long_(value) {}
  JniArg(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}
  JniArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
  // A Java null where a string is expected; only scripted hosts produce it,
  // as an unusual result. Read back it is "".
  static JniArg nullText();

  Kind kind() const { return kind_; }
  int32_t asInt() const { return int_; }
  float asFloat() const { return float_; }
  bool asBool() const { return bool_; }
  int64_t asLong() const { return long_; }
  const std::string& asText() const { return text_; }

  // For logs and test messages: 5, 1.5, true, 7L, "text", null.
  std::string describe() const;

  bool operator==(const JniArg& other) const;
  bool operator!=(const JniArg& other) const { return !(*this == other); }

 private:
  JniArg() = default;

  Kind kind_ = Kind::NullText;
  int32_t int_ = 0;
  float float_ = 0.0f;
  bool bool_ = false;
  int64_t long_ = 0;
  std::string text_;
};

inline std::ostream& operator<<(std::ostream& out, const JniArg& arg) {
  return out << arg.describe();
}

using JniArgs = std::vector<JniArg>;

// The Java types the bridge speaks: int, float, boolean, long, String, void.
enum class JniType { Int, Float, Bool, Long, String, Void };

struct JniSignature {
  std::vector<JniType> parameters;
  JniType result = JniType::Void;
};

// Parses a method descriptor such as "(JLjava/lang/String;)J". Any type other
// than the six above (arrays, other classes, double...) gives nullopt: the
// bridge cannot build such a call.
std::optional<JniSignature> parseJniSignature(std::string_view descriptor);

// Whether a value may stand for a parameter of the given type.
bool jniArgFits(const JniArg& arg, JniType type);

}  // namespace engine
