/*
 * Lays out the string rows, draws the background and turns the home's touches into spacing and
 * scrolling. addTanvel builds the rows in a container on the base layer, and later calls find them
 * there by tag. The touch handlers keep a count of fingers, and a move becomes either a pinch,
 * which spreads the rows and changes the stack's height, or a one-finger scroll, which shifts the
 * container. Both use the same spacing and height, so the scroll range follows the pinch. Once the
 * stack has been scrolled, lifting the last finger lets it settle with a short animated move.
 */
#include "home/NewHomeStringStack.h"

#include <algorithm>
#include <cmath>

#include "app/PlatformUtils.h"
#include "app/VoiceRamps.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/time/IntervalActions.h"
#include "music/XianLayer.h"

namespace {

using engine::Vec2;

// The rows stand 60 apart at spacing 0, the lowest 10 above the bottom inset.
// The stack's height counts 21 rows of 60 and 20 gaps of the spacing.
constexpr float kRowPitch = 60;
constexpr float kBottomGap = 10;
// Also the number of the bottom string, so onPinch gets the string of row k as kGaps - k.
constexpr int kGaps = kTanvelStringCount - 1;
constexpr float kRowsHeight = kRowPitch * kTanvelStringCount;
constexpr float kPinchShare = 0.25f;

// The background: the wood clear of a 50-unit strip at the left, the phoenix
// drawn for an 800-unit-wide screen.
constexpr float kWoodLeftStrip = 50;
constexpr float kPhoenixReferenceWidth = 800;
constexpr float kPhoenixPlace = 0.55f;

float edgeInset() { return PlatformUtils::getInstance()->getEdgeTB(); }

// The share of the height left between two equal insets: a height of 1000 with an inset of 50
// gives 0.9.
float squeezeFor(float inset, float designHeight) { return (designHeight - 2 * inset) / designHeight; }

}  // namespace

NewHomeStringStack* NewHomeStringStack::create(engine::Node* baseLayer, float screenWidth, float designHeight) {
  if (!baseLayer) {
    engine::log("NewHomeStringStack::create: no base layer");
    return nullptr;
  }
  return static_cast<NewHomeStringStack*>(
      (new NewHomeStringStack(baseLayer, screenWidth, designHeight))->autorelease());
}

NewHomeStringStack::NewHomeStringStack(engine::Node* baseLayer, float width, float height)
    : baseLayer_(baseLayer), designHeight(height), screenWidth(width) {}

// ---- layout

float NewHomeStringStack::rowY(int k, float inset, float height, float spacing) {
  // Inset and bottom gap are added unsqueezed; only the pitch and the spacing shrink. For inset
  // 50, height 1000 and spacing 10, row 2 stands at 50 + 10 + 0.9 * (20 + 120) = 186.
  return inset + kBottomGap + squeezeFor(inset, height) * (spacing * static_cast<float>(k) + kRowPitch * static_cast<float>(k));
}

float NewHomeStringStack::spacingAfterPinch(float spacing, float previousDistance, float distance) {
  // A quarter of the change in finger distance goes into every gap: fingers that move 40 further
  // apart add 10 to the spacing. The clamp keeps rows from overlapping more than at spacing 0.
  return std::clamp(spacing + (distance - previousDistance) * kPinchShare, 0.0f, kMaxSpacing);
}

void NewHomeStringStack::addTanvel(int tuning) {
  baseLayer_->setPosition(0, 0);
  const float e = edgeInset();
  const float squeeze = squeezeFor(e, designHeight);
  // A container from an earlier call goes first, together with its rows, so that lookups by tag
  // cannot find an old one.
  baseLayer_->removeChildByTag(kTagRowContainer);
  engine::Layer* container = engine::Layer::create();
  container->setPosition(0, 0);
  baseLayer_->addChild(container, kTagRowContainer, kTagRowContainer);
  for (int k = 0; k < kTanvelStringCount; ++k) {
    const int xian = kTanvelStringCount - 1 - k;
    XianLayer* row = XianLayer::create(xian, screenWidth, tuning);
    if (!row) continue;
    row->setPosition(0, rowY(k, e, designHeight, 0));
    row->setScaleY(squeeze);
    // The gate is taken from the hooks while the rows are built, so setHooks has to come first;
    // setHooks itself only replaces hooks_ and tells the rows nothing.
    row->setPlayGate(hooks_.isMainPopShowing);
    // Row tags run from 171 to 191 and so include the container's own 172. They do not clash,
    // because rows are looked up among the container's children and the container among the base
    // layer's.
    container->addChild(row, kZRow, kTagFirstRow + xian);
  }
  // With equal heights lowestContainerY is 0, so the stack cannot scroll until a pinch has spread
  // the rows.
  baseXianLayerHeight = maxXianLayerHeight = squeeze * kRowsHeight;
}

