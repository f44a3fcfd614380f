// libFuzzer target for the host's configuration texts of the homes: any
// bytes, read as the tips, the ads and the first-run guide, must neither
// crash nor trip the JSON library's kind asserts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "home/HomeConfig.h"

namespace {

// Folds what was read into a value the optimiser must keep.
size_t gSeen = 0;

void see(const std::string& text) { gSeen = gSeen * 31 + text.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each text that is not what it should be is logged; a run would drown in it.
  static const bool quiet = [] {
    engine::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const HomeTips tips = readHomeTips(text);
  see(tips.title);
  see(tips.link);
  for (const HomeAd& ad : readHomeAds(text)) {
    see(ad.title);
    see(ad.link);
    see(ad.img);
  }
  if (const auto guide = readHomeGuide(text)) {
    for (const std::string* field : {&guide->title, &guide->detail, &guide->image, &guide->video, &guide->songId,
                                     &guide->songName, &guide->songAudio, &guide->songPuId, &guide->courseId}) {
      see(*field);
    }
  }
  return 0;
}
