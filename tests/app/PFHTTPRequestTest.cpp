/*
 * Checks how a request is handed to the host and how the answer finds its way back to the
 * delegate. A start gives the host a handle that names the request object and gets an id in
 * return; the callbacks bring both back. An answer is delivered only if the handle finds a live
 * request, the id is that of its latest start and a delegate is set. The host is scripted, so a
 * test starts a request, reads handle and id with lastStart, and plays the answer itself through
 * succeed or failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/testing/Harness.h"
#include "tests/app/ScriptedHostTable.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;
constexpr const char* kUrl = "http://127.0.0.1:18080/song/challenge/summary?instrument=32";

// What a delegate saw, one line per call ("finished object", "failed"), and the url of each.
class RecordingDelegate : public PFHTTPRequestDelegate {
 public:
  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override {
    // Only the type of the root value is noted, which is enough to tell the bodies apart in the
    // parsing test.
    calls.push_back(document.IsObject() ? "finished object" : document.IsArray() ? "finished array" : "finished other");
    urls.push_back(url);
    runNextCall(request);
  }
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override {
    calls.push_back("failed");
    urls.push_back(url);
    runNextCall(request);
  }
  std::vector<std::string> calls;
  std::vector<std::string> urls;
  // Runs once, at the next call.
  std::function<void(PFHTTPRequestImpl*)> onNextCall;

 private:
  // The hook is swapped out before it runs, so it fires once even if it causes another delivery,
  // and it may set a new hook for the next call without losing it.
  void runNextCall(PFHTTPRequestImpl* request) {
    std::function<void(PFHTTPRequestImpl*)> call;
    call.swap(onNextCall);
    if (call) call(request);
  }
};

class PFHTTPRequestTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh host table, so methods removed or answers changed by one test do
  // not reach the next.
  void SetUp() override { host_ = &tanvel::testing::freshHostWithTable(); }

  // The handle and id the host was given and returned for the latest start.
  struct Started {
    int64_t handle;
    int64_t id;
  };
  // Reads the latest recorded call of that method, so it has to be taken after the start in
  // question and before the next one. Without a call, both numbers are 0; a call without a result
  // gives id 0.
  Started lastStart(const char* method = "startGetRequest") {
    const auto calls = host_->callsTo(kHost, method);
    if (calls.empty()) return {0, 0};
    return {calls.back().args.at(0).asLong(), calls.back().result ? calls.back().result->asLong() : 0};
  }
  // The host's answers, through the plain targets of the exported callbacks.
  static void succeed(Started s, const std::string& body, bool flag = false) {
    HostCallbacks::onRequestSuccess({s.handle, s.id, kUrl, "tag not read", body, flag});
  }
  static void failed(Started s, bool flag = false) {
    HostCallbacks::onRequestFailed({s.handle, s.id, kUrl, "tag not read", "", flag});
  }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost* host_ = nullptr;
  RecordingDelegate delegate_;
};

TEST_F(PFHTTPRequestTest, StartsHandTheHostAHandleUrlTagAndBody) {
  PFHTTPRequest get(&delegate_, "challengeSummary");
  get.setRequestCacheSeconds(60);
  get.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  PFHTTPRequest post(&delegate_, "challengeEnter");
  post.setRequestTimeOut(60);
  post.startPostRequest("http://127.0.0.1:18080/song/challenge/enter", "{\"props\":[]}");

  const auto gets = host_->callsTo(kHost, "startGetRequest");
  const auto posts = host_->callsTo(kHost, "startPostRequest");
  ASSERT_EQ(gets.size(), 1u);
  ASSERT_EQ(posts.size(), 1u);
  auto* getImpl = static_cast<PFHTTPRequestImplAndroid*>(get.getImpl());
  auto* postImpl = static_cast<PFHTTPRequestImplAndroid*>(post.getImpl());
  // Cache seconds and time-outs stay on our side.
  EXPECT_EQ(gets[0].args, (engine::JniArgs{getImpl->getHandle(), kUrl, "challengeSummary"}));
  EXPECT_EQ(posts[0].args, (engine::JniArgs{postImpl->getHandle(), "http://127.0.0.1:18080/song/challenge/enter",
                                            "challengeEnter", "{\"props\":[]}"}));
  // Each request object has its own handle, which is what lets an answer find the right one.
  EXPECT_NE(getImpl->getHandle(), postImpl->getHandle());
  EXPECT_EQ(getImpl->getHostRequestId(), gets[0].result->asLong());
  EXPECT_EQ(get.getUrl(), kUrl);
  EXPECT_EQ(getImpl->getTag(), "challengeSummary");
  EXPECT_EQ(getImpl->getCacheSeconds(), 60.0f);
  EXPECT_EQ(postImpl->getTimeOut(), 60.0f);
  // A negative time-out is ignored and the earlier 60 stays.
  post.setRequestTimeOut(-1);
  EXPECT_EQ(postImpl->getTimeOut(), 60.0f);
}

TEST_F(PFHTTPRequestTest, BodiesAreParsedStrictlyAndAnyValidJsonIsDelivered) {
  struct Case {
    std::string body;
    const char* seen;
  };
  // Nested deeper than any stack could follow with a recursive parse.
  const size_t deep = 200000;
  // Bodies with a NUL need their length spelled out, or the string would stop at the NUL and
  // become valid JSON. The long one is 15 bytes of object, the NUL and 7 more bytes, 23 in all.
  const Case cases[] = {
      {"{\"errorCode\":0}", "finished object"},
      {" [] ", "finished array"},  // the root's type is the delegate's business
      {"7", "finished other"},
      {"{} \t\r\n", "finished object"},
      {"{}a", "failed"},  // text after the root value
      {std::string("{}\0", 3), "failed"},
      {std::string("{\"errorCode\":0}\0{\"x\":1}", 23), "failed"},
      {"", "failed"},
      {"{\"a\":1,}", "failed"},
      {"<html>502</html>", "failed"},
      {std::string(deep, '[') + std::string(deep, ']'), "finished array"},
      {std::string(deep, '['), "failed"},
  };
  for (const Case& c : cases) {
    PFHTTPRequest request(&delegate_, "t");
    request.startGetRequest(kUrl, true);
    // Cleared for each case, so the list compared below holds this answer alone.
    delegate_.calls.clear();
    succeed(lastStart(), c.body);
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{c.seen}) << c.body.substr(0, 40);
  }
}

TEST_F(PFHTTPRequestTest, OnlyAnswersForALiveAttachedRequestWithTheSameIdAreDelivered) {
  PFHTTPRequest request(&delegate_, "challengeInfo");
  auto* impl = request.getImpl();
  request.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const Started first = lastStart();

  // Each of these three spoils one half of the handle and id pair and keeps the other right, so
  // both must match on their own.
  succeed({first.handle, first.id + 1}, "{}");  // another start's id
  succeed({0, first.id}, "{}");                  // no handle
  succeed({first.handle + 1000, first.id}, "{}");  // a handle nobody was given
  EXPECT_TRUE(delegate_.calls.empty());

  failed(first);
  // An answer does not use up the id; it stays valid until another start replaces it.
  succeed(first, "{}", true);  // the same answer twice is delivered twice
  EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"failed", "finished object"}));
  EXPECT_EQ(delegate_.urls, (std::vector<std::string>{kUrl, kUrl}));
  EXPECT_TRUE(impl->answerFlag);

  // A restart replaces the id: the first start's answer is dropped from now on.
  request.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const Started second = lastStart();
  delegate_.calls.clear();
  succeed(first, "{}");
  succeed(second, "{}");
  EXPECT_EQ(delegate_.calls.size(), 1u);

  // Detached: dropped without a trace, but the flag is still stored.
  request.setRequestDelegate(nullptr);
  delegate_.calls.clear();
  succeed(second, "{}", false);
  failed(second, true);
  EXPECT_TRUE(delegate_.calls.empty());
  // The dropped failure carried true after a dropped success with false, so the flag is stored
  // before the delegate is looked at.
  EXPECT_TRUE(impl->answerFlag);
}

TEST_F(PFHTTPRequestTest, AHostIdOfZeroAndARequestWithoutDelegateDropEveryAnswer) {
  // An id of 0 means that there is no running start. The answer below carries the same 0, and the
  // match still does not count.
  host_->find(kHost, "startGetRequest")->returns(engine::JniArg(int64_t{0}));
  PFHTTPRequest zero(&delegate_, "t");
  zero.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  succeed(lastStart(), "{}");
  EXPECT_TRUE(delegate_.calls.empty());

  // With a proper id of 5, the missing delegate is the only reason left for the drop, and the flag
  // is still stored.
  host_->find(kHost, "startGetRequest")->returns(engine::JniArg(int64_t{5}));
  PFHTTPRequest orphan(nullptr, "t");
  orphan.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  succeed(lastStart(), "{}", true);
  EXPECT_TRUE(orphan.getImpl()->answerFlag);
  EXPECT_TRUE(delegate_.calls.empty());
}

TEST_F(PFHTTPRequestTest, AHostWithoutTheStartMethodFailsInsideTheStartAndKeepsTheOldId) {
  PFHTTPRequest request(&delegate_, "t");
  auto* impl = static_cast<PFHTTPRequestImplAndroid*>(request.getImpl());
  request.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const int64_t id = impl->getHostRequestId();
  host_->remove(kHost, "startGetRequest");
  host_->remove(kHost, "startPostRequest");

  request.startGetRequest("http://127.0.0.1:18080/other", PFRequestCachePolicyDefault);
  request.startPostRequest("http://127.0.0.1:18080/post", "{}");
  // No answer was played here: the failure reaches the delegate from inside the start call, so a
  // caller must be ready for it before the start returns.
  EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"failed", "failed"}));
  EXPECT_EQ(delegate_.urls, (std::vector<std::string>{"http://127.0.0.1:18080/other", "http://127.0.0.1:18080/post"}));
  // A start that never reached the host leaves the id alone, although the url already names the
  // latest attempt.
  EXPECT_EQ(impl->getHostRequestId(), id);
  EXPECT_EQ(request.getUrl(), "http://127.0.0.1:18080/post");

  PFHTTPRequest orphan(nullptr, "t");
  orphan.startGetRequest(kUrl, PFRequestCachePolicyDefault);  // nobody to tell
  EXPECT_EQ(delegate_.calls.size(), 2u);
}

TEST_F(PFHTTPRequestTest, AnAnswerForADestroyedRequestFindsNothing) {
  auto* request = new PFHTTPRequest(&delegate_, "t");
  request->startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const Started started = lastStart();
  // Takes the request out of the handle table at once and sets the caller's pointer to null, while
  // the memory stays until the next frame.
  PFHTTPRequest::retire(request);
  EXPECT_EQ(request, nullptr);
  succeed(started, "{}");
  failed(started);
  EXPECT_EQ(PFHTTPRequestImplAndroid::find(started.handle), nullptr);

  // Handles the layer never gave out name nothing either, even next to a live one.
  PFHTTPRequest live(&delegate_, "t");
  live.startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const Started current = lastStart();
  // Handles are looked up and not used as addresses, so 0, -1, a neighbour of a live handle and
  // INT64_MAX all find nothing, even with the right id.
  for (int64_t forged : {int64_t{0}, int64_t{-1}, current.handle + 1, INT64_MAX}) {
    succeed({forged, current.id}, "{}", true);
    failed({forged, current.id}, true);
  }
  EXPECT_TRUE(delegate_.calls.empty());
  // A wrong match would have set the flag to true, so this also rules out a hit that merely
  // skipped the delegate.
  EXPECT_FALSE(live.getImpl()->answerFlag);
}

TEST_F(PFHTTPRequestTest, ADelegateMayDeleteOrRestartItsRequestInsideTheDelivery) {
  // The owner replaces its request from inside the answer, then still reads the one it was given.
  PFHTTPRequest* slot = new PFHTTPRequest(&delegate_, "challengeEnter");
  slot->startGetRequest(kUrl, PFRequestCachePolicyDefault);
  const Started first = lastStart();
  std::string tagReadAfterDelete;
  // Runs while the old request is still delivering its failure, so the retire must not free the
  // object under the running call.
  delegate_.onNextCall = [&](PFHTTPRequestImpl* given) {
    PFHTTPRequest::retire(slot);
    slot = new PFHTTPRequest(&delegate_, "challengeEnter");
    slot->startGetRequest(kUrl, PFRequestCachePolicyDefault);
    // Reads the retired request, not the new one in slot. It is valid only because retire puts off
    // the freeing; a plain delete would leave given dangling.
    tagReadAfterDelete = given->getTag();
  };
  failed(first);
  EXPECT_EQ(tagReadAfterDelete, "challengeEnter");
  EXPECT_EQ(PFHTTPRequestImplAndroid::find(first.handle), nullptr);
  harness_.step(1);  // the retired request is freed at the next frame

  // A restart inside the delivery: the answer to the old start drops, the new one arrives.
  const Started second = lastStart();
  delegate_.calls.clear();
  delegate_.onNextCall = [&](PFHTTPRequestImpl* given) {
    given->startGetRequest(kUrl, PFRequestCachePolicyDefault);
  };
  // The first answer is delivered and its hook restarts the request, which replaces the id. The
  // same answer played again no longer matches, and the one for the new start does: two calls out
  // of three.
  succeed(second, "{}");
  succeed(second, "{}");
  succeed(lastStart(), "[]");
  EXPECT_EQ(delegate_.calls.size(), 2u);
  // No delivery is running here, so the request can be deleted directly.
  delete slot;
}

}  // namespace
