#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pictures come from the app's assets and from downloads, so every byte is
// untrusted: the decoders read only from the given buffer, report failure
// through their error handlers (never exit), and refuse sizes that would
// allocate more than a picture this app can show.
enum class ImageFormat { Unknown, Png, Jpeg };

constexpr int kMaxImageSide = 8192;

// Recognised by signature, never by file name: downloads may carry a JPEG
// body under a ".png" name.
ImageFormat detectImageFormat(const uint8_t* data, size_t size);

struct DecodedImage {
  int width = 0;
  int height = 0;
  // RGBA, 8 bits per channel, top row first; filled only in KeepPixels mode.
  std::vector<uint8_t> pixels;
};

enum class DecodeMode {
  CheckOnly,   // decode every row to prove the picture whole, keep nothing
  KeepPixels,  // decode and keep the RGBA pixels
};

// True when the bytes hold a whole PNG or JPEG with both sides in
// 1..kMaxImageSide. On failure `out` is left empty and `error` says why.
bool decodeImage(const uint8_t* data, size_t size, DecodeMode mode, DecodedImage& out,
                 std::string& error);

}  // namespace engine
