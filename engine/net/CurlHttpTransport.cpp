/*
 * Runs HTTP GETs through libcurl, many at once on a single worker thread or one at a time on the
 * caller's. start queues a job under mutex_ and wakes the worker; run turns queued jobs into
 * Transfer objects, drives them and calls each done with the mutex free. abandonAll raises a
 * counter and sleeps until run has dropped its transfers and acknowledged that number. perform
 * uses the same Transfer set-up but needs neither worker nor queue.
 */
#include "engine/net/CurlHttpTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Five hops are followed; a sixth fails the transfer.
constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";
// The longest the worker sleeps without a wake-up; libcurl's own timers
// shorten it.
constexpr int kIdlePollMillis = 1000;

// Global initialisation must finish before any handle is made, and transports may be created on
// several threads, so call_once makes latecomers wait.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl takes any return value other than the number of bytes offered as a write error and ends
// the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::vector<char>*>(target);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

// A non-zero return makes libcurl abort the transfer, which then ends as an ordinary transport
// error.
int checkCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// Zero is libcurl's own setting: its built-in limit for connecting, and no limit for the whole
// transfer.
long toMillis(int seconds) { return seconds > 0 ? static_cast<long>(seconds) * 1000L : 0L; }

// One transfer's handle and everything libcurl writes into while it runs.
struct Transfer {
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  std::vector<char> body;
  char error[CURL_ERROR_SIZE] = {0};
  HttpTransferDone done;

  explicit Transfer(const HttpTransferJob& job) : curl(curl_easy_init()) {
    if (!curl) return;
    for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // libcurl keeps the pointer and does not copy the list, so the destructor frees it only after
    // the handle is gone.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Signals would reach the whole process (the host's threads included).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A service address could redirect anywhere: only the web's own schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host asked for; the peer check alone only
    // proves who issued it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMillis(job.connectTimeoutSeconds));
    // Covers the connect phase and redirects too, so a read limit of 10 seconds ends a transfer
    // even when connecting is allowed 30.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMillis(job.readTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  }
  ~Transfer() {
    if (curl) curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
  }
  // libcurl holds the addresses of body and error, so a transfer must stay where it was built; the
  // worker keeps it behind a unique_ptr.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  HttpTransferResult result(CURLcode code) {
    HttpTransferResult result;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl gives 0 when no response came. The status is kept on failure too: a 200 whose body
    // breaks off yields status 200 with completed false.
    result.status = status > 0 ? status : -1;
    if (code == CURLE_OK) {
      result.completed = true;
      result.body = std::move(body);
    } else {
      // A body cut short (short read, broken chunking) is a failure: none of it is handed on.
      result.error = error[0] ? error : curl_easy_strerror(code);
    }
    return result;
  }
};

HttpTransferResult noHandle() {
  HttpTransferResult result;
  result.error = "curl_easy_init failed";
  return result;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() { initCurlOnce(); }

CurlHttpTransport::~CurlHttpTransport() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  }
  // Joined without the lock, because run needs mutex_ to see stopping_. The multi handle goes
  // last, after the worker has detached its transfers.
  if (worker_.joinable()) worker_.join();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpTransferResult CurlHttpTransport::perform(const HttpTransferJob& job, const std::atomic<bool>& cancelled) {
  // perform is static, so no constructor need have run before it.
  initCurlOnce();
  Transfer transfer(job);
  if (!transfer.curl) return noHandle();
  // libcurl leaves the progress callback uncalled unless this is switched off, and cancellation
  // depends on that callback.
  curl_easy_setopt(transfer.curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(transfer.curl, CURLOPT_XFERINFOFUNCTION, checkCancelled);
  curl_easy_setopt(transfer.curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
  return transfer.result(curl_easy_perform(transfer.curl));
}

void CurlHttpTransport::start(HttpTransferJob job, HttpTransferDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!multi_) {
    CURLM* multi = curl_multi_init();
    if (!multi) {
      // Without a multi handle there is no worker, so the failure is reported from inside start,
      // on the calling thread.
      if (done) done(noHandle());
      return;
    }
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
    // Set before the thread exists, as run reads multi_ without taking the lock.
    multi_ = multi;
    worker_ = std::thread([this] { run(); });
  }
  incoming_.push_back({std::move(job), std::move(done)});
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpTransport::abandonAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  incoming_.clear();
  if (!multi_) return;
  const uint64_t asked = ++abandonAsked_;
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  // At least, not equal: if two callers ask for 4 and 5 before the worker looks, it acknowledges 5
  // alone and both must wake.
  settled_.wait(lock, [&] { return abandonDone_ >= asked || stopping_; });
}

void CurlHttpTransport::run() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  uint64_t abandonSeen = 0;
  auto dropAll = [&] {
    // An easy handle has to leave the multi handle before clearing the map destroys it.
    for (auto& entry : running) curl_multi_remove_handle(multi, entry.first);
    running.clear();
  };
  for (;;) {
    std::deque<Started> fresh;
    uint64_t asked = 0;
    bool stopping = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fresh.swap(incoming_);
      asked = abandonAsked_;
      stopping = stopping_;
    }
    if (stopping) {
      dropAll();
      return;
    }
    if (asked != abandonSeen) {
      // Everything started before the abandonment goes without a word.
      dropAll();
      fresh.clear();
      abandonSeen = asked;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        abandonDone_ = asked;
      }
      settled_.notify_all();
    }
    for (Started& started : fresh) {
      auto transfer = std::make_unique<Transfer>(started.job);
      if (!transfer->curl) {
        if (started.done) started.done(noHandle());
        continue;
      }
      transfer->done = std::move(started.done);
      curl_multi_add_handle(multi, transfer->curl);
      // Keyed by easy handle because that is how a finished message names its transfer.
      running.emplace(transfer->curl, std::move(transfer));
    }

    int active = 0;
    curl_multi_perform(multi, &active);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Read before the handle is removed: the message does not outlive it.
      const CURLcode code = message->data.result;
      auto found = running.find(message->easy_handle);
      if (found == running.end()) continue;
      // Taken out of the map first, so the transfer is freed at the end of this pass whether or
      // not its callback runs.
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      running.erase(found);
      curl_multi_remove_handle(multi, transfer->curl);
      {
        // An abandonment asked for meanwhile covers this transfer too.
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock ends with this block, so done may call start, which takes the same mutex.
        if (abandonAsked_ != abandonSeen || stopping_) continue;
      }
      // The one who abandons waits for this loop to come round, so a call
      // made here always ends before abandonAll returns.
      if (transfer->done) transfer->done(transfer->result(code));
    }
    // Sleeps until there is socket activity, a timer or a wake-up. A wake-up sent before this call
    // is remembered, so a job queued since the swap above is not left waiting.
    curl_multi_poll(multi, nullptr, 0, kIdlePollMillis, nullptr);
  }
}

}  // namespace engine
