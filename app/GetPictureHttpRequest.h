#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
class RefString;
}  // namespace engine

// Downloads one picture with the engine's HTTP client into writable path +
// file tag + extension, then posts the notification named by the file tag,
// whether the download worked or not.
class GetPictureHttpRequest : public engine::Ref {
 public:
  static GetPictureHttpRequest* sharedRequest();

  // The token name is accepted and not read: picture requests carry no token.
  void newGetRequest(engine::RefString* url, const std::string& fileTag, const std::string& fileExt,
                     const std::string& tokenName);
  void onRequestComplete(engine::HttpClient* client, engine::HttpResponse* response);

 private:
  GetPictureHttpRequest() = default;
};
