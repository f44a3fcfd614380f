#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpTransport.h"

namespace engine {

class HttpRequest;

// The outcome of one request, handed to its callback on the engine thread.
class HttpResponse : public Ref {
 public:
  // Retains the request for as long as the response lives.
  HttpResponse(HttpRequest* request, HttpTransferResult result);
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return request_; }
  // The transfer ran to its end and the status is 200-299.
  bool isSucceed() const;
  // The HTTP status; -1 when no response arrived.
  long getResponseCode() const { return result_.status; }
  const std::vector<char>& getResponseData() const { return result_.body; }
  const std::string& getErrorBuffer() const { return result_.error; }

 private:
  HttpRequest* request_;
  HttpTransferResult result_;
};

}  // namespace engine
