#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/HttpTransport.h"

namespace engine {

class HttpRequest;

// An absolute http:// or https:// URL with a host and no blank or control byte.
bool isFetchableUrl(const std::string& url);

// Sends GETs, each a transfer of its own on the transport's bounded workers
// (libcurl's multi interface on one thread by default), and hands every
// response back on the engine thread through the director's queue at the
// next frame, never inside the send.
class HttpClient {
 public:
  static constexpr int kDefaultConnectTimeout = 30;
  static constexpr int kDefaultReadTimeout = 60;

  static HttpClient& instance();

  // Retains the request until its callback has returned. A URL that cannot be
  // fetched fails the same way a transfer does (code -1), at the next frame.
  void sendImmediate(HttpRequest* request);

  // Client-wide and sticky: a request takes the values held when it is sent.
  void setTimeoutForConnect(int seconds);
  int getTimeoutForConnect() const { return connectTimeout_; }
  // The limit of the whole transfer.
  void setTimeoutForRead(int seconds);
  int getTimeoutForRead() const { return readTimeout_; }

  // Running transfers of the old transport are abandoned. Null restores libcurl.
  void setTransport(std::unique_ptr<HttpTransport> transport);
  HttpTransport* getTransport();

  // Drops every running transfer: no callback of theirs will run.
  void abandonTransfers();
  size_t pendingCount() const { return pending_.size(); }

  // Abandons everything, restores the default time-outs and libcurl.
  void resetForTests();

 private:
  HttpClient() = default;
  ~HttpClient() = default;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  static void postCompletion(uint64_t id, HttpTransferResult result);
  void deliver(uint64_t id, HttpTransferResult result);

  std::unique_ptr<HttpTransport> transport_;
  // Requests in flight by serial; serials are never reused, so a completion
  // that outlives an abandonment finds nothing.
  std::unordered_map<uint64_t, HttpRequest*> pending_;
  uint64_t nextId_ = 1;
  int connectTimeout_ = kDefaultConnectTimeout;
  int readTimeout_ = kDefaultReadTimeout;
};

}  // namespace engine
