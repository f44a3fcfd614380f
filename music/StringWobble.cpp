/*
 * Builds a string's moving looks out of engine actions. The wobble is only made and handed back,
 * for the caller to run on a string part; the rub mark is added, run and taken away by its own
 * action sequence.
 */
#include "music/StringWobble.h"

#include "engine/render/Sprite.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"

namespace {

constexpr float kWobbleLeg = 0.048f;
constexpr float kWobbleAmplitude = 0.5f;

constexpr float kRubMarkScale = 0.3f;
constexpr float kRubMarkWait = 0.4f;
constexpr float kRubMarkFade = 0.7f;

}  // namespace

engine::Action* stringWobble(const engine::Vec2& centre, int times) {
  // Both targets are absolute positions around centre, so a repeated swing does not drift away
  // from the string's line.
  engine::Action* once =
      engine::Sequence::create({engine::MoveTo::create(kWobbleLeg, centre + engine::Vec2{0, kWobbleAmplitude}),
                                engine::MoveTo::create(kWobbleLeg, centre - engine::Vec2{0, kWobbleAmplitude})});
  // A negative count also takes the endless branch. One swing is two legs, so times 5 lasts 5 *
  // 0.096 = 0.48 s.
  if (times > 0) return engine::Repeat::create(once, times);
  return engine::RepeatForever::create(once);
}

void addRubMark(engine::Node* parent, const engine::Vec2& position, int z) {
  if (!parent) return;
  engine::Sprite* mark = engine::Sprite::create("yan_ipad.png");
  if (!mark) return;
  mark->setScale(kRubMarkScale);
  mark->setPosition(position);
  parent->addChild(mark, z);
  mark->runAction(engine::Sequence::create({engine::Delay::create(kRubMarkWait), engine::FadeOut::create(kRubMarkFade),
                                            engine::RemoveFromParent::create()}));
}
