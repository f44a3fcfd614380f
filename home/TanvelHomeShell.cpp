/*
 * Carries what the homes share: start-up, touch and key listening, menu actions, the tips banner,
 * the ad bubble and the first-run guide. init reads the host's settings, lets the variant build
 * itself through buildHome and afterBuild, and then fills in the tips, the guide and the ads.
 * Later steps find banner and bubble by tag and do nothing when they are absent. Each entry asks
 * again for a song still owed and then acts on a settings close that was held back while the home
 * was covered.
 */
#include "home/TanvelHomeShell.h"

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "home/HomeConfig.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/TanvelScene_Magic.h"

namespace {

// Tips banner: a strip at the top; its colour shows only without an inset,
// where nothing else fills the top edge.
constexpr float kTipsHeight = 48.0f;
constexpr float kTipsInsetMargin = 32.0f;  // from the sides when there is an inset
constexpr float kTipsSideMargin = 40.0f;
constexpr float kTipsTextLeft = 16.0f;
constexpr float kTipsTextReserve = 64.0f;  // the close icon's room
constexpr float kTipsFontSize = 24.0f;
constexpr engine::Color4B kTipsColour{254, 103, 110, 255};
constexpr engine::Color4B kTipsColourWithInset{0, 0, 0, 0};
constexpr engine::Rect kTipsCapInsets{48, 23, 2, 2};
constexpr const char* kTipsBackground = "Rectangle.png";
constexpr const char* kTipsCloseIcon = "icon_tips_clear_home.png";

// Ad bubble, below the banner.
constexpr float kBubbleLeft = 32.0f;
constexpr float kBubbleBelowTop = 128.0f;
constexpr float kBubbleHeight = 64.0f;
constexpr float kBubbleTextLeft = 88.0f;
constexpr float kBubbleTextReserve = 64.0f;
constexpr float kBubbleTextHeight = 32.0f;
constexpr float kBubbleFontSize = 28.0f;
constexpr int kBubbleButtonZ = 1;
constexpr int kBubbleCloseZ = 10;
constexpr const char* kBubbleBackground = "bg_bubble.png";
constexpr const char* kBubbleCloseIcon = "icon_close_pop.png";

constexpr const char* kFont = "Arial";

PlatformUtils* host() { return PlatformUtils::getInstance(); }

}  // namespace

TanvelHomeShell::~TanvelHomeShell() {
  // The observer goes here and not in onExit, because a covered home still has to hear the
  // settings close and keep it for its return.
  engine::NotificationCentre::instance().removeAllObservers(this);
  // A home replaced while its download is pending must not be called after
  // it is gone; on exit it stays the delegate, so a download that ends while
  // a pushed scene covers it still reaches it.
  AttachmentEngine::getInstance()->removeDelegate(this);
}

bool TanvelHomeShell::init() {
  if (!engine::Layer::init()) return false;
  host()->onUmengEvent("HomeEnter", "");

  lastBackPressSecond = 0;
  guideLoaded = false;
  for (std::string* text : {&guideTitle, &guideDetail, &guideVideo, &guideImage, &guideSongId, &guideSongName,
                            &guideSongAudio, &guideSongPuId, &guideCourseId}) {
    text->clear();
  }
  designHeight = kDesignHeight;
  screenWidth = engine::Director::instance().getWinSize().width;
  addListeners();

  // Tuning, skill flag and variant settings are read before buildHome, so the variant can build
  // from them.
  tuning = applyHostTuningAndTimbre();
  skillOn = host()->isSkillOn();
  readVariantSettings();

  buildHome();
  // Added only once the home is built, so a settings close cannot reach a half-built one.
  engine::NotificationCentre::instance().addObserver(this, &TanvelHomeShell::onSettingTanvelEnd,
                                                     kSettingEndNotification);
  afterBuild();

  // The banner shows only if the variant has called addTipsBanner by now; without it the title and
  // link are still stored.
  refreshSystemTipsHome();
  refreshConfigGuide();
  fillAdList();
  scheduleOnce(&TanvelHomeShell::showMainPop, kMainPopDelaySeconds);
  return true;
}

void TanvelHomeShell::addListeners() {
  auto* touches = engine::TouchAllAtOnceListener::create();
  touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
  touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
  touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
  touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesCancelled(t, e);
  };
  engine::EventDispatcher::instance().addListener(touches, this);

  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
  engine::EventDispatcher::instance().addListener(keys, this);
}

