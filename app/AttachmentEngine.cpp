/*
 * Turns an attachment id and file name into a file on disk, from the cache or over HTTP. A request
 * is checked for plain names, then looked up in the writable path, and only then sent; the answer
 * comes back through the response callback, which stores the body and tells the delegate. The file
 * name travels as the request's tag, so the engine keeps no table of running downloads. Refusals
 * and cache hits reach the delegate before getAttachment returns, so it must be set before the
 * call.
 */
#include "app/AttachmentEngine.h"

#include "app/JpegMarker.h"
#include "app/PlainName.h"
#include "app/ServiceSettings.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/services/Files.h"

namespace {

constexpr const char* kAttachmentPath = "/attachment";
constexpr const char* kJpegExtension = ".jpg";
constexpr size_t kReplacedSuffixLength = 4;

}  // namespace

AttachmentEngine* AttachmentEngine::getInstance() {
  static AttachmentEngine* instance = new AttachmentEngine;  // lives for the process
  return instance;
}

void AttachmentEngine::removeDelegate(AttachmentEngineDelegate* delegate) {
  // A listener that has already been replaced must not silence its successor.
  if (delegate_ == delegate) delegate_ = nullptr;
}

std::string AttachmentEngine::attachmentUrl(const std::string& attachmentId) {
  return ServiceSettings::baseAddress() + kAttachmentPath + "?id=" + attachmentId;
}

std::string AttachmentEngine::jpegFileName(const std::string& fileName) {
  if (fileName.size() < kReplacedSuffixLength) return fileName + kJpegExtension;
  // Works by length, not by looking for a dot: "song.png" keeps its first 8 - 4 = 4 characters and
  // becomes "song.jpg", while "abc" is too short and becomes "abc.jpg".
  return fileName.substr(0, fileName.size() - kReplacedSuffixLength) + kJpegExtension;
}

void AttachmentEngine::getAttachment(const std::string& attachmentId, const std::string& fileName) {
  // The id comes from the host or the service and builds both a path and a query.
  if (!isPlainId(attachmentId) || !isPlainFileName(fileName)) {
    engine::log("AttachmentEngine: refused id \"%s\" / file \"%s\"", attachmentId.c_str(), fileName.c_str());
    reportFailure();
    return;
  }
  engine::Files& files = engine::Files::instance();
  if (files.isFileExist(files.getWritablePath() + fileName)) {
    if (delegate_) delegate_->onAttachmentSuccess(fileName);
    return;
  }

  auto* request = new engine::HttpRequest;
  request->setUrl(attachmentUrl(attachmentId));
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setTag(fileName);
  request->setResponseCallback([this](engine::HttpClient* client, engine::HttpResponse* response) {
    onGetAttachmentComplete(client, response);
  });
  engine::HttpClient& client = engine::HttpClient::instance();
  // Client-wide: these hold for every later request of the client too.
  client.setTimeoutForConnect(kConnectTimeoutSeconds);
  client.setTimeoutForRead(kReadTimeoutSeconds);
  client.sendImmediate(request);
  // Drops the reference that new gave; the request must not be used here afterwards.
  request->release();
}

void AttachmentEngine::onGetAttachmentComplete(engine::HttpClient*, engine::HttpResponse* response) {
  if (!response || !response->getHttpRequest()) return;
  // Both tests must pass: a transfer that worked but answered 204 or 404 is still a failure, and
  // its body is not stored.
  if (!response->isSucceed() || response->getResponseCode() != 200) {
    engine::log("AttachmentEngine: download of %s failed, code %ld", response->getHttpRequest()->getTag().c_str(),
                response->getResponseCode());
    reportFailure();
    return;
  }
  const std::vector<char>& body = response->getResponseData();
  std::string fileName = response->getHttpRequest()->getTag();
  // From here on fileName is the stored name, which can differ from the one asked for; the
  // delegate gets this one, so it should open what it is told.
  if (startsWithJpegMarker(body)) fileName = jpegFileName(fileName);

  // Written whole or not at all: a partial file would count as cached for good.
  engine::Files& files = engine::Files::instance();
  if (!files.writeBytesToFile(body.data(), body.size(), files.getWritablePath() + fileName)) {
    engine::log("AttachmentEngine: cannot store %s", fileName.c_str());
    reportFailure();
    return;
  }
  if (delegate_) delegate_->onAttachmentSuccess(fileName);
}

bool AttachmentEngine::removeAttachment(const std::string& fileName) {
  // The name is joined to the writable path and deleted, so it passes the same test as on
  // download.
  if (!isPlainFileName(fileName)) {
    engine::log("AttachmentEngine::removeAttachment: refused \"%s\"", fileName.c_str());
    return false;
  }
  engine::Files& files = engine::Files::instance();
  return files.removeFile(files.getWritablePath() + fileName);
}

void AttachmentEngine::reportFailure() {
  if (delegate_) delegate_->onAttachmentFailed();
}
