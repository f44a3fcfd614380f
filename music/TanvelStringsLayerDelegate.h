#pragma once

// What the practice strings tell their owner, the play scene. The layer keeps
// a plain pointer and never deletes through this interface.
class TanvelStringsLayerDelegate {
 public:
  // A touch began left of the bridges, where no string sounds.
  virtual void onTapLeftArea() = 0;
  // A string was plucked; its sound has already started. The layer does not
  // use the result.
  virtual float tapStr(int string) = 0;
  // A finger shake started on a string: the seconds its tremolo rings before
  // it fades, or 0 (or less) to ring until the finger leaves.
  virtual float stringShakeStart(int string) = 0;
  // Whether the scene's lane holds a finger-shake note on the string. The
  // layer never asks.
  virtual bool stringShakeEnd(int string) = 0;

 protected:
  ~TanvelStringsLayerDelegate() = default;
};
