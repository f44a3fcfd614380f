#pragma once

#include <cstdint>
#include <string>

#include "app/PFHTTPRequestDelegate.h"

// The cache-policy argument of a GET; every caller passes 1. It never reaches the host.
enum _PFRequestCachePolicy { PFRequestCachePolicyDefault = 1 };

// A service request as its delegate receives it.
class PFHTTPRequestImpl {
 public:
  virtual ~PFHTTPRequestImpl() = default;
  virtual void startGetRequest(const std::string& url, _PFRequestCachePolicy policy) = 0;
  virtual void startPostRequest(const std::string& url, const std::string& body) = 0;
  virtual void setRequestDelegate(PFHTTPRequestDelegate* delegate) = 0;
  virtual void setRequestTimeOut(float seconds) = 0;
  virtual void setRequestCacheSeconds(float seconds) = 0;
  virtual std::string getTag() const = 0;
  virtual std::string getUrl() const = 0;

  // The host's flag of the last answer that reached this request.
  bool answerFlag = false;
};

// The request run by the Java host. The host names it in its answers by a
// handle: a serial number resolved through a registry of live requests, never
// an address, since the value comes back from outside.
class PFHTTPRequestImplAndroid : public PFHTTPRequestImpl {
 public:
  PFHTTPRequestImplAndroid(PFHTTPRequestDelegate* delegate, const std::string& tag);
  ~PFHTTPRequestImplAndroid() override;

  void startGetRequest(const std::string& url, _PFRequestCachePolicy policy) override;
  void startPostRequest(const std::string& url, const std::string& body) override;
  // Detaches: the pending answer will be dropped. The argument is not stored.
  void setRequestDelegate(PFHTTPRequestDelegate* delegate) override;
  void setRequestTimeOut(float seconds) override;
  void setRequestCacheSeconds(float seconds) override;
  std::string getTag() const override { return tag_; }
  std::string getUrl() const override { return url_; }

  int64_t getHandle() const { return handle_; }
  int64_t getHostRequestId() const { return hostRequestId_; }
  float getTimeOut() const { return timeOutSeconds_; }
  float getCacheSeconds() const { return cacheSeconds_; }

  // The live request of a handle, or null.
  static PFHTTPRequestImplAndroid* find(int64_t handle);
  // Takes the request out of the registry at once; frees it now, or at the
  // next frame when an answer is being delivered (the delegate on the stack may
  // still read the request it was given).
  static void retire(PFHTTPRequestImplAndroid* request);
  // The host's answers (the exported callbacks land here, on the engine thread).
  static void deliverSuccess(int64_t handle, int64_t requestId, const std::string& url, const std::string& body,
                             bool flag);
  static void deliverFailure(int64_t handle, int64_t requestId, const std::string& url, bool flag);

 private:
  void start(const char* method, const char* signature, const std::string& url, const std::string* body);
  static void unregister(PFHTTPRequestImplAndroid* request);
  // The request an answer may be delivered to: live, attached, same id. Null otherwise.
  static PFHTTPRequestImplAndroid* answered(int64_t handle, int64_t requestId, bool flag);

  int64_t handle_;
  int64_t hostRequestId_ = 0;
  PFHTTPRequestDelegate* delegate_;
  std::string tag_;
  std::string url_;
  float timeOutSeconds_ = 0;
  float cacheSeconds_ = 0;
};

// The platform's factory of request implementations.
PFHTTPRequestImpl* __createPFHTTPRequest(PFHTTPRequestDelegate* delegate, const std::string& tag);

// What an owner holds: made with new from (delegate, tag), owned by the owner.
class PFHTTPRequest {
 public:
  PFHTTPRequest(PFHTTPRequestDelegate* delegate, const std::string& tag);
  // Safe at any time, also from inside a delivery to this very request.
  ~PFHTTPRequest();
  PFHTTPRequest(const PFHTTPRequest&) = delete;
  PFHTTPRequest& operator=(const PFHTTPRequest&) = delete;

  void startGetRequest(const std::string& url, _PFRequestCachePolicy policy);
  // The same GET with cache policy 1; the bool is not read.
  void startGetRequest(const std::string& url, bool unused);
  void startPostRequest(const std::string& url, const std::string& body);
  void setRequestDelegate(PFHTTPRequestDelegate* delegate);
  void setRequestTimeOut(float seconds);
  void setRequestCacheSeconds(float seconds);
  std::string getUrl() const;
  PFHTTPRequestImpl* getImpl() const { return impl_; }

  // Detaches and deletes the request in the slot, and empties the slot: what an
  // owner does before it makes the next request of a kind, and when it goes.
  static void retire(PFHTTPRequest*& slot);

 private:
  PFHTTPRequestImpl* impl_;
};

