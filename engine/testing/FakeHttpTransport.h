#pragma once

#include <string>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine {
namespace testing {

// A transport for unit tests: records every request as sent (URL, method,
// headers, time-outs) and completes one only when the test says so. The
// completion takes the client's own road, so it arrives at the next frame.
class FakeHttpTransport : public HttpTransport {
 public:
  // Resets the HTTP client (its transfers abandoned, the default time-outs)
  // and hands it a new fake, which it owns.
  static FakeHttpTransport& install();
  // The fake the client uses now, or null.
  static FakeHttpTransport* installed();

  void start(HttpTransferJob job, HttpTransferDone done) override;
  void abandonAll() override;

  size_t requestCount() const { return sent_.size(); }
  const HttpTransferJob& request(size_t index) const;
  // Requests started and neither answered nor abandoned.
  size_t unansweredCount() const;

  // A completed transfer with this status and body.
  void respond(size_t index, long status, const std::string& body);
  // A transport failure: no status, no body.
  void fail(size_t index, const std::string& error = "connection failed");
  void complete(size_t index, HttpTransferResult result);

 private:
  struct Sent {
    HttpTransferJob job;
    HttpTransferDone done;
    bool open = true;
  };
  std::vector<Sent> sent_;
};

}  // namespace testing
}  // namespace engine
