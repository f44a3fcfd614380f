#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"
#include "engine/base/RefArray.h"

// One of a challenge song's top players, as the song list shows them.
class DataUserInfoTemp : public engine::Ref {
 public:
  int32_t userId = 0;
  int32_t portrait = 0;  // attachment id of the avatar
  std::string nickname;
};

// One song of the period's challenge list.
class DataSongInfoTemp : public engine::Ref {
 public:
  static constexpr long kMaxHighest = 3;

  ~DataSongInfoTemp() override;

  int32_t songId = 0;
  int32_t difficulty = 0;
  std::string name;
  engine::RefArray* highest = nullptr;  // of DataUserInfoTemp, at most 3; owned; null when the answer gives none

  // A new record (one reference, the caller's) from one element of the
  // answer's "songs". Integer fields take a JSON integer or a numeric text;
  // an element or member of another shape reads as missing.
  static DataSongInfoTemp* fromJson(const rapidjson::Value& element);
};
