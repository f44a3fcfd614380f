#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// One texture per resolved path. A failed load is not remembered, so a file
// that was missing or broken loads once it has been replaced; a path that
// loaded keeps its texture without reading the file again. A name that
// loaded finds its texture again without a search, until the files' search
// changes (Files::getSearchGeneration).
class TextureCache {
 public:
  static TextureCache& instance();
  // Drops every texture.
  static void resetForTests();

  // A bare name is found through the search paths; an absolute path (the
  // writable folder) is used as it is. Null when the file is missing or
  // cannot be decoded.
  Texture* addImage(const std::string& nameOrPath);
  // The cached texture for a path or name, without loading; null when none.
  Texture* getTextureForKey(const std::string& nameOrPath) const;

  void removeTexture(Texture* texture);
  void removeTextureForKey(const std::string& nameOrPath);
  void removeAllTextures();
  // Drops the textures only the cache still holds; textures in use stay.
  void removeUnusedTextures();

  size_t getTextureCount() const { return textures_.size(); }

 private:
  TextureCache() = default;
  ~TextureCache() = default;
  std::string keyFor(const std::string& nameOrPath) const;
  Texture* knownByName(const std::string& nameOrPath) const;
  void forgetNamesOf(const Texture* texture);

  std::map<std::string, Texture*> textures_;  // each retained once
  // Names as asked, each to a texture of textures_; valid for one search
  // generation of the files.
  mutable std::map<std::string, Texture*, std::less<>> byName_;
  mutable uint64_t byNameGeneration_ = 0;
};

}  // namespace engine
