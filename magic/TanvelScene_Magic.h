#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/PFHTTPRequestDelegate.h"
#include "app/SongSelection.h"
#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "home/HomeSongDownload.h"
#include "home/SettingsEndWatch.h"
#include "magic/MagicHomeBands.h"
#include "magic/MagicPlayDelegate.h"

class CategorySong;

namespace engine {
class GridNode;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

// The magic home (home page type 1): free play on 21 invisible string bands
// over an ink-painting background, where every strike leaves a streak and a
// glow, every touch sends a ripple through the background and brightens a
// panning painting, and poem pictures rise one after another. A column of
// five buttons opens the host's pages or switches to the new home.
//
// While on screen it is the active home, so the host's callbacks reach it: a
// picked song is downloaded, waits for the technique samples and opens in
// magic practice or the magic score view; the challenge home is pushed on
// the host's request; the host's settings page closing switches homes or
// re-tunes the bands.
class TanvelScene_Magic : public engine::Layer,
                          public PFHTTPRequestDelegate,
                          public AttachmentEngineDelegate,
                          public MagicPlayDelegate {
 public:
  // Children: tags and z-orders are the same unless said.
  static constexpr int kTagBackground = 1;
  static constexpr int kTagGrid = 2;
  static constexpr int kZPoem = 3;  // tag: 3 + the poem's index
  static constexpr int kTagPainting = 10;
  static constexpr int kTagTopMask = 101;
  static constexpr int kTagBottomMask = 102;
  static constexpr int kTagStreak = 10001;
  static constexpr int kTagParticles = 20001;
  static constexpr int kTagGlow = 30001;
  static constexpr int kTagLoadingBox = 65520;
  static constexpr int kTagMenu = 65530;
  // Menu items.
  static constexpr int kTagVideo = 100;
  static constexpr int kTagSongLib = 101;
  static constexpr int kTagShop = 102;
  static constexpr int kTagSwitch = 104;
  static constexpr int kTagSettings = 105;

  static constexpr const char* kSettingEndNotification = "onSettingTanvelEnd";

  // Ripple kinds.
  static constexpr int kRippleBegan = 1;
  static constexpr int kRippleMoved = 2;

  // A scene holding a new magic home, or only the scene when its init fails.
  static engine::Scene* createScene();
  static TanvelScene_Magic* create();
  ~TanvelScene_Magic() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;

  // The home sends no service request.
  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;
  void onAttachmentSuccess(const std::string& fileName) override;
  void onAttachmentFailed() override;
  void musicPlayComplete() override {}
  // Opens a downloaded song in magic practice or the magic score view, or
  // says that it cannot be opened.
  virtual void onSongSelected(CategorySong* song, int mode, const std::string& fileName);

  // Called by the song-selection callbacks once they have filled the selection.
  void onSongPartSelected();
  // Pushes the challenge home above this one.
  void onSongChallengeSummary(engine::Ref* object);
  // Answered only while the magic home is the scene on top, else when it
  // next enters.
  void onSettingTanvelEnd(engine::Ref* object);
  bool isSettingsEndPending() const { return settingsEnd.isPending(); }

  // The hand-over's steps.
  void getAttachmend(const std::string& audioId);
  void showLoading();
  void isSoundsTanvelSubsequentLoaded(float dt);

  // Fills the bands' tuning tables, shared by every magic home, for one of
  // the host's tunings.
  static void changeSoundXishu(int tuning);
  static const MagicHomeTuning& tuningTables();

  // The menu and its buttons.
  void addMainMenu();
  void onMainBtn1(engine::Ref* sender);
  void onMainBtn2(engine::Ref* sender);
  void onMainBtn3(engine::Ref* sender);
  void onMainBtn5(engine::Ref* sender);
  void onMainBtn6(engine::Ref* sender);
  void onKeyReleased(engine::KeyCode code, engine::Event* event);

  // The free-play surface (TanvelScene_MagicSurface.cpp).
  void addElements();
  void addGuoHuaRandomly();
  void guoHuaFadeOutTick(float dt);
  // Shows the poem after a finished one; null starts the cycle.
  void poemAppearAndDisappear(engine::Ref* finished);
  void nodeFinished(engine::Ref* node);
  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  void appearEffectWithPoint(const engine::Vec2& point);
  bool isSwipedXianWithTouch(const engine::Touch* touch) const;
  void addEmitterWithEase(const engine::Vec2& point);
  void addEmitterWithPoint(const engine::Vec2& point);
  void waterRippleWithTouches(const std::vector<engine::Touch*>& touches, int kind);
  void waterRippleWithTouchesReversed(engine::Ref* node);

  SongSelection& getSongSelection() { return songSelection; }
  const std::vector<std::string>& getPoemPictures() const { return poemPictures; }
  const std::string& getRequestedFile() const { return download.fileName(); }
  const std::string& getXmlFile() const { return download.path(); }
  int64_t getLastBackPress() const { return lastBackPress; }
  engine::Sprite* getPainting() const { return painting; }
  engine::GridNode* getGridNode() const { return gridNode; }

 private:
  TanvelScene_Magic() = default;
  void addListeners();
  void applyHostTuningAndTimbre();
  void settingsPageClosed();
  // The poem after the one whose tag is given; -1 for the first.
  void showPoemAfter(int finishedTag);

  std::vector<std::string> poemPictures;
  int64_t lastBackPress = 0;
  SongSelection songSelection;
  // The requested file, the MusicXML file it arrived as, and whether the
  // outcome is still owed.
  HomeSongDownload download;
  SettingsEndWatch settingsEnd;

  // Children, not retained.
  engine::Sprite* painting = nullptr;
  engine::GridNode* gridNode = nullptr;
};
