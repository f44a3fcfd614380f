#pragma once

class SongBook;

// What the note lane reports to its play scene. The lane never owns its
// listener; the scene clears itself (setDelegate with null) before it leaves.
class TanvelMoveNotationLayerDelegate {
 public:
  // note is now the earliest note with a live sprite on its string.
  virtual void changeOnStr(SongBook* note) = 0;
  // Challenge health has just reached 0; the lane has paused.
  virtual void challengeEnd(long score) = 0;
  // A life shield absorbed a fatal Miss and the lane has rewound.
  virtual void onShieldPropAct() = 0;
  // The life-shield animation has ended.
  virtual void onShieldPropActEnd() = 0;

 protected:
  ~TanvelMoveNotationLayerDelegate() = default;
};
