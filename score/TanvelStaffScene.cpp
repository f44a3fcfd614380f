/*
 * Runs the score view: an instrument of 21 strings above, the staff page pane below and a button
 * bar at the bottom. onEnter builds the screen, takes the parsed notes and requests the staff
 * pages, then starts the demonstration at once or after the one-time guide closes. Starting it
 * also requests the song record, whose outcome enables the pane's list. Three service requests are
 * held as members and their answers matched by URL; onExit and the destructor retire them. The
 * guide and the exit dialog hold the song clock, which runClock checks before scheduling.
 */
#include "score/TanvelStaffScene.h"

#include <climits>
#include <cmath>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/AddPicture.h"
#include "app/BaseAudioEngine.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "app/ServiceSettings.h"
#include "challenge/JsonMember.h"
#include "engine/base/Create.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/TanvelStringsLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/StaffPagesAnswer.h"

namespace {

// The practice scene's return mode for a song opened from the score view.
constexpr int kPracticeFromStaff = 3;
constexpr const char* kSongPath = "/song";
constexpr const char* kFavoritePath = "/song/favorite";
constexpr const char* kUnfavoritePath = "/song/unfavorite";

// The string tables, string 0 at the top: bridge x, and the string's distance
// below the top of the design height. Both are adjusted once for the window.
constexpr std::array<float, kStaffStringCount> kBridgeX = {213, 226, 239, 253, 265, 279, 291, 304, 317, 329, 341,
                                                           354, 367, 380, 392, 404, 421, 434, 447, 459, 471};
constexpr std::array<float, kStaffStringCount> kStringY = {
    30.284f,  63.268f,  96.252f,  128.669f, 162.796f, 196.347f, 229.331f, 261.172f, 294.732f, 328.283f, 360.7f,
    394.251f, 427.235f, 459.652f, 493.203f, 525.62f,  558.037f, 591.588f, 624.572f, 658.132f, 691.116f};
constexpr float kFirstBridgeX = 213;
constexpr float kBridgeDesignWidth = 640;
constexpr float kFirstStringYBelow = 31;

// Working copies shared by the scenes of this process. addTanvel shifts them for the window, and
// bridgeX and stringY read them afterwards.
std::array<float, kStaffStringCount> bridgeXTable = kBridgeX;
std::array<float, kStaffStringCount> stringYTable = kStringY;
bool stringYAdjusted = false;

constexpr float kDesignHeight = 1280;
constexpr float kWoodRaise = 280;
constexpr float kPhenixWidth = 850;
constexpr float kPhenixShare = 0.56f;
constexpr float kStringEndTop = 1255;
constexpr float kStringEndLeftX = 38;
constexpr float kLeftHalfInset = 50;
constexpr float kRightHalfInset = 16;
constexpr float kStringThickness = 8;
constexpr engine::Color4B kBarColour{251, 230, 208, 255};
constexpr float kBarHeight = 72;
constexpr float kBarMiddle = 36;
constexpr float kBarInset = 33;
constexpr float kBarSpan = 140;
constexpr float kBarShare = 0.2f;

// The name pictures left out are logged under.
constexpr const char* kLogName = "TanvelStaffScene";

PlatformUtils& host() { return *PlatformUtils::getInstance(); }

// A text key of the song record: a string, or a JSON integer's decimal text;
// other kinds are missing.
bool readRecordNumber(const rapidjson::Value& object, const char* key, int& out) {
  const rapidjson::Value* member = challenge::findMember(object, key);
  if (!member) return false;
  if (member->IsString()) {
    out = engine::leadingInt(std::string(member->GetString(), member->GetStringLength()));
    return true;
  }
  if (member->IsInt64() || member->IsUint64()) {
    int32_t value = 0;
    // A number that does not convert to 32 bits counts as missing, and out keeps its value.
    if (!challenge::jsonNumberToInt32(*member, value)) return false;
    out = value;
    return true;
  }
  return false;
}

}  // namespace

// Shared by the scenes, like the position tables. The start value 12 is also what the default key
// in StaffKey.cpp gives each open string.
std::array<int, kStaffStringCount> TanvelStaffScene::stringPitchIndex_ = [] {
  std::array<int, kStaffStringCount> entries{};
  entries.fill(12);
  return entries;
}();

