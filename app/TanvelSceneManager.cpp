/*
 * Keeps one pointer per kind of home and the active kind in a single static record. The three
 * setters share setHome, so registering a home clears the other two pointers, and the two active
 * lookups pick a pointer by the active kind.
 */
#include "app/TanvelSceneManager.h"

#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"

namespace {

struct Registry {
  TanvelScene_iPhone* classic = nullptr;
  TanvelScene_New* newHome = nullptr;
  TanvelScene_Magic* magic = nullptr;
  int activeHomeType = TanvelSceneManager::kHomeNone;
};

Registry& registry() {
  static Registry state;
  return state;
}

// One rule for the three kinds: setting a home makes it the only one;
// clearing drops the pointer and only its own kind's activity.
template <class Home>
void setHome(Home*& slot, Home* scene, int kind) {
  Registry& r = registry();
  slot = scene;
  if (scene) {
    if (kind != TanvelSceneManager::kHomeClassic) r.classic = nullptr;
    if (kind != TanvelSceneManager::kHomeNew) r.newHome = nullptr;
    if (kind != TanvelSceneManager::kHomeMagic) r.magic = nullptr;
    r.activeHomeType = kind;
  } else if (r.activeHomeType == kind) {
    r.activeHomeType = TanvelSceneManager::kHomeNone;
  }
}

}  // namespace

void TanvelSceneManager::setTanvelScene(TanvelScene_iPhone* scene) {
  setHome(registry().classic, scene, kHomeClassic);
}

void TanvelSceneManager::setTanvelNewScene(TanvelScene_New* scene) {
  setHome(registry().newHome, scene, kHomeNew);
}

void TanvelSceneManager::setTanvelMagicScene(TanvelScene_Magic* scene) {
  setHome(registry().magic, scene, kHomeMagic);
}

TanvelScene_iPhone* TanvelSceneManager::getTanvelScene() { return registry().classic; }
TanvelScene_New* TanvelSceneManager::getTanvelNewScene() { return registry().newHome; }
TanvelScene_Magic* TanvelSceneManager::getTanvelMagicScene() { return registry().magic; }
int TanvelSceneManager::activeHomeType() { return registry().activeHomeType; }

// Converting to TanvelHomeShell needs both full class definitions, hence the two home headers
// above.
TanvelHomeShell* TanvelSceneManager::activeClassicOrNewHome() {
  const Registry& r = registry();
  if (r.activeHomeType == kHomeClassic) return r.classic;
  if (r.activeHomeType == kHomeNew) return r.newHome;
  return nullptr;
}

TanvelScene_Magic* TanvelSceneManager::activeMagicHome() {
  const Registry& r = registry();
  return r.activeHomeType == kHomeMagic ? r.magic : nullptr;
}

// Forgets the pointers without destroying the homes.
void TanvelSceneManager::resetForTests() { registry() = Registry{}; }
