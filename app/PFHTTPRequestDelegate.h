#pragma once

#include <string>

#include <rapidjson/document.h>

class PFHTTPRequestImpl;

// Receives a service request's answer. The request argument is the request's
// implementation: read its tag, url and answer flag from it.
class PFHTTPRequestDelegate {
 public:
  virtual ~PFHTTPRequestDelegate() = default;
  // The document lives until this returns.
  virtual void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                                    const std::string& url) = 0;
  virtual void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) = 0;
};
