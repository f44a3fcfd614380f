#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// A picture file known to be whole, with its pixel size. The pixels are not
// kept after the load check; drawing asks for them with decodePixels().
class Texture : public Ref {
 public:
  // Reads and checks the file at a full path; null when it is missing or is
  // not a whole PNG or JPEG within the size limits.
  static Texture* createWithFile(const std::string& fullPath);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  // Content scale is 1: one pixel, one unit.
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  const std::string& getPath() const { return path_; }

  // RGBA, 8 bits per channel, top row first.
  bool hasPixels() const { return !pixels_.empty(); }
  // Decodes the file again; fails (and keeps nothing) when the file has gone
  // or no longer holds a picture of the same size.
  bool decodePixels();
  void releasePixels();
  const std::vector<uint8_t>& getPixels() const { return pixels_; }

 protected:
  friend class TextureCache;
  Texture() = default;
  bool initWithFile(const std::string& fullPath);

 private:
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
