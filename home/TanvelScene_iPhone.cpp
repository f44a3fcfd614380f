/*
 * Builds the classic home on top of the shell: a column of five buttons, the string instrument,
 * and the novice labels. startGame lays these down in a fixed order, because the instrument is
 * created on the base layer the first time a string step asks for it. Settings are read from the
 * host into the home's own fields, and the string steps hand those fields to the instrument at
 * each call. When the settings page closes, the home is either replaced by another one or run
 * through most of the same string steps again.
 */
#include "home/TanvelScene_iPhone.h"

#include "app/PlatformUtils.h"
#include "app/TanvelSceneManager.h"
#include "engine/base/Create.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace {

PlatformUtils* host() { return PlatformUtils::getInstance(); }

}  // namespace

TanvelHomeShell::MenuLayout TanvelScene_iPhone::menuLayout(float e, bool inReview) {
  // In review r is 1, which takes one 104 step off the two upper buttons: the switch button drops
  // from e + 336 to the shop's e + 232, and settings from e + 440 to e + 336.
  const float r = inReview ? 1.0f : 0.0f;
  const engine::Vec2 corner{0, 0};
  return {{
      {kVideoButtonTag, "btn_video_lesson.png", corner, {4, e + 4}, true},
      {kLibraryButtonTag, "btn_library.png", corner, {12, e + 128}, true},
      {kShopButtonTag, "btn_shop_v2.png", corner, {8, e + 232}, !inReview},
      {kSwitchButtonTag, "btn_switch_mainscene.png", corner, {0, e + 336 - 104 * r}, true},
      {kSettingButtonTag, "btn_setting.png", corner, {0, e + 440 - 104 * r}, true},
  }};
}

engine::Scene* TanvelScene_iPhone::createScene(engine::RefDictionary* /*creation*/) {
  return engine::Scene::createWith(create());
}

TanvelScene_iPhone* TanvelScene_iPhone::create() {
  return engine::twoPhaseCreate(new TanvelScene_iPhone(), [](TanvelScene_iPhone* layer) { return layer->init(); });
}

void TanvelScene_iPhone::registerAsActiveHome() {
  TanvelSceneManager::setTanvelScene(this);
  TanvelSceneManager::setTanvelNewScene(nullptr);
  TanvelSceneManager::setTanvelMagicScene(nullptr);
}

void TanvelScene_iPhone::unregisterAsActiveHome() { TanvelSceneManager::setTanvelScene(nullptr); }

void TanvelScene_iPhone::readVariantSettings() { noviceOn = host()->isNoviceNo(); }

void TanvelScene_iPhone::buildHome() { startGame(); }

void TanvelScene_iPhone::startGame() {
  // The base layer must come first: without one instrumentInTune gives null, and the string steps
  // after it do nothing.
  addBaseLayer();
  resetStringsAtRest();
  addTanvel();
  changeUI();
  initMenu();
  yinjieWithSound();
  changeSoundXishu();
  applyNoviceTips();
}

void TanvelScene_iPhone::applyNoviceTips() {
  engine::Layer* base = baseLayer();
  for (int xian = 0; xian < kStringCount; ++xian) {
    // Both branches are needed, since this also runs after a settings change, when labels from the
    // earlier build may still stand and have to go.
    if (noviceOn) {
      initNoviceTips(xian);
    } else if (base) {
      base->removeChildByTag(kNoviceTipTagBase + xian);
    }
  }
}

void TanvelScene_iPhone::initMenu() {
  const float e = host()->getEdgeTB();
  const bool inReview = host()->getIsInReview();
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  // The handlers stand in the order of menuLayout's entries, so the fourth, the switch button,
  // gets onMainBtn5 and the fifth, settings, gets onMainBtn6.
  addMenuButtons(menu, menuLayout(e, inReview),
                 {[this](engine::Ref* sender) { onMainBtn1(sender); }, [this](engine::Ref* sender) { onMainBtn2(sender); },
                  [this](engine::Ref* sender) { onMainBtn3(sender); }, [this](engine::Ref* sender) { onMainBtn5(sender); },
                  [this](engine::Ref* sender) { onMainBtn6(sender); }});
  if (engine::Layer* base = baseLayer()) base->addChild(menu, kMenuZ, kMenuTag);
  addTipsBanner();
}

void TanvelScene_iPhone::onMainBtn1(engine::Ref* /*sender*/) { openVideoLessons(); }
void TanvelScene_iPhone::onMainBtn2(engine::Ref* /*sender*/) { openSongLibrary(); }
void TanvelScene_iPhone::onMainBtn3(engine::Ref* /*sender*/) { openShop(); }
void TanvelScene_iPhone::onMainBtn5(engine::Ref* /*sender*/) { switchToHome(kHomeTypeMagic); }
void TanvelScene_iPhone::onMainBtn6(engine::Ref* /*sender*/) { openSettings(); }

void TanvelScene_iPhone::settingsPageClosed() {
  const int homeType = host()->homePageType();
  if (homeType == kHomeTypeNew || homeType == kHomeTypeMagic) {
    replaceWithHome(homeType);
    return;
  }

  // Any other type keeps this home and re-tunes it in place.
  engine::TextureCache::instance().removeUnusedTextures();
  resetStringsAtRest();
  const int newTuning = applyHostTuningAndTimbre();
  // Both flags are refreshed before addTanvel, because each string step passes the home's current
  // values on to the instrument.
  skillOn = host()->isSkillOn();
  noviceOn = host()->isNoviceNo();
  addTanvel();
  changeUI();
  if (newTuning != tuning) {
    // The field has to change before the next two calls, which tune the instrument from it.
    tuning = newTuning;
    yinjieWithSound();
    changeSoundXishu();
  }
  applyNoviceTips();
}
