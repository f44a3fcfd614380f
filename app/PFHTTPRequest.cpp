/*
 * Carries HTTP requests to the Java host and brings the answers back to delegates. Each request
 * registers under a number, the host is given that number in place of a pointer, and an answer is
 * looked up by it again. start stores the id the host returns, and answered lets an answer through
 * only if it has that id. Since a delegate may delete its request during a callback, retire puts
 * such deletions off until no delivery is running.
 */
#include "app/PFHTTPRequest.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Director.h"
#include "app/PlatformUtils.h"
#include "engine/base/JsonText.h"
#include "engine/jni/JniBridge.h"

namespace {

constexpr const char* kStartGetMethod = "startGetRequest";
// JNI notation for (long, String, String) returning long: the handle, url and tag that start
// passes, and the host's request id. The POST form has one more String for the body. Signature and
// argument list must change together.
constexpr const char* kStartGetSignature = "(JLjava/lang/String;Ljava/lang/String;)J";
constexpr const char* kStartPostMethod = "startPostRequest";
constexpr const char* kStartPostSignature = "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J";

// Everything here runs on the engine thread.
struct Registry {
  std::unordered_map<int64_t, PFHTTPRequestImplAndroid*> live;
  // Counts up and does not reuse numbers, so a late answer to a destroyed request finds nothing
  // instead of reaching a newer one.
  int64_t nextHandle = 1;
  // Requests destroyed while an answer was being delivered wait here for the next frame.
  std::vector<PFHTTPRequestImplAndroid*> retired;
  bool drainPosted = false;
  int deliveryDepth = 0;
};

Registry& registry() {
  // Not destroyed at exit, so requirements on the order of static destruction do not arise for
  // requests that end late.
  static Registry* instance = new Registry;  // lives for the process
  return *instance;
}

// Declared ahead because postDrain and drainRetired refer to each other.
void drainRetired();

void postDrain() {
  Registry& r = registry();
  // One queued drain is enough, as it takes whatever has been retired by the time it runs.
  if (r.drainPosted) return;
  r.drainPosted = true;
  engine::Director::instance().runOnEngineThread(drainRetired);
}

void drainRetired() {
  Registry& r = registry();
  // Cleared first; otherwise the postDrain below, or a later retire, would believe a drain was
  // still queued and post none.
  r.drainPosted = false;
  // A delegate call is still on the stack and may be using a retired request, so try again later.
  if (r.deliveryDepth > 0) {
    postDrain();
    return;
  }
  std::vector<PFHTTPRequestImplAndroid*> retired;
  // Moved into a local list, so the walk does not depend on r.retired, which may grow if a
  // deletion retires another request.
  retired.swap(r.retired);
  for (PFHTTPRequestImplAndroid* request : retired) delete request;
}

// Marks a call into a delegate, so that a request deleted inside it outlives the call.
class DeliveryScope {
 public:
  DeliveryScope() { ++registry().deliveryDepth; }
  ~DeliveryScope() { --registry().deliveryDepth; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

}  // namespace

PFHTTPRequestImplAndroid::PFHTTPRequestImplAndroid(PFHTTPRequestDelegate* delegate, const std::string& tag)
    : handle_(registry().nextHandle++), delegate_(delegate), tag_(tag) {
  registry().live[handle_] = this;
}

PFHTTPRequestImplAndroid::~PFHTTPRequestImplAndroid() { unregister(this); }

void PFHTTPRequestImplAndroid::unregister(PFHTTPRequestImplAndroid* request) {
  auto& live = registry().live;
  // Does nothing when the entry is already gone, as happens when the destructor runs after retire.
  auto it = live.find(request->handle_);
  if (it != live.end() && it->second == request) live.erase(it);
}

PFHTTPRequestImplAndroid* PFHTTPRequestImplAndroid::find(int64_t handle) {
  auto& live = registry().live;
  auto it = live.find(handle);
  return it == live.end() ? nullptr : it->second;
}

void PFHTTPRequestImplAndroid::retire(PFHTTPRequestImplAndroid* request) {
  if (!request) return;
  // Taken out of the registry even if deletion has to wait, so from here on no answer can find the
  // request.
  unregister(request);
  if (registry().deliveryDepth == 0) {
    delete request;
    return;
  }
  registry().retired.push_back(request);
  postDrain();
}

void PFHTTPRequestImplAndroid::startGetRequest(const std::string& url, _PFRequestCachePolicy) {
  start(kStartGetMethod, kStartGetSignature, url, nullptr);
}

void PFHTTPRequestImplAndroid::startPostRequest(const std::string& url, const std::string& body) {
  start(kStartPostMethod, kStartPostSignature, url, &body);
}

void PFHTTPRequestImplAndroid::start(const char* method, const char* signature, const std::string& url,
                                     const std::string* body) {
  url_ = url;
  // The order must match the signature: handle, url, tag, then the body for a POST.
  engine::JniArgs args{handle_, url, tag_};
  if (body) args.emplace_back(*body);
  const std::optional<int64_t> id =
      engine::JniBridge::instance().callStaticLong(PlatformUtils::kHostClass, method, signature, args);
  if (!id) {
    // The host cannot run requests: fail at once; the previous id stays.
    if (delegate_) {
      // The delegate is told before start returns. It may delete or restart this request
      // meanwhile, so the url is copied: a restart would overwrite url_ while the delegate still
      // reads it.
      PFHTTPRequestDelegate* delegate = delegate_;
      const std::string failedUrl = url_;
      DeliveryScope scope;
      delegate->pfRequestDidFailed(this, failedUrl);
    }
    return;
  }
  // A restart replaces the id. If the first start got 7 and the second 8, a late answer with 7 no
  // longer reaches the delegate.
  hostRequestId_ = *id;
}

// Detaches the request by forgetting the host's id: answered drops answers while it is 0.
// delegate_ itself is not changed.
void PFHTTPRequestImplAndroid::setRequestDelegate(PFHTTPRequestDelegate*) { hostRequestId_ = 0; }

void PFHTTPRequestImplAndroid::setRequestTimeOut(float seconds) {
  // Zero or a negative value keeps the earlier setting.
  if (seconds > 0) timeOutSeconds_ = seconds;
}

void PFHTTPRequestImplAndroid::setRequestCacheSeconds(float seconds) {
  if (seconds > 0) cacheSeconds_ = seconds;
}

// The gate for both kinds of answer; null means there is nobody to tell.
PFHTTPRequestImplAndroid* PFHTTPRequestImplAndroid::answered(int64_t handle, int64_t requestId, bool flag) {
  PFHTTPRequestImplAndroid* request = find(handle);
  if (!request) return nullptr;
  // Every live request keeps the flag, also when the answer is dropped next.
  request->answerFlag = flag;
  if (!request->delegate_ || request->hostRequestId_ == 0 || request->hostRequestId_ != requestId) return nullptr;
  return request;
}

void PFHTTPRequestImplAndroid::deliverSuccess(int64_t handle, int64_t requestId, const std::string& url,
                                              const std::string& body, bool flag) {
  PFHTTPRequestImplAndroid* request = answered(handle, requestId, flag);
  if (!request) return;
  PFHTTPRequestDelegate* delegate = request->delegate_;
  rapidjson::Document document;
  // A service answer of any depth, and nothing but white space after it.
  const bool parsed = engine::parseJsonText(document, body);
  // Nothing of the request is touched once the delegate has it: it may restart or delete it.
  DeliveryScope scope;
  // A body that is not valid JSON reaches the delegate as a failure, even though the host reported
  // success.
  if (!parsed) {
    delegate->pfRequestDidFailed(request, url);
  } else {
    delegate->pfRequestDidFinished(request, document, url);
  }
}

void PFHTTPRequestImplAndroid::deliverFailure(int64_t handle, int64_t requestId, const std::string& url, bool flag) {
  PFHTTPRequestImplAndroid* request = answered(handle, requestId, flag);
  if (!request) return;
  PFHTTPRequestDelegate* delegate = request->delegate_;
  DeliveryScope scope;
  delegate->pfRequestDidFailed(request, url);
}

PFHTTPRequestImpl* __createPFHTTPRequest(PFHTTPRequestDelegate* delegate, const std::string& tag) {
  return new PFHTTPRequestImplAndroid(delegate, tag);
}

PFHTTPRequest::PFHTTPRequest(PFHTTPRequestDelegate* delegate, const std::string& tag)
    : impl_(__createPFHTTPRequest(delegate, tag)) {}

PFHTTPRequest::~PFHTTPRequest() {
  // Android requests go through retire, because this destructor may run inside their own delegate
  // call, where a direct delete would free an object still in use.
  if (auto* android = dynamic_cast<PFHTTPRequestImplAndroid*>(impl_)) {
    PFHTTPRequestImplAndroid::retire(android);
  } else {
    delete impl_;
  }
}

void PFHTTPRequest::startGetRequest(const std::string& url, _PFRequestCachePolicy policy) {
  impl_->startGetRequest(url, policy);
}

void PFHTTPRequest::startGetRequest(const std::string& url, bool) {
  impl_->startGetRequest(url, PFRequestCachePolicyDefault);
}

void PFHTTPRequest::startPostRequest(const std::string& url, const std::string& body) {
  impl_->startPostRequest(url, body);
}

void PFHTTPRequest::setRequestDelegate(PFHTTPRequestDelegate* delegate) { impl_->setRequestDelegate(delegate); }
void PFHTTPRequest::setRequestTimeOut(float seconds) { impl_->setRequestTimeOut(seconds); }
void PFHTTPRequest::setRequestCacheSeconds(float seconds) { impl_->setRequestCacheSeconds(seconds); }
std::string PFHTTPRequest::getUrl() const { return impl_->getUrl(); }

// Takes the pointer by reference and nulls it, so a second call on the same slot does nothing.
// Detaching comes first, while the request still exists.
void PFHTTPRequest::retire(PFHTTPRequest*& slot) {
  if (!slot) return;
  slot->setRequestDelegate(nullptr);
  delete slot;
  slot = nullptr;
}
