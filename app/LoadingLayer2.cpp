/*
 * Builds a modal waiting box in two stages. init registers the touch listener that blocks the
 * scene below, and show later adds the dim, the panel and the texts. show also stores the title
 * label, which updateContent then rewrites while the scene waits.
 */
#include "app/LoadingLayer2.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"

// An alpha of 190 out of 255 is about 75% opaque, so the scene below stays faintly visible.
const engine::Color4B LoadingLayer2::kDimColor{0, 0, 0, 190};
const engine::Color3B LoadingLayer2::kHintColor{142, 142, 142};

// The constructor is protected, so the new expression has to stand inside the class; the helper is
// given init as the second phase.
LoadingLayer2* LoadingLayer2::create() {
  return engine::twoPhaseCreate(new LoadingLayer2, [](LoadingLayer2* layer) { return layer->init(); });
}

bool LoadingLayer2::init() {
  if (!engine::Layer::init()) return false;
  auto* listener = engine::TouchOneByOneListener::create();
  listener->setSwallowTouches(true);
  // The lambda calls the virtual onTouchBegan, so a subclass can change which touches are claimed.
  // It holds a bare this, and the listener is registered with this layer as its owner.
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
  engine::EventDispatcher::instance().addListener(listener, this);
  return true;
}

// Returning true claims the touch; together with the swallow flag this keeps it from the listeners
// below.
bool LoadingLayer2::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LoadingLayer2::show(const std::string& hint) {
  const engine::Size win = engine::Director::instance().getWinSize();
  addChild(engine::ColorLayer::create(kDimColor));

  // Panel. A picture that does not load leaves an empty panel of size 0, so
  // the texts still show, centred on the screen.
  engine::Sprite* panel = engine::Sprite::create(kPanelPicture);
  if (!panel) {
    engine::log("LoadingLayer2: panel picture %s does not load", kPanelPicture);
    panel = engine::Sprite::create();
  }
  panel->setPosition(win.width / 2, win.height / 2);
  // Narrow screens shrink the panel in proportion: 540 wide gives 540 / 720 = 0.75. From 720 up it
  // keeps its own size.
  if (win.width < kDesignWidth) panel->setScale(win.width / kDesignWidth);
  addChild(panel, 1);
  // The texts are children of the panel and so are placed by its content size, not by the
  // screen's; they shrink along with the panel.
  const engine::Size box = panel->getContentSize();

  // Title: the text the waiting scene replaces.
  title_ = engine::Label::createWithSystemFont(kTitle, kFontName, kTitleFontSize, engine::Size::ZERO,
                                               engine::TextHAlignment::Center);
  title_->setTextColor(engine::Color4B::BLACK);
  title_->setPosition(box.width / 2, box.height / 2);
  panel->addChild(title_);

  // Hint line from the host; an empty hint leaves the title alone.
  if (hint.empty()) return;
  engine::Label* hintLabel = engine::Label::createWithSystemFont(
      hint, kFontName, kHintFontSize, engine::Size::ZERO, engine::TextHAlignment::Center,
      engine::TextVAlignment::Center);
  // kHintColor has no alpha, so full opacity is added here.
  hintLabel->setTextColor(engine::Color4B(kHintColor.r, kHintColor.g, kHintColor.b, 255));
  hintLabel->setPosition(box.width / 2, kHintY);
  panel->addChild(hintLabel);
}

void LoadingLayer2::updateContent(const std::string& text) {
  if (!title_) return;
  title_->setString(text);
}
