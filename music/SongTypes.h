#pragma once

#include <cstdint>

// Small enumerations shared by the song reader, the players, the string
// layers and the play scenes. They are plain integers on purpose: records and
// stored values carry them as numbers.

// The finger mark of a note. The reader gives 1 to 4 (1 on the highest string
// under the hand, 4 on the lowest); 5 to 8 exist for their mark pictures.
enum FingerType : int32_t {
  FingerTypeNone = 0,
  FingerTypeTuo = 1,
  FingerTypeMo = 2,
  FingerTypeGou = 3,
  FingerTypeDa = 4,
  FingerTypeTi2 = 5,
  FingerTypePi = 6,
  FingerTypeTi1 = 7,
  FingerTypeTiao = 8,
};

// How the practice player and the play scene run. None is the player's value
// before a play scene has set one.
enum ModePlay : int32_t {
  ModePlayNone = 0,
  ModePlayPractice = 1,   // the clock waits at each due melody note
  ModePlayChallenge = 2,  // the clock runs on; unplayed notes expire
};

// Which part the user plays in a song with melody and accompaniment.
enum ModeHand : int32_t {
  ModeHandBoth = 0,
  ModeHandAccompaniment = 1,
  ModeHandMelody = 2,
};

// The judgement of one tap.
enum TapType : int32_t {
  TapTypeNone = 0,  // no matching note
  TapTypePerfect = 1,
  TapTypeGreat = 2,
  TapTypeGood = 3,
  TapTypeMiss = 4,
};

// The phase of a touch handed to a string gesture routine.
enum TouchState : int32_t {
  TouchStateBegan = 1,
  TouchStateMoved = 2,
  TouchStateEnded = 3,
};

// The mode of a key signature. The string mapping ignores it.
enum ModeType : int32_t {
  ModeTypeMajor = 1,
  ModeTypeOther = 2,
};
