// The new home's string stack: 21 rows laid out on the base layer, the
// background behind them and the strip gestures at the left edge. The shell
// calls these in its fixed order; until the stack is built they add nothing,
// and the touch handlers do only the shell's part of every touch: the menu
// idle time restarts, a touch that finds the ad bubble showing only hides it,
// and otherwise a touch that begins or moves folds an open panel.
#include "home/TanvelScene_New.h"

void TanvelScene_New::addTanvel() {}

void TanvelScene_New::changeUI() {}

void TanvelScene_New::resetXianTips() {}

void TanvelScene_New::updateXianStaves() {}

void TanvelScene_New::onTouchesBegan(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  menuIdleTime = 0.0f;
  if (hideMainPop()) return;
  if (menusShown) hideMenus();
}

void TanvelScene_New::onTouchesMoved(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  menuIdleTime = 0.0f;
  if (hideMainPop()) return;
  if (menusShown) hideMenus();
}

void TanvelScene_New::onTouchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  if (hideMainPop()) return;
}

void TanvelScene_New::onTouchesCancelled(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {}
