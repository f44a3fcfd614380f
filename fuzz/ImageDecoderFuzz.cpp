// Downloaded pictures reach the decoders byte for byte; every input must
// either decode or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::DecodedImage image;
  std::string error;
  const engine::DecodeMode mode = size % 2 ? engine::DecodeMode::KeepPixels : engine::DecodeMode::CheckOnly;
  if (engine::decodeImage(data, size, mode, image, error)) {
    if (image.width < 1 || image.height < 1 || image.width > engine::kMaxImageSide ||
        image.height > engine::kMaxImageSide) {
      __builtin_trap();
    }
  }
  return 0;
}
