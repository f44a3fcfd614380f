#pragma once

#include <string>

// The addresses the deployment chooses. They are build settings
// (TANVEL_SERVICE_BASE_ADDRESS, TANVEL_SERVICE_WEB_ADDRESS,
// TANVEL_APP_DOWNLOAD_PAGE_ADDRESS), checked at configure time to be absolute
// http(s) addresses without a trailing "/". The defaults point at the loopback
// address, so an unconfigured build reaches nothing outside the machine. A host
// may name the base address of its run instead (deployment setting
// "service.base"), as the desktop host does for the catalogue it serves.
class ServiceSettings {
 public:
  // Every service URL and every attachment or picture URL starts with it;
  // paths appended to it begin with "/".
  static const std::string& baseAddress();
  // The service's web pages, for example web address + "/tasks/challenge".
  static const std::string& webAddress();
  // The app's download page, the link of every share.
  static const std::string& downloadPageAddress();
  // An attachment the service serves (a portrait, an icon) at a size such as "60x60".
  static std::string attachmentUrl(int id, const std::string& size);
};
