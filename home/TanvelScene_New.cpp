/*
 * Builds the new home's side menu on top of the shared shell and answers a closed settings page.
 * The shell's steps call the overrides here: the build hangs the panel on the base layer, and only
 * then do the idle timer and the per-frame tick start. From there the fold button and the tick
 * drive the same pair of fold and unfold methods, which share the shown flag, the idle time and
 * the panel's open x. The menu buttons themselves only forward to the shell's page and home-switch
 * methods.
 */
#include "home/TanvelScene_New.h"

#include "app/PlatformUtils.h"
#include "app/TanvelSceneManager.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/time/IntervalActions.h"

namespace {

constexpr const char* kPanelPicture = "panel_home_menu.png";
constexpr float kPanelBelowTop = 48.0f;
constexpr float kButtonStepsOpen = 5.25f;
constexpr float kButtonStepsInReview = 4.25f;
constexpr float kButtonCentreShift = 5.0f;
constexpr float kSwitchRotation = 180.0f;
const engine::Vec2 kFoldButtonAnchor{1, 0};
// Measured from the panel's lower left corner. With the right edge as anchor, the button overlaps
// the panel by 2 and otherwise sticks out to its left, so it stays reachable when the panel is
// folded.
const engine::Vec2 kFoldButtonPosition{2, 480};

PlatformUtils* host() { return PlatformUtils::getInstance(); }

}  // namespace

// Places the buttons downward from the panel's top in steps of v. With h = 1050 and the shop
// shown, v is 200 and the centres stand at 940, 740, 540, 340 and 140. With inReview set, the shop
// is hidden and r lifts the later buttons one step to close the gap: h = 850 again gives v = 200,
// with the visible ones at 740, 540, 340 and 140.
TanvelHomeShell::MenuLayout TanvelScene_New::menuLayout(float w, float h, bool inReview) {
  const float r = inReview ? 1.0f : 0.0f;
  const float v = h / (inReview ? kButtonStepsInReview : kButtonStepsOpen);
  const float x = w / 2 + kButtonCentreShift;
  const engine::Vec2 centre{0.5f, 0.5f};
  return {{
      {kLibraryButtonTag, "btn_home_songs.png", centre, {x, h - 0.55f * v}, true},
      {kShopButtonTag, "btn_home_shop.png", centre, {x, h - 1.55f * v}, !inReview},
      {kVideoButtonTag, "btn_home_course.png", centre, {x, h - (2.55f - r) * v}, true},
      {kSettingButtonTag, "btn_home_setting.png", centre, {x, h - (3.55f - r) * v}, true},
      {kSwitchButtonTag, "btn_switch_mainscene.png", {0, 0.5f}, {w, h - (4.55f - r) * v}, true},
  }};
}

engine::Scene* TanvelScene_New::createScene(engine::RefDictionary* /*creation*/) {
  return engine::Scene::createWith(create());
}

TanvelScene_New* TanvelScene_New::create() {
  return engine::twoPhaseCreate(new TanvelScene_New(), [](TanvelScene_New* layer) { return layer->init(); });
}

// The other two slots are emptied first, so that just one home is registered at a time.
void TanvelScene_New::registerAsActiveHome() {
  TanvelSceneManager::setTanvelScene(nullptr);
  TanvelSceneManager::setTanvelMagicScene(nullptr);
  TanvelSceneManager::setTanvelNewScene(this);
}

void TanvelScene_New::unregisterAsActiveHome() { TanvelSceneManager::setTanvelNewScene(nullptr); }

void TanvelScene_New::readVariantSettings() { timbre = host()->getCurrentTimbre(); }

void TanvelScene_New::buildHome() {
  addBaseLayer();
  addTanvel();
  changeUI();
  initMenu();
}

// The flag must match the panel, which initMenu has just placed at its open position.
void TanvelScene_New::afterBuild() {
  menuIdleTime = kMenuIdleStart;
  menusShown = true;
  schedule(&TanvelScene_New::hideMenuTick);
}