engine::Scene* TanvelStaffScene::createScene(CategorySong* song) {
  engine::Scene* scene = engine::Scene::create();
  TanvelStaffScene* layer = create();
  // A layer that fails to initialise leaves the caller with an empty scene rather than null.
  if (!layer) return scene;
  scene->addChild(layer);
  // The song is set before the scene is handed back, so onEnter finds it when the scene is run.
  layer->initWithSong(song);
  return scene;
}

TanvelStaffScene* TanvelStaffScene::create() {
  return engine::twoPhaseCreate(new TanvelStaffScene, [](TanvelStaffScene* layer) { return layer->init(); });
}

TanvelStaffScene::~TanvelStaffScene() {
  // The requests were given this scene as their delegate, so they are let go before it is
  // destroyed.
  PFHTTPRequest::retire(staffRequest_);
  PFHTTPRequest::retire(songRequest_);
  PFHTTPRequest::retire(favoriteRequest_);
  engine::NotificationCentre::instance().removeAllObservers(this);
  if (song_) song_->release();
}

float TanvelStaffScene::bridgeX(int s) { return isString(s) ? bridgeXTable[static_cast<size_t>(s)] : 0; }
float TanvelStaffScene::stringY(int s) { return isString(s) ? stringYTable[static_cast<size_t>(s)] : 0; }

void TanvelStaffScene::resetTablesForTests() {
  bridgeXTable = kBridgeX;
  stringYTable = kStringY;
  stringYAdjusted = false;
  stringPitchIndex_.fill(12);
}

bool TanvelStaffScene::init() {
  if (!engine::Layer::init()) return false;
  staffRequest_ = nullptr;
  songRequest_ = nullptr;
  favoriteRequest_ = nullptr;
  // The listener is tied to this node, and its callback captures the scene.
  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  engine::EventDispatcher::instance().addListener(keys, this);
  notes_.clear();
  for (int s = 0; s < kStaffStringCount; ++s) restState(s);
  isPlaying_ = false;
  return true;
}

void TanvelStaffScene::initWithSong(CategorySong* song) {
  if (!song) {
    engine::log("TanvelStaffScene: no song");
    return;
  }
  if (song_) song_->release();
  // The scene keeps its own copy, so a favourite change made here does not write into the caller's
  // song.
  song_ = new CategorySong(song->name, song->digital_audio, song->video_link, song->segment, song->pu_id,
                           song->idSong, song->boutiqueCourseId, song->favorite, song->version_code,
                           song->challenge, song->difficulty);
  // The id is text: an empty one, or one that does not start with a positive number, is not passed
  // to the host.
  if (!song_->idSong.empty() && engine::leadingInt(song_->idSong) > 0) {
    host().handleSimpleRecommendPW("SONG", engine::leadingInt(song_->idSong));
  }
}

void TanvelStaffScene::onKeyReleased(engine::KeyCode key, engine::Event*) {
  // The back key opens the same dialog as the exit button instead of leaving at once.
  if (key == engine::KeyCode::Back) finishTouched();
}

// ---------------------------------------------------------------- entering

void TanvelStaffScene::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: %s enters", logName());
  isStarted_ = true;

  // Must come first: the code below uses staffView_, which changeUI creates, without a check.
  buildScreen();

  notes_ = MusicXMLParser::getInstance()->getNotesOfPara(INT_MAX);
  // With no notes there is nothing to play, so the user gets a toast and the view closes before
  // any request or guide starts.
  if (notes_.empty()) {
    host().showToast(kOpenFailedToast);
    leave();
    return;
  }
  changeSoundXishu();
  yinjieWithSound();

  // Only a page-set id that reads as 1 or more is requested; otherwise the pane shows its no-pages
  // icon straight away.
  if (song_ && !song_->pu_id.empty() && engine::leadingInt(song_->pu_id) >= 1) {
    getStaff();
  } else {
    staffView_->loadStatus(1);
  }

  // The stored flag decides who starts the song: here when the guide has been seen, otherwise
  // onCloseStaffTips.
  if (engine::KeyValueStore::instance().getBool(StaffTipsLayer::kShownKey, false)) {
    startDemonstration();
    return;
  }
  StaffTipsLayer* tips = StaffTipsLayer::create();
  tips->addUI();
  tips->setDelegate(this);
  addChild(tips, StaffTipsLayer::kZOrder);
  // From here clockHeld answers true, so the song clock cannot start beneath the guide.
  guideShown_ = true;
}

