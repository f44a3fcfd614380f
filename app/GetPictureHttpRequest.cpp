#include "app/GetPictureHttpRequest.h"

#include <memory>

#include "app/JpegMarker.h"
#include "app/PlainName.h"
#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"

namespace {

constexpr const char* kFileTagKey = "file_tag";
constexpr const char* kJpegExtension = ".jpg";

}  // namespace

GetPictureHttpRequest* GetPictureHttpRequest::sharedRequest() {
  static GetPictureHttpRequest* instance = new GetPictureHttpRequest;  // lives for the process
  return instance;
}

void GetPictureHttpRequest::newGetRequest(engine::RefString* url, const std::string& fileTag,
                                          const std::string& fileExt, const std::string&) {
  auto* request = new engine::HttpRequest;
  request->setUrl(url ? url->getString() : std::string());
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setHeaders({});
  request->setTag(fileTag);
  // The extension rides along as user data. The callback holds the reference,
  // so it is released with the request even when the transfer is abandoned.
  auto* extension = new engine::RefString(fileExt);
  std::shared_ptr<engine::RefString> holder(extension, [](engine::RefString* held) { held->release(); });
  request->setUserData(extension);
  request->setResponseCallback([this, holder](engine::HttpClient* client, engine::HttpResponse* response) {
    onRequestComplete(client, response);
  });
  engine::HttpClient::instance().sendImmediate(request);
  request->release();
}

void GetPictureHttpRequest::onRequestComplete(engine::HttpClient*, engine::HttpResponse* response) {
  if (!response || !response->getHttpRequest()) return;
  engine::HttpRequest* request = response->getHttpRequest();
  const std::string tag = request->getTag();
  engine::log("HTTP Status Code = %d, tag = %s", static_cast<int>(response->getResponseCode()), tag.c_str());
  if (!tag.empty()) engine::log("%s completed", tag.c_str());

  if (response->getResponseCode() == 200 && response->isSucceed()) {
    engine::Files& files = engine::Files::instance();
    const std::string path = files.getWritablePath() + tag;
    engine::log("path = %s", path.c_str());
    const std::vector<char>& body = response->getResponseData();
    const auto* userExtension = static_cast<engine::RefString*>(request->getUserData());
    const std::string extension =
        startsWithJpegMarker(body) ? kJpegExtension : (userExtension ? userExtension->getString() : std::string());
    engine::log("path = %s %s", path.c_str(), extension.c_str());
    // Whole or not at all, so a waiter never finds half a picture; the same
    // name rule as every other file the app writes from outside input.
    if (!isPlainFileName(tag + extension)) {
      engine::log("GetPictureHttpRequest: refused file name \"%s%s\"", tag.c_str(), extension.c_str());
    } else if (!files.writeBytesToFile(body.data(), body.size(), path + extension)) {
      engine::log("GetPictureHttpRequest: cannot store %s%s", path.c_str(), extension.c_str());
    }
  } else {
    engine::log("HTTP Request Failed! statucCode = %d", static_cast<int>(response->getResponseCode()));
  }

  // Waiters learn the outcome from the cache, so they are told in every case.
  auto* object = engine::RefDictionary::create();
  object->setObject(engine::RefString::create(tag), kFileTagKey);
  engine::NotificationCentre::instance().postNotification(tag, object);
}