void TanvelScene_New::initMenu() {
  const float e = host()->getEdgeTB();
  const bool inReview = host()->getIsInReview();
  engine::Layer* base = baseLayer();
  engine::Sprite* panel = engine::Sprite::create(kPanelPicture);
  if (!base || !panel) {
    engine::log("TanvelScene_New: %s did not load; no menu", kPanelPicture);
    addTipsBanner();
    return;
  }
  panel->setAnchorPoint(engine::Vec2(1, 1));
  menuOpenX = screenWidth;
  // The anchor is the top right corner, so this is the panel's top edge: a height of 1280 and an
  // edge of 40 give 1192.
  panel->setPosition(menuOpenX, designHeight - kPanelBelowTop - e);
  base->addChild(panel, kMenuZ, kMenuPanelTag);

  const engine::Size size = panel->getContentSize();
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  // Actions pair with the layout's entries by position: library, shop, video, settings, switch.
  // The handlers' numbers do not follow that order, so a reordered layout needs this list
  // reordered too.
  addMenuButtons(menu, menuLayout(size.width, size.height, inReview),
                 {[this](engine::Ref* sender) { onMainBtn2(sender); }, [this](engine::Ref* sender) { onMainBtn3(sender); },
                  [this](engine::Ref* sender) { onMainBtn1(sender); }, [this](engine::Ref* sender) { onMainBtn5(sender); },
                  [this](engine::Ref* sender) { onMainBtn6(sender); }});
  // The switch arrow points back toward the classic home.
  if (engine::Node* toClassic = menu->getChildByTag(kSwitchButtonTag)) toClassic->setRotation(kSwitchRotation);

  foldButton = engine::MenuItemImage::create(kFoldPicture, kFoldPicture,
                                             [this](engine::Ref* sender) { onShowHideMenus(sender); });
  if (foldButton) {
    foldButton->setAnchorPoint(kFoldButtonAnchor);
    foldButton->setPosition(kFoldButtonPosition);
    menu->addChild(foldButton);
  } else {
    engine::log("TanvelScene_New: %s did not load; the panel cannot fold by hand", kFoldPicture);
  }
  panel->addChild(menu, kMenuZ, kMenuTag);
  addTipsBanner();
}

void TanvelScene_New::onMainBtn2(engine::Ref* /*sender*/) { openSongLibrary(); }
void TanvelScene_New::onMainBtn3(engine::Ref* /*sender*/) { openShop(); }
void TanvelScene_New::onMainBtn1(engine::Ref* /*sender*/) { openVideoLessons(); }
void TanvelScene_New::onMainBtn5(engine::Ref* /*sender*/) { openSettings(); }
void TanvelScene_New::onMainBtn6(engine::Ref* /*sender*/) { switchToHome(kHomeTypeClassic); }

// ---- the panel ----

engine::Node* TanvelScene_New::menuPanel() const {
  engine::Layer* base = baseLayer();
  return base ? base->getChildByTag(kMenuPanelTag) : nullptr;
}

// Both sprites are made before either is set, so a failed load cannot leave the button with two
// different pictures. Each state gets its own sprite because a node can have only one parent.
void TanvelScene_New::setFoldPicture(const char* picture) {
  if (!foldButton) return;
  engine::Sprite* normal = engine::Sprite::create(picture);
  engine::Sprite* pressed = engine::Sprite::create(picture);
  if (!normal || !pressed) {
    engine::log("TanvelScene_New: %s did not load; the fold button keeps its picture", picture);
    return;
  }
  foldButton->setNormalImage(normal);
  foldButton->setSelectedImage(pressed);
}

void TanvelScene_New::hideMenus() {
  // Reset even when the panel is already folded, so a repeated call restarts the wait before it
  // reopens.
  menuIdleTime = 0.0f;
  if (!menusShown) return;
  engine::Node* panel = menuPanel();
  // Still sliding back in: a fold now would stop it half way.
  if (!panel || panel->getPositionX() != menuOpenX) return;
  panel->stopAllActions();
  const float width = panel->getContentSize().width;
  // The right edge moves out by the width less the strip. At a screen width of 720 and a panel
  // width of 200, the left edge goes from 520 to 720 - kFoldedStrip, leaving the strip in view.
  panel->runAction(engine::MoveTo::create(kPanelSlideSeconds,
                                          engine::Vec2(menuOpenX + width - kFoldedStrip, panel->getPositionY())));
  setFoldPicture(kUnfoldPicture);
  menusShown = false;
}

void TanvelScene_New::showMenus() {
  if (menusShown) return;
  menusShown = true;
  engine::Node* panel = menuPanel();
  if (!panel || panel->getPositionX() == menuOpenX) return;
  // Unlike a fold, an unfold may interrupt a slide under way: the panel turns back from wherever
  // it is.
  panel->stopAllActions();
  panel->runAction(engine::MoveTo::create(kPanelSlideSeconds, engine::Vec2(menuOpenX, panel->getPositionY())));
  setFoldPicture(kFoldPicture);
}

void TanvelScene_New::onShowHideMenus(engine::Ref* /*sender*/) {
  if (menusShown) {
    hideMenus();
  } else {
    showMenus();
  }
}

// Only reopens a folded panel, never folds one. Time also adds up while the panel is open, which
// does no harm because hideMenus starts it again from zero.
void TanvelScene_New::hideMenuTick(float dt) {
  if (menuIdleTime >= kMenuReopenSeconds && !menusShown) {
    showMenus();
    menuIdleTime = 0.0f;
    return;
  }
  menuIdleTime += dt;
}

// ---- settings page closed ----

void TanvelScene_New::settingsPageClosed() {
  const int homeType = host()->homePageType();
  // Returns right after the replacement, since this home is on its way out and has no use for the
  // new tuning.
  if (homeType == kHomeTypeMagic || homeType == kHomeTypeClassic) {
    replaceWithHome(homeType);
    return;
  }

  // Any other type keeps this home and re-keys the rows in place.
  engine::TextureCache::instance().removeUnusedTextures();
  resetXianTips();
  tuning = applyHostTuningAndTimbre();
  skillOn = host()->isSkillOn();
  updateXianStaves();
}