void TanvelStaffScene::buildScreen() {
  // Clears an earlier build, so entering again does not stack a second screen on the first.
  for (int tag : {kInstrumentTag, StaffViewLayer::kTag, kBarTag}) removeChildByTag(tag);
  // These pointed at children of the build just removed; changeUI and initMenu fill them again.
  staffView_ = nullptr;
  playButton_ = nullptr;
  engine::Layer* instrument = engine::Layer::create();
  instrument->setPosition(0, 0);
  // addTanvel and changeUI put their pictures into this layer through getInstrument, so it has to
  // exist before they run.
  addChild(instrument, 0, kInstrumentTag);
  addTanvel();
  changeUI();
  initMenu();
}

void TanvelStaffScene::startDemonstration() {
  noteIndex_ = 0;
  playTime_ = 0;
  // Set before updateSongRecord, because without a logged-in user that call settles at once, and
  // songRecordSettled would then press play on a song it took for paused.
  isPlaying_ = true;
  runClock(kTick);
  schedule(&TanvelStaffScene::pitchTick, kTick);
  updateSongRecord();
}

bool TanvelStaffScene::clockHeld() const {
  if (guideShown_) return true;
  const auto* dialog = dynamic_cast<const ExitDialog*>(getChildByTag(ExitDialog::kTag));
  // A dialog that has been answered may stay in the tree for a moment, but no longer holds the
  // clock; otherwise closing it could not resume the song.
  return dialog && !dialog->isAnswered();
}

void TanvelStaffScene::runClock(float interval) {
  // A refused start is not remembered. Whoever closes the guide or the dialog has to ask again, as
  // onCloseStaffTips and onCloseDialog do.
  if (clockHeld()) {
    engine::log("%s: the song waits for the dialog over it", logName());
    return;
  }
  schedule(&TanvelStaffScene::onTimer, interval);
}

void TanvelStaffScene::onCloseStaffTips() {
  // Cleared before startDemonstration, or runClock would still refuse to start.
  guideShown_ = false;
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  store.setBool(StaffTipsLayer::kShownKey, true);
  // Written out at once, so the guide stays away even if the app ends abruptly afterwards.
  store.flush();
  startDemonstration();
}

void TanvelStaffScene::onExit() {
  stopShaking();
  // Late answers are dropped: the requests are detached and let go.
  PFHTTPRequest::retire(staffRequest_);
  PFHTTPRequest::retire(songRequest_);
  PFHTTPRequest::retire(favoriteRequest_);
  engine::NotificationCentre::instance().removeAllObservers(this);
  stopClock(&TanvelStaffScene::pitchTick);
  engine::Layer::onExit();
}

// ---------------------------------------------------------------- the screen

void TanvelStaffScene::addTanvel() {
  engine::Node* instrument = getInstrument();
  const engine::Size win = engine::Director::instance().getWinSize();
  const float edge = host().getEdgeTB();
  // Once for the window: the tables keep their adjusted values for later builds.
  if (bridgeXTable[0] == kFirstBridgeX) {
    for (float& x : bridgeXTable) x += (win.width - kBridgeDesignWidth) / 2;
  }
  // The value alone cannot tell: an edge of 0.5 makes string 0 30.784, still below 31, so the flag
  // is what prevents a second shift.
  if (!stringYAdjusted && stringYTable[0] < kFirstStringYBelow && edge > 0) {
    for (float& y : stringYTable) y += edge;
    stringYAdjusted = true;
  }
  for (int s = 0; s < kStaffStringCount; ++s) {
    const float x = bridgeX(s);
    // The table counts down from the top while nodes count up from the bottom: string 0 lies at
    // 1280 - 30.284 = 1249.716 with no edge.
    const float y = kDesignHeight - stringY(s);
    // The pictures of one kind share a z-order, and the string number is added to the tag so that
    // each can be found by its string.
    addPicture(kLogName, instrument, "icon_yanzhu.png", engine::Vec2(0.5f, 0.5f), engine::Vec2(x, y), kBridgeTag,
               kBridgeTag + s);
    // One string in each group of five is green: numbers 3, 8, 13 and 18.
    const char* string = s % 5 == 3 ? "string_green.png" : "string_grey.png";
    // The two halves meet at the bridge. With x = 268 the left one is cropped to 218 and anchored
    // at its right end, so it covers 50 to 268; the right one runs from x to 16 short of the
    // window's right side.
    if (auto* left = engine::Sprite::create(string, engine::Rect(0, 0, x - kLeftHalfInset, kStringThickness))) {
      left->setAnchorPoint(engine::Vec2(1, 0.5f));
      left->setPosition(x, y);
      instrument->addChild(left, kLeftHalfTag, kLeftHalfTag + s);
    }
    if (auto* right = engine::Sprite::create(
            string, engine::Rect(0, 0, win.width - x - kRightHalfInset, kStringThickness))) {
      right->setAnchorPoint(engine::Vec2(0, 0.5f));
      right->setPosition(x, y);
      instrument->addChild(right, kRightHalfTag, kRightHalfTag + s);
    }
    if (engine::Sprite* marker = addPicture(kLogName, instrument, "spark_ipad.png", engine::Vec2(0.5f, 0.5f),
                                            engine::Vec2(x, y), kPressMarkerTag, kPressMarkerTag + s)) {
      // The marker is created for each string but starts hidden.
      marker->setVisible(false);
    }
  }
}

