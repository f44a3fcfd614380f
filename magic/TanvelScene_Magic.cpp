/*
 * Runs the magic home: it builds a column of menu buttons, keeps the voices and pitch tables in
 * step with the host's settings, and turns a song selection into a pushed scene. A selection goes
 * through getAttachmend to a download; onAttachmentSuccess then starts a polled wait for the
 * samples, and onSongSelected picks the scene to push. The selection and the download are members
 * shared by these steps, so a newer selection has to cancel the older wait first. Tuning and
 * timbre are applied again on entering and after the settings page.
 */
#include "magic/TanvelScene_Magic.h"

#include <array>

#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCentre.h"
#include "home/TanvelHomeShell.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicPlayPracticeScene.h"
#include "magic/MagicStaffScene.h"
#include "music/CategorySong.h"

namespace {

constexpr const char* kName = "TanvelScene_Magic";
constexpr const char* kDownloadFailedToast = "歌曲加载失败";
// The samples are complete above 99 percent.
constexpr int kSamplesCompletePercent = 99;

// The menu's column: one x, heights above the bottom inset.
constexpr float kMenuX = 72.0f;
// With an inset of 20, the video button sits at y 84 and the settings button at 519, or at 414 in
// review mode, where it takes the switch button's place.
constexpr float kVideoY = 64.0f;
constexpr float kSongLibY = 184.0f;
constexpr float kShopY = 289.0f;
constexpr float kSwitchY = 394.0f;
constexpr float kSettingsY = 499.0f;

PlatformUtils* host() { return PlatformUtils::getInstance(); }

// One pair of tables for the whole program, as the samples are shared.
MagicHomeTuning& sharedTuning() {
  // Built on the first call, for tuning 0, and handed out by reference so that a later assignment
  // reaches the readers.
  static MagicHomeTuning tables = magicHomeTuningFor(0);
  return tables;
}

}  // namespace

engine::Scene* TanvelScene_Magic::createScene() { return engine::Scene::createWith(create()); }

TanvelScene_Magic* TanvelScene_Magic::create() {
  return engine::twoPhaseCreate(new TanvelScene_Magic(), [](TanvelScene_Magic* layer) { return layer->init(); });
}

TanvelScene_Magic::~TanvelScene_Magic() {
  engine::NotificationCentre::instance().removeAllObservers(this);
  // Cleared only here, not on exit: a download may end while a pushed scene
  // covers the home.
  AttachmentEngine::getInstance()->removeDelegate(this);
}

bool TanvelScene_Magic::init() {
  if (!engine::Layer::init()) return false;
  addListeners();
  lastBackPress = 0;
  engine::NotificationCentre::instance().addObserver(this, &TanvelScene_Magic::onSettingTanvelEnd,
                                                     kSettingEndNotification);
  // One poem group for the life of the home.
  poemPictures = magicPoemGroups[engine::Random::instance().next() & 3u];
  addElements();
  return true;
}

void TanvelScene_Magic::addListeners() {
  auto* touches = engine::TouchAllAtOnceListener::create();
  touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
  touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
  touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
  engine::EventDispatcher::instance().addListener(touches, this);

  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
  engine::EventDispatcher::instance().addListener(keys, this);
}

void TanvelScene_Magic::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: %s enters", kName);
  engine::TextureCache::instance().removeUnusedTextures();
  TanvelSceneManager::setTanvelMagicScene(this);
  applyHostTuningAndTimbre();
  download.askAgainIfOwed(this, kName);
  settingsEnd.entered([this] { settingsPageClosed(); });
}

void TanvelScene_Magic::onExit() {
  engine::Layer::onExit();
  TanvelSceneManager::setTanvelMagicScene(nullptr);
}

// One reading of the host's tuning feeds both the voice engine's key and the pitch tables, so the
// two change together.
void TanvelScene_Magic::applyHostTuningAndTimbre() {
  const int tuning = host()->getCurrentTuning();
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  voices->setKeySig(static_cast<TanvelKeySig>(tuning));
  voices->setToneType(static_cast<TanvelTone>(host()->getCurrentTimbre()));
  changeSoundXishu(tuning);
}

// Overwrites the one shared object in place: a reference taken earlier from tuningTables shows the
// new tuning, while a copy would stay at the old one.
void TanvelScene_Magic::changeSoundXishu(int tuning) { sharedTuning() = magicHomeTuningFor(tuning); }

const MagicHomeTuning& TanvelScene_Magic::tuningTables() { return sharedTuning(); }

