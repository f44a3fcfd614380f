// The classic home's instrument: its layout and tuning tables, its pictures
// on the base layer and the touches that play it. The shell calls these in
// its fixed order (build, settings change); until the instrument is built
// they leave the base layer with the menus alone, and the touch handlers do
// only the shell's part: a touch that finds the ad bubble showing just hides
// it.
#include "engine/scene/Node.h"
#include "home/TanvelScene_iPhone.h"

void TanvelScene_iPhone::addTanvel() {}

void TanvelScene_iPhone::changeUI() {}

void TanvelScene_iPhone::yinjieWithSound() {}

void TanvelScene_iPhone::changeSoundXishu() {}

void TanvelScene_iPhone::initNoviceTips(int /*xian*/) {}

// A string whose tremolo still sounds must have its voice faded here: once
// the string is at rest nothing else holds that voice.
void TanvelScene_iPhone::resetStringsAtRest() {}

void TanvelScene_iPhone::removeSprite(engine::Ref* /*sender*/, engine::Node* sprite) {
  if (sprite) sprite->removeFromParentAndCleanup(true);
}

void TanvelScene_iPhone::onTouchesBegan(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  if (hideMainPop()) return;
}

void TanvelScene_iPhone::onTouchesMoved(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  if (hideMainPop()) return;
}

void TanvelScene_iPhone::onTouchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
  if (hideMainPop()) return;
}

void TanvelScene_iPhone::onTouchesCancelled(const std::vector<engine::Touch*>& /*touches*/,
                                            engine::Event* /*event*/) {}
