#pragma once

#include "engine/scene/Layer.h"

class CategorySong;
namespace engine {
class Scene;
}

// The magic score view as far as the magic home needs it today: it keeps its
// own copy of the song it is given and leaves on the back key, telling the
// host. The painted strings and the demonstration come with its own build.
class MagicStaffScene : public engine::Layer {
 public:
  // A new scene whose one child is the layer; the caller's song is copied.
  static engine::Scene* createScene(CategorySong* song);
  static MagicStaffScene* create();
  ~MagicStaffScene() override;

  bool init() override;
  void initWithSong(CategorySong* song);
  // Leaves once: pops the scene and tells the host.
  void onExitConfirm();

  CategorySong* getSong() const { return song_; }

 private:
  MagicStaffScene() = default;

  CategorySong* song_ = nullptr;  // owned copy
  bool leaving_ = false;
};
