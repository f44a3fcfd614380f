#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {
class RefDictionary;
}

// The registry of pending picture downloads: several waiters may ask for one
// picture while a single download of it runs. A waiter observes the
// notification named by the file tag, then asks; when the notification comes
// it looks for the file (file tag + ".png", else + ".jpg").
class ImageEngine : public engine::Ref {
 public:
  static ImageEngine* shareInstance();

  // Claims the picture for this (file tag, scene tag) and starts a GET unless
  // one of this file tag is already pending.
  void downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                     std::string tokenName);
  // Drops one waiter's claim; a running download goes on.
  void removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref* observer);
  // Deletes writable path + name: 0 when deleted, non-zero otherwise.
  int removeFile(std::string name);
  // The handler of a download-end notification.
  void onDownloadImage(engine::Ref* object);

  long pendingCount() const { return pending_.size(); }
  void resetForTests();

 private:
  ImageEngine() = default;

  // {"file_tag", "scene_tag"} entries, oldest first.
  engine::RefVector<engine::RefDictionary> pending_;
};