void TanvelStaffScene::changeUI() {
  engine::Node* instrument = getInstrument();
  const engine::Size win = engine::Director::instance().getWinSize();
  const float edge = host().getEdgeTB();
  const float top = kDesignHeight - edge;
  const float woodY = win.height / 2 + kWoodRaise - edge;

  if (engine::Sprite* wood = addPicture(kLogName, instrument, "bg_wood.jpg", engine::Vec2(0.5f, 0.5f),
                                        engine::Vec2(win.width / 2, woodY), 1, 1)) {
    const float width = wood->getContentSize().width;
    // The wood is only ever enlarged; a picture at least as wide as the window keeps its size.
    if (width > 0 && win.width > width) wood->setScale(win.width / width);
  }
  // It shares the wood's z-order but has tag -1, so a lookup of tag 1 still finds the wood.
  if (engine::Sprite* phenix = addPicture(kLogName, instrument, "bg_phenix.png", engine::Vec2(0.5f, 0.5f),
                                          engine::Vec2(kPhenixShare * win.width, woodY), 1, -1)) {
    phenix->setScale(win.width / kPhenixWidth);
  }
  addPicture(kLogName, instrument, "bg_left_half.png", engine::Vec2(0, 1), engine::Vec2(0, top), 2, 2);
  addPicture(kLogName, instrument, "bg_right_half.png", engine::Vec2(1, 1), engine::Vec2(win.width, top), 3, 3);
  // The edge lowers the two halves by its height; these pieces are anchored at their bottoms on
  // the same line and fill the strip above.
  if (edge > 0) {
    addPicture(kLogName, instrument, "bg_left_extension_half.png", engine::Vec2(0, 0), engine::Vec2(0, top), 4, 4);
    addPicture(kLogName, instrument, "bg_right_extension_half.png", engine::Vec2(1, 0), engine::Vec2(win.width, top), 4,
               4);
  }
  addPicture(kLogName, instrument, "icon_string_end_left_half.png", engine::Vec2(0, 1),
             engine::Vec2(kStringEndLeftX, kStringEndTop - edge), 199, 199);
  addPicture(kLogName, instrument, "icon_string_end_right_half.png", engine::Vec2(1, 1),
             engine::Vec2(win.width, kStringEndTop - edge), 200, 200);

  staffView_ = StaffViewLayer::create();
  staffView_->setStaffViewLayerDelegate(this);
  // Puts the toggle in its known state before the pane is added, ahead of any answer from the
  // service.
  showFavoriteToggle();
  addChild(staffView_, StaffViewLayer::kTag, StaffViewLayer::kTag);
}

bool TanvelStaffScene::favoriteToggleHidden() const {
  if (!song_) return true;
  // A song that belongs to a course, or has no positive id, cannot be made a favourite from here.
  return engine::leadingInt(song_->boutiqueCourseId) > 0 || song_->idSong.empty() ||
         engine::leadingInt(song_->idSong) <= 0;
}