int TanvelHomeShell::applyHostTuningAndTimbre() {
  const int hostTuning = host()->getCurrentTuning();
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  // The host's tuning number is used as the engine's key signature as it stands, and the same
  // number is returned for init to keep.
  voices->setKeySig(static_cast<TanvelKeySig>(hostTuning));
  voices->setToneType(static_cast<TanvelTone>(host()->getCurrentTimbre()));
  return hostTuning;
}

void TanvelHomeShell::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: %s enters", className());
  // init has already built this home, so its own pictures are in use and survive the sweep.
  engine::TextureCache::instance().removeUnusedTextures();
  if (!host()->getIsConfigSynced()) host()->startConfigSynced();
  // Registered before the download is asked for again, because a cached file can be reported
  // inside that call.
  registerAsActiveHome();
  download.askAgainIfOwed(this, className());
  // Last, because acting on the close may switch homes, and the other entry steps should be done
  // by then.
  settingsEnd.entered([this] { settingsPageClosed(); });
}

void TanvelHomeShell::onSettingTanvelEnd(engine::Ref* /*object*/) {
  settingsEnd.heard(this, [this] { settingsPageClosed(); });
}

void TanvelHomeShell::onExit() {
  // Only the active-home registration ends on exit; the settings observer and the attachment
  // delegate stay until the destructor.
  unregisterAsActiveHome();
  engine::Layer::onExit();
}

engine::Layer* TanvelHomeShell::addBaseLayer() {
  engine::KeyValueStore::instance().setBool(kIsPushKey, false);
  engine::Layer* base = engine::Layer::create();
  base->setPosition(0, 0);
  addChild(base, 0, kBaseLayerTag);
  return base;
}

engine::Layer* TanvelHomeShell::baseLayer() const {
  // The tag is given to the layer made by addBaseLayer, which the static cast relies on. Before
  // that call the result is null.
  return static_cast<engine::Layer*>(getChildByTag(kBaseLayerTag));
}

// ---- menu actions ----

void TanvelHomeShell::addMenuButtons(engine::Menu* menu, const MenuLayout& layout,
                                     const std::array<engine::MenuCallback, 5>& actions) {
  // Places and actions are paired by index, so both must be in the same order and the layout may
  // hold no more than the five entries of actions. A button whose picture fails is skipped without
  // shifting the others.
  for (size_t i = 0; i < layout.size(); ++i) {
    const MenuButtonPlace& place = layout[i];
    engine::MenuItemImage* button = engine::MenuItemImage::create(place.picture, place.picture, actions[i]);
    if (!button) {
      engine::log("%s: %s did not load; button %d left out", className(), place.picture, place.tag);
      continue;
    }
    // Both states use the same picture, so the grey tint is what shows a press.
    if (engine::Node* pressed = button->getSelectedImage()) pressed->setColor(engine::Color3B::GRAY);
    button->setAnchorPoint(place.anchor);
    button->setPosition(place.position);
    button->setVisible(place.visible);
    menu->addChild(button, 0, place.tag);
  }
}

void TanvelHomeShell::openVideoLessons() {
  hideMainPop();
  host()->transToLessonHall(0);
  host()->onUmengEvent("HomeVideo", "");
}

void TanvelHomeShell::openSongLibrary() {
  hideMainPop();
  host()->transToSongLib();
  host()->onUmengEvent("HomeLibrary", "");
}

void TanvelHomeShell::openShop() {
  hideMainPop();
  host()->transToShop();
  host()->onUmengEvent("HomeStore", "");
}

void TanvelHomeShell::openSettings() {
  hideMainPop();
  host()->transToSetting();
  host()->onUmengEvent("HomeSetting", "");
}

// Records the choice with the host before changing scenes; replaceWithHome alone leaves the host's
// stored type untouched.
void TanvelHomeShell::switchToHome(int homePageType) {
  hideMainPop();
  host()->setHomePageType(homePageType);
  replaceWithHome(homePageType);
}

// An unknown type, or a scene that could not be created, leaves the present home on screen.
void TanvelHomeShell::replaceWithHome(int homePageType) {
  engine::Scene* scene = nullptr;
  switch (homePageType) {
    case kHomeTypeClassic: scene = TanvelScene_iPhone::createScene(); break;
    case kHomeTypeMagic: scene = TanvelScene_Magic::createScene(); break;
    case kHomeTypeNew: scene = TanvelScene_New::createScene(); break;
    default: engine::log("TanvelHomeShell: no home of type %d", homePageType); return;
  }
  if (scene) engine::Director::instance().replaceScene(scene);
}

