/*
 * Sends requests through a replaceable transport and brings each result back to the engine thread.
 * sendImmediate retains the request, files it in pending_ under a fresh serial and starts a job
 * that carries only plain data. The transport's completion goes to postCompletion, which queues
 * deliver on the director; deliver finds the request by serial, runs its callback and releases it.
 * pending_ has no lock, so all but postCompletion belongs on the engine thread.
 */
#include "engine/net/HttpClient.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/base/Log.h"
#include "engine/net/CurlHttpTransport.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

constexpr const char* kFetchableSchemes[] = {"http://", "https://"};

// The prefix must be lower case, since only the text is folded.
bool startsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool isFetchableUrl(const std::string& url) {
  for (unsigned char c : url) {
    // Bytes from 0x80 up pass, so unescaped UTF-8 is not refused here.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  for (const char* scheme : kFetchableSchemes) {
    if (!startsWithNoCase(url, scheme)) continue;
    const size_t hostStart = std::char_traits<char>::length(scheme);
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const size_t at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
  }
  return false;
}

HttpClient& HttpClient::instance() {
  // Lives for the process. At exit the transport is stopped and its worker
  // joined first, so nothing posts into a queue that is being torn down.
  static HttpClient* client = [] {
    auto* made = new HttpClient;
    std::atexit([] {
      if (instance().transport_) instance().transport_->abandonAll();
      instance().transport_.reset();
    });
    return made;
  }();
  return *client;
}

void HttpClient::sendImmediate(HttpRequest* request) {
  if (!request) {
    log("HttpClient::sendImmediate: null request");
    return;
  }
  request->retain();
  const uint64_t id = nextId_++;
  // Filed before the transport starts, so even an immediate completion finds its request.
  pending_[id] = request;

  if (!isFetchableUrl(request->getUrl())) {
    log("HttpClient: refused url \"%s\"", request->getUrl().c_str());
    HttpTransferResult refused;
    refused.error = "unsupported or malformed url";
    // Goes through the same queue as a real result, so the callback never runs inside the send.
    postCompletion(id, std::move(refused));
    return;
  }
  HttpTransferJob job;
  job.url = request->getUrl();
  job.method = request->getRequestType();
  job.headers = request->getHeaders();
  job.connectTimeoutSeconds = connectTimeout_;
  job.readTimeoutSeconds = readTimeout_;
  getTransport()->start(std::move(job), [id](HttpTransferResult result) { postCompletion(id, std::move(result)); });
}

void HttpClient::postCompletion(uint64_t id, HttpTransferResult result) {
  // Any thread: only plain data crosses, and the request is looked up again on the engine thread.
  Director::instance().runOnEngineThread([id, result = std::move(result)]() mutable {
    HttpClient::instance().deliver(id, std::move(result));
  });
}

void HttpClient::deliver(uint64_t id, HttpTransferResult result) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;  // abandoned
  HttpRequest* request = it->second;
  // Erased before the callback, which may then send again or abandon everything without this
  // request being released twice.
  pending_.erase(it);
  auto* response = new HttpResponse(request, std::move(result));
  // Copied: the callback may drop the request's own callback while it runs.
  const HttpRequest::ResponseCallback callback = request->getResponseCallback();
  if (callback) callback(this, response);
  // A callback that needs the response afterwards must retain it.
  response->release();
  request->release();
}

void HttpClient::setTimeoutForConnect(int seconds) {
  // Zero would reach libcurl as its own default rather than as a short limit.
  if (seconds <= 0) {
    log("HttpClient::setTimeoutForConnect: %d seconds ignored", seconds);
    return;
  }
  connectTimeout_ = seconds;
}

void HttpClient::setTimeoutForRead(int seconds) {
  if (seconds <= 0) {
    log("HttpClient::setTimeoutForRead: %d seconds ignored", seconds);
    return;
  }
  readTimeout_ = seconds;
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
  // Must precede the swap, while transport_ is still the one whose workers may call back.
  abandonTransfers();
  transport_ = std::move(transport);
}

HttpTransport* HttpClient::getTransport() {
  if (!transport_) transport_ = std::make_unique<CurlHttpTransport>();
  return transport_.get();
}

void HttpClient::abandonTransfers() {
  // The transport stops first so that nothing new is posted; completions already queued find no
  // entry.
  if (transport_) transport_->abandonAll();
  std::unordered_map<uint64_t, HttpRequest*> abandoned;
  // Emptied before releasing, so a release that leads back into the client does not disturb this
  // loop.
  abandoned.swap(pending_);
  for (auto& entry : abandoned) entry.second->release();
}

void HttpClient::resetForTests() {
  abandonTransfers();
  // nextId_ keeps counting, so a completion queued before the reset cannot match a later request.
  transport_.reset();
  connectTimeout_ = kDefaultConnectTimeout;
  readTimeout_ = kDefaultReadTimeout;
}

}  // namespace engine
