/*
 * Loads a picture in two stages: creation decodes the file to check it and learn its size, and
 * decodePixels reads it again when the pixels are wanted. releasePixels returns the texture to the
 * first stage.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/services/Files.h"

namespace engine {
namespace {

bool decodeFile(const std::string& path, DecodeMode mode, DecodedImage& image) {
  const std::vector<unsigned char> bytes = Files::instance().getDataFromFile(path);
  std::string error;
  if (!decodeImage(bytes.data(), bytes.size(), mode, image, error)) {
    log("Texture: cannot load %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

Texture* Texture::createWithFile(const std::string& fullPath) {
  auto* texture = new Texture;
  if (!texture->initWithFile(fullPath)) {
    // Not in the autorelease pool yet, so a failed texture can be deleted directly.
    delete texture;
    return nullptr;
  }
  texture->autorelease();
  return texture;
}

bool Texture::initWithFile(const std::string& fullPath) {
  if (fullPath.empty()) {
    log("Texture: empty path");
    return false;
  }
  DecodedImage image;
  if (!decodeFile(fullPath, DecodeMode::CheckOnly, image)) return false;
  path_ = fullPath;
  width_ = image.width;
  height_ = image.height;
  return true;
}

bool Texture::decodePixels() {
  if (hasPixels()) return true;
  DecodedImage image;
  if (!decodeFile(path_, DecodeMode::KeepPixels, image)) return false;
  // The size has been given out since loading, so a file with other dimensions is refused and the
  // old size stands.
  if (image.width != width_ || image.height != height_) {
    log("Texture: %s changed size since it was loaded (%d x %d, now %d x %d)", path_.c_str(), width_, height_,
        image.width, image.height);
    return false;
  }
  pixels_ = std::move(image.pixels);
  return true;
}

void Texture::releasePixels() {
  // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
  pixels_.clear();
  pixels_.shrink_to_fit();
}

}  // namespace engine
