/*
 * Turns requests for a string into host calls, and keeps the id and volume of the voice each
 * string last started. A full note goes through playSample, stores what came back, and may then
 * queue a bend on that voice. Fading moves the stored id and volume into a volumeList entry and
 * empties the string's slot, while a short note goes straight to volumeList and leaves the slot
 * alone. String numbers are checked with isXian before they index the arrays.
 */
#include "app/TanvelAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/PlatformUtils.h"
#include "engine/base/Log.h"
#include "engine/jni/JniBridge.h"

namespace {

// Returned by reference so that getInstance and resetForTests can both replace the pointer.
TanvelAudioEngine*& instanceSlot() {
  static TanvelAudioEngine* instance = nullptr;
  return instance;
}

// A press starts from, or bends by, at most the span of the ratio table.
int keptPressSteps(int steps) {
  const int kept = clampBendSteps(steps);
  if (kept != steps) engine::log("TanvelAudioEngine: press of %d semitones kept to %d", steps, kept);
  return kept;
}

// NaN and infinity become 0, so no ramp waits or runs on them; negative times pass through
// unchanged.
float finiteOrZero(float seconds) { return std::isfinite(seconds) ? seconds : 0.0f; }

}  // namespace

TanvelAudioEngine* TanvelAudioEngine::getInstance() {
  TanvelAudioEngine*& instance = instanceSlot();
  if (!instance) {
    // The slot is filled before init runs, so a getInstance call made during init gets this object
    // instead of building a second one.
    instance = new TanvelAudioEngine();
    instance->init();
  }
  return instance;
}

void TanvelAudioEngine::resetForTests() {
  TanvelAudioEngine*& instance = instanceSlot();
  if (instance) instance->release();
  instance = nullptr;
}

TanvelAudioEngine::TanvelAudioEngine() {
  // The arrays have no initial values of their own. An id of -1 marks a string without a voice.
  xianSoundIds.fill(-1);
  xianVolumes.fill(0.0f);
}

TanvelAudioEngine::~TanvelAudioEngine() = default;

int TanvelAudioEngine::preloadProgressNecessary() {
  return engine::JniBridge::instance()
      .callStaticInt(PlatformUtils::kHostClass, "getSoundLoadingProgressNecessary", "()I")
      .value_or(0);
}

int TanvelAudioEngine::preloadProgressAll() {
  return engine::JniBridge::instance()
      .callStaticInt(PlatformUtils::kHostClass, "getSoundLoadingProgressAll", "()I")
      .value_or(0);
}

// In key D, string 7 has role 7 mod 5 = 2 and gives 3 semitones; string 6 has role 1 and gives 2.
int TanvelAudioEngine::slideUpStepWith(int xian) const { return pressInterval(keySig, xian); }

int TanvelAudioEngine::playTanvelNote(int xian, float pitch, float volume, float duration, int offset, int type) {
  if (!isXian(xian, "playTanvelNote")) return -1;
  const size_t s = static_cast<size_t>(xian);
  if (!std::isfinite(pitch) || pitch <= 0.0f || !std::isfinite(volume)) {
    engine::log("TanvelAudioEngine::playTanvelNote: pitch %f volume %f refused", static_cast<double>(pitch),
                static_cast<double>(volume));
    return xianSoundIds[s];
  }
  // The volume goes to the host, and into the string's fade, as the caller
  // gave it; only the fade's own commands are kept within 0 to 1.
  duration = finiteOrZero(duration);

  // The previous voice of the string is neither stopped nor faded: it rings on
  // under its old id.
  const bool tremolo = type == kPlayTremolo;
  int soundId = -1;
  // When the host gives no id, the string keeps its earlier one, and the pitch commands below and
  // the return value refer to that.
  if (playSample(tremolo ? xian + kTremoloBankOffset : xian, pitch, volume, tremolo, &soundId)) {
    xianSoundIds[s] = soundId;
  }
  const int live = xianSoundIds[s];

  const int press = slideUpStepWith(xian);
  // Centres the glide on the middle of the note: for 1.0 s the wait is 0.45 s and the glide 0.1 s.
  const float bendDelay = (duration - 0.1f) * 0.5f;
  if (type == kPlayBendUp) {
    sendPitch(live, pitch);
    // The offset is taken off the press: a press of 3 with offset 1 rises 2 semitones from the
    // open pitch.
    slideEffect(xian, live, pitch, keptPressSteps(press - offset), bendDelay, std::min(duration / 6.0f, 0.1f));
  } else if (type == kPlayPressRelease) {
    const int steps = keptPressSteps(press - offset);
    // Starts at the pressed pitch, then bends by the negated steps so that it lands on `pitch`.
    // With 3 steps and pitch 1.0 it starts near 1.189 and falls to 1.0.
    sendPitch(live, pitch * std::pow(kSemitoneRatio, static_cast<float>(steps)));
    slideEffect(xian, live, pitch, -steps, bendDelay, std::min(duration / 3.0f, 0.1f));
  }

  // fadeOutTanvelNote starts its fade from this level.
  xianVolumes[s] = volume;
  return live;
}

