#pragma once

class TanvelHomeShell;
class TanvelScene_iPhone;
class TanvelScene_New;
class TanvelScene_Magic;

// Which home is showing, so that the host's callbacks reach it. A home
// registers when it enters the scene tree and clears itself when it leaves;
// while a pushed scene covers it, no home is registered and a callback aimed
// at a home does nothing. Pointers only: the scene tree owns the homes.
class TanvelSceneManager {
 public:
  static constexpr int kHomeNone = 0;
  static constexpr int kHomeClassic = 1;
  static constexpr int kHomeNew = 2;
  static constexpr int kHomeMagic = 3;

  // A home sets itself (that kind becomes active, the other two pointers are
  // cleared) or null (the pointer is cleared; the active kind falls back to
  // none only if it was this kind). Exit runs before the next home's enter,
  // so a replaced home clearing itself never unregisters its successor.
  static void setTanvelScene(TanvelScene_iPhone* scene);
  static void setTanvelNewScene(TanvelScene_New* scene);
  static void setTanvelMagicScene(TanvelScene_Magic* scene);

  static TanvelScene_iPhone* getTanvelScene();
  static TanvelScene_New* getTanvelNewScene();
  static TanvelScene_Magic* getTanvelMagicScene();
  static int activeHomeType();

  // The routing rule of the callbacks: the home of the active kind, or null
  // when none is active or the pointer of that kind is not set.
  // The classic or new home (callbacks a magic home does not take).
  static TanvelHomeShell* activeClassicOrNewHome();
  static TanvelScene_Magic* activeMagicHome();

  static void resetForTests();
};
