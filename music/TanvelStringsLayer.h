#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefVector.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "music/SongBook.h"
#include "music/SongTypes.h"
#include "music/TanvelStringsLayerDelegate.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

// The guzheng of the practice and challenge play: up to 21 strings stacked
// down the screen, the first at the top, each with a bridge at two thirds of
// the width, a slide slider at the left, three pitch marks and the numbered
// note of the open string. The strings are retuned to the song's key, each is
// prepared for the next note the lane brings to it (its press and its slide),
// and the layer sounds accompaniment notes for the player and shows the hints
// and the wrong-string mark. Touches right of the bridges pluck, sweep and
// shake the strings and are reported to the delegate.
class TanvelStringsLayer : public engine::Layer {
 public:
  // Children: tags, and the z-order of each kind.
  static constexpr int kTagBackground = 10;
  static constexpr int kTagRightEdge = 20;
  static constexpr int kTagBridge = 100;      // + string
  static constexpr int kTagLeftPart = 200;    // + string
  static constexpr int kTagRightPart = 300;   // + string: the part that is touched
  static constexpr int kTagPitchMark = 400;   // 400 to 402 on every string
  static constexpr int kTagSlider = 500;      // + string
  static constexpr int kTagNotePicture = 800;  // + position among the strings shown
  static constexpr int kTagTip = 1100;        // + string: the green hint or the red mark
  static constexpr int kZRubMark = 1499;
  // The wobble of a right part, a pluck's or a shake's.
  static constexpr int kWobbleActionTag = 0;

  static constexpr int kStringCount = 21;
  // The bridges stand at this share of the width; the hint starts there too.
  static constexpr float kBridgeShare = 0.666666f;
  static constexpr float kSliderRestX = 96.0f;
  static constexpr int kNoteIconsPerSet = 72;

  // Equal-tempered ratios 2^((k - 12) / 12) for k = 0..24; entry 12 is 1.
  static const std::array<float, 25>& semitoneRatios();

  // Makes the layer, its touch listener and count strings from first.
  static TanvelStringsLayer* create(int count, int first);

  virtual bool initWith(int count, int first);
  void initStorage();

  // Lays out count strings from first in place of the current ones.
  void resetStrs(int count, int first);
  // Retunes every string to a key given in fifths.
  void resetKeyWith(int fifths);
  // MIDI pitch of the open string in the layer's key; -1 for no string.
  int noteOnStr(int string) const;
  // Picture name of a string's numbered note, highlighted or plain.
  std::string noteIconStringWith(char string, bool highlighted) const;
  // Readies the note's string for that note: its pluck ratio, press and
  // slide. Returns the string's open pitch.
  int changeStrNote(SongBook* note);
  // Sounds a song note by itself, leaving the string's prepared state alone.
  void playNoteWith(SongBook* note);

  void showTapTip(SongBook* note);
  void hideTapTip(int string);
  void showIsCorrectTip(int string, bool correct, float seconds);
  void removeAllTapTip();

  // Has the host pause every sound.
  static void stopAllStrAudio();

  void setDelegate(TanvelStringsLayerDelegate* delegate) { this->delegate = delegate; }
  TanvelStringsLayerDelegate* getDelegate() const { return delegate; }

  // The string whose touch band holds a point in the layer's space; -1 for
  // none (left of the bridges, or a string not shown).
  int xianAtPoint(const engine::Vec2& point) const;
  // y of string s's line; meaningful for the strings shown.
  float stringLineY(int string) const;

  int getStringCount() const { return stringCount; }
  int getFirstString() const { return firstString; }
  float getStringSpacing() const { return stringSpacing; }
  int getKeyFifths() const { return keyFifths; }
  float getPitchRatio(int string) const;
  bool isTouched(int string) const;
  bool isShaking(int string) const;

  // The tables every string layer of the process shares.
  static int getKeySemitoneIndex(int string);
  static int getPressOffset(int string);
  static int getSlideDirection(int string);
  static float getSlideDuration(int string);
  static int64_t getShakeStartMs(int string);
  // Back to the values of a fresh process.
  static void resetSharedTablesForTests();

