/*
 * Keeps lists of dying voices and pitch glides and turns them into host calls as time passes. Each
 * update first lowers the fades, then stops those that are silent or too many, then moves the
 * bends, so a fade at the head of the list that falls silent is stopped in the same frame. Bends
 * enter through slideEffect, which cleans its input before queuing. Commands leave through the
 * static send methods, which need no engine object.
 */
#include "app/BaseAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/PlatformUtils.h"
#include "app/VoiceRamps.h"
#include "engine/base/Log.h"
#include "engine/jni/JniBridge.h"
#include "engine/time/Scheduler.h"

VolumeData* VolumeData::create() { return static_cast<VolumeData*>((new VolumeData())->autorelease()); }

SlideData* SlideData::create() { return static_cast<SlideData*>((new SlideData())->autorelease()); }

BaseAudioEngine::~BaseAudioEngine() = default;

bool BaseAudioEngine::init() {
  engine::Scheduler::instance().scheduleUpdate(this, 0, false);
  return true;
}

void BaseAudioEngine::update(float dt) {
  stepFades(dt);
  trimFades();
  stepBends(dt);
}

void BaseAudioEngine::stepFades(float dt) {
  for (VolumeData* fade : volumeList) {
    // The frame that uses up the delay does no fading, and its surplus is dropped: a delay of 0.05
    // s at 0.02 s a frame runs out in the third frame and the fade starts in the fourth.
    if (fade->delayTime > 0.0f) {
      fade->delayTime -= dt;
      continue;
    }
    // A silent fade sends nothing more but stays listed until trimFades reaches it.
    if (fade->currentVolume > kFadeSilentVolume) {
      fade->elapsedTime += dt;
      fade->currentVolume = fadeLevel(fade->startVolume, fade->elapsedTime);
      sendVolume(fade->soundId, fade->currentVolume);
    }
  }
}

void BaseAudioEngine::trimFades() {
  // Only the oldest fade is ever stopped, so a newer one that has gone silent
  // waits, unstopped, behind an older one that is still sounding.
  while (!volumeList.empty()) {
    VolumeData* oldest = volumeList.front();
    // Over the limit, the oldest voice goes even if it is loud or still in its delay. With two too
    // many, the first two are stopped whatever their level, and the third only if it is silent.
    const bool overflow = static_cast<std::size_t>(volumeList.size()) > kMaxFadingVoices;
    if (!overflow && oldest->currentVolume > kFadeSilentVolume) break;
    // The id is read before the erase, which may free the fade.
    sendStop(oldest->soundId);
    volumeList.erase(0);
  }
}

void BaseAudioEngine::stepBends(float dt) {
  // Walk a copy: a bend that ends leaves the list, and every other bend still
  // takes its step in this frame.
  const engine::RefVector<SlideData> bends = slideList.snapshot();
  for (SlideData* bend : bends) {
    // Unlike a fade's, this clock also runs during the delay, so bendStepAt gets the time since
    // the bend was queued.
    bend->elapsedTime += dt;
    const BendStep step =
        bendStepAt(bend->basePitch, bend->steps, bend->coefficient, bend->delayTime, bend->duration, bend->elapsedTime);
    if (step.kind == BendStep::Waiting) continue;
    // Sent before the finished test, so the closing pitch reaches the host before the bend is
    // dropped.
    sendPitch(bend->soundId, step.pitch);
    if (step.kind == BendStep::Finished) slideList.eraseObject(bend);
  }
}

void BaseAudioEngine::slideEffect(int xianIndex, int soundId, float basePitch, int steps, float delay,
                                  float duration) {
  // A negative id, such as the -1 a new record starts with, means no voice and is passed over
  // without a log line.
  if (soundId < 0) return;
  if (!std::isfinite(basePitch) || basePitch <= 0.0f) {
    engine::log("BaseAudioEngine::slideEffect: pitch %f refused", static_cast<double>(basePitch));
    return;
  }
  const int kept = clampBendSteps(steps);
  if (kept != steps) engine::log("BaseAudioEngine::slideEffect: %d steps kept to %d", steps, kept);
  // A time that is not a number would leave the bend waiting for ever.
  if (!std::isfinite(delay)) delay = 0.0f;
  if (!std::isfinite(duration)) duration = 0.0f;

  SlideData* bend = SlideData::create();
  bend->xianIndex = xianIndex;
  bend->soundId = soundId;
  bend->basePitch = basePitch;
  bend->steps = kept;
  bend->delayTime = delay;
  bend->duration = duration;
  // Uses the clamped step count, to agree with the one stored in the bend.
  bend->coefficient = bendCoefficient(kept, duration);
  slideList.pushBack(bend);
}

// A bend past its delay on the same sound overrides this at its next step.
void BaseAudioEngine::setPitch(int soundId, float pitch) { sendPitch(soundId, pitch); }

void BaseAudioEngine::stop(int soundId) { sendStop(soundId); }

void BaseAudioEngine::pauseAll() {
  engine::JniBridge::instance().callStaticVoid(PlatformUtils::kHostClass, "pauseSoundAll", "()V");
}

void BaseAudioEngine::sendVolume(int soundId, float volume) {
  if (!std::isfinite(volume)) {
    engine::log("BaseAudioEngine: volume for sound %d is not a number; not sent", soundId);
    return;
  }
  // Comes after the finite test because clamp lets NaN through.
  volume = std::clamp(volume, 0.0f, 1.0f);
  engine::JniBridge::instance().callStaticVoid(PlatformUtils::kHostClass, "setSoundVolume", "(IF)V",
                                               {engine::JniArg(static_cast<int32_t>(soundId)), engine::JniArg(volume)});
}

void BaseAudioEngine::sendPitch(int soundId, float pitch) {
  if (!std::isfinite(pitch) || pitch <= 0.0f) {
    engine::log("BaseAudioEngine: pitch %f for sound %d refused", static_cast<double>(pitch), soundId);
    return;
  }
  engine::JniBridge::instance().callStaticVoid(PlatformUtils::kHostClass, "setSoundPitch", "(IF)V",
                                               {engine::JniArg(static_cast<int32_t>(soundId)), engine::JniArg(pitch)});
}

void BaseAudioEngine::sendStop(int soundId) {
  engine::JniBridge::instance().callStaticVoid(PlatformUtils::kHostClass, "stopSound", "(I)V",
                                               {engine::JniArg(static_cast<int32_t>(soundId))});
}
