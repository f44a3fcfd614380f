#pragma once

#include <vector>

// Downloads name a body that starts with the JPEG start-of-image marker
// (FF D8) ".jpg", whatever name was asked for.
inline bool startsWithJpegMarker(const std::vector<char>& body) {
  return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF && static_cast<unsigned char>(body[1]) == 0xD8;
}
