#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/jni/ScriptedJniHost.h"

namespace tanvel::testing {

// One request the library handed to the host.
struct SentRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::string tag;
  std::string body;
  int64_t handle = 0;
  int64_t hostId = 0;
};

// A recorded "startGetRequest" or "startPostRequest" call as a request.
SentRequest sentRequest(const engine::ScriptedJniHost::Call& call);
// The requests in the host's record, oldest first.
std::vector<SentRequest> sentRequests(const engine::ScriptedJniHost& host);

// The host's answers to a request it was given, through its callbacks.
void answerRequest(const SentRequest& request, const std::string& body, bool flag = false);
void failRequestTransport(const SentRequest& request);

}  // namespace tanvel::testing
