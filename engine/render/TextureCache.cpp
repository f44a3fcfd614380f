/*
 * Keeps one texture per full path, plus a shortcut map from names as asked to those same textures.
 * addImage tries the shortcut, then resolves the name, then looks for the path, and loads last.
 * References are held through textures_ alone, so a removal must also clear the names that lead to
 * a texture before releasing it.
 */
#include "engine/render/TextureCache.h"

#include <iterator>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace engine {

TextureCache& TextureCache::instance() {
  // Allocated and left alive, so no texture is released during static destruction at exit.
  static TextureCache* cache = new TextureCache;
  return *cache;
}

void TextureCache::resetForTests() { instance().removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& nameOrPath) const {
  return Files::instance().fullPathForFilename(nameOrPath);
}

Texture* TextureCache::knownByName(const std::string& nameOrPath) const {
  const uint64_t generation = Files::instance().getSearchGeneration();
  // After a search change a name may lead to another file, so the whole shortcut map goes. The
  // null result sends the caller on to a full lookup.
  if (generation != byNameGeneration_) {
    byName_.clear();
    byNameGeneration_ = generation;
    return nullptr;
  }
  auto known = byName_.find(nameOrPath);
  return known == byName_.end() ? nullptr : known->second;
}

Texture* TextureCache::addImage(const std::string& nameOrPath) {
  if (nameOrPath.empty()) {
    log("TextureCache::addImage: empty name");
    return nullptr;
  }
  // The common case, a picture shown before: no search, no string made.
  if (Texture* known = knownByName(nameOrPath)) return known;
  const std::string path = keyFor(nameOrPath);
  if (path.empty()) {
    log("TextureCache::addImage: %s not found", nameOrPath.c_str());
    return nullptr;
  }
  auto found = textures_.find(path);
  // Two names that resolve to the same path meet here and share one texture.
  if (found == textures_.end()) {
    // Made without autorelease: the cache's reference is the only one, so
    // removeUnusedTextures can tell at once whether anything else holds it.
    auto* texture = new Texture;
    if (!texture->initWithFile(path)) {
      texture->release();
      // The file the name led to is gone or broken: search afresh next time.
      Files::instance().forgetResolution(nameOrPath);
      return nullptr;
    }
    // The map takes over the reference from creation, hence no retain.
    found = textures_.emplace(path, texture).first;
  }
  byName_[nameOrPath] = found->second;
  return found->second;
}

Texture* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
  // Cheapest first: the argument as a full path, then as a known name, and then with a file
  // search.
  auto found = textures_.find(nameOrPath);
  if (found != textures_.end()) return found->second;
  if (Texture* known = knownByName(nameOrPath)) return known;
  found = textures_.find(keyFor(nameOrPath));
  return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture* texture) {
  if (!texture) return;
  // The map is ordered by path, so finding a texture by pointer takes a walk. It has one entry at
  // most, and the loop ends once that is erased.
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == texture) {
      forgetNamesOf(texture);
      textures_.erase(it);
      texture->release();
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
  removeTexture(getTextureForKey(nameOrPath));
}

void TextureCache::forgetNamesOf(const Texture* texture) {
  // Several names can lead to one texture, so the walk does not stop at the first.
  for (auto it = byName_.begin(); it != byName_.end();) {
    it = it->second == texture ? byName_.erase(it) : std::next(it);
  }
}

void TextureCache::removeAllTextures() {
  byName_.clear();
  std::map<std::string, Texture*> old;
  // The map is emptied before any release, so code run by a release finds an empty cache. Textures
  // retained elsewhere live on outside it.
  old.swap(textures_);
  for (auto& entry : old) entry.second->release();
}

void TextureCache::removeUnusedTextures() {
  std::vector<Texture*> unused;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the cache's own reference.
    if (it->second->getReferenceCount() == 1) {
      forgetNamesOf(it->second);
      unused.push_back(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Released after the walk, so nothing a release sets off can disturb the iterator.
  for (Texture* texture : unused) texture->release();
}

}  // namespace engine
