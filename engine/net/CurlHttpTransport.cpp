#include "engine/net/CurlHttpTransport.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::vector<char>*>(target);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

int checkCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

long toMillis(int seconds) { return seconds > 0 ? static_cast<long>(seconds) * 1000L : 0L; }

}  // namespace

CurlHttpTransport::CurlHttpTransport() { initCurlOnce(); }

CurlHttpTransport::~CurlHttpTransport() { abandonAll(); }

HttpTransferResult CurlHttpTransport::perform(const HttpTransferJob& job, const std::atomic<bool>& cancelled) {
  initCurlOnce();
  HttpTransferResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "curl_easy_init failed";
    return result;
  }
  curl_slist* headers = nullptr;
  for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());

  char errorBuffer[CURL_ERROR_SIZE] = {0};
  std::vector<char> body;
  curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Signals would reach the whole process (the host's threads included).
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A service address could redirect anywhere: only the web's own schemes.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMillis(job.connectTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMillis(job.readTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancelled);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.status = status > 0 ? status : -1;
  if (code == CURLE_OK) {
    result.completed = true;
    result.body = std::move(body);
  } else {
    // A body cut short (short read, broken chunking) is a failure: none of it is handed on.
    result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

void CurlHttpTransport::start(HttpTransferJob job, HttpTransferDone done) {
  joinFinishedWorkers();
  Worker worker;
  worker.cancelled = std::make_shared<std::atomic<bool>>(false);
  worker.finished = std::make_shared<std::atomic<bool>>(false);
  worker.thread = std::thread([job = std::move(job), done = std::move(done), cancelled = worker.cancelled,
                               finished = worker.finished]() {
    HttpTransferResult result = perform(job, *cancelled);
    if (!cancelled->load() && done) done(std::move(result));
    finished->store(true);
  });
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.push_back(std::move(worker));
}

void CurlHttpTransport::abandonAll() {
  std::vector<Worker> abandoned;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned.swap(workers_);
  }
  for (Worker& worker : abandoned) worker.cancelled->store(true);
  for (Worker& worker : abandoned) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

void CurlHttpTransport::joinFinishedWorkers() {
  std::vector<Worker> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished->load()) {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Worker& worker : finished) worker.thread.join();
}

}  // namespace engine