void NewHomeStringStack::changeUI() {
  for (int tag : {1, 2, 3, 4, 6, 5, 7, kTagPhoenix}) baseLayer_->removeChildByTag(tag);
  const engine::Size visible = engine::Director::instance().getVisibleSize();
  const float w = visible.width;
  const float v = visible.height;
  const auto place = [this](const char* name, int tag, int z, Vec2 anchor, Vec2 position) -> engine::Sprite* {
    engine::Sprite* sprite = engine::Sprite::create(name);
    if (!sprite) {
      engine::log("NewHomeStringStack: %s missing", name);
      return nullptr;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    baseLayer_->addChild(sprite, z, tag);
    return sprite;
  };
  if (engine::Sprite* wood = place("bg_wood_new.jpg", kTagWood, 1, {0.5f, 0.5f}, {w / 2 + kWoodLeftStrip, v / 2})) {
    const engine::Size size = wood->getContentSize();
    // The larger of the two ratios fills both directions without distorting the picture, which may
    // then overflow in one of them.
    wood->setScale(std::max((w - kWoodLeftStrip) / size.width, v / size.height));
  }
  if (engine::Sprite* phoenix =
          place("bg_phenix.png", kTagPhoenix, 1, {0.5f, 0.5f}, {kPhoenixPlace * w, kPhoenixPlace * v})) {
    phoenix->setScale(w / kPhoenixReferenceWidth);
  }
  if (engine::Sprite* left = place("bg_left_new.png", kTagLeftPanel, 2, {0, 1}, {0, v})) {
    // The panel hangs from the top left corner and is stretched in height only; its width stays
    // the picture's own.
    left->setScaleY(v / left->getContentSize().height);
  }
  if (engine::Sprite* right = place("bg_right.png", kTagRightPanel, 3, {1, 1}, {w, v})) {
    right->setScaleY(v / right->getContentSize().height);
  }
}

engine::Node* NewHomeStringStack::getRowContainer() const { return baseLayer_->getChildByTag(kTagRowContainer); }

// Rows in tag order, string 0 (the top) first; a missing row is skipped.
template <class Visit>
void NewHomeStringStack::forEachRow(Visit visit) const {
  engine::Node* container = getRowContainer();
  if (!container) return;
  for (int xian = 0; xian < kTanvelStringCount; ++xian) {
    if (auto* row = dynamic_cast<XianLayer*>(container->getChildByTag(kTagFirstRow + xian))) visit(row);
  }
}

void NewHomeStringStack::resetTips() {
  forEachRow([](XianLayer* row) { row->resetTips(); });
}

void NewHomeStringStack::updateStaves(int tuning) {
  // A re-keyed row builds its slider anew; it keeps the stretch of the
  // spacing the user left.
  forEachRow([this, tuning](XianLayer* row) {
    row->updateStave(tuning);
    row->setPitchHeight(xianDistance);
  });
}

// A spacing of 10 adds 20 * 10 = 200 to the stack's height, so the container may slide down to
// -200.
float NewHomeStringStack::lowestContainerY() const { return baseXianLayerHeight - maxXianLayerHeight; }

// ---- touches

void NewHomeStringStack::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
  // Counted before the bubble gate, since the end handler subtracts every touch whether or not the
  // bubble took it.
  touchesDown += static_cast<int>(touches.size());
  if (hooks_.resetMenuIdleTime) hooks_.resetMenuIdleTime();
  if (hooks_.hideMainPop && hooks_.hideMainPop()) return;
  if (hooks_.hideMenusOnTouch) hooks_.hideMenusOnTouch();
}

