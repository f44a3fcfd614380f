#pragma once

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"

// One voice dying away after its string was released.
class VolumeData : public engine::Ref {
 public:
  static VolumeData* create();

  int soundId = -1;
  float startVolume = 1.0f;
  float currentVolume = 1.0f;
  float elapsedTime = 0.0f;  // seconds of fading; does not run during the delay
  float delayTime = 0.0f;    // seconds before the fade begins
};

// One pitch glide of a running voice between two ratios.
class SlideData : public engine::Ref {
 public:
  static SlideData* create();

  int xianIndex = 0;
  int soundId = -1;
  float basePitch = 1.0f;
  int steps = 0;  // signed semitones; rising when 1 or more
  float delayTime = 0.0f;
  float duration = 0.0f;
  float coefficient = 0.0f;
  float elapsedTime = 0.0f;
};

// Turns fades and bends into a stream of volume, pitch and stop commands for
// the host, one step per frame. It never stands in a scene: it is stepped by
// the scheduler directly, so it keeps running across scene changes and stands
// still only while the director is paused.
class BaseAudioEngine : public engine::Node {
 public:
  ~BaseAudioEngine() override;

  void update(float dt) override;
  bool init() override;
  virtual void preloadEffects() {}

  void slideEffect(int xianIndex, int soundId, float basePitch, int steps, float delay, float duration);
  void setPitch(int soundId, float pitch);
  void stop(int soundId);
  // Needs no engine state, so callers that hold no engine can pause every
  // voice (the app going to the background).
  static void pauseAll();

 protected:
  BaseAudioEngine() = default;

  // The host commands, each refused with a log line when its value is not a
  // number the host can use.
  static void sendVolume(int soundId, float volume);
  static void sendPitch(int soundId, float pitch);
  static void sendStop(int soundId);

  engine::RefVector<VolumeData> volumeList;  // oldest first
  engine::RefVector<SlideData> slideList;    // oldest first

 private:
  void stepFades(float dt);
  void trimFades();
  void stepBends(float dt);
};
