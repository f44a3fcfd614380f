#pragma once

class SongBook;

// What the magic instrument reports to its scene. The layer never owns its
// delegate and never deletes through this interface.
class MagicTanvelLayerDelegate {
 public:
  // The user has struck this note (a tip, the band of a tipped string, or a
  // counted swipe of a run); the scene hands it to the player to be judged.
  virtual void magicTapNote(SongBook* note) = 0;

 protected:
  ~MagicTanvelLayerDelegate() = default;
};
