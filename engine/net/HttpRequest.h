#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpTransport.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One GET as its sender describes it. Made and touched on the engine thread only;
// the client retains it from the send until its callback has returned.
class HttpRequest : public Ref {
 public:
  using Type = HttpMethod;
  using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }
  void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
  const std::vector<std::string>& getHeaders() const { return headers_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  // A plain pointer the client never reads, retains or frees.
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }
  void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
  const ResponseCallback& getResponseCallback() const { return callback_; }

 private:
  std::string url_;
  Type type_ = Type::Get;
  std::vector<std::string> headers_;
  std::string tag_;
  void* userData_ = nullptr;
  ResponseCallback callback_;
};

}  // namespace engine
