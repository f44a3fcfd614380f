#pragma once

#include <array>

#include "app/BaseAudioEngine.h"
#include "app/TanvelKeySig.h"
#include "app/VoiceRamps.h"

// The one object through which every scene sounds the 21 strings. The host
// holds, loads and mixes the samples; this engine says which string starts
// at which pitch and volume, remembers each string's live voice, and shapes
// voices with the fades and bends of its base.
class TanvelAudioEngine : public BaseAudioEngine {
 public:
  // Kinds of `playTanvelNote`.
  static constexpr int kPlayPluck = 0;
  static constexpr int kPlayTremolo = 2;
  static constexpr int kPlayBendUp = 3;       // plucked open, then pressed
  static constexpr int kPlayPressRelease = 4;  // plucked pressed, then released

  // Made on first use, its per-frame step running from then on; never destroyed.
  static TanvelAudioEngine* getInstance();
  // Tests only: drops the instance so the next getInstance starts afresh on a
  // freshly reset scheduler.
  static void resetForTests();

  ~TanvelAudioEngine() override;
  void preloadEffects() override {}

  void setKeySig(TanvelKeySig key) { keySig = key; }
  TanvelKeySig getKeySig() const { return keySig; }
  void setToneType(TanvelTone tone) { toneType = tone; }
  TanvelTone getToneType() const { return toneType; }

  // Percent of the samples the host has loaded; 0 when the host cannot say.
  int preloadProgressNecessary();
  int preloadProgressAll();

  // Starts a voice on a string and returns the string's live sound id.
  int playTanvelNote(int xian, float pitch, float volume, float duration, int offset, int type);
  // Semitones a press raises the string in the current key: 2 or 3.
  int slideUpStepWith(int xian) const;
  // A separate voice that dies away at once, as if it had been fading for
  // `fadeStart` seconds; the string's live voice is left alone.
  void playTanvelNoteShort(int xian, float pitch, float volume, float fadeStart, int unused);
  void fadeOutTanvelNote(int xian);
  void fadeOutTanvelNote(int xian, float delay);
  void setPitchForXianInt(int xian, float pitch);
  // Stops the host voice; the string still counts as live.
  void stopXian(int xian);

  int getXianSoundId(int xian) const;
  float getXianVolume(int xian) const;

 private:
  TanvelAudioEngine();

  // Sample index s, or s + 21 from the tremolo bank; the host's sound id, or
  // none when the host cannot play.
  static bool playSample(int sample, float pitch, float volume, bool tremolo, int* soundId);
  static bool isXian(int xian, const char* operation);

  TanvelTone toneType = TanvelToneDefault;
  TanvelKeySig keySig = TanvelKeySigD;
  std::array<int, kTanvelStringCount> xianSoundIds;
  std::array<float, kTanvelStringCount> xianVolumes;
};
