#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"

// One prop the service offers for the next challenge run.
class ChallengePropData : public engine::Ref {
 public:
  int32_t id = 0;
  std::string key;  // "key1" to "key4": heart shield, combo shield, combo bonus, time
  std::string title;
  std::string detail;
  int32_t icon = 0;   // attachment id of the prop's picture
  int32_t price = 0;  // coins per use when none is owned
  int32_t count = 0;  // uses the user owns

  // Fills the fields whose members are found; a member that is missing, null
  // or of another kind leaves its field as it is.
  void setDataWith(const rapidjson::Value& value);
};
