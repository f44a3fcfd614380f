/*
 * Picks the mark picture for a note and works out its times in seconds from its written length.
 * handleTime reads duration, so that must be set before the call.
 */
#include "music/SongBook.h"

#include <array>

#include "engine/base/Log.h"

namespace {

// Mark picture per FingerType value; "none" shows the mo mark.
constexpr std::array<const char*, 9> kFingerTextures = {
    "songs_mark_mo.png",  "songs_mark_tuo.png", "songs_mark_mo.png", "songs_mark_gou.png", "songs_mark_da.png",
    "songs_mark_ti2.png", "songs_mark_pi.png",  "songs_mark_ti1.png", "songs_mark_tiao.png",
};

constexpr const char* kFlowerStartTexture = "songs_mark_flower_0.png";
constexpr const char* kFlowerStopTexture = "songs_mark_flower_1.png";

}  // namespace

std::string SongBook::fingerTexture() const {
  std::string texture;
  if (fingerType >= 0 && fingerType < static_cast<int32_t>(kFingerTextures.size())) {
    texture = kFingerTextures[static_cast<size_t>(fingerType)];
  }
  // The two flower ornaments mark where their run begins and ends instead.
  if (skill == "Flower means" || skill == "Flower front") {
    // A middle note of the run, or one without a phase, keeps the picture of its finger.
    if (skillPhase == "start") return kFlowerStartTexture;
    if (skillPhase == "stop") return kFlowerStopTexture;
  }
  return texture;
}

void SongBook::handleTime(int tempo, int divisions, float start) {
  // Multiplied as long long, since two ints could overflow before the range check. Tempo 120 with
  // 256 divisions is 30720 units a minute, so a duration of 256 lasts 256 * 60 / 30720 = 0.5 s.
  const long long ticksPerMinute = static_cast<long long>(tempo) * divisions;
  if (ticksPerMinute <= 0 || ticksPerMinute > 2147483647LL) {
    engine::log("SongBook::handleTime: tempo %d x divisions %d out of range", tempo, divisions);
    durationTime = 0;
  } else {
    durationTime = duration * 60.0f / static_cast<float>(static_cast<int>(ticksPerMinute));
  }
  startTime = start;
  endTime = start + durationTime;
}
