#pragma once

#include <cstdint>
#include <string>

// The song the user picked in the host, as the host's song-selection
// callbacks deliver it. Each home holds one; the callbacks write it and then
// ask the home to fetch and open the song.
struct SongSelection {
  int mode = 0;          // how the host asks for the song to open; 1 for a library song
  int64_t part = 0;      // the picked part; 0 for a library song
  std::string partText1;
  std::string partText2;
  std::string partText3;
  int64_t idSong = 0;    // the service's song id; 0 for a picked part
  std::string digital_audio;  // attachment id of the song's MusicXML file
  int64_t pu_id = 0;     // id of the song's staff pages
  int64_t boutiqueCourseId = 0;  // below 1 when the song belongs to no course
  int favorite = 0;
  int version_code = 0;
  int challenge = 0;
  int difficulty = 0;
  std::string name;
  std::string sub_name;
  std::string video_link;
  std::string segment;
  std::string grouping_tags;
};
