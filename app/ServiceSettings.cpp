#include "app/ServiceSettings.h"

#include "engine/base/Log.h"
#include "engine/platform/DeploymentSettings.h"

#ifndef TANVEL_SERVICE_BASE_ADDRESS
#error "TANVEL_SERVICE_BASE_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif
#ifndef TANVEL_SERVICE_WEB_ADDRESS
#error "TANVEL_SERVICE_WEB_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif
#ifndef TANVEL_APP_DOWNLOAD_PAGE_ADDRESS
#error "TANVEL_APP_DOWNLOAD_PAGE_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif

namespace {

// The same rule the build checks its settings by.
bool usableAddress(const std::string& address) {
  const std::string::size_type scheme = address.rfind("http://", 0) == 0    ? 7
                                        : address.rfind("https://", 0) == 0 ? 8
                                                                            : 0;
  if (scheme == 0 || address.size() == scheme || address[scheme] == '/' || address.back() == '/') return false;
  return address.find_first_of("\"\\") == std::string::npos;
}

}  // namespace

// A host may name the address for its run ("service.base", handed over before
// the start); it is read once, at the first use, so every URL of a run agrees.
const std::string& ServiceSettings::baseAddress() {
  static const std::string address = [] {
    const std::string chosen = engine::deploymentSetting("service.base");
    if (chosen.empty()) return std::string(TANVEL_SERVICE_BASE_ADDRESS);
    if (!usableAddress(chosen)) {
      engine::log("ServiceSettings: the host's service.base \"%s\" is no http(s) address without a trailing /; "
                  "using %s",
                  chosen.c_str(), TANVEL_SERVICE_BASE_ADDRESS);
      return std::string(TANVEL_SERVICE_BASE_ADDRESS);
    }
    return chosen;
  }();
  return address;
}

const std::string& ServiceSettings::webAddress() {
  static const std::string address = TANVEL_SERVICE_WEB_ADDRESS;
  return address;
}

const std::string& ServiceSettings::downloadPageAddress() {
  static const std::string address = TANVEL_APP_DOWNLOAD_PAGE_ADDRESS;
  return address;
}

std::string ServiceSettings::attachmentUrl(int id, const std::string& size) {
  return baseAddress() + "/attachment?id=" + std::to_string(id) + "&size=" + size;
}