void TanvelStaffScene::showFavoriteToggle() {
  if (!staffView_) return;
  if (favoriteToggleHidden()) {
    staffView_->handleCollection(false, 0);
  } else {
    staffView_->handleCollection(true, song_->favorite);
  }
}

void TanvelStaffScene::initMenu() {
  const engine::Size win = engine::Director::instance().getWinSize();
  const float edge = host().getEdgeTB();
  engine::ColorLayer* bar = engine::ColorLayer::create(kBarColour, win.width, edge + kBarHeight);
  bar->setPosition(0, 0);
  addChild(bar, kBarTag, kBarTag);
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  bar->addChild(menu, kMenuTag, kMenuTag);

  // The button spacing. At a width of 640 it is (640 - 140) * 0.2 = 100: the left three start at
  // 33, 133 and 233, and the right three, anchored at their right sides, end at 407, 507 and 607.
  const float d = (win.width - kBarSpan) * kBarShare;
  const float y = edge + kBarMiddle;
  struct Button {
    const char* picture;
    float anchorX;
    float x;
    void (TanvelStaffScene::*handler)();
  };
  const Button buttons[] = {
      {"btn_exit.png", 0, kBarInset, &TanvelStaffScene::finishTouched},
      {"btn_refresh.png", 0, d + kBarInset, &TanvelStaffScene::onRestartButton},
      {"btn_pause.png", 0, 2 * d + kBarInset, &TanvelStaffScene::onPlayButton},
      {"btn_pre.png", 1, win.width - 2 * d - kBarInset, &TanvelStaffScene::onPreNoteButton},
      {"btn_next.png", 1, win.width - d - kBarInset, &TanvelStaffScene::onNextNoteButton},
      {"btn_unfold.png", 1, win.width - kBarInset, &TanvelStaffScene::onSlideButton},
  };
  for (const Button& button : buttons) {
    // Copied so that the callback owns the method pointer; the table it comes from is gone once
    // initMenu returns.
    auto handler = button.handler;
    engine::MenuItemImage* item = engine::MenuItemImage::create(
        button.picture, button.picture, [this, handler](engine::Ref*) { (this->*handler)(); });
    if (!item) {
      engine::log("TanvelStaffScene: no picture %s, button left out", button.picture);
      continue;
    }
    if (engine::Node* pressed = item->getSelectedImage()) pressed->setColor(engine::Color3B::GRAY);
    item->setAnchorPoint(engine::Vec2(button.anchorX, 0.5f));
    item->setPosition(button.x, y);
    // onSlideButton looks its item up by this name, which stays "btn_unfold.png" even while the
    // fold picture is shown.
    item->setName(button.picture);
    menu->addChild(item);
    if (button.handler == &TanvelStaffScene::onPlayButton) playButton_ = item;
  }
}

void TanvelStaffScene::onSlideButton() {
  if (!staffView_) return;
  // Read before the switch, because showPart and showAll change it and the event and picture below
  // depend on the old state.
  const bool fold = staffView_->isExpanded();
  if (fold) {
    staffView_->showPart();
  } else {
    staffView_->showAll();
  }
  host().onUmengEvent("SongsTool", fold ? "fold" : "unfold");
  engine::Node* bar = getChildByTag(kBarTag);
  engine::Node* menu = bar ? bar->getChildByTag(kMenuTag) : nullptr;
  auto* item = menu ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildByName("btn_unfold.png")) : nullptr;
  if (!item) return;
  // The picture shows what the next press will do: after folding, the button offers to unfold.
  const char* picture = fold ? "btn_unfold.png" : "btn_fold.png";
  engine::Sprite* normal = engine::Sprite::create(picture);
  engine::Sprite* selected = engine::Sprite::create(picture);
  if (normal) item->setNormalImage(normal);
  if (selected) item->setSelectedImage(selected);
}

// ---------------------------------------------------------------- dialogs and leaving

void TanvelStaffScene::finishTouched() {
  engine::log("TanvelStaffScene: the exit dialog opens");
  // Only the clock stops; isPlaying_ is left as it was, so onCloseDialog can tell whether there is
  // a song to resume.
  stopClock(&TanvelStaffScene::onTimer);
  // Pressing exit or back again replaces the open dialog, so at most one is up. The old one
  // forgets its delegate on leaving the tree and does not report a close.
  removeChildByTag(ExitDialog::kTag);
  ExitDialog* dialog = ExitDialog::create();
  if (!dialog) return;
  dialog->setDelegate(this);
  dialog->addUIExitConfirm(true);
  addChild(dialog, ExitDialog::kTag, ExitDialog::kTag);
}

