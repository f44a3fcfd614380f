/*
 * Copies each argument into its field as given, without parsing or range checks, so ids stay text
 * and a reader must convert them. The initialisers follow the declaration order, which is the
 * order C++ uses.
 */
#include "music/CategorySong.h"

CategorySong::CategorySong(const std::string& name_, const std::string& digital_audio_,
                           const std::string& video_link_, const std::string& segment_, const std::string& pu_id_,
                           const std::string& idSong_, const std::string& boutiqueCourseId_, int32_t favorite_,
                           int32_t version_code_, int32_t challenge_, int32_t difficulty_)
    : name(name_),
      digital_audio(digital_audio_),
      video_link(video_link_),
      segment(segment_),
      pu_id(pu_id_),
      idSong(idSong_),
      boutiqueCourseId(boutiqueCourseId_),
      favorite(favorite_),
      version_code(version_code_),
      challenge(challenge_),
      difficulty(difficulty_) {}
