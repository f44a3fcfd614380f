#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/PFHTTPRequestDelegate.h"
#include "app/SongSelection.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "home/DataSystemAdsHome.h"
#include "home/HomeSongDownload.h"
#include "home/SettingsEndWatch.h"
#include "score/MusicPlayDelegate.h"

class CategorySong;

namespace engine {
class Label;
class Menu;
class Scene;
class Touch;
using MenuCallback = std::function<void(Ref* sender)>;
}  // namespace engine

// What the classic and the new home share around their instruments: the
// host's settings applied to the voice engine, registration as the active
// home while on screen, the settings-page observer, the back key, the menu
// actions, the tips banner, the ad bubble and the first-run guide. Each
// variant adds its instrument, its menu and its own answers to a settings
// change.
class TanvelHomeShell : public engine::Layer,
                        public PFHTTPRequestDelegate,
                        public AttachmentEngineDelegate,
                        public MusicPlayDelegate {
 public:
  // Tags and z-orders of the home's children.
  static constexpr int kBaseLayerTag = 0;
  static constexpr int kMenuTag = 499;
  static constexpr int kMenuPanelTag = 498;
  static constexpr int kMenuZ = 1001;
  static constexpr int kTipsBannerTag = 700;
  static constexpr int kTipsBannerZ = 1501;
  static constexpr int kTipsMenuTag = 701;
  static constexpr int kTipsTextTag = 702;  // the link area and, inside it, the text
  static constexpr int kTipsBackgroundTag = 1502;
  static constexpr int kTipsMenuZ = 1506;
  static constexpr int kAdBubbleTag = 651;
  static constexpr int kAdBubbleZ = 4001;
  static constexpr int kLoadingBoxTag = 1000;
  static constexpr int kLoadingBoxZ = 4001;

  // Home page types of the host's setting.
  static constexpr int kHomeTypeClassic = 0;
  static constexpr int kHomeTypeMagic = 1;
  static constexpr int kHomeTypeNew = 2;

  static constexpr const char* kSettingEndNotification = "onSettingTanvelEnd";
  static constexpr const char* kIsPushKey = "ispush";
  static constexpr const char* kGuideShowedKey = "guideHomeShowed";
  static constexpr const char* kBackToast = "再次点击返回键退出";
  static constexpr float kDesignHeight = 1280.0f;
  static constexpr float kMainPopDelaySeconds = 1.0f;
  static constexpr float kMainPopShownSeconds = 10.0f;
  static constexpr float kMainPopFadeSeconds = 0.2f;
  static constexpr int64_t kBackPressWindowSeconds = 2;

  // One button of a home's menu: where it stands and whether it shows.
  struct MenuButtonPlace {
    int tag;
    const char* picture;
    engine::Vec2 anchor;
    engine::Vec2 position;
    bool visible;
  };
  using MenuLayout = std::array<MenuButtonPlace, 5>;

  ~TanvelHomeShell() override;

  void onEnter() override;
  void onExit() override;
  bool init() override;

  // The instrument's handlers of the all-at-once touch listener.
  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode code, engine::Event* event);

  // The song hand-over (TanvelHomeShellHandOver.cpp).
  void onAttachmentSuccess(const std::string& fileName) override;
  void onAttachmentFailed() override;
  void musicPlayComplete() override {}
  // The homes send no service request.
  void pfRequestDidFinished(PFHTTPRequestImpl*, const rapidjson::Document&, const std::string&) override {}
  void pfRequestDidFailed(PFHTTPRequestImpl*, const std::string&) override {}
  virtual void onSongSelected(CategorySong* song, int mode, const std::string& xmlPath);

  // Observer of "onSettingTanvelEnd": the host's settings page closed. The
  // home answers it only while it is the scene on top, else when it next
  // enters (settingsPageClosed).
  void onSettingTanvelEnd(engine::Ref* object);
  bool isSettingsEndPending() const { return settingsEnd.isPending(); }

  // Entry points of the host's callbacks on the registered home.
  void onSongPartSelected();
  void showSkillLoading();
  void onVideoGuideComplete();
  void onSongChallengeSummary(engine::Ref* object);
  void refreshConfigGuide();

  // The hand-over's steps (TanvelHomeShellHandOver.cpp): the loading box, the
  // download of a song's MusicXML attachment, and the per-frame waits for the
  // technique samples (after a download, and on the host's request).
  void getAttachmend(const std::string& audioId);
  void showLoading();
  void isSoundsTanvelSubsequentLoaded(float dt);
  void isSkillLoaded(float dt);
  const std::string& getXmlPath() const { return download.path(); }
  const std::string& getXmlFileName() const { return download.fileName(); }
  // Between getAttachmend and the outcome that reaches this home.
  bool isAwaitingAttachment() const { return download.isOwed(); }

  // The hand-over's rules.
  // The loading box's title while the technique samples load.
  static std::string skillLoadingText(int percent);
  // The practice scene's "from": 1 for a course song (course id above 0), else 0.
  static int practiceFrom(const std::string& boutiqueCourseId);

  // Tips banner, ad bubble.
  void refreshSystemTipsHome();
  void turnToTipsHomeLink(engine::Ref* sender);
  void clearTipsHome(engine::Ref* sender);
  void showMainPop(float dt);
  // Starts fading the bubble out; true when it was showing. Touches and menu
  // actions that find it showing only hide it.
  bool hideMainPop();
  // The bubble is on screen (fading in, shown, or fading out).
  bool isMainPopShowing() const;
  void onMainPop(engine::Ref* sender);
  void clearMainPop(engine::Ref* sender);
  void autoHideMainPop(float dt);
  void hideMenuItem(engine::Ref* sender, engine::Node* node);

  SongSelection& getSongSelection() { return songSelection; }
  const engine::RefVector<DataSystemAdsHome>& getAdList() const { return adList; }
  const std::string& getTipsTitle() const { return tipsTitle; }
  const std::string& getTipsLink() const { return tipsLink; }
  bool isGuideLoaded() const { return guideLoaded; }
  const std::string& getGuideVideo() const { return guideVideo; }
  int getTuning() const { return tuning; }
  bool isSkillOn() const { return skillOn; }

  // The back key closes the app when the previous press that showed the hint
  // was at most two whole seconds earlier.
  static bool closesApp(int64_t lastBackPressSecond, int64_t nowSecond);
  // The running scene replaced at once by the home a type names (0 classic,
  // 1 magic, 2 new; nothing for other values).
  static void replaceWithHome(int homePageType);

 protected:
  TanvelHomeShell() = default;

  // What the variants do in the shell's steps.
  virtual const char* className() const = 0;
  virtual void registerAsActiveHome() = 0;
  virtual void unregisterAsActiveHome() = 0;
  // The variant's own settings after tuning, timbre and the technique switch.
  virtual void readVariantSettings() = 0;
  // The instrument and the menus (with the tips banner).
  virtual void buildHome() = 0;
  // After the settings observer is in place.
  virtual void afterBuild() {}
  // The variant's answer to a closed settings page: switch homes or re-tune.
  virtual void settingsPageClosed() = 0;

  // "ispush" stored false and the base layer added (tag 0): the instrument
  // and the menus hang on it.
  engine::Layer* addBaseLayer();
  engine::Layer* baseLayer() const;
  // The buttons of a layout, each with its action, into the menu. Each shows
  // its picture, tinted grey while pressed; one that does not load is left
  // out with a log line.
  void addMenuButtons(engine::Menu* menu, const MenuLayout& layout,
                      const std::array<engine::MenuCallback, 5>& actions);
  // The tips banner, hidden until refreshSystemTipsHome gives it a title.
  void addTipsBanner();
  engine::Label* tipsLabel() const;
  // The menu's host pages, each hiding the ad bubble first.
  void openVideoLessons();
  void openSongLibrary();
  void openShop();
  void openSettings();
  // Stores the new home type in the host, then replaces this home.
  void switchToHome(int homePageType);
  // Tuning and timbre to the voice engine; returns the tuning read.
  int applyHostTuningAndTimbre();

  engine::RefVector<DataSystemAdsHome> adList;
  SongSelection songSelection;
  HomeSongDownload download;
  std::string tipsTitle;
  std::string tipsLink;
  bool guideLoaded = false;
  std::string guideTitle;
  std::string guideDetail;
  std::string guideVideo;
  std::string guideImage;
  std::string guideSongId;
  std::string guideSongName;
  std::string guideSongAudio;
  std::string guideSongPuId;
  std::string guideCourseId;
  int32_t tuning = 0;
  bool skillOn = true;
  float designHeight = kDesignHeight;
  float screenWidth = 0.0f;
  int64_t lastBackPressSecond = 0;

 private:
  void addListeners();
  SettingsEndWatch settingsEnd;
  void fillAdList();
  void buildMainPop();
};