void TanvelStaffScene::onCloseDialog() {
  // A song that was paused before the dialog opened stays paused.
  if (isPlaying_) runClock(kTick);
}

void TanvelStaffScene::onSegment(int) {}

void TanvelStaffScene::onExitConfirm() { leave(); }

void TanvelStaffScene::leave() {
  // The flag is set only after a successful pop: a second call does nothing, while a refused pop
  // leaves the view able to try again and sends no end notice.
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  // Ends what initWithSong started on the host for this song.
  host().cancelSimpleRecommendPW();
  // Under the host's segment default the score view is only reached from the
  // practice scene, which gives the end notice itself.
  if (host().getSongConfDefault() == kSegmentDefault) return;
  // The host hears of one ending or the other: a course id of 1 or more means the song was played
  // as part of a course.
  if (song_ && engine::leadingInt(song_->boutiqueCourseId) >= 1) {
    host().onBoutiqueCourseEnd();
  } else {
    host().onSongLibPlayEnd();
  }
}

void TanvelStaffScene::onStaffViewBtn(int tag) {
  if (tag == StaffViewLayer::kFavoriteTag) {
    onFavoriteToggle();
    return;
  }
  if (tag != StaffViewLayer::kPracticeTag || !song_) return;
  // onPlayButton toggles, so it is called only while playing; the song is then paused before the
  // practice scene covers this one.
  if (isPlaying_) onPlayButton();
  host().cancelSimpleRecommendPW();
  engine::Director::instance().pushScene(makePracticeScene());
  host().onUmengEvent("SongsExercise", "");
}

engine::Scene* TanvelStaffScene::makePracticeScene() {
  return TanvelPlayPracticeScene::createScene(song_, "", kPracticeFromStaff);
}

// ---------------------------------------------------------------- the service

void TanvelStaffScene::getStaff() {
  // Uses song_ unchecked, so the caller must make sure there is a song, as onEnter does. Retiring
  // the previous request first leaves one whose URL can match.
  PFHTTPRequest::retire(staffRequest_);
  staffRequest_ = new PFHTTPRequest(this, kStaffPagesTag);
  staffRequest_->setRequestCacheSeconds(1);
  staffRequest_->startGetRequest(staffPagesUrl(song_->pu_id), true);
}

void TanvelStaffScene::updateSongRecord() {
  if (host().getUserId() < 1) {
    // Without a logged-in user there is no record to ask for, so the waiting steps are released at
    // once.
    songRecordSettled();
    return;
  }
  char query[32];
  // No song gives id 0. The text needs at most 4 + 11 characters and a terminator, well within the
  // buffer.
  std::snprintf(query, sizeof query, "?id=%d", song_ ? engine::leadingInt(song_->idSong) : 0);
  PFHTTPRequest::retire(songRequest_);
  songRequest_ = new PFHTTPRequest(this, kSongTag);
  songRequest_->setRequestCacheSeconds(1);
  songRequest_->startGetRequest(ServiceSettings::baseAddress() + kSongPath + query, true);
}

// The common end of the record request, whether it succeeded, failed or was not sent. It makes
// sure the song is playing and lets the pane scroll and retry, so neither depends on the service
// answering well.
void TanvelStaffScene::songRecordSettled() {
  if (!isPlaying_) onPlayButton();
  if (staffView_) staffView_->enablePageList();
}

void TanvelStaffScene::onFavoriteToggle() {
  if (!song_ || !staffView_) return;
  const int user = host().getUserId();
  if (user < 1) {
    if (isPlaying_) {
      // Paused before the login screen takes over, together with the sounds still ringing.
      onPlayButton();
      BaseAudioEngine::pauseAll();
    }
    // The tap has already flipped the toggle, so it is put back to not favourite, as nothing was
    // sent.
    staffView_->handleCollection(true, 0);
    host().transToLogin();
    return;
  }
  // The body is a small object such as {"userId":5,"songId":12}, with the song id sent as a number
  // although the record holds it as text.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("userId");
  writer.Int(user);
  writer.Key("songId");
  writer.Int(engine::leadingInt(song_->idSong));
  writer.EndObject();

  std::string url = ServiceSettings::baseAddress();
  // song_->favorite still holds the state before the tap and so picks the opposite request. It
  // changes only when the service confirms.
  if (song_->favorite < 1) {
    url += kFavoritePath;
    host().onUmengEvent("SongsSubscribe", song_->idSong + "." + song_->name);
  } else {
    url += kUnfavoritePath;
  }
  // A second tap before the answer drops the earlier request, so only the latest one can update
  // the song.
  PFHTTPRequest::retire(favoriteRequest_);
  favoriteRequest_ = new PFHTTPRequest(this, "");
  favoriteRequest_->startPostRequest(url, std::string(buffer.GetString(), buffer.GetSize()));
}