  // The layout and tuning rules, as pure functions.
  static float spacingFor(float height, float edgeInset, int count);
  static float lineYFor(float height, float edgeInset, float spacing, int position);
  // Host tuning key (TanvelKeySig) a song key sounds in: fifths -3..5 have
  // their own, any other key the base tuning 0.
  static int keyValueFor(int fifths);
  // Semitones that retune a string role (string mod 5) from the base tuning.
  static int roleShift(int fifths, int role);
  static int openPitch(int fifths, int string);
  // Index into either set of note pictures.
  static int noteIconIndex(int fifths, int string);
  // Semitones a note lies above its open string that the pluck ratio takes
  // up: 1 or 2, else 0.
  static int pressSemitones(int offset);

  // The string range the play scene lays out for a segment: 16 strings from
  // string 5 when the melody spans at most 16 strings from string 5 up and no
  // note the player will wait for lies below string 5; else all 21.
  struct StringRange {
    int count;
    int first;
  };
  static StringRange stringRangeFor(int melodySpan, int melodyLowest, const engine::RefVector<SongBook>& notes,
                                    bool bothHands);

 protected:
  TanvelStringsLayer() = default;

  // The gesture steps the touch callbacks run.
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

  void pressStrWithEvent(const std::vector<engine::Touch*>& touches, TouchState state);
  void howManyStrIsOn(const engine::RefDictionary& positions, TouchState state);
  void shakeFingerWithEvent(const std::vector<engine::Touch*>& touches, TouchState state);
  bool isShakeFingerWithTouch(const engine::Touch* touch) const;
  void stopShakeFingerWithIndex(int string);
  void strShakeAction(const std::vector<engine::Touch*>& touches);
  void bendAction(engine::Node* part);
  static void finishedAction(engine::Node* part, float restY);
  void playSoundOfStr(int string);

 private:
  void addElement();
  void addStrings();
  void removeStrings();
  void pluck(int string);
  void startShake(int string);
  void sweep(const engine::Touch* touch);
  void storeTouch(const engine::Touch* touch);
  std::vector<engine::Vec2> storedPositions(const engine::RefDictionary& positions) const;
  void setPartColor(int string, const engine::Color3B& color);
  // The voice engine's kind of note for a slide direction.
  static int voiceTypeFor(int slideDirection);
  // A hinted slide shows on the slider as its string sounds.
  void slideWithPluck(int string);
  void moveSliderToMark(int string, int offset, bool thenRest, float restSeconds);
  float pressedRatio(int string, int offset) const;
  engine::Vec2 local(const engine::Vec2& world) const;
  engine::Node* rightPart(int string) const;
  engine::Node* slider(int string) const;
  engine::Sprite* notePicture(int string) const;
  bool isShown(int string) const;
  // Writable for a shake's start; valid strings only.
  static int64_t& sharedShakeStartMs(int string);
  static bool isString(int string) { return string >= 0 && string < kStringCount; }
  static size_t at(int string) { return static_cast<size_t>(string); }
  void removeTips(int string);

  engine::Size visibleSize;
  float edgeInset = 0.0f;
  engine::RefVector<engine::Sprite> leftParts;
  engine::RefVector<engine::Sprite> rightParts;
  engine::RefVector<engine::Sprite> bridges;
  engine::RefVector<engine::Sprite> pitchMarks;
  engine::RefVector<engine::Node> slideSliders;  // 9-slice sprites
  std::array<bool, kStringCount> touched{};
  std::array<bool, kStringCount> shaking{};
  std::array<float, kStringCount> pitchRatio{};
  int stringCount = 0;
  float stringSpacing = 0.0f;
  int firstString = 0;
  int keyFifths = 2;
  engine::RefDictionary touchPositions;
  std::array<std::string, 2 * kNoteIconsPerSet> noteIconNames;
  TanvelStringsLayerDelegate* delegate = nullptr;
};
