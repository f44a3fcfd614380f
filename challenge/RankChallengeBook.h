#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"

// One row of a challenge ranking.
class RankChallengeBook : public engine::Ref {
 public:
  static constexpr const char* kDefaultNickname = "用户昵称";

  int32_t userId = 0;
  int32_t rank = 0;  // 1 for the best; 0 or less when none
  int32_t score = 0;
  int32_t portrait = 0;  // attachment id of the avatar
  std::string nickname = kDefaultNickname;

  // "rank" and "score": a missing member keeps the field, null gives 0.
  // "user": absent keeps all three; present but null or not an object gives
  // id 0 and portrait 0 and keeps the nickname; inside it a missing or null
  // "id" or "portrait" gives 0. Members of another kind keep their field.
  void setDataWith(const rapidjson::Value& value);
};