void TanvelStaffScene::pfRequestDidFinished(PFHTTPRequestImpl*, const rapidjson::Document& document,
                                            const std::string& url) {
  // Finished requests share this callback and are told apart by URL. The null checks cover
  // requests that were not sent or have been retired.
  if (staffRequest_ && url == staffRequest_->getUrl()) {
    // An answer that is no object changes nothing: the pane keeps loading.
    if (!document.IsObject() || !staffView_) return;
    // Only a successful answer is stored, under its full URL, so a failure does not overwrite a
    // good one.
    if (challenge::isCleanZeroErrorCode(document)) {
      engine::KeyValueStore::instance().setString(url, engine::writeJsonValue(document));
    }
    std::vector<std::string> pages;
    if (readStaffPageUrls(document, pages)) {
      // Shows the loading icon first; loadStaff then starts the downloads.
      staffView_->loadStatus(0);
      staffView_->loadStaff(pages);
    } else {
      // Any status other than 0 and 1 shows the failed icon.
      staffView_->loadStatus(2);
    }
    return;
  }
  if (favoriteRequest_ && url == favoriteRequest_->getUrl()) {
    if (!document.IsObject() || !song_ || !staffView_) return;
    // The direction is read from the URL that was answered, since the song still holds its old
    // state here.
    const bool on = url == ServiceSettings::baseAddress() + kFavoritePath;
    if (!challenge::isCleanZeroErrorCode(document)) {
      host().showToast(kFavoriteFailedToast);
      // The toggle shows what the service still has.
      staffView_->handleCollection(true, song_->favorite);
      return;
    }
    // The song, the toggle, the toast and the host are updated together from the confirmed state.
    song_->favorite = on ? 1 : 0;
    staffView_->handleCollection(true, song_->favorite);
    host().showToast(on ? kFavoriteOnToast : kFavoriteOffToast);
    host().postFavor(getJsonMemberValue(document, "song_id").asInt(), song_->favorite);
    return;
  }
  if (songRequest_ && url == songRequest_->getUrl()) {
    // An answer that is no object settles the record like a failure, so the
    // demonstration still starts and the pages can be retried.
    if (document.IsObject() && song_ && staffView_) {
      int favorite = 0;
      if (favoriteToggleHidden()) {
        // Hides the toggle whatever the record says, by the same rule that showFavoriteToggle
        // uses.
        staffView_->handleCollection(false, 0);
      } else if (challenge::isCleanZeroErrorCode(document) &&
                 readRecordNumber(challenge::objectMember(document, "song"), "favorite", favorite)) {
        // Reached only when the answer is successful and its favourite value readable; otherwise
        // the song and the toggle keep what they had.
        song_->favorite = favorite;
        staffView_->handleCollection(true, song_->favorite);
      }
    }
    // Outside the checks above, so an unusable record still settles.
    songRecordSettled();
  }
}

void TanvelStaffScene::pfRequestDidFailed(PFHTTPRequestImpl*, const std::string& url) {
  if (staffRequest_ && url == staffRequest_->getUrl()) {
    if (staffView_) staffView_->loadStatus(2);
    return;
  }
  if (favoriteRequest_ && url == favoriteRequest_->getUrl()) {
    // Turns the toggle back to the song's unchanged state, undoing the flip made by the tap.
    if (staffView_ && song_) staffView_->handleCollection(true, song_->favorite);
    host().showToast(kFavoriteFailedToast);
    return;
  }
  // A failed record request settles like a finished one; only the favourite state goes without an
  // update.
  if (songRequest_ && url == songRequest_->getUrl()) songRecordSettled();
}
