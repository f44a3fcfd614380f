#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/net/HttpTransport.h"

namespace engine {

// libcurl's multi interface on one worker thread: every transfer runs side
// by side on that thread, however many are started, and at most
// kMaxConnections connections are open at once (later transfers wait in
// libcurl's queue). Only http and https, on redirects too (at most 5);
// certificates are checked.
class CurlHttpTransport : public HttpTransport {
 public:
  static constexpr long kMaxConnections = 32;

  CurlHttpTransport();
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void start(HttpTransferJob job, HttpTransferDone done) override;
  // Must not be called from a done callback (it waits for the worker).
  void abandonAll() override;

  // One blocking transfer on the calling thread; `cancelled` is polled while
  // it runs. Exposed so the transfer rules can be tested without threads.
  static HttpTransferResult perform(const HttpTransferJob& job, const std::atomic<bool>& cancelled);

 private:
  struct Started {
    HttpTransferJob job;
    HttpTransferDone done;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable settled_;
  std::deque<Started> incoming_;
  // An abandonment is asked for by number and acknowledged by the worker
  // once nothing started before it can call back.
  uint64_t abandonAsked_ = 0;
  uint64_t abandonDone_ = 0;
  bool stopping_ = false;
  void* multi_ = nullptr;  // the CURLM handle, made with the worker
  std::thread worker_;
};

}  // namespace engine
