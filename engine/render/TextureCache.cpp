#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace engine {

TextureCache& TextureCache::instance() {
  static TextureCache* cache = new TextureCache;
  return *cache;
}

void TextureCache::resetForTests() { instance().removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& nameOrPath) const {
  return Files::instance().fullPathForFilename(nameOrPath);
}

Texture* TextureCache::addImage(const std::string& nameOrPath) {
  if (nameOrPath.empty()) {
    log("TextureCache::addImage: empty name");
    return nullptr;
  }
  const std::string path = keyFor(nameOrPath);
  if (path.empty()) {
    log("TextureCache::addImage: %s not found", nameOrPath.c_str());
    return nullptr;
  }
  auto found = textures_.find(path);
  if (found != textures_.end()) return found->second;

  // Made without autorelease: the cache's reference is the only one, so
  // removeUnusedTextures can tell at once whether anything else holds it.
  auto* texture = new Texture;
  if (!texture->initWithFile(path)) {
    texture->release();
    return nullptr;
  }
  textures_.emplace(path, texture);
  return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
  auto found = textures_.find(nameOrPath);
  if (found == textures_.end()) found = textures_.find(keyFor(nameOrPath));
  return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture* texture) {
  if (!texture) return;
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == texture) {
      textures_.erase(it);
      texture->release();
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
  removeTexture(getTextureForKey(nameOrPath));
}

void TextureCache::removeAllTextures() {
  std::map<std::string, Texture*> old;
  old.swap(textures_);
  for (auto& entry : old) entry.second->release();
}

void TextureCache::removeUnusedTextures() {
  std::vector<Texture*> unused;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->getReferenceCount() == 1) {
      unused.push_back(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (Texture* texture : unused) texture->release();
}

}  // namespace engine
