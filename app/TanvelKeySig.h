#pragma once

// The instrument's tuning key as the host's tuning setting gives it. Each is a
// pentatonic tuning of the 21 strings; 9 is the D tuning with string 2 raised
// a semitone. The host may send any int, so the type holds any value and the
// readers fall back to D for what they do not know.
enum TanvelKeySig : int {
  TanvelKeySigD = 0,
  TanvelKeySigG = 1,
  TanvelKeySigC = 2,
  TanvelKeySigF = 3,
  TanvelKeySigBFlat = 4,
  TanvelKeySigEFlat = 5,
  TanvelKeySigA = 6,
  TanvelKeySigE = 7,
  TanvelKeySigB = 8,
  TanvelKeySigDRaisedString2 = 9,
};

// The string that TanvelKeySigDRaisedString2 raises a semitone.
constexpr int kRaisedString = 2;

// The timbre as the host's timbre setting gives it. The host picks the sample
// files for it; the library only stores and hands it on.
enum TanvelTone : int {
  TanvelToneDefault = 0,
};