void NewHomeStringStack::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
  // The pinch is decided, and a spacing pinch made, before the ad bubble
  // gate: a pinch under a showing bubble still spaces the rows.
  const bool inStrip = std::all_of(touches.begin(), touches.end(),
                                   [](const engine::Touch* touch) { return touch->getLocation().x <= kStripRightX; });
  // The mode follows the fingers down, not the touches in this event. If two are down and the
  // event carries one, the mode is still set: onPinch returns because it needs both, and the
  // scroll stays off.
  isPinchMode = touchesDown == 2 && inStrip;
  if (isPinchMode) onPinch(touches);
  if (hooks_.resetMenuIdleTime) hooks_.resetMenuIdleTime();
  if (hooks_.hideMainPop && hooks_.hideMainPop()) return;
  if (hooks_.hideMenusOnTouch) hooks_.hideMenusOnTouch();
  if (!isPinchMode) updateXianLayerPosition(touches);
}

void NewHomeStringStack::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
  touchesDown -= static_cast<int>(touches.size());
  if (hooks_.hideMainPop && hooks_.hideMainPop()) return;
  if (touchesDown > 0) return;
  // Ends of touches that were never counted can take the number below 0, which would spoil the
  // test for two fingers later.
  touchesDown = 0;
  if (isScrolled) fixXianLayerPosition();
}

void NewHomeStringStack::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
  // Touches that began before the home came on screen may be cancelled here
  // without ever having been counted.
  touchesDown = std::max(0, touchesDown - static_cast<int>(touches.size()));
}

void NewHomeStringStack::onPinch(const std::vector<engine::Touch*>& touches) {
  if (!isPinchMode || touches.size() != 2) return;
  // Only the vertical distance counts, so fingers moving apart sideways leave the spacing as it
  // is.
  const float previousDistance = std::fabs(touches[0]->getPreviousLocation().y - touches[1]->getPreviousLocation().y);
  const float distance = std::fabs(touches[0]->getLocation().y - touches[1]->getLocation().y);
  xianDistance = spacingAfterPinch(xianDistance, previousDistance, distance);

  const float e = edgeInset();
  const float squeeze = squeezeFor(e, designHeight);
  maxXianLayerHeight = squeeze * kRowsHeight + kGaps * xianDistance;
  engine::Node* container = getRowContainer();
  if (!container) return;
  for (int k = 0; k < kTanvelStringCount; ++k) {
    auto* row = dynamic_cast<XianLayer*>(container->getChildByTag(kTagFirstRow + kGaps - k));
    if (!row) continue;
    row->setPosition(0, rowY(k, e, designHeight, xianDistance));
    row->setPitchHeight(xianDistance);
  }
  // The stack's top may not drop below the top limit.
  if (maxXianLayerHeight + container->getPositionY() < designHeight - e) {
    container->setPositionY(std::min(designHeight - 2 * e - maxXianLayerHeight, 0.0f));
  }
}

void NewHomeStringStack::updateXianLayerPosition(const std::vector<engine::Touch*>& touches) {
  engine::Node* container = getRowContainer();
  if (!container || touches.size() != 1) return;
  const engine::Touch* touch = touches[0];
  // Both ends of the step must lie in the strip, so the step on which a finger crosses its edge
  // does not scroll.
  if (!(touch->getLocation().x < kStripRightX && touch->getPreviousLocation().x < kStripRightX)) return;
  const float y = container->getPositionY() + (touch->getLocation().y - touch->getPreviousLocation().y);
  container->setPositionY(std::clamp(y, lowestContainerY(), 0.0f));
  isScrolled = true;
}

void NewHomeStringStack::fixXianLayerPosition() {
  engine::Node* container = getRowContainer();
  if (xianDistance == 0 || !container) return;
  const float containerY = container->getPositionY();
  float lowestAbove = 0;
  forEachRow([&](XianLayer* row) {
    const float h = containerY + row->getXianPositionY();
    // The visit runs from the top string downwards, so the value that remains is that of the last
    // string in this order still above 0.
    if (h > 0) lowestAbove = h;
  });
  // The stack sinks by half that height: a container at -100 with lowestAbove 30 aims for -115,
  // then is held within the scroll range.
  const float y = std::clamp(containerY - lowestAbove / 2, lowestContainerY(), 0.0f);
  container->runAction(engine::MoveTo::create(kSettleSeconds, {0, y}));
}
