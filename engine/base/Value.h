#pragma once

#include <string>

namespace engine {

// A small variant: null, bool, 32-bit int, double or string. Every kind
// converts to every other by fixed rules, so readers of loosely typed data
// (a service answer where a number may arrive as text) get a sane value
// instead of a failure.
class Value {
 public:
  enum class Type { Null, Bool, Int, Double, String };

  Value() = default;
  Value(bool v) : type_(Type::Bool), bool_(v) {}
  Value(int v) : type_(Type::Int), int_(v) {}
  Value(double v) : type_(Type::Double), double_(v) {}
  // Without this a string literal would pick the bool constructor.
  Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
  Value(std::string v) : type_(Type::String), string_(std::move(v)) {}

  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }

  // Doubles truncate toward zero and saturate; NaN gives 0. Strings give
  // their leading decimal integer (white space skipped, optional sign), 0
  // when there is none, saturating on overflow.
  int asInt() const;
  // Numbers are true when not 0; strings are false only for "0" and "false".
  bool asBool() const;
  // Strings give their leading number, 0 when there is none.
  double asDouble() const;
  // Doubles print as the shortest text that reads back to the same value.
  std::string asString() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  Type type_ = Type::Null;
  bool bool_ = false;
  int int_ = 0;
  double double_ = 0;
  std::string string_;
};

// The conversion rules as free functions, for callers holding plain data.
int saturatingInt(double value);
int leadingInt(const std::string& text);
double leadingDouble(const std::string& text);
std::string shortestText(double value);

}  // namespace engine
