#pragma once

#include <string>

#include "app/AttachmentEngine.h"
#include "app/SongSelection.h"
#include "engine/scene/Layer.h"
#include "home/SettingsEndWatch.h"

namespace engine {
class Scene;
}

// The magic home (home page type 1). For now only what the other homes and
// the host's callbacks rely on: it registers as the active home while on
// screen, applies the host's tuning and timbre, holds the song selection and
// starts a picked song's download, opens the challenge home, and answers the
// end of the host's settings page by switching homes. Its painted surface,
// menu, back key and song hand-over come with the magic mode.
class TanvelScene_Magic : public engine::Layer, public AttachmentEngineDelegate {
 public:
  static constexpr const char* kSettingEndNotification = "onSettingTanvelEnd";

  // A scene holding a new magic home, or only the scene when its init fails.
  static engine::Scene* createScene();
  static TanvelScene_Magic* create();
  ~TanvelScene_Magic() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;

  void onAttachmentSuccess(const std::string& fileName) override;
  void onAttachmentFailed() override;

  // Called by the song-selection callbacks once they have filled the
  // selection: downloads "tanvel_" + its audio id + ".xml".
  void onSongPartSelected();
  // Pushes the challenge home above this one.
  void onSongChallengeSummary(engine::Ref* object);
  // Answered only while the magic home is the scene on top, else when it
  // next enters.
  void onSettingTanvelEnd(engine::Ref* object);
  bool isSettingsEndPending() const { return settingsEnd.isPending(); }

  SongSelection& getSongSelection() { return songSelection; }
  const std::string& getRequestedFile() const { return xmlFileName; }

 private:
  TanvelScene_Magic() = default;
  void applyHostTuningAndTimbre();
  void settingsPageClosed();

  SongSelection songSelection;
  std::string xmlFileName;
  SettingsEndWatch settingsEnd;
};
