/*
 * Keeps a list of who waits for which picture, so that waiters for one file tag share a single
 * GET. downloadImage adds a claim and, when no other claim on that file tag is pending, observes
 * the notification of that name and starts the request. When the notification comes,
 * onDownloadImage drops the claims on the tag and stops observing it.
 */
#include "app/ImageEngine.h"

#include "app/GetPictureHttpRequest.h"
#include "app/PlainName.h"
#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"

namespace {

constexpr const char* kFileTagKey = "file_tag";
constexpr const char* kSceneTagKey = "scene_tag";

// A null entry, or a value that is not a RefString, reads as an empty text, so callers compare
// without null checks.
std::string textOf(const engine::RefDictionary* entry, const std::string& key) {
  const auto* text = entry ? dynamic_cast<const engine::RefString*>(entry->objectForKey(key)) : nullptr;
  return text ? text->getString() : std::string();
}

}  // namespace

ImageEngine* ImageEngine::shareInstance() {
  static ImageEngine* instance = new ImageEngine;  // lives for the process
  return instance;
}

void ImageEngine::downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                                std::string tokenName) {
  bool running = false;
  for (engine::RefDictionary* entry : pending_) {
    // With ("a", "home") pending, a call for ("a", "shop") finds the download running and just
    // adds its claim; a second ("a", "home") adds nothing.
    if (textOf(entry, kFileTagKey) != fileTag) continue;
    if (textOf(entry, kSceneTagKey) == sceneTag) return;  // this waiter is already registered
    running = true;
  }
  auto* entry = engine::RefDictionary::create();
  entry->setObject(engine::RefString::create(fileTag), kFileTagKey);
  entry->setObject(engine::RefString::create(sceneTag), kSceneTagKey);
  pending_.pushBack(entry);
  if (running) return;

  // Observed before the request starts, so that an end reported at once is not missed.
  engine::NotificationCentre::instance().addObserver(this, &ImageEngine::onDownloadImage, fileTag);
  GetPictureHttpRequest::sharedRequest()->newGetRequest(engine::RefString::create(url), fileTag, fileExt, tokenName);
}

void ImageEngine::removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref*) {
  for (engine::RefDictionary* entry : pending_) {
    if (textOf(entry, kFileTagKey) == fileTag && textOf(entry, kSceneTagKey) == sceneTag) {
      // Erasing changes the list being walked, so the loop must not go on after it.
      pending_.eraseObject(entry);
      return;
    }
  }
}

int ImageEngine::removeFile(std::string name) {
  // The name is appended to the writable path as it stands, so one that isPlainFileName rejects
  // must not get that far. A refusal and a failed deletion both return -1.
  if (!isPlainFileName(name)) {
    engine::log("ImageEngine::removeFile: refused \"%s\"", name.c_str());
    return -1;
  }
  engine::Files& files = engine::Files::instance();
  return files.removeFile(files.getWritablePath() + name) ? 0 : -1;
}

void ImageEngine::onDownloadImage(engine::Ref* object) {
  if (pending_.empty()) return;
  const std::string fileTag = textOf(dynamic_cast<engine::RefDictionary*>(object), kFileTagKey);
  // Matches are collected first and erased afterwards, because pending_ must not change while it
  // is being walked.
  engine::RefVector<engine::RefDictionary> ended;
  for (engine::RefDictionary* entry : pending_) {
    if (textOf(entry, kFileTagKey) == fileTag) ended.pushBack(entry);
  }
  pending_.eraseObjects(ended);
  engine::NotificationCentre::instance().removeObserver(this, fileTag);
}

void ImageEngine::resetForTests() {
  pending_.clear();
  engine::NotificationCentre::instance().removeAllObservers(this);
}
