/*
 * Checks what the HTTP client promises its callers: timeouts, the meaning of success, refused
 * URLs, abandonment, and when and on which thread a handler runs. Except in the last test, a fake
 * transport holds each request until the test answers it by index; the client queues that
 * completion and the next harness step delivers it. Handlers append to one list, so its size after
 * a step shows when answers arrived. The last test takes the same route with libcurl and a
 * loopback server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "engine/base/Ref.h"
#include "engine/net/CurlHttpTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/testing/FakeHttpTransport.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::FakeHttpTransport;

namespace {

// A copy of what a handler saw. The values are copied out because request and response are
// released after delivery.
struct Seen {
  std::string tag;
  void* userData = nullptr;
  long code = 0;
  bool succeeded = false;
  std::string body;
  std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so harness_ has to stay declared before fake_:
  // the installed transport is dereferenced here.
  HttpClientTest() : fake_(*FakeHttpTransport::installed()) {}

  // Sends a GET and drops the caller's reference at once, as the app does.
  void send(const std::string& url, const std::string& tag, void* userData = nullptr) {
    auto* request = new HttpRequest;
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::Get);
    request->setTag(tag);
    request->setUserData(userData);
    // The handler writes to the fixture through this, and the body is copied by range, so zero
    // bytes in it survive.
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
      const std::vector<char>& data = response->getResponseData();
      seen_.push_back({response->getHttpRequest()->getTag(), response->getHttpRequest()->getUserData(),
                       response->getResponseCode(), response->isSucceed(), std::string(data.begin(), data.end()),
                       std::this_thread::get_id()});
    });
    HttpClient::instance().sendImmediate(request);
    // This gives up the reference that came with new; from here the client alone keeps the request
    // alive until it is answered or abandoned.
    request->release();
  }

  engine::testing::Harness harness_;
  FakeHttpTransport& fake_;
  std::vector<Seen> seen_;
};

TEST_F(HttpClientTest, TimeOutsAreStickyAndTakenAtTheSend) {
  HttpClient& client = HttpClient::instance();
  EXPECT_EQ(client.getTimeoutForConnect(), 30);
  EXPECT_EQ(client.getTimeoutForRead(), 60);
  client.setTimeoutForConnect(15);
  client.setTimeoutForRead(30);
  send("http://127.0.0.1:18080/attachment?id=7", "a");
  client.setTimeoutForConnect(0);  // refused: keeps 15
  send("http://127.0.0.1:18080/pic.png", "b");
  // Both requests have already taken their timeouts, so this value shows up in neither; it would
  // apply to later sends.
  client.setTimeoutForRead(5);

  ASSERT_EQ(fake_.requestCount(), 2u);
  EXPECT_EQ(fake_.request(0).url, "http://127.0.0.1:18080/attachment?id=7");
  EXPECT_EQ(fake_.request(0).connectTimeoutSeconds, 15);
  EXPECT_EQ(fake_.request(0).readTimeoutSeconds, 30);
  EXPECT_EQ(fake_.request(1).connectTimeoutSeconds, 15);
  EXPECT_EQ(fake_.request(1).readTimeoutSeconds, 30);
  EXPECT_TRUE(fake_.request(1).headers.empty());
  EXPECT_EQ(client.getTimeoutForRead(), 5);
}

TEST_F(HttpClientTest, CompletionsArriveAtTheNextFrameNeverInsideTheCall) {
  int marker = 0;
  // Taken before the send, so that after delivery an equal count proves nothing is still held.
  const long liveBefore = Ref::liveCount();
  send("http://127.0.0.1:18080/a", "first", &marker);
  EXPECT_TRUE(seen_.empty());
  fake_.respond(0, 200, "hello");
  EXPECT_TRUE(seen_.empty());  // not inside the transport's completion either
  harness_.step(1);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].tag, "first");
  EXPECT_EQ(seen_[0].userData, &marker);
  EXPECT_EQ(seen_[0].code, 200);
  EXPECT_TRUE(seen_[0].succeeded);
  EXPECT_EQ(seen_[0].body, "hello");
  // A further frame must not deliver the same answer twice.
  harness_.step(1);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(Ref::liveCount(), liveBefore);  // request and response are gone
}

TEST_F(HttpClientTest, SuccessMeansACompletedTransferWithA2xxStatus) {
  struct Case {
    long status;
    bool completed;
    bool succeeded;
  };
  // Both conditions are needed: 302 completes but lies outside 200 to 299, and 200 on a broken
  // transfer fails too. The status is passed to the handler unchanged in either case.
  const Case cases[] = {{200, true, true},  {204, true, true},   {299, true, true},   {302, true, false},
                        {404, true, false}, {500, true, false},  {200, false, false}, {-1, false, false}};
  for (size_t i = 0; i < std::size(cases); ++i) send("http://127.0.0.1:18080/" + std::to_string(i), std::to_string(i));
  for (size_t i = 0; i < std::size(cases); ++i) {
    HttpTransferResult result;
    result.completed = cases[i].completed;
    result.status = cases[i].status;
    if (cases[i].completed) result.body = {'x'};
    fake_.complete(i, result);
  }
  // All answers are queued by now, and a single frame delivers every one in the order they were
  // completed.
  harness_.step(1);
  ASSERT_EQ(seen_.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen_[i].tag, std::to_string(i)) << "in order";
    EXPECT_EQ(seen_[i].code, cases[i].status) << i;
    EXPECT_EQ(seen_[i].succeeded, cases[i].succeeded) << i;
  }
  EXPECT_EQ(seen_[4].body, "x");  // an error page's body still reaches the handler
}

TEST_F(HttpClientTest, UrlsThatCannotBeFetchedFailAtTheNextFrameWithoutATransfer) {
  const char* refused[] = {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://", "http:///path",
                           "http://:80/x", "javascript:alert(1)", "http://host/a b", "http://host/\n", "127.0.0.1/x",
                           "httpx://host/"};
  for (const char* url : refused) {
    EXPECT_FALSE(isFetchableUrl(url)) << url;
    send(url, url);
  }
  // Nothing reached the transport, yet the handlers have not run either: a refusal is queued like
  // any answer and arrives with code -1.
  EXPECT_EQ(fake_.requestCount(), 0u);
  EXPECT_TRUE(seen_.empty());
  harness_.step(1);
  ASSERT_EQ(seen_.size(), std::size(refused));
  for (const Seen& s : seen_) {
    EXPECT_EQ(s.code, -1) << s.tag;
    EXPECT_FALSE(s.succeeded) << s.tag;
  }
  // The scheme is matched without regard to case, and user, query and fragment parts are accepted.
  for (const char* url : {"http://127.0.0.1:18080/x", "HTTPS://Example.com", "http://user@host/p?q=1#f"}) {
    EXPECT_TRUE(isFetchableUrl(url)) << url;
  }
}

TEST_F(HttpClientTest, AbandonedTransfersNeverCallBackAndFreeTheirRequests) {
  const long liveBefore = Ref::liveCount();
  send("http://127.0.0.1:18080/a", "a");
  send("http://127.0.0.1:18080/b", "b");
  // One transfer is now answered but undelivered and the other unanswered, so abandoning has to
  // drop both kinds. The live count is back at once, without waiting for a frame.
  fake_.respond(0, 200, "already queued");
  HttpClient::instance().abandonTransfers();
  EXPECT_EQ(fake_.unansweredCount(), 0u);
  EXPECT_EQ(Ref::liveCount(), liveBefore);
  harness_.step(2);
  EXPECT_TRUE(seen_.empty());

  send("http://127.0.0.1:18080/c", "c");  // the client goes on working
  // The fake goes on numbering after the two abandoned requests, so this one has index 2.
  fake_.respond(2, 200, "");
  harness_.step(1);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].tag, "c");
}

TEST_F(HttpClientTest, ASendFromInsideAHandlerIsAnsweredAFrameLater) {
  auto* request = new HttpRequest;
  request->setUrl("http://127.0.0.1:18080/first");
  // The empty URL fails without a transfer, so its completion is queued while the current ones are
  // being delivered. It has to wait for the next frame; otherwise a handler that keeps resending
  // could hold up a single frame forever.
  request->setResponseCallback([this](HttpClient*, HttpResponse*) { send("", "second"); });
  HttpClient::instance().sendImmediate(request);
  request->release();
  fake_.respond(0, 200, "");
  harness_.step(1);
  EXPECT_TRUE(seen_.empty());
  harness_.step(1);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].tag, "second");
}

TEST_F(HttpClientTest, LibcurlAnswersComeBackOnTheEngineThread) {
  LoopbackHttpServer server([](const std::string&, const std::string&) {
    return LoopbackHttpServer::reply(200, "from the loopback");
  });
  // The fake is no longer the transport in use from here on, so fake_ must not be touched in the
  // rest of this test.
  HttpClient::instance().setTransport(std::make_unique<CurlHttpTransport>());
  send(server.url("/x"), "curl");
  // Frames until the worker's answer has been queued and run (bounded, not timed).
  for (int i = 0; i < 2000 && seen_.empty(); ++i) {
    harness_.step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].body, "from the loopback");
  EXPECT_TRUE(seen_[0].succeeded);
  // The handler ran on the thread that steps the harness, not on the transport's worker.
  EXPECT_EQ(seen_[0].thread, std::this_thread::get_id());
}

}  // namespace
