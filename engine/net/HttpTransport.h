#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The only kind of request the app sends through the engine.
enum class HttpMethod { Get };

// What a worker gets: plain copies, never an engine object.
struct HttpTransferJob {
  std::string url;
  HttpMethod method = HttpMethod::Get;
  std::vector<std::string> headers;  // "Name: value" lines
  int connectTimeoutSeconds = 30;
  int readTimeoutSeconds = 60;  // limit of the whole transfer
};

// What a worker hands back.
struct HttpTransferResult {
  bool completed = false;       // the transfer ran to its end without a transport error
  long status = -1;             // HTTP status; -1 when no response arrived
  std::vector<char> body;       // empty unless completed
  std::string error;            // transport error text, "" when completed
};

// Called at most once per job, from any thread. Not called for an abandoned job.
using HttpTransferDone = std::function<void(HttpTransferResult)>;

// Moves bytes for the HTTP client. The client keeps every engine object on the
// engine thread and only ever hands a transport plain data.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual void start(HttpTransferJob job, HttpTransferDone done) = 0;
  // Drops every running job without calling its done; returns when no worker
  // of this transport can call back any more.
  virtual void abandonAll() = 0;
};

}  // namespace engine
