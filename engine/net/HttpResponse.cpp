/*
 * Pairs a transfer's result with its request, retained so that whoever holds the response can
 * still read it.
 */
#include "engine/net/HttpResponse.h"

#include "engine/net/HttpRequest.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request, HttpTransferResult result)
    : request_(request), result_(std::move(result)) {
  if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
  if (request_) request_->release();
}

// A 200 whose body was cut short does not count.
bool HttpResponse::isSucceed() const { return result_.completed && result_.status >= 200 && result_.status <= 299; }

}  // namespace engine
