#pragma once

#include <string>

#include "engine/render/Sprite.h"

// A sprite that shows a picture the service serves by URL: a local picture at
// once, the cached copy when the cache holds one, otherwise the placeholder
// until the download ends, then the picture or the fallback.
class SpriteWeb : public engine::Sprite {
 public:
  // Null when the local picture cannot be loaded. Autoreleased, with no
  // reference beyond that: a web sprite dies with its parent like any node.
  static SpriteWeb* spriteWithFile(const char* file);
  ~SpriteWeb() override;

  void setImageWith(std::string url, std::string placeholder, std::string fallback);
  // The handler of the download-end notification named by the URL's digest.
  void picDownload(engine::Ref* object);
  // Leaving the running scene ends the wait: the picture still downloads, but
  // this sprite keeps what it shows.
  void onExit() override;

  const std::string& getUrl() const { return url; }
  const std::string& getFallback() const { return fallback; }

  static constexpr const char* kSceneTag = "spriteWebs";
  static constexpr const char* kTokenName = "server_token";

 private:
  SpriteWeb() = default;
  // Stops waiting for the URL's picture (entry and observer).
  void stopWaiting();
  // Shows a picture when it loads; false (and nothing changes) when it does not.
  bool showPicture(const std::string& nameOrPath);

  std::string url;
  std::string fallback;
};
