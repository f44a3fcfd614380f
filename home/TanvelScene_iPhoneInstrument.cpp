// The classic home's instrument: the home keeps its settings and its order of
// building; the strings themselves, their tables and their touches are the
// ClassicInstrument's, made on the base layer the first time they are needed.
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "home/ClassicInstrument.h"
#include "home/TanvelScene_iPhone.h"

TanvelScene_iPhone::~TanvelScene_iPhone() {
  if (instrument) instrument->release();
}

ClassicInstrument* TanvelScene_iPhone::instrumentInTune() {
  if (!instrument) {
    engine::Layer* base = baseLayer();
    if (!base) return nullptr;
    instrument = ClassicInstrument::create(this, base, screenWidth, designHeight);
    if (!instrument) return nullptr;
    instrument->retain();
    instrument->setHooks({[this] { return hideMainPop(); }, {}, {}, {}});
  }
  instrument->setTuning(tuning);
  instrument->setSkillOn(skillOn);
  instrument->setNoviceOn(noviceOn);
  return instrument;
}

void TanvelScene_iPhone::addTanvel() {
  if (ClassicInstrument* strings = instrumentInTune()) strings->addTanvel();
}

void TanvelScene_iPhone::changeUI() {
  if (ClassicInstrument* strings = instrumentInTune()) strings->changeUI();
}

void TanvelScene_iPhone::yinjieWithSound() {
  if (ClassicInstrument* strings = instrumentInTune()) strings->yinjieWithSound();
}

void TanvelScene_iPhone::changeSoundXishu() {
  if (ClassicInstrument* strings = instrumentInTune()) strings->changeSoundXishu();
}

void TanvelScene_iPhone::initNoviceTips(int xian) {
  if (ClassicInstrument* strings = instrumentInTune()) strings->initNoviceTips(xian);
}

void TanvelScene_iPhone::resetStringsAtRest() {
  if (ClassicInstrument* strings = instrumentInTune()) strings->resetXians();
}

void TanvelScene_iPhone::removeSprite(engine::Ref* /*sender*/, engine::Node* sprite) {
  if (sprite) sprite->removeFromParentAndCleanup(true);
}

// The instrument takes the ad bubble gate itself: an ended event that only
// hides the bubble must still take its fingers off the touch record.
void TanvelScene_iPhone::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (instrument) {
    instrument->onTouchesBegan(touches);
  } else {
    hideMainPop();
  }
}

void TanvelScene_iPhone::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (instrument) {
    instrument->onTouchesMoved(touches);
  } else {
    hideMainPop();
  }
}

void TanvelScene_iPhone::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (instrument) {
    instrument->onTouchesEnded(touches);
  } else {
    hideMainPop();
  }
}

void TanvelScene_iPhone::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (instrument) instrument->onTouchesCancelled(touches);
}
