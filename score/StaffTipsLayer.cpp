/*
 * Lays a full-window guide over the score view and holds it until the user may dismiss it. The
 * owner creates it, calls addUI and sets itself as delegate; addUI starts a one-second delay that
 * ends in addExitTips, which opens the guide to closing. The next touch then reports to the
 * delegate and takes the guide out of the scene tree.
 */
#include "score/StaffTipsLayer.h"

#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"

namespace {

constexpr const char* kTopFrame = "staff_guide_top.png";
constexpr const char* kBottomFrame = "staff_guide_bottom.png";
constexpr const char* kHintPicture = "staff_guide_tip.png";
const engine::Rect kTopCaps(63, 53, 18, 18);
const engine::Rect kBottomCaps(0, 58, 721, 80);
constexpr float kTopFrameHeight = 720;
// The lower frame is drawn 721 wide and scaled to the window's width, so that
// it covers W x 564 on screen.
constexpr float kBottomFrameWidth = 721;
constexpr float kBottomFrameShownHeight = 564;
constexpr float kCaptionFontSize = 64;
constexpr float kCaptionY = 920;
constexpr float kHintTopGap = 46;

}  // namespace

StaffTipsLayer* StaffTipsLayer::create() {
  return engine::twoPhaseCreate(new StaffTipsLayer, [](StaffTipsLayer* layer) { return layer->init(); });
}

bool StaffTipsLayer::init() {
  if (!engine::Layer::init()) return false;
  delegate_ = nullptr;
  closable_ = false;
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

void StaffTipsLayer::addUI() {
  // A second call would stack the pictures twice and start a second hint timer.
  if (built_) {
    engine::log("StaffTipsLayer::addUI: built already");
    return;
  }
  built_ = true;
  const engine::Size win = engine::Director::instance().getWinSize();

  if (auto* top = engine::NineSliceSprite::create(kTopFrame, kTopCaps)) {
    top->setPreferredSize(engine::Size(win.width, kTopFrameHeight));
    top->setAnchorPoint(engine::Vec2(0, 1));
    top->setPosition(0, win.height);
    addChild(top);
  } else {
    engine::log("StaffTipsLayer: no picture %s, left out", kTopFrame);
  }

  if (auto* bottom = engine::NineSliceSprite::create(kBottomFrame, kBottomCaps)) {
    // The height is divided by the scale that setScale multiplies back in. A window 1442 wide
    // gives scale 2 and a preferred height of 282, which shows as 564.
    const float scale = win.width / kBottomFrameWidth;
    bottom->setPreferredSize(engine::Size(kBottomFrameWidth, kBottomFrameShownHeight / scale));
    bottom->setScale(scale);
    bottom->setAnchorPoint(engine::Vec2(0, 0));
    bottom->setPosition(0, 0);
    addChild(bottom);
  } else {
    engine::log("StaffTipsLayer: no picture %s, left out", kBottomFrame);
  }

  engine::Label* caption = engine::Label::createWithSystemFont(kCaption, engine::Label::defaultFontName, kCaptionFontSize);
  caption->setTextColor(engine::Color4B::WHITE);
  caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  caption->setPosition(win.width / 2, kCaptionY);
  addChild(caption);

  // The delay runs as an action of this layer, so the callback's captured pointer is used only
  // while the layer itself runs actions.
  runAction(engine::Sequence::create(
      {engine::Delay::create(kHintDelay), engine::Call::create([this] { addExitTips(); })}));
}

void StaffTipsLayer::addExitTips() {
  const engine::Size win = engine::Director::instance().getWinSize();
  if (engine::Sprite* hint = engine::Sprite::create(kHintPicture)) {
    hint->setAnchorPoint(engine::Vec2(0.5f, 1));
    hint->setPosition(win.width / 2, win.height - kHintTopGap);
    addChild(hint);
  } else {
    engine::log("StaffTipsLayer: no picture %s, left out", kHintPicture);
  }
  // Set even when the hint picture is missing; otherwise the guide would swallow touches and could
  // not be closed.
  closable_ = true;
}

bool StaffTipsLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  if (!closable_) return true;
  closable_ = false;  // one close, even with two fingers down
  // The delegate is told first, because removal may release the last reference to this layer; no
  // member is used after it.
  if (delegate_) delegate_->onCloseStaffTips();
  removeFromParentAndCleanup(true);
  return true;
}
