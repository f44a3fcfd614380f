// The new home's string stack: the home keeps its settings and its order of
// building; the rows, the background and the strip gestures are the
// NewHomeStringStack's, made on the base layer when the home builds it.
#include "engine/scene/Layer.h"
#include "home/NewHomeStringStack.h"
#include "home/TanvelScene_New.h"

TanvelScene_New::~TanvelScene_New() {
  if (stringStack) stringStack->release();
}

void TanvelScene_New::addTanvel() {
  if (!stringStack) {
    engine::Layer* base = baseLayer();
    if (!base) return;
    stringStack = NewHomeStringStack::create(base, screenWidth, designHeight);
    if (!stringStack) return;
    stringStack->retain();
    stringStack->setHooks({[this] { return hideMainPop(); }, [this] { menuIdleTime = 0.0f; },
                           [this] {
                             if (menusShown) hideMenus();
                           },
                           [this] { return isMainPopShowing(); }});
  }
  stringStack->addTanvel(tuning);
}

void TanvelScene_New::changeUI() {
  if (stringStack) stringStack->changeUI();
}

void TanvelScene_New::resetXianTips() {
  if (stringStack) stringStack->resetTips();
}

void TanvelScene_New::updateXianStaves() {
  if (stringStack) stringStack->updateStaves(tuning);
}

void TanvelScene_New::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (stringStack) stringStack->onTouchesBegan(touches);
}

void TanvelScene_New::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (stringStack) stringStack->onTouchesMoved(touches);
}

void TanvelScene_New::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (stringStack) stringStack->onTouchesEnded(touches);
}

void TanvelScene_New::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (stringStack) stringStack->onTouchesCancelled(touches);
}
