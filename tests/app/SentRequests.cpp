/*
 * Turns the scripted host's recorded request starts into plain SentRequest values and plays the
 * host's answering side through HostCallbacks. A request read from the record is handed back to an
 * answering function, so its handle, host id, url and tag return exactly as recorded.
 */
#include "tests/app/SentRequests.h"

#include "app/HostCallbacks.h"

namespace tanvel::testing {

SentRequest sentRequest(const engine::ScriptedJniHost::Call& call) {
  const bool get = call.name == "startGetRequest";
  SentRequest request;
  request.method = get ? "GET" : "POST";
  request.handle = call.args.at(0).asLong();
  request.url = call.args.at(1).asText();
  request.tag = call.args.at(2).asText();
  if (!get) request.body = call.args.at(3).asText();
  // A call recorded without a result leaves hostId at 0, and the answers then carry 0 as well.
  if (call.result) request.hostId = call.result->asLong();
  return request;
}

std::vector<SentRequest> sentRequests(const engine::ScriptedJniHost& host) {
  std::vector<SentRequest> requests;
  for (const engine::ScriptedJniHost::Call& call : host.calls()) {
    if (call.name == "startGetRequest" || call.name == "startPostRequest") requests.push_back(sentRequest(call));
  }
  return requests;
}

void answerRequest(const SentRequest& request, const std::string& body, bool flag) {
  HostCallbacks::onRequestSuccess({request.handle, request.hostId, request.url, request.tag, body, flag});
}

void failRequestTransport(const SentRequest& request) {
  HostCallbacks::onRequestFailed({request.handle, request.hostId, request.url, request.tag, "", false});
}

}  // namespace tanvel::testing