void TanvelAudioEngine::playTanvelNoteShort(int xian, float pitch, float volume, float fadeStart, int /*unused*/) {
  if (!isXian(xian, "playTanvelNoteShort")) return;
  if (!std::isfinite(pitch) || pitch <= 0.0f || !std::isfinite(volume)) {
    engine::log("TanvelAudioEngine::playTanvelNoteShort: pitch %f volume %f refused", static_cast<double>(pitch),
                static_cast<double>(volume));
    return;
  }
  int soundId = -1;
  playSample(xian, pitch, volume, false, &soundId);

  VolumeData* fade = VolumeData::create();
  fade->soundId = soundId;
  fade->startVolume = volume;
  fade->currentVolume = volume;
  // The fade begins partway down: by fadeLevel, 0.1 s already elapsed takes a volume of 1.0 to
  // 2^-1.5, about 0.35.
  fade->elapsedTime = finiteOrZero(fadeStart);
  volumeList.pushBack(fade);
}

void TanvelAudioEngine::fadeOutTanvelNote(int xian) { fadeOutTanvelNote(xian, 0.0f); }

void TanvelAudioEngine::fadeOutTanvelNote(int xian, float delay) {
  if (!isXian(xian, "fadeOutTanvelNote")) return;
  const size_t s = static_cast<size_t>(xian);
  // A string without a voice still hands over a silent entry with id -1: it
  // holds its place among the sixteen and is stopped in turn.
  VolumeData* fade = VolumeData::create();
  fade->soundId = xianSoundIds[s];
  fade->startVolume = xianVolumes[s];
  fade->currentVolume = xianVolumes[s];
  fade->delayTime = finiteOrZero(delay);
  volumeList.pushBack(fade);
  // The fade entry now holds the voice, so later pitch or stop calls on the string no longer reach
  // it.
  xianSoundIds[s] = -1;
  xianVolumes[s] = 0.0f;
}

void TanvelAudioEngine::setPitchForXianInt(int xian, float pitch) {
  if (!isXian(xian, "setPitchForXianInt")) return;
  sendPitch(xianSoundIds[static_cast<size_t>(xian)], pitch);
}

void TanvelAudioEngine::stopXian(int xian) {
  if (!isXian(xian, "stopXian")) return;
  // The id and volume stay stored, so a later fadeOutTanvelNote still hands this voice over.
  sendStop(xianSoundIds[static_cast<size_t>(xian)]);
}

int TanvelAudioEngine::getXianSoundId(int xian) const {
  if (!isXian(xian, "getXianSoundId")) return -1;
  return xianSoundIds[static_cast<size_t>(xian)];
}

float TanvelAudioEngine::getXianVolume(int xian) const {
  if (!isXian(xian, "getXianVolume")) return 0.0f;
  return xianVolumes[static_cast<size_t>(xian)];
}

bool TanvelAudioEngine::playSample(int sample, float pitch, float volume, bool tremolo, int* soundId) {
  // The signature must match the arguments in order and type: int, two floats, a boolean,
  // returning int.
  const std::optional<int32_t> id = engine::JniBridge::instance().callStaticInt(
      PlatformUtils::kHostClass, "playSimple", "(IFFZ)I",
      {engine::JniArg(static_cast<int32_t>(sample)), engine::JniArg(pitch), engine::JniArg(volume),
       engine::JniArg(tremolo)});
  // `soundId` is left untouched here, which is why callers set it to -1 first.
  if (!id) return false;
  *soundId = *id;
  return true;
}

// Accepts 0 to 20. A negative number cast to size_t would index far outside the arrays.
bool TanvelAudioEngine::isXian(int xian, const char* operation) {
  if (xian >= 0 && xian < kTanvelStringCount) return true;
  engine::log("TanvelAudioEngine::%s: string %d refused", operation, xian);
  return false;
}
