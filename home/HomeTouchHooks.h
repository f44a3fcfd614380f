#pragma once

#include <functional>

// What a home's instrument asks of the home around it while it handles
// touches. An empty hook does nothing (and hideMainPop answers false).
struct HomeTouchHooks {
  // The ad bubble gate: starts hiding the bubble and answers true when it was
  // showing, in which case the touches only hide it.
  std::function<bool()> hideMainPop;
  // The menu's idle timer back to 0 (the new home's panel re-opens by itself
  // some time after the last touch).
  std::function<void()> resetMenuIdleTime;
  // The menu's answer to a touch on the instrument: the new home folds its
  // open panel; the classic home's column stays as it is.
  std::function<void()> hideMenusOnTouch;
  // The same bubble asked without hiding it: the new home's rows, which hear
  // the touches on their own, play nothing while it shows.
  std::function<bool()> isMainPopShowing;
};
