// The classic instrument under the fingers: scripted touch sequences and the
// voice commands they send, with and without the techniques.

#include <string>
#include <vector>

#include "tests/home/ClassicInstrumentFixture.h"

namespace {

using namespace tanvel::testing;

// Plays scripted touches on the classic instrument and compares the voice commands each one sends.
// A gesture is a named list of steps, and a step holds the finger's number, its x and y, and the
// commands expected right after it, with an empty list meaning silence. Every gesture runs on a
// newly built instrument, because presses, tremolos and glides carry over from one touch to the
// next. The tests cover playing with the techniques on, playing with them off, and touches at or
// beyond the edges of the strings.
TEST_F(ClassicInstrumentTest, GesturesSendTheVoiceCommandsOfTheirTechnique) {
  // Strings 5 and 4 are both needed for the press rows: in tuning 0 a press raises string 5 by one
  // semitone (1.05946) and string 4 by two (1.12246).
  const float y3 = lineOf(3), y4 = lineOf(4), y5 = lineOf(5), y7 = lineOf(7), y8 = lineOf(8), y10 = lineOf(10);
  // The rows fix the thresholds from both sides. A rub needs more than 10 across, so 11 trembles
  // and 10 does not, and less than 20 up or down. In the glide row, moves of 5 step up to 1.00579
  // and then 1.01162, a move of 4 does nothing, and neither does one of 6 that also drifts by 1.
  // The last move, 6 back from the previous point, steps down to 1.00579 again, so the distance
  // counts from the latest move and not from the latest glide step.
  const std::vector<Gesture> gestures = {
      {"a tap on a pluck side sounds when the finger lifts",
       {{Op::Down, 1, kPluckX, y10, {}}, {Op::Up, 1, kPluckX, y10, {pluck(10)}}}},
      {"a tap on a press side is silent", {{Op::Down, 1, kPressX, y10, {}}, {Op::Up, 1, kPressX, y10, {}}}},
      {"a cancelled touch plucks like a lift",
       {{Op::Down, 1, kPluckX, y10, {}}, {Op::Cancel, 1, kPluckX, y10, {pluck(10)}}}},
      {"a sweep down from 3 to 7 plucks 3 to 6, and 7 on lifting",
       {{Op::Down, 1, kPluckX, y3, {}},
        {Op::Move, 1, kPluckX, y7, {pluck(3), pluck(4), pluck(5), pluck(6)}},
        {Op::Up, 1, kPluckX, y7, {pluck(7)}}}},
      {"a sweep up from 7 to 3 plucks 7 to 4, and 3 on lifting",
       {{Op::Down, 1, kPluckX, y7, {}},
        {Op::Move, 1, kPluckX, y3, {pluck(7), pluck(6), pluck(5), pluck(4)}},
        {Op::Up, 1, kPluckX, y3, {pluck(3)}}}},
      {"a press raises the next pluck by the string's press step (1)",
       {{Op::Down, 2, kPressX, y5, {}},
        {Op::Down, 1, kPluckX, y5, {}},
        {Op::Up, 1, kPluckX, y5, {pluck(5, "1.05946")}},
        {Op::Up, 2, kPressX, y5, {}}}},
      {"a press raises the next pluck by the string's press step (2)",
       {{Op::Down, 2, kPressX, y4, {}}, {Op::Down, 1, kPluckX, y4, {}}, {Op::Up, 1, kPluckX, y4, {pluck(4, "1.12246")}}}},
      {"a press moved off its string before the pluck no longer counts",
       {{Op::Down, 2, kPressX, y5, {}},
        {Op::Move, 2, 10, y5, {}},
        {Op::Down, 1, kPluckX, y5, {}},
        {Op::Up, 1, kPluckX, y5, {pluck(5)}}}},
      {"a rub starts one tremolo; lifting fades it without a pluck",
       {{Op::Down, 1, kPluckX, y10, {}},
        {Op::Move, 1, kPluckX + 12, y10 + 3, {tremolo(10)}},
        {Op::Move, 1, kPluckX, y10, {}},
        {Op::Move, 1, kPluckX + 12, y10 - 3, {}},
        {Op::Up, 1, kPluckX + 12, y10 - 3, {"fade(1)"}}}},
      {"a trembling finger moving off the pluck side fades the tremolo",
       {{Op::Down, 1, kPluckX, y10, {}},
        {Op::Move, 1, kPluckX + 12, y10, {tremolo(10)}},
        {Op::Move, 1, kPressX, y10, {"fade(1)"}},
        {Op::Up, 1, kPressX, y10, {}}}},
      {"a pressed string trembles at its pressed pitch",
       {{Op::Down, 2, kPressX, y5, {}},
        {Op::Down, 1, kPluckX, y5, {}},
        {Op::Move, 1, kPluckX - 11, y5, {tremolo(5, "1.05946")}},
        {Op::Up, 1, kPluckX - 11, y5, {"fade(1)"}}}},
      {"a move of exactly 10 across is no rub",
       {{Op::Down, 1, kPluckX, y10, {}}, {Op::Move, 1, kPluckX + 10, y10, {}}, {Op::Up, 1, kPluckX + 10, y10, {pluck(10)}}}},
      {"a move of 20 up or down is no rub",
       {{Op::Down, 1, kPluckX, y10, {}},
        {Op::Move, 1, kPluckX + 15, y10 + 20, {}},
        {Op::Up, 1, kPluckX + 15, y10 + 20, {pluck(10)}}}},
      {"two fingers counted together: the first lift plucks and holds, the second does not pluck",
       {{Op::Down, 1, kPluckX, y8, {}},
        {Op::Down, 2, kPluckX + 20, y8, {}},
        {Op::Move, 2, kPluckX + 22, y8, {}},
        {Op::Up, 1, kPluckX, y8, {pluck(8)}},
        {Op::Up, 2, kPluckX + 22, y8, {}}}},
      {"two fingers never counted together pluck twice",
       {{Op::Down, 1, kPluckX, y8, {}},
        {Op::Down, 2, kPluckX + 20, y8, {}},
        {Op::Up, 1, kPluckX, y8, {pluck(8)}},
        {Op::Up, 2, kPluckX + 20, y8, {pluck(8)}}}},
      {"a glide step bends the plucked voice to the glide factor itself",
       {{Op::Down, 2, kPressX, y10, {}},
        {Op::Down, 1, kPluckX, y10, {}},
        {Op::Up, 1, kPluckX, y10, {pluck(10, "1.05946")}},
        {Op::Move, 2, kPressX + 5, y10, {"setSoundPitch(1, 1.00579)"}},
        {Op::Move, 2, kPressX + 10, y10 + 0.5f, {"setSoundPitch(1, 1.01162)"}},
        {Op::Move, 2, kPressX + 14, y10 + 0.5f, {}},
        {Op::Move, 2, kPressX + 20, y10 + 1.5f, {}},
        {Op::Move, 2, kPressX + 14, y10 + 1.5f, {"setSoundPitch(1, 1.00579)"}},
        {Op::Up, 2, kPressX + 14, y10 + 1.5f, {}}}},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    // A fresh start also sets the voice numbers back, which the rows depend on when they expect
    // fade(1) or a pitch change on voice 1.
    fresh();
    build();
    runScript(gesture.ops);
  }
}

// With the techniques off, tremolo, shared holding and glide disappear, while a press still raises
// the pluck and a sweep still sounds the strings it leaves.
TEST_F(ClassicInstrumentTest, WithoutTechniquesPressSweepAndPluckStillWork) {
  const float y5 = lineOf(5), y8 = lineOf(8), y10 = lineOf(10);
  // The moves are the ones that would trigger a technique above: 12 across for a rub, 2 by the
  // second finger for holding, 5 on the press side for a glide. Here they must send nothing, and
  // the second finger's lift plucks again.
  const std::vector<Gesture> gestures = {
      {"a rub plucks on lifting instead of trembling",
       {{Op::Down, 1, kPluckX, y10, {}},
        {Op::Move, 1, kPluckX + 12, y10, {}},
        {Op::Move, 1, kPluckX, y10, {}},
        {Op::Up, 1, kPluckX, y10, {pluck(10)}}}},
      {"two fingers on one string each pluck",
       {{Op::Down, 1, kPluckX, y8, {}},
        {Op::Down, 2, kPluckX + 20, y8, {}},
        {Op::Move, 2, kPluckX + 22, y8, {}},
        {Op::Up, 1, kPluckX, y8, {pluck(8)}},
        {Op::Up, 2, kPluckX + 22, y8, {pluck(8)}}}},
      {"a press, a sweep and a pluck",
       {{Op::Down, 2, kPressX, y10, {}},
        {Op::Down, 1, kPluckX, y8, {}},
        {Op::Move, 1, kPluckX, y10, {pluck(8), pluck(9)}},
        {Op::Up, 1, kPluckX, y10, {pluck(10, "1.05946")}},
        {Op::Move, 2, kPressX + 5, y10, {}},
        {Op::Up, 2, kPressX + 5, y10, {}}}},
      {"pressing alone is silent", {{Op::Down, 1, kPressX, y5, {}}, {Op::Up, 1, kPressX, y5, {}}}},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    fresh();
    build(0, false);
    runScript(gesture.ops);
  }
}

// A touch beyond the top, bottom or side limits belongs to no string. The long drag starts and
// ends its moves out there, so it plucks nothing although it passes over all the strings; the full
// sweep has both ends on strings and so sounds those between.
TEST_F(ClassicInstrumentTest, TouchesAtTheEdgesOfTheStringsAreSafe) {
  const float y19 = lineOf(19);
  const std::vector<Gesture> gestures = {
      {"string 0 at the top edge", {{Op::Down, 1, kPluckX, 0, {}}, {Op::Up, 1, kPluckX, 0, {pluck(0)}}}},
      {"string 20 at the bottom edge",
       {{Op::Down, 1, kPluckX, 1279, {}}, {Op::Up, 1, kPluckX, 1279, {pluck(20)}}}},
      {"the right margin is on no string", {{Op::Down, 1, 690, y19, {}}, {Op::Up, 1, 690, y19, {}}}},
      {"left of the left limit is on no string", {{Op::Down, 1, 10, y19, {}}, {Op::Up, 1, 10, y19, {}}}},
      {"a sweep over every string plucks all but the last, which sounds on lifting",
       {{Op::Down, 1, kPluckX, 2, {}},
        {Op::Move, 1, kPluckX, 1279,
         {pluck(0), pluck(1), pluck(2), pluck(3), pluck(4), pluck(5), pluck(6), pluck(7), pluck(8), pluck(9),
          pluck(10), pluck(11), pluck(12), pluck(13), pluck(14), pluck(15), pluck(16), pluck(17), pluck(18),
          pluck(19)}},
        {Op::Up, 1, kPluckX, 1279, {pluck(20)}}}},
      {"a drag from above the top to below the bottom, on both sides",
       {{Op::Down, 1, kPressX, -10, {}},
        {Op::Move, 1, kPluckX, 1300, {}},
        {Op::Move, 1, kPressX, 1295, {}},
        {Op::Move, 1, 5, -30, {}},
        {Op::Up, 1, kPressX, 1400, {}}}},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    fresh();
    // Novice labels are switched on so that the same touches also run through the code that shows
    // and removes press tips.
    build(0, true, true);
    runScript(gesture.ops);
    // A finger that never reached a string must still be counted out when it lifts, or later
    // gestures would start with a finger too many.
    EXPECT_EQ(instrument_->getTouchPointCount(), 0);
  }
}

}  // namespace
