#pragma once

#include <array>

#include "engine/platform/Application.h"

// The library's application object. The engine calls its hooks: surface
// attributes, launch (design surface, edge inset, search paths, voice engine,
// loading scene), background and foreground. It holds no state of its own.
class TanvelApp : public engine::Application {
 public:
  static constexpr float kDesignWidth = 720.0f;
  static constexpr float kDesignHeight = 1280.0f;
  // Asset folders in search order: for a name held by two folders the
  // earlier folder wins.
  static constexpr std::array<const char*, 20> kSearchPaths = {
      "Audio",
      "Audio/mp3",
      "Audio/mp3/a",
      "Audio/mp3/forte",
      "Audio/mp3/yaozhi",
      "Pic",
      "Pic/LoadingScenePic",
      "Pic/TanvelScenePic",
      "Pic/TanvelScenePic/play",
      "Pic/TanvelScenePic/skill",
      "Pic/TanvelScenePic/staff_xian",
      "Pic/TanvelScenePic/yinfu",
      "Pic/TanvelScenePic/tanvel",
      "Pic/TanvelScenePic/PlayNew",
      "Pic/Other",
      "Pic/MagicTanvel",
      "Pic/MagicTanvel/GuoHua",
      "Pic/MagicTanvel/Interface",
      "Pic/MagicTanvel/Poem",
      "Pic/MagicTanvel/Texture",
  };

  ~TanvelApp() override;
  bool launch() override;
  void enterBackground() override;
  void enterForeground() override;
  engine::SurfaceAttributes surfaceAttributes() const override;

  // The top and bottom edge inset in design units: the host's unsafe height
  // (device pixels) scaled by the frame width, although the design fit is by
  // height. 0 for a frame without width.
  static float edgeInsetFor(float unsafeHeight, float frameWidth);
  // Appends the search folders, each at the end of the engine's list.
  static void addSearchPaths();
};

// The process-wide owner of the one TanvelApp: the app-init hook fills it,
// putting a new object in deletes the one it held, and it is emptied (the
// object deleted) when the process ends. An object the engine deletes itself
// leaves the holder empty.
class TanvelAppHolder {
 public:
  static void reset(TanvelApp* app);
  static TanvelApp* get();
  // Called by a TanvelApp that is being destroyed.
  static void forget(const TanvelApp* app);
};