// ---- back key ----

bool TanvelHomeShell::closesApp(int64_t lastPress, int64_t now) {
  // A last press of 0 means there has been none, so the first press cannot close the app. The end
  // of the window counts as inside it: after a press at second 100, one at exactly 100 plus the
  // window still closes.
  return lastPress != 0 && now <= lastPress + kBackPressWindowSeconds;
}

void TanvelHomeShell::onKeyReleased(engine::KeyCode code, engine::Event* /*event*/) {
  if (code != engine::KeyCode::Back) return;
  const int64_t now = engine::WallClock::instance().nowSeconds();
  if (closesApp(lastBackPressSecond, now)) {
    host()->appClose();
    return;
  }
  host()->showToast(kBackToast);
  // A press that comes too late becomes the new first press, so slow presses show the toast again
  // and again without closing.
  lastBackPressSecond = now;
}

// ---- tips banner ----

void TanvelHomeShell::addTipsBanner() {
  const engine::Size window = engine::Director::instance().getWinSize();
  const float e = host()->getEdgeTB();
  const float d = e > 0 ? kTipsInsetMargin : 0.0f;

  // The layer covers the inset and the strip below it. An inset of 40 makes it 88 high, and the
  // background and text stand in its lower 48, clear of the inset.
  engine::ColorLayer* banner =
      engine::ColorLayer::create(e > 0 ? kTipsColourWithInset : kTipsColour, window.width, e + kTipsHeight);
  banner->setPosition(0, window.height - kTipsHeight - e);
  banner->setVisible(false);
  addChild(banner, kTipsBannerZ, kTipsBannerTag);
  const engine::Size size = banner->getContentSize();

  if (auto* background = engine::NineSliceSprite::create(kTipsBackground, kTipsCapInsets)) {
    background->setPreferredSize(engine::Size(window.width - kTipsSideMargin, kTipsHeight));
    background->setPosition(window.width / 2, kTipsHeight / 2);
    banner->addChild(background, kTipsBackgroundTag, kTipsBackgroundTag);
  } else {
    engine::log("TanvelHomeShell: %s did not load; the banner has no background", kTipsBackground);
  }

  // In a window 1000 wide the text gets 1000 - 64 = 936, or 936 - 2 * 32 = 872 with an inset.
  const float textWidth = size.width - kTipsTextReserve - 2 * d;
  engine::Label* text = engine::Label::createWithSystemFont("", kFont, kTipsFontSize, engine::Size(textWidth, kTipsHeight),
                                                            engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  text->setTextColor(engine::Color4B::WHITE);
  text->setAnchorPoint(engine::Vec2(0, 0));
  text->setTag(kTipsTextTag);

  engine::MenuItem* link = engine::MenuItem::create([this](engine::Ref* sender) { turnToTipsHomeLink(sender); });
  link->setAnchorPoint(engine::Vec2(0, 0));
  link->setPosition(d + kTipsTextLeft, 0);
  // The tap area takes the banner's full height, inset included, while the text inside it keeps to
  // the strip.
  link->setContentSize(engine::Size(textWidth, size.height));
  // The link and its label share one tag; tipsLabel looks each up under its own parent, so they
  // are not confused.
  link->setTag(kTipsTextTag);
  link->addChild(text, kTipsMenuZ);

  engine::Menu* menu = engine::Menu::create({link});
  menu->setPosition(0, 0);
  if (auto* close = engine::MenuItemImage::create(kTipsCloseIcon, kTipsCloseIcon,
                                                  [this](engine::Ref* sender) { clearTipsHome(sender); })) {
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(size.width - d, kTipsHeight);
    menu->addChild(close);
  } else {
    engine::log("TanvelHomeShell: %s did not load; the banner has no close icon", kTipsCloseIcon);
  }
  banner->addChild(menu, kTipsMenuZ, kTipsMenuTag);
}

// Walks down by tag from banner to menu to link to label, and gives null as soon as a step is
// missing, as before addTipsBanner.
engine::Label* TanvelHomeShell::tipsLabel() const {
  engine::Node* banner = getChildByTag(kTipsBannerTag);
  engine::Node* menu = banner ? banner->getChildByTag(kTipsMenuTag) : nullptr;
  engine::Node* link = menu ? menu->getChildByTag(kTipsTextTag) : nullptr;
  return link ? static_cast<engine::Label*>(link->getChildByTag(kTipsTextTag)) : nullptr;
}

void TanvelHomeShell::refreshSystemTipsHome() {
  const HomeTips tips = readHomeTips(host()->getSystemConfigTips());
  const bool inReview = host()->getIsInReview();
  // While getIsInReview is true both texts are blanked, and the empty title then hides the banner
  // in the branch below.
  tipsTitle = inReview ? std::string() : tips.title;
  tipsLink = inReview ? std::string() : tips.link;
  engine::log("%s -- refreshSystemTipsHome\ntitle = %s, link = %s", className(), tipsTitle.c_str(),
              tipsLink.c_str());

  engine::Node* banner = getChildByTag(kTipsBannerTag);
  if (!banner) return;
  if (tipsTitle.empty()) {
    banner->setVisible(false);
    return;
  }
  banner->setVisible(true);
  if (engine::Label* label = tipsLabel()) label->setString(tipsTitle);
}

void TanvelHomeShell::turnToTipsHomeLink(engine::Ref* /*sender*/) {
  host()->transToShortLink(tipsLink);
  if (engine::Node* banner = getChildByTag(kTipsBannerTag)) banner->setVisible(false);
}

void TanvelHomeShell::clearTipsHome(engine::Ref* /*sender*/) {
  // Only hides the banner. The title stays stored, and a later refreshSystemTipsHome with a title
  // shows it again.
  if (engine::Node* banner = getChildByTag(kTipsBannerTag)) banner->setVisible(false);
}

// ---- ad bubble ----

void TanvelHomeShell::fillAdList() {
  // Appends without clearing the list, so a second call would add the ads twice; init calls it
  // once.
  for (const HomeAd& ad : readHomeAds(host()->getSystemAds())) {
    auto* record = new DataSystemAdsHome(ad.title, ad.link, ad.img);
    adList.pushBack(record);
    // Gives up the reference from new; the list holds its own from pushBack and from then on keeps
    // the record alive.
    record->release();
  }
}

void TanvelHomeShell::showMainPop(float /*dt*/) {
  // Checked when the timer fires, not when it is set, so the host's state at that moment decides.
  if (host()->getIsInReview() || adList.empty()) return;
  if (engine::Node* bubble = getChildByTag(kAdBubbleTag)) {
    bubble->setOpacity(0);
    bubble->setVisible(true);
  } else {
    buildMainPop();
  }
  // Looked up again because the bubble may just have been built. Either way it stands at opacity
  // 0, and the fade brings it up from there.
  engine::Node* bubble = getChildByTag(kAdBubbleTag);
  if (!bubble) return;
  bubble->runAction(engine::FadeTo::create(kMainPopFadeSeconds, 255));
  scheduleOnce(&TanvelHomeShell::autoHideMainPop, kMainPopShownSeconds);
}

void TanvelHomeShell::buildMainPop() {
  const engine::Size window = engine::Director::instance().getWinSize();
  const float e = host()->getEdgeTB();

  engine::Layer* bubble = engine::Layer::create();
  bubble->setAnchorPoint(engine::Vec2(0, 0));
  bubble->setPosition(kBubbleLeft, window.height - kBubbleBelowTop - e);
  bubble->setOpacity(0);
  // Added before the pictures are tried, so after a failed load the bubble still exists under its
  // tag, empty, and showMainPop reuses it instead of building another.
  addChild(bubble, kAdBubbleZ, kAdBubbleTag);

  // One picture per state: a node cannot stand in two places.
  const engine::Size backgroundSize(window.width - 2 * kBubbleLeft, kBubbleHeight);
  engine::NineSliceSprite* pictures[2] = {engine::NineSliceSprite::create(kBubbleBackground),
                                          engine::NineSliceSprite::create(kBubbleBackground)};
  if (!pictures[0] || !pictures[1]) {
    engine::log("TanvelHomeShell: %s did not load; the bubble has no button", kBubbleBackground);
    return;
  }
  for (engine::NineSliceSprite* picture : pictures) {
    picture->setPreferredSize(backgroundSize);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(0, 0);
  }

  // showMainPop has checked that the list is not empty, so element 0 exists; the bubble shows that
  // ad alone. In a window 1000 wide the background is 936 wide and the text 936 - 88 - 64 = 784.
  engine::Label* text = engine::Label::createWithSystemFont(
      adList.at(0)->title, kFont, kBubbleFontSize,
      engine::Size(backgroundSize.width - kBubbleTextLeft - kBubbleTextReserve, kBubbleTextHeight),
      engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  text->setTextColor(engine::Color4B::WHITE);
  text->setAnchorPoint(engine::Vec2(0, 0.5f));
  text->setPosition(kBubbleTextLeft, kBubbleHeight / 2);

  engine::MenuItemSprite* button = engine::MenuItemSprite::create(
      pictures[0], pictures[1], [this](engine::Ref* sender) { onMainPop(sender); });
  button->setAnchorPoint(engine::Vec2(0, 0));
  button->setPosition(0, 0);
  button->addChild(text);
  engine::Menu* buttonMenu = engine::Menu::create({button});
  buttonMenu->setPosition(0, 0);
  bubble->addChild(buttonMenu, kBubbleButtonZ);

  if (auto* close = engine::MenuItemImage::create(kBubbleCloseIcon, kBubbleCloseIcon,
                                                  [this](engine::Ref* sender) { clearMainPop(sender); })) {
    close->setAnchorPoint(engine::Vec2(1, 0.5f));
    close->setPosition(backgroundSize.width, kBubbleHeight / 2);
    // The close icon lies over the right end of the button, so it gets a menu of its own at a
    // higher z.
    engine::Menu* closeMenu = engine::Menu::create({close});
    closeMenu->setPosition(0, 0);
    bubble->addChild(closeMenu, kBubbleCloseZ);
  } else {
    engine::log("TanvelHomeShell: %s did not load; the bubble has no close icon", kBubbleCloseIcon);
  }
}

bool TanvelHomeShell::isMainPopShowing() const {
  const engine::Node* bubble = getChildByTag(kAdBubbleTag);
  return bubble && bubble->isVisible();
}

bool TanvelHomeShell::hideMainPop() {
  engine::Node* bubble = getChildByTag(kAdBubbleTag);
  // Also covers a bubble that was never built, so the pointer is not null below this line.
  if (!isMainPopShowing()) return false;
  // The bubble counts as showing until the last step of the sequence makes it invisible. Touches
  // during the fade therefore still get true and do not reach the instrument.
  bubble->runAction(engine::Sequence::create(
      {engine::FadeTo::create(kMainPopFadeSeconds, 0),
       engine::CallWithNode::create([this](engine::Node* node) { hideMenuItem(node, node); })}));
  return true;
}

void TanvelHomeShell::onMainPop(engine::Ref* /*sender*/) {
  hideMainPop();
  // The link belongs to the same first ad whose title the bubble shows.
  if (!adList.empty()) host()->transToShortLink(adList.at(0)->link);
}

void TanvelHomeShell::clearMainPop(engine::Ref* /*sender*/) { hideMainPop(); }

// If the player has already closed the bubble, hideMainPop finds it invisible and the timer has no
// effect.
void TanvelHomeShell::autoHideMainPop(float /*dt*/) { hideMainPop(); }

void TanvelHomeShell::hideMenuItem(engine::Ref* /*sender*/, engine::Node* node) {
  if (node) node->setVisible(false);
}

// ---- first-run guide ----

void TanvelHomeShell::refreshConfigGuide() {
  const std::string text = host()->getConfigGuide();
  if (guideLoaded) return;
  const std::optional<HomeGuide> guide = readHomeGuide(text);
  // An unusable text leaves guideLoaded false, so a later call can try again with a new one.
  if (!guide) return;
  // The guide's fields are filled in each new home, even when the guide has been shown before;
  // only the call to onGuideStart depends on the stored mark.
  guideLoaded = true;
  guideTitle = guide->title;
  guideDetail = guide->detail;
  guideImage = guide->image;
  guideVideo = guide->video;
  guideSongId = guide->songId;
  guideSongName = guide->songName;
  guideSongAudio = guide->songAudio;
  guideSongPuId = guide->songPuId;
  guideCourseId = guide->courseId;

  // Once per installation, across homes.
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  if (store.getBool(kGuideShowedKey, false)) return;
  // Stored before the host is called, so a guide that is broken off does not start again in the
  // next home.
  store.setBool(kGuideShowedKey, true);
  host()->onGuideStart(guideVideo, guideImage, guideTitle, guideDetail);
}

// ---- touches: the variants' instruments take them ----

void TanvelHomeShell::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}
void TanvelHomeShell::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
void TanvelHomeShell::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
void TanvelHomeShell::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
