/*
 * Stands in for the network: start only records a job with its callback, and nothing is answered
 * until respond or fail is called with that job's index. Both end in complete, which runs the
 * callback before returning. Indexes count from 0 in sending order, and answered entries keep
 * their place, so later indexes do not shift.
 */
#include "engine/testing/FakeHttpTransport.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"

namespace engine {
namespace testing {

FakeHttpTransport& FakeHttpTransport::install() {
  auto fake = std::make_unique<FakeHttpTransport>();
  // Taken before the move below leaves the pointer null.
  FakeHttpTransport& installedFake = *fake;
  HttpClient::instance().resetForTests();
  HttpClient::instance().setTransport(std::move(fake));
  return installedFake;
}

FakeHttpTransport* FakeHttpTransport::installed() {
  return dynamic_cast<FakeHttpTransport*>(HttpClient::instance().getTransport());
}

void FakeHttpTransport::start(HttpTransferJob job, HttpTransferDone done) {
  sent_.push_back({std::move(job), std::move(done), true});
}

void FakeHttpTransport::abandonAll() {
  // The callbacks are dropped without a call, since complete refuses a closed entry; the jobs stay
  // readable through request.
  for (Sent& sent : sent_) sent.open = false;
}

const HttpTransferJob& FakeHttpTransport::request(size_t index) const {
  static const HttpTransferJob none;
  if (!ENGINE_CHECK(index < sent_.size(), "FakeHttpTransport::request: no such request")) return none;
  return sent_[index].job;
}

size_t FakeHttpTransport::unansweredCount() const {
  size_t count = 0;
  for (const Sent& sent : sent_) count += sent.open ? 1 : 0;
  return count;
}

void FakeHttpTransport::respond(size_t index, long status, const std::string& body) {
  HttpTransferResult result;
  result.completed = true;
  result.status = status;
  result.body.assign(body.begin(), body.end());
  complete(index, std::move(result));
}

void FakeHttpTransport::fail(size_t index, const std::string& error) {
  HttpTransferResult result;
  result.error = error;
  complete(index, std::move(result));
}

void FakeHttpTransport::complete(size_t index, HttpTransferResult result) {
  if (!ENGINE_CHECK(index < sent_.size() && sent_[index].open, "FakeHttpTransport::complete: no open request")) return;
  // Closed before the callback runs, so answering the same index from inside it fails the check
  // above.
  sent_[index].open = false;
  sent_[index].done(std::move(result));
}

}  // namespace testing
}  // namespace engine
