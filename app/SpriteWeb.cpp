#include "app/SpriteWeb.h"

#include "app/ImageEngine.h"
#include "app/MD5.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"

namespace {

// The cache file of a digest: ".png" first, else ".jpg" (which may not exist either).
std::string cacheName(const std::string& key) {
  engine::Files& files = engine::Files::instance();
  const std::string png = key + ".png";
  return files.isFileExist(files.getWritablePath() + png) ? png : key + ".jpg";
}

bool cacheFileExists(const std::string& name) {
  engine::Files& files = engine::Files::instance();
  return files.isFileExist(files.getWritablePath() + name);
}

}  // namespace

SpriteWeb* SpriteWeb::spriteWithFile(const char* file) {
  auto* sprite = new SpriteWeb;
  if (!file || !sprite->initWithFile(file)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

SpriteWeb::~SpriteWeb() {
  // A sprite freed while it waits must not be called, nor leave its claim behind.
  if (!url.empty() && engine::NotificationCentre::instance().hasObserver(this, MD5::md5(url))) stopWaiting();
}

bool SpriteWeb::showPicture(const std::string& nameOrPath) {
  engine::Texture* texture = engine::TextureCache::instance().addImage(nameOrPath);
  if (!texture) return false;
  setTexture(texture);
  return true;
}

void SpriteWeb::setImageWith(std::string newUrl, std::string placeholder, std::string newFallback) {
  // A placeholder that does not load leaves what the sprite shows.
  if (!placeholder.empty()) showPicture(placeholder);
  url = newUrl;
  const std::string key = MD5::md5(url);
  const std::string name = cacheName(key);
  if (cacheFileExists(name)) {
    if (showPicture(engine::Files::instance().getWritablePath() + name)) return;
    ImageEngine::shareInstance()->removeFile(name);
  }
  fallback = newFallback.empty() ? placeholder : newFallback;
  engine::NotificationCentre::instance().addObserver(this, &SpriteWeb::picDownload, key);
  ImageEngine::shareInstance()->downloadImage(url, key, ".png", kSceneTag, kTokenName);
}

void SpriteWeb::picDownload(engine::Ref*) {
  const std::string key = MD5::md5(url);
  const std::string name = cacheName(key);
  if (cacheFileExists(name)) {
    // A file that does not load is deleted, so the next ask downloads it again.
    if (!showPicture(engine::Files::instance().getWritablePath() + name)) ImageEngine::shareInstance()->removeFile(name);
  } else if (!fallback.empty()) {
    showPicture(fallback);
  }
  engine::NotificationCentre::instance().removeObserver(this, key);
}

void SpriteWeb::onExit() {
  stopWaiting();
  engine::Sprite::onExit();
}

void SpriteWeb::stopWaiting() {
  const std::string key = MD5::md5(url);
  ImageEngine::shareInstance()->removeSceneOneInfo(kSceneTag, key, this);
  engine::NotificationCentre::instance().removeObserver(this, key);
}
