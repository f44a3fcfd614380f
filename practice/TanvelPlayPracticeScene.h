#pragma once

#include <string>

#include "challenge/ChallengeManager.h"
#include "engine/scene/Layer.h"

class CategorySong;
namespace engine {
class Scene;
}

// The practice play scene as far as the homes need it today: it takes over
// the song it is given, reads the MusicXML file, claims the share reward when
// the host reports a share, and leaves on the back key, telling the host that
// the song ended. The lane, the strings, the player and the other dialogs
// come with the practice scene's own build.
class TanvelPlayPracticeScene : public engine::Layer, public ChallengeRewardDelegate {
 public:
  // Where the scene was opened from: it decides the host's end notice.
  static constexpr int kFromSongLib = 0;
  static constexpr int kFromCourse = 1;
  static constexpr int kFromChallenge = 2;
  static constexpr int kFromStaff = 3;
  // The reward the service gives for a share.
  static constexpr const char* kShareReward = "SHARE";

  // A new scene whose one child is the play layer. The layer retains the song
  // (the caller releases its own reference after the push).
  static engine::Scene* createScene(CategorySong* song, const std::string& xmlPath, int from);
  static TanvelPlayPracticeScene* create(CategorySong* song, const std::string& xmlPath, int from);
  ~TanvelPlayPracticeScene() override;

  bool initWithSong(CategorySong* song, const std::string& xmlPath, int from);
  // The share notice is heard until the scene first leaves the screen: a
  // scene pushed over it (another practice scene from the score view) takes
  // the share over, so one share makes one claim.
  void onExit() override;
  // Leaves once: lets go of the challenge client and the share notice, pops
  // the scene and sends the host's end notice.
  void onSongDetailBack();

  // The host reported a share: the scene claims the share reward.
  void onShareSuccess(engine::Ref* object);
  // The claim gave tickets: the task reward dialog says so.
  void postChallengeRewardSuc(int rewardTicket) override;

  CategorySong* getSong() const { return song_; }
  const std::string& getXmlPath() const { return xmlPath_; }
  int getFrom() const { return from_; }
  // Notes read from the file; 0 when it could not be read.
  int getNoteCount() const { return noteCount_; }

 private:
  TanvelPlayPracticeScene() = default;

  CategorySong* song_ = nullptr;  // retained
  std::string xmlPath_;
  int from_ = kFromSongLib;
  int noteCount_ = 0;
  bool leaving_ = false;
};
