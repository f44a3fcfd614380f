#include "app/ServiceSettings.h"

#ifndef TANVEL_SERVICE_BASE_ADDRESS
#error "TANVEL_SERVICE_BASE_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif
#ifndef TANVEL_SERVICE_WEB_ADDRESS
#error "TANVEL_SERVICE_WEB_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif
#ifndef TANVEL_APP_DOWNLOAD_PAGE_ADDRESS
#error "TANVEL_APP_DOWNLOAD_PAGE_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif

const std::string& ServiceSettings::baseAddress() {
  static const std::string address = TANVEL_SERVICE_BASE_ADDRESS;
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
