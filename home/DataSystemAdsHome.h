#pragma once

#include <string>

#include "engine/base/Ref.h"

// One home ad of the host's system-ads text. The picture address is kept as
// the host sent it; the home shows only the title and opens the link.
class DataSystemAdsHome : public engine::Ref {
 public:
  DataSystemAdsHome(const std::string& title, const std::string& link, const std::string& img)
      : title(title), link(link), img(img) {}

  const std::string title;
  const std::string link;
  const std::string img;
};
