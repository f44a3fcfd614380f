#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

// Hears how a download ended.
class AttachmentEngineDelegate {
 public:
  virtual ~AttachmentEngineDelegate() = default;
  // The file name in the writable path (".jpg" when the body was a JPEG).
  virtual void onAttachmentSuccess(const std::string& fileName) = 0;
  virtual void onAttachmentFailed() = 0;
};

// Fetches a service attachment by id into the writable path through the
// engine's HTTP client and reports to one listener. A file already there
// counts as downloaded, so a file is only ever put there whole.
class AttachmentEngine : public engine::Ref {
 public:
  static constexpr int kConnectTimeoutSeconds = 15;
  static constexpr int kReadTimeoutSeconds = 30;

  static AttachmentEngine* getInstance();

  // Null silences the engine; outcomes go to the delegate set when they happen.
  void setDelegate(AttachmentEngineDelegate* delegate) { delegate_ = delegate; }
  AttachmentEngineDelegate* getDelegate() const { return delegate_; }
  // Clears the delegate only when it is this one: for a listener going away.
  void removeDelegate(AttachmentEngineDelegate* delegate);

  // Reports a cached file at once, else downloads. An id or file name that is
  // not plain fails at once, touching neither the network nor the disk.
  void getAttachment(const std::string& attachmentId, const std::string& fileName);
  // Deletes writable path + file name; false when nothing was deleted.
  bool removeAttachment(const std::string& fileName);
  void onGetAttachmentComplete(engine::HttpClient* client, engine::HttpResponse* response);

  // Service base address + "/attachment?id=" + id.
  static std::string attachmentUrl(const std::string& attachmentId);
  // The name a JPEG body is stored under: the last four characters become
  // ".jpg"; a shorter name gets ".jpg" appended.
  static std::string jpegFileName(const std::string& fileName);

  void resetForTests() { delegate_ = nullptr; }

 private:
  AttachmentEngine() = default;
  void reportFailure();

  AttachmentEngineDelegate* delegate_ = nullptr;
};
