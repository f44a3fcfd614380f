/*
 * Runs the curl transport against a loopback HTTP server owned by the fixture, so that good
 * answers, broken replies and silence can be provoked at will. The path of a request selects a
 * canned reply in route(). Most tests make a blocking transfer through fetch() and inspect its
 * result; the last two start transfers on a transport object, whose callbacks run on its worker,
 * and AwaitedAnswer carries the result back to the test's thread. Whatever those callbacks capture
 * is declared before the transport, so that it outlives the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "LoopbackHttpServer.h"
#include "engine/net/CurlHttpTransport.h"

using namespace engine;

namespace {

// A JPEG start, a NUL and high bytes: the body must arrive byte for byte.
constexpr char kJpegBytes[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\xFF\xD9";
// The length is given because a string built from the pointer alone would end at the first NUL,
// after 4 of the 14 bytes. The literal's own terminator is left out by the minus one.
const std::string kJpegBody(kJpegBytes, sizeof kJpegBytes - 1);

// The port is a parameter because redirect targets need absolute URLs back to this same server.
LoopbackHttpServer::Reply route(const std::string& path, int port) {
  using S = LoopbackHttpServer;
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  if (path == "/hello") return S::reply(200, "hello tanvel");
  if (path == "/missing") return S::reply(404, "no such page");
  if (path == "/photo") return S::reply(200, kJpegBody, "Content-Type: image/jpeg\r\n");
  if (path == "/moved") return S::reply(302, "", "Location: " + self + "/hello\r\n");
  if (path == "/to-ftp") return S::reply(302, "", "Location: ftp://127.0.0.1:" + std::to_string(port) + "/x\r\n");
  if (path == "/to-file") return S::reply(302, "", "Location: file:///etc/hostname\r\n");
  if (path == "/loop") return S::reply(302, "", "Location: " + self + "/loop\r\n");
  // Promises 100 bytes, sends 10 and closes, so the body is recognisably cut short.
  if (path == "/short") return {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b", false};
  if (path == "/bad-chunks") {
    // The chunk announces 5 bytes but 3 arrive, and the closing zero-length chunk is missing.
    return {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhel", false};
  }
  if (path == "/silent") return {"", true};
  // A path not listed above shows up in a test as a wrong status instead of passing for a 404.
  return S::reply(500, "unexpected path");
}

// Linux keeps one directory per thread under /proc/self/task, so the count includes the calling
// thread.
size_t threadsOfThisProcess() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

// The answer of one transfer, awaited on the test's thread.
class AwaitedAnswer {
 public:
  // The callback holds a pointer to this object, which must therefore outlive the transfer. It
  // runs on the transport's thread, hence the lock around the store.
  HttpTransferDone done() {
    return [this](HttpTransferResult result) {
      std::lock_guard<std::mutex> lock(mutex_);
      answer_ = std::move(result);
      changed_.notify_all();
    };
  }
  // False when no answer came within 30 seconds.
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested under the lock before sleeping, so an answer that came before the
    // call is not missed, and a spurious wake-up does not end the wait.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return answer_.has_value(); });
  }
  // Reads without the lock and without checking for a value: use it after wait() has returned
  // true.
  const HttpTransferResult* operator->() const { return &*answer_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<HttpTransferResult> answer_;
};

class CurlHttpTransportTest : public ::testing::Test {
 protected:
  // The lambda asks for the port when a request comes in, since server_ is still being constructed
  // when the lambda is made.
  CurlHttpTransportTest() : server_([this](const std::string& path, const std::string&) { return route(path, server_.port()); }) {}

  // Blocks the calling thread until the transfer ends. The cancel flag stays false, so the outcome
  // depends on the server and the two time limits.
  static HttpTransferResult fetch(const std::string& url, int connect = 5, int read = 10) {
    HttpTransferJob job;
    job.url = url;
    job.connectTimeoutSeconds = connect;
    job.readTimeoutSeconds = read;
    std::atomic<bool> cancelled{false};
    return CurlHttpTransport::perform(job, cancelled);
  }

  LoopbackHttpServer server_;
};

TEST_F(CurlHttpTransportTest, AnswersArriveWithStatusAndExactBody) {
  struct Case {
    const char* path;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {"/hello", 200, "hello tanvel"},
      {"/missing", 404, "no such page"},  // an error status is still a completed transfer
      {"/photo", 200, kJpegBody},
      {"/moved", 200, "hello tanvel"},  // redirects within http are followed
  };
  for (const Case& c : cases) {
    const HttpTransferResult result = fetch(server_.url(c.path));
    EXPECT_TRUE(result.completed) << c.path << ": " << result.error;
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(std::string(result.body.begin(), result.body.end()), c.body) << c.path;
  }
}

// Each URL fails at a different point: a body cut short, an unfinished chunk, a redirect to
// another scheme, a redirect to itself without end, and a port nobody listens on. Partial data
// must not leak out, so "only ten b" may not appear as a body.
TEST_F(CurlHttpTransportTest, CutShortRefusedAndForeignRedirectsFailWithoutABody) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/hello";
  for (const std::string& url : {server_.url("/short"), server_.url("/bad-chunks"), server_.url("/to-ftp"),
                                 server_.url("/to-file"), server_.url("/loop"), refused}) {
    const HttpTransferResult result = fetch(url);
    EXPECT_FALSE(result.completed) << url;
    EXPECT_TRUE(result.body.empty()) << url;
    EXPECT_FALSE(result.error.empty()) << url;
  }
  // No status line ever came from the closed port. The other cases did receive one, so their
  // status is not asserted.
  EXPECT_EQ(fetch(refused).status, -1);
}

// Here the foreign scheme is in the job's own URL; the redirects to such schemes are covered by
// the test above.
TEST_F(CurlHttpTransportTest, OnlyWebSchemesAreFetched) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    const HttpTransferResult result = fetch(url);
    EXPECT_FALSE(result.completed) << url;
    EXPECT_TRUE(result.body.empty()) << url;
  }
}

TEST_F(CurlHttpTransportTest, ASilentServerRunsIntoTheReadTimeOut) {
  // The loopback connection itself succeeds, so the one-second read limit is what ends this
  // transfer.
  const HttpTransferResult result = fetch(server_.url("/silent"), 1, 1);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.status, -1);
}

TEST_F(CurlHttpTransportTest, WorkersReportFromTheirThreadAndAbandonedOnesNeverCallBack) {
  AwaitedAnswer answered;
  std::atomic<int> silentCalls{0};
  {
    CurlHttpTransport transport;
    HttpTransferJob silent;
    silent.url = server_.url("/silent");
    // Started first, so the answer to the second transfer also shows that a stuck one does not
    // hold it up.
    transport.start(silent, [&](HttpTransferResult) { ++silentCalls; });

    HttpTransferJob hello;
    hello.url = server_.url("/hello");
    hello.headers = {"X-Probe: 1"};
    transport.start(hello, answered.done());
    ASSERT_TRUE(answered.wait());
    // Leaving the scope abandons the silent transfer and joins its worker.
  }
  EXPECT_EQ(answered->status, 200);
  // Read after the transport is gone: with its worker joined, no late callback can still raise the
  // count.
  EXPECT_EQ(silentCalls.load(), 0);
  bool probeSent = false;
  // The line end is part of the search, so the header must arrive complete and with nothing added
  // to its value.
  for (const std::string& head : server_.heads()) probeSent |= head.find("X-Probe: 1\r\n") != std::string::npos;
  EXPECT_TRUE(probeSent);
}

// Transfers share one worker, however many wait: a server that never answers
// holds connections, not threads, and an answer started after them still comes.
TEST_F(CurlHttpTransportTest, AnyNumberOfTransfersRunOnOneWorker) {
  AwaitedAnswer answered;
  std::atomic<int> silentCalls{0};
  // Taken after the fixture has built its server, so threads the server already runs belong to the
  // baseline.
  const size_t before = threadsOfThisProcess();
  {
    CurlHttpTransport transport;
    HttpTransferJob silent;
    silent.url = server_.url("/silent");
    // Fewer than the loopback server's backlog, so every one connects at once.
    for (int i = 0; i < 10; ++i) transport.start(silent, [&](HttpTransferResult) { ++silentCalls; });
    HttpTransferJob hello;
    hello.url = server_.url("/hello");
    transport.start(hello, answered.done());
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(answered->status, 200);
    EXPECT_LE(threadsOfThisProcess(), before + 1);

    // Far more than may connect at once: they wait, on the same worker.
    for (int i = 0; i < 500; ++i) transport.start(silent, [&](HttpTransferResult) { ++silentCalls; });
    EXPECT_LE(threadsOfThisProcess(), before + 1);
    // Drops the waiting transfers along with the connected ones; none of the 510 silent jobs may
    // call back.
    transport.abandonAll();
  }
  EXPECT_EQ(silentCalls.load(), 0);
  // The worker must have ended with the transport, which brings the count back to the baseline.
  EXPECT_LE(threadsOfThisProcess(), before);
}

}  // namespace
