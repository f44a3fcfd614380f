// The active-home registry: one home at a time, and a home clearing itself
// only ends its own kind's turn.

#include <gtest/gtest.h>

#include "app/TanvelSceneManager.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/TanvelScene_Magic.h"
#include "tests/app/AppTestBed.h"

namespace {

// All three homes exist at once, so which one is active depends on the registry calls alone and
// not on a home being created or destroyed.
TEST(TanvelSceneManagerTest, TheLastHomeSetIsTheOnlyOneAndClearingEndsOnlyItsOwnKind) {
  tanvel::testing::AppTestBed bed;
  TanvelScene_iPhone* classic = TanvelScene_iPhone::create();
  TanvelScene_New* newHome = TanvelScene_New::create();
  TanvelScene_Magic* magic = TanvelScene_Magic::create();
  ASSERT_TRUE(classic && newHome && magic);
  // Taking both as base pointers gives the conditional in the loop one common type and lets the
  // result be compared directly with what activeClassicOrNewHome() returns.
  TanvelHomeShell* const classicShell = classic;
  TanvelHomeShell* const newShell = newHome;

  // One registry call and the state expected after it. The active number is 0 for no home, 1 for
  // classic, 2 for new and 3 for magic, and at most one of the three flags is true in a row.
  struct Step {
    const char* what;
    // A plain function pointer cannot hold captures, so the homes come in as arguments.
    void (*apply)(TanvelScene_iPhone*, TanvelScene_New*, TanvelScene_Magic*);
    int active;
    bool classicSet, newSet, magicSet;
  };
  // The order of rows matters, because each starts from the state the row before left. Clearing
  // classic while new is active keeps 2, but clearing new straight after gives 0.
  const Step steps[] = {
      {"classic", [](auto c, auto, auto) { TanvelSceneManager::setTanvelScene(c); }, 1, true, false, false},
      {"new", [](auto, auto n, auto) { TanvelSceneManager::setTanvelNewScene(n); }, 2, false, true, false},
      {"classic leaves late", [](auto, auto, auto) { TanvelSceneManager::setTanvelScene(nullptr); }, 2, false, true,
       false},
      {"new leaves", [](auto, auto, auto) { TanvelSceneManager::setTanvelNewScene(nullptr); }, 0, false, false,
       false},
      {"magic", [](auto, auto, auto m) { TanvelSceneManager::setTanvelMagicScene(m); }, 3, false, false, true},
      {"classic over magic", [](auto c, auto, auto) { TanvelSceneManager::setTanvelScene(c); }, 1, true, false,
       false},
      {"magic leaves late", [](auto, auto, auto) { TanvelSceneManager::setTanvelMagicScene(nullptr); }, 1, true,
       false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.apply(classic, newHome, magic);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), step.active);
    EXPECT_EQ(TanvelSceneManager::getTanvelScene() != nullptr, step.classicSet);
    EXPECT_EQ(TanvelSceneManager::getTanvelNewScene() != nullptr, step.newSet);
    EXPECT_EQ(TanvelSceneManager::getTanvelMagicScene() != nullptr, step.magicSet);
    // The callbacks' routing: classic or new for most, magic for its own.
    TanvelHomeShell* routed = step.active == 1 ? classicShell : step.active == 2 ? newShell : nullptr;
    EXPECT_EQ(TanvelSceneManager::activeClassicOrNewHome(), routed);
    // A magic home shows up only here, while the classic-or-new lookup above must then return
    // null.
    EXPECT_EQ(TanvelSceneManager::activeMagicHome(), step.active == 3 ? magic : nullptr);
  }
}

}  // namespace
