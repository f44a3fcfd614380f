#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

// The chosen song as scenes hand it to one another: the ids needed to fetch
// its files and records, and the settings that decide which screen opens. It
// holds no notes. Every field but favorite is fixed at construction.
class CategorySong : public engine::Ref {
 public:
  // Opening marker that makes a home open the practice segments.
  static constexpr const char* kPrivateScoreSegment = "__private_score_segment__";

  CategorySong(const std::string& name, const std::string& digital_audio, const std::string& video_link,
               const std::string& segment, const std::string& pu_id, const std::string& idSong,
               const std::string& boutiqueCourseId, int32_t favorite, int32_t version_code, int32_t challenge,
               int32_t difficulty);

  const std::string name;
  const std::string digital_audio;  // attachment id of the MusicXML file
  const std::string video_link;
  const std::string segment;
  const std::string pu_id;             // decimal id of the staff pages
  const std::string idSong;            // decimal song id
  const std::string boutiqueCourseId;  // decimal course id; > 0 when opened from a course
  int32_t favorite;                    // the user's favourite state as last known
  const int32_t version_code;
  const int32_t challenge;  // > 0: played as a challenge
  const int32_t difficulty;
};
