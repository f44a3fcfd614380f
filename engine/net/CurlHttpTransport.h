#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine {

// libcurl on one worker thread per transfer: any number side by side, no queue.
// Only http and https, on redirects too (at most 5); certificates are checked.
class CurlHttpTransport : public HttpTransport {
 public:
  CurlHttpTransport();
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void start(HttpTransferJob job, HttpTransferDone done) override;
  void abandonAll() override;

  // One blocking transfer; `cancelled` is polled while it runs. Exposed so the
  // transfer rules can be tested without threads.
  static HttpTransferResult perform(const HttpTransferJob& job, const std::atomic<bool>& cancelled);

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void joinFinishedWorkers();

  std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace engine