void TanvelScene_Magic::pfRequestDidFinished(PFHTTPRequestImpl* /*request*/, const rapidjson::Document& /*document*/,
                                             const std::string& url) {
  engine::log("%s: answer from %s", kName, url.c_str());
}

void TanvelScene_Magic::pfRequestDidFailed(PFHTTPRequestImpl* /*request*/, const std::string& url) {
  engine::log("%s: request to %s failed", kName, url.c_str());
}

// ---- the menu

void TanvelScene_Magic::addMainMenu() {
  const float e = host()->getEdgeTB();
  const bool review = host()->getIsInReview();
  struct Button {
    int tag;
    const char* picture;
    float y;
    bool visible;
    void (TanvelScene_Magic::*handler)(engine::Ref*);
  };
  // In review mode the shop is hidden and the last two close the gap.
  const std::array<Button, 5> buttons = {{
      {kTagVideo, "btn_magic_video.png", e + kVideoY, true, &TanvelScene_Magic::onMainBtn1},
      {kTagSongLib, "btn_magic_song.png", e + kSongLibY, true, &TanvelScene_Magic::onMainBtn2},
      {kTagShop, "btn_magic_shop.png", e + kShopY, !review, &TanvelScene_Magic::onMainBtn3},
      {kTagSwitch, "btn_switch_magic.png", e + (review ? kShopY : kSwitchY), true, &TanvelScene_Magic::onMainBtn5},
      {kTagSettings, "btn_magic_set.png", e + (review ? kSwitchY : kSettingsY), true, &TanvelScene_Magic::onMainBtn6},
  }};
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  for (const Button& b : buttons) {
    // Copied because the lambda outlives the local button table; capturing b by reference would
    // leave it dangling once the function returns.
    auto handler = b.handler;
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(b.picture, b.picture, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    // A missing picture costs only its own button; the others keep their fixed heights, so a gap
    // stays in the column.
    if (!item) {
      engine::log("%s: %s did not load; button %d left out", kName, b.picture, b.tag);
      continue;
    }
    if (engine::Node* pressed = item->getSelectedImage()) pressed->setColor(engine::Color3B::GRAY);
    item->setPosition(kMenuX, b.y);
    item->setVisible(b.visible);
    menu->addChild(item, 0, b.tag);
  }
  addChild(menu, kTagMenu, kTagMenu);
}

void TanvelScene_Magic::onMainBtn1(engine::Ref* /*sender*/) {
  host()->transToLessonHall(0);
  host()->onUmengEvent("HomeVideo", "");
}

void TanvelScene_Magic::onMainBtn2(engine::Ref* /*sender*/) {
  host()->transToSongLib();
  host()->onUmengEvent("HomeLibrary", "");
}

void TanvelScene_Magic::onMainBtn3(engine::Ref* /*sender*/) {
  host()->transToShop();
  host()->onUmengEvent("HomeStore", "");
}

void TanvelScene_Magic::onMainBtn5(engine::Ref* /*sender*/) {
  // Stored with the host as well as shown: settingsPageClosed reads this type back to decide which
  // home belongs on screen.
  host()->setHomePageType(TanvelHomeShell::kHomeTypeNew);
  TanvelHomeShell::replaceWithHome(TanvelHomeShell::kHomeTypeNew);
}

void TanvelScene_Magic::onMainBtn6(engine::Ref* /*sender*/) {
  host()->transToSetting();
  host()->onUmengEvent("HomeSetting", "");
}

void TanvelScene_Magic::onKeyReleased(engine::KeyCode code, engine::Event* /*event*/) {
  if (code != engine::KeyCode::Back) return;
  const int64_t now = engine::WallClock::instance().nowSeconds();
  // The first press is measured against the 0 set in init. A press that does not close the app
  // shows the toast and becomes the time the next press is measured against, in whole seconds.
  if (TanvelHomeShell::closesApp(lastBackPress, now)) {
    host()->appClose();
    return;
  }
  host()->showToast(TanvelHomeShell::kBackToast);
  lastBackPress = now;
}

// ---- the host's settings and the challenge home

void TanvelScene_Magic::onSettingTanvelEnd(engine::Ref* /*object*/) {
  settingsEnd.heard(this, [this] { settingsPageClosed(); });
}

void TanvelScene_Magic::settingsPageClosed() {
  const int homeType = host()->homePageType();
  // Any other type keeps this home on screen, so the tuning and timbre are read again below. After
  // a swap that work is skipped, as another home takes over.
  if (homeType == TanvelHomeShell::kHomeTypeNew || homeType == TanvelHomeShell::kHomeTypeClassic) {
    TanvelHomeShell::replaceWithHome(homeType);
    return;
  }
  applyHostTuningAndTimbre();
}

void TanvelScene_Magic::onSongChallengeSummary(engine::Ref* /*object*/) {
  // As the other homes: one challenge home, from the home on top only.
  if (!isSceneOnTop(this)) {
    engine::log("TanvelScene_Magic: the home is not on top; the challenge home is not opened");
    return;
  }
  if (engine::Scene* challengeHome = ChallengeTotalRankScene::createScene()) {
    engine::Director::instance().pushScene(challengeHome);
  }
}

// ---- the song hand-over

void TanvelScene_Magic::onSongPartSelected() { getAttachmend(songSelection.digital_audio); }

void TanvelScene_Magic::getAttachmend(const std::string& audioId) {
  // The latest selection wins: a file already waiting for the samples must
  // not open under this selection's name and ids.
  if (isScheduled(&TanvelScene_Magic::isSoundsTanvelSubsequentLoaded)) {
    unschedule(&TanvelScene_Magic::isSoundsTanvelSubsequentLoaded);
  }
  // The box goes up before the request, so that either outcome, however soon it comes, finds a box
  // to update or remove.
  showLoading();
  download.request(this, audioId, kName);
}

void TanvelScene_Magic::showLoading() {
  // Keeps a single box under the tag when songs are selected in quick succession; later steps find
  // and remove the box by tag alone.
  removeChildByTag(kTagLoadingBox, true);
  LoadingLayer2* box = LoadingLayer2::create();
  // Without a box the song still loads: the poll looks the box up by tag and copes with finding
  // none.
  if (!box) return;
  box->show(host()->getAdTipsLoading());
  addChild(box, kTagLoadingBox, kTagLoadingBox);
}

void TanvelScene_Magic::onAttachmentSuccess(const std::string& fileName) {
  // A file that is not accepted changes nothing here: the box stays and no wait is started.
  if (!download.accept(this, fileName, kName)) return;
  engine::log("%s: %s is here; waiting for the technique samples", kName, fileName.c_str());
  // The song opens from the polled step, not from here, even when the samples are already
  // complete.
  schedule(&TanvelScene_Magic::isSoundsTanvelSubsequentLoaded);
}

void TanvelScene_Magic::onAttachmentFailed() {
  download.failed(this);
  removeChildByTag(kTagLoadingBox, true);
  engine::log("%s: %s could not be downloaded", kName, download.fileName().c_str());
  host()->showToast(kDownloadFailedToast);
  sendSongEndNotice(songSelection);
}

void TanvelScene_Magic::isSoundsTanvelSubsequentLoaded(float /*dt*/) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressAll();
  // 99 still waits, and 100 is the first whole percent to pass. Until then each tick rewrites the
  // text of the box, if there is one.
  if (percent <= kSamplesCompletePercent) {
    if (auto* box = dynamic_cast<LoadingLayer2*>(getChildByTag(kTagLoadingBox))) {
      box->updateContent(TanvelHomeShell::skillLoadingText(percent));
    }
    return;
  }
  // Stopped before the song opens; left running, the poll would open the song again at its next
  // tick.
  unschedule(&TanvelScene_Magic::isSoundsTanvelSubsequentLoaded);
  removeChildByTag(kTagLoadingBox, true);
  onSongSelected(songFromSelection(songSelection), songSelection.mode, download.path());
}

void TanvelScene_Magic::onSongSelected(CategorySong* song, int /*mode*/, const std::string& fileName) {
  // No song means nothing opens; the polled step has removed the loading box by then, so the home
  // simply stays as it was.
  if (!song) return;
  engine::Scene* next = nullptr;
  // Practice is given the downloaded file, while the score view is built from the song alone. An
  // unreadable song is reported with the stored selection and returns early, so no scene is
  // pushed.
  switch (songOpeningFor(*song, fileName, host()->getSongConfDefault())) {
    case SongOpening::Practice:
      engine::log("%s: \"%s\" opens in magic practice", kName, song->name.c_str());
      next = MagicPlayPracticeScene::createScene(song, fileName, practiceFromCourseId(song->boutiqueCourseId));
      break;
    case SongOpening::ScoreView:
      engine::log("%s: \"%s\" opens in the magic score view", kName, song->name.c_str());
      next = MagicStaffScene::createScene(song);
      break;
    case SongOpening::Unreadable:
      reportUnreadableSong(songSelection, fileName);
      return;
  }
  if (next) engine::Director::instance().pushScene(next);
}
