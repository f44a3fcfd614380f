#pragma once

#include <string>

#include "engine/scene/Layer.h"

class CategorySong;
namespace engine {
class Scene;
}

// The magic practice scene as far as the magic home needs it today: it keeps
// the song it is given and leaves on the back key, telling the host where it
// was opened from. The painted strings, the player and the dialogs come with
// the magic practice scene's own build.
class MagicPlayPracticeScene : public engine::Layer {
 public:
  static constexpr int kFromSongLib = 0;
  static constexpr int kFromCourse = 1;
  static constexpr int kFromStaff = 3;

  // A new scene whose one child is the layer; the layer retains the song.
  static engine::Scene* createScene(CategorySong* song, const std::string& xmlPath, int from);
  static MagicPlayPracticeScene* create(CategorySong* song, const std::string& xmlPath, int from);
  ~MagicPlayPracticeScene() override;

  bool initWithSong(CategorySong* song, const std::string& xmlPath, int from);
  // Leaves once: pops the scene and sends the host's end notice.
  void onSongDetailBack();

  CategorySong* getSong() const { return song_; }
  const std::string& getXmlPath() const { return xmlPath_; }
  int getFrom() const { return from_; }

 private:
  MagicPlayPracticeScene() = default;

  CategorySong* song_ = nullptr;  // retained
  std::string xmlPath_;
  int from_ = kFromSongLib;
  bool leaving_ = false;
};
