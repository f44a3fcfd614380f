#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

// A string that can travel where a Ref is expected (user data, array and
// dictionary entries, notification objects).
class RefString : public Ref {
 public:
  explicit RefString(std::string text = {}) : text_(std::move(text)) {}

  static RefString* create(const std::string& text);

  const std::string& getString() const { return text_; }
  const char* getCString() const { return text_.c_str(); }
  void setString(const std::string& text) { text_ = text; }

 private:
  std::string text_;
};

}  // namespace engine
