#pragma once

#include <optional>
#include <string>
#include <vector>

// The host's three configuration texts for the homes, read with the strict
// JSON parser. They come from outside: every read checks the value's kind,
// a text member given as a JSON integer reads as its decimal text, and any
// other kind (null, bool, fraction, object, array) reads as a missing member,
// the empty text. A text that is not what it should be yields no element and
// one log line naming the text.

// The tips banner: element 0 of the array "home".
struct HomeTips {
  std::string title;
  std::string link;
};
// Empty when the text is not a JSON object whose "home" is a non-empty array.
HomeTips readHomeTips(const std::string& json);

// One ad of the array "home".
struct HomeAd {
  std::string title;
  std::string link;
  std::string img;
};
// Every element of "home" that is an object, in order. A text of 5 bytes or
// fewer is not parsed: it holds no ad.
std::vector<HomeAd> readHomeAds(const std::string& json);

// The first-run guide: the video, its texts and the guide song.
struct HomeGuide {
  std::string title;
  std::string detail;
  std::string image;
  std::string video;  // "v_m3u8", or "v_normal" when that is empty
  std::string songId;
  std::string songName;
  std::string songAudio;
  std::string songPuId;
  std::string courseId;
};
// Nothing unless the text is a JSON object holding "music" and "song" as
// objects and a "courseId" member.
std::optional<HomeGuide> readHomeGuide(const std::string& json);
