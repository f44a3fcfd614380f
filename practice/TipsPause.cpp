#include "practice/TipsPause.h"

#include <iterator>

#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "practice/PracticeDialogPieces.h"

namespace {

using practicedialog::kBrown;

constexpr const char* kPanelPicture = "bg_pausemenu.png";
constexpr const char* kClosePicture = "icon_popup_close.png";
constexpr const char* kMenuTitle = "暂停";
constexpr const char* kLegendTitle = "指法说明";

// Narrow screens shrink the panels by one factor and the buttons by a
// slightly different one.
constexpr float kNarrowPanelScale = 0.846f;
constexpr float kNarrowButtonScale = 0.84615f;
constexpr float kTitleFontSize = 40;
constexpr float kNarrowTitleFontSize = 34;
constexpr float kTitleDrop = 53;  // the title's centre below the panel's top edge
constexpr float kCaptionFontSize = 24;

constexpr int kDimmerZ = 1;
constexpr int kLegendPanelZ = 100;
constexpr int kContentZ = 101;
constexpr int kMenuZ = 201;

// The pause menu: panel centre above the middle (times the panel scale), the
// buttons' row in panel coordinates and their x as fractions of its width.
constexpr float kMenuRise = 230;
constexpr float kButtonRowY = 124;
struct ButtonColumns {
  float exit, restart, resume;
};
constexpr ButtonColumns kThreeButtons{0.2f, 0.5f, 0.79167f};
constexpr ButtonColumns kTwoButtons{0.32f, 0, 0.68f};  // the challenge run has no restart

// The legend: the lower panel 200 below the upper one; the stand-alone
// legend rises by 95, sets its panels at the middle +-100 and has a close
// icon at the upper right.
constexpr float kLowerPanelDrop = 200;
constexpr float kAloneRise = 95;
constexpr float kAlonePanelOffset = 100;
constexpr engine::Vec2 kCloseOffset{272, 108};  // times the panel scale, then 100 higher
constexpr float kCloseRise = 100;
// The left column of the legend starts this fraction of the panel's width left of the middle.
constexpr float kLeftColumn = 0.4f;

// Where a legend piece stands: a column of the legend (x from the left
// column or from the middle, y from the legend's middle), or a point of
// its parent piece.
enum class Place { LeftColumn, Middle, ParentTop, ParentCentre, FlowerCentre };

constexpr engine::Vec2 kCentred{0.5f, 0.5f};
constexpr engine::Vec2 kStanding{0.5f, 0};  // the lines stand on their lower edge

struct LegendPiece {
  const char* picture;
  Place place;
  float dx, dy;
  float rotation = 0;
  engine::Vec2 anchor = kCentred;
  const LegendPiece* children = nullptr;
  size_t childCount = 0;
};

struct LegendCaption {
  const char* text;
  Place place;
  float dx, dy;
};

constexpr const char* kTuo = "songs_mark_tuo.png";
constexpr const char* kMo = "songs_mark_mo.png";
constexpr const char* kGou = "songs_mark_gou.png";
constexpr const char* kDa = "songs_mark_da.png";
constexpr const char* kShake = "songs_mark_shake.png";
constexpr const char* kDot = "songs_mark_dot2.png";
constexpr const char* kFlower = "songs_mark_flower_0.png";
constexpr const char* kFlowerTop = "songs_mark_flower_1.png";
constexpr const char* kLine = "songs_mark_line.png";

// A stack of lines 12 apart on top of the parent (the first three for the short sweep).
constexpr LegendPiece kLineStack[] = {
    {kLine, Place::ParentTop, 0, 0, 0, kStanding},
    {kLine, Place::ParentTop, 0, 12, 0, kStanding},
    {kLine, Place::ParentTop, 0, 24, 0, kStanding},
    {kLine, Place::ParentTop, 0, 36, 0, kStanding},
};
constexpr LegendPiece kFlowerStack[] = {
    {kLine, Place::ParentTop, 0, 0, 0, kStanding},
    {kLine, Place::ParentTop, 0, 12, 0, kStanding},
    {kLine, Place::ParentTop, 0, 24, 0, kStanding},
    {kLine, Place::ParentTop, 0, 36, 0, kStanding},
    {kFlowerTop, Place::ParentTop, 0, 48},
};
// The sweep of the forefinger leans right; the thumb's leans left and
// stands at a point taken from the flower mark's size.
constexpr LegendPiece kForefingerSweep[] = {
    {kLine, Place::ParentCentre, 0, 0, 15, kStanding, kLineStack, 4},
};
constexpr LegendPiece kThumbSweep[] = {
    {kLine, Place::FlowerCentre, -8, 18, -15, kStanding, kLineStack, 3},
};

constexpr LegendPiece kLegendMarks[] = {
    // thumb out, forefinger in
    {kTuo, Place::LeftColumn, 0, 40},
    {kMo, Place::Middle, 32, 40},
    // middle finger in, ring finger in
    {kGou, Place::LeftColumn, 0, -20},
    {kDa, Place::Middle, 32, -20},
    // the shake: two marks joined by four dots
    {kShake, Place::LeftColumn, 0, -85},
    {kDot, Place::LeftColumn, 20, -85},
    {kDot, Place::LeftColumn, 28, -85},
    {kDot, Place::LeftColumn, 36, -85},
    {kDot, Place::LeftColumn, 44, -85},
    {kShake, Place::LeftColumn, 62, -85},
    // the flower: a tilted mark under a stack of lines
    {kFlower, Place::LeftColumn, 10, -180, -15, kCentred, kFlowerStack, std::size(kFlowerStack)},
    // the sweep: two pairs of marks, the lower of each carrying its lines
    {kMo, Place::LeftColumn, 0, -290, 0, kCentred, kForefingerSweep, std::size(kForefingerSweep)},
    {kMo, Place::LeftColumn, 20, -226},
    {kTuo, Place::LeftColumn, 90, -290, 0, kCentred, kThumbSweep, std::size(kThumbSweep)},
    {kTuo, Place::LeftColumn, 57, -223},
};

constexpr LegendCaption kLegendCaptions[] = {
    {"大指向外拨弦", Place::LeftColumn, 28, 40},
    {"食指向内拨弦", Place::Middle, 60, 40},
    {"中指向内拨弦", Place::LeftColumn, 28, -20},
    {"无名指向内拨弦", Place::Middle, 60, -20},
    {"摇指，往左或往右滑动琴弦", Place::LeftColumn, 98, -85},
    {"花指，大指依次向外拨弦", Place::LeftColumn, 98, -150},
    {"刮奏，食指或大指依次拨弦", Place::LeftColumn, 98, -262},
};

// The marks and captions take the brown as a tint over white text.
const engine::Color3B kTint{kBrown.r, kBrown.g, kBrown.b};
constexpr engine::Color4B kPlainText{255, 255, 255, 255};

engine::Size pictureSize(const char* picture) {
  engine::Sprite* sprite = engine::Sprite::create(picture);
  return sprite ? sprite->getContentSize() : engine::Size();
}

// The legend's frame of reference: its left column, its middle and the
// flower mark's size that one sweep is placed by.
struct LegendFrame {
  float leftX, middleX, middleY;
  engine::Size flower;
};

engine::Vec2 placeOf(const LegendPiece& piece, const LegendFrame& frame, const engine::Node* parent) {
  const engine::Size parentSize = parent ? parent->getContentSize() : engine::Size();
  switch (piece.place) {
    case Place::LeftColumn:
      return {frame.leftX + piece.dx, frame.middleY + piece.dy};
    case Place::Middle:
      return {frame.middleX + piece.dx, frame.middleY + piece.dy};
    case Place::ParentTop:
      return {parentSize.width / 2 + piece.dx, parentSize.height + piece.dy};
    case Place::ParentCentre:
      return {parentSize.width / 2 + piece.dx, parentSize.height / 2 + piece.dy};
    case Place::FlowerCentre:
      return {frame.flower.width / 2 + piece.dx, frame.flower.height / 2 + piece.dy};
  }
  return {};
}

void addLegendPiece(engine::Node* parent, const LegendPiece& piece, const LegendFrame& frame, bool onDialog) {
  engine::Sprite* sprite = engine::Sprite::create(piece.picture);
  if (!sprite) {
    engine::log("TipsPause: no picture %s, left out with what stands on it", piece.picture);
    return;
  }
  sprite->setAnchorPoint(piece.anchor);
  sprite->setPosition(placeOf(piece, frame, onDialog ? nullptr : parent));
  sprite->setRotation(piece.rotation);
  sprite->setColor(kTint);
  parent->addChild(sprite, kContentZ);
  for (size_t i = 0; i < piece.childCount; ++i) addLegendPiece(sprite, piece.children[i], frame, false);
}

}  // namespace

TipsPause* TipsPause::create() {
  return engine::twoPhaseCreate(new TipsPause, [](TipsPause* dialog) { return dialog->init(); });
}

TipsPause* TipsPause::createLayer(TipsPauseDeleagte* delegate, TipsPauseType type) {
  TipsPause* dialog = create();
  if (!dialog) return nullptr;
  dialog->delegate = delegate;
  dialog->type = type;
  if (type <= TipsPauseTypeChallenge) dialog->initBaseUI();
  if (type < TipsPauseTypePractice) return dialog;
  dialog->addIntroUI();
  return dialog;
}

bool TipsPause::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  narrow = visibleSize.width < practicedialog::kNarrowBelow;
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

// Only while shown: a legend left inside a hidden selector must not keep
// every touch from the page beneath.
bool TipsPause::onTouchBegan(engine::Touch*, engine::Event*) { return isVisibleInTree(); }

void TipsPause::initBaseUI() {
  const float w = visibleSize.width;
  const float h = visibleSize.height;
  const float panelScale = narrow ? kNarrowPanelScale : 1.0f;
  const float buttonScale = narrow ? kNarrowButtonScale : 1.0f;

  practicedialog::addDimmer(this, visibleSize, kDimmerZ);
  menuPanel = practicedialog::pictureOrStandIn(kPanelPicture);
  menuPanel->setScale(panelScale);
  menuPanel->setPosition(w / 2, h / 2 + kMenuRise * panelScale);
  addChild(menuPanel, kContentZ);

  const engine::Size panel = menuPanel->getContentSize();
  practicedialog::addText(menuPanel, kMenuTitle, narrow ? kNarrowTitleFontSize : kTitleFontSize, kBrown, kCentred,
                          engine::Vec2(panel.width / 2, panel.height - kTitleDrop), kContentZ);

  const bool challenge = type == TipsPauseTypeChallenge;
  const ButtonColumns& columns = challenge ? kTwoButtons : kThreeButtons;
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  const auto button = [&](const char* picture, float column, void (TipsPause::*handler)(engine::Ref*)) {
    engine::MenuItem* item = practicedialog::addButton(menu, picture, kCentred,
                                                       engine::Vec2(column * panel.width, kButtonRowY),
                                                       [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    if (item) item->setScale(buttonScale);
    return item;
  };
  exitButton = button("btn_pausemenu_exit.png", columns.exit, &TipsPause::onTipsPauseExit);
  restartButton = button("btn_pausemenu_restart.png", columns.restart, &TipsPause::onTipsPauseRestart);
  if (restartButton && challenge) restartButton->setVisible(false);
  resumeButton = button("btn_pausemenu_contine.png", columns.resume, &TipsPause::onTipsPauseResume);
  menuPanel->addChild(menu, kMenuZ);
}

void TipsPause::addIntroUI() {
  const float w = visibleSize.width;
  const float h = visibleSize.height;
  const float panelScale = narrow ? kNarrowPanelScale : 1.0f;
  const bool alone = type == TipsPauseTypeLegend;

  float rise = 0;
  if (alone) {
    engine::Menu* closeMenu = engine::Menu::create();
    closeMenu->setPosition(0, 0);
    legendClose = practicedialog::addButton(
        closeMenu, kClosePicture, kCentred,
        engine::Vec2(w / 2 + kCloseOffset.x * panelScale, h / 2 + kCloseOffset.y * panelScale + kCloseRise),
        [this](engine::Ref* sender) { onTipsPauseExit(sender); });
    addChild(closeMenu, kMenuZ);
    rise = kAloneRise;
  }

  upperLegendPanel = practicedialog::pictureOrStandIn(kPanelPicture);
  lowerLegendPanel = practicedialog::pictureOrStandIn(kPanelPicture);
  upperLegendPanel->setScale(panelScale);
  lowerLegendPanel->setScale(panelScale);
  upperLegendPanel->setPosition(w / 2, h / 2 + rise);
  lowerLegendPanel->setPosition(w / 2, h / 2 - kLowerPanelDrop + rise);
  addChild(upperLegendPanel, kLegendPanelZ);
  addChild(lowerLegendPanel, kLegendPanelZ);

  const engine::Size upper = upperLegendPanel->getContentSize();
  if (alone) {
    practicedialog::addDimmer(this, visibleSize, kDimmerZ);
    practicedialog::addText(upperLegendPanel, kLegendTitle, narrow ? kNarrowTitleFontSize : kTitleFontSize, kBrown,
                            kCentred, engine::Vec2(upper.width / 2, upper.height - kTitleDrop), kContentZ);
    upperLegendPanel->setPosition(w / 2, h / 2 + kAlonePanelOffset);
    lowerLegendPanel->setPosition(w / 2, h / 2 - kAlonePanelOffset);
  }

  const LegendFrame frame{w / 2 - kLeftColumn * panelScale * upper.width, w / 2, h / 2 + rise, pictureSize(kFlower)};
  for (const LegendPiece& mark : kLegendMarks) addLegendPiece(this, mark, frame, true);
  for (const LegendCaption& caption : kLegendCaptions) {
    const LegendPiece at{nullptr, caption.place, caption.dx, caption.dy};
    engine::Label* label = practicedialog::addText(this, caption.text, kCaptionFontSize, kPlainText, engine::Vec2(0, 0.5f),
                                                   placeOf(at, frame, nullptr), kContentZ);
    label->setColor(kTint);
  }
}

template <class Slot>
void TipsPause::press(Slot slot) {
  if (chosen) return;
  chosen = true;
  if (delegate) (delegate->*slot)();
  closeAndRemoveFromParent();
}

void TipsPause::onTipsPauseExit(engine::Ref*) { press(&TipsPauseDeleagte::onTipsPauseExit); }
void TipsPause::onTipsPauseRestart(engine::Ref*) { press(&TipsPauseDeleagte::onTipsPauseRestart); }
void TipsPause::onTipsPauseResume(engine::Ref*) { press(&TipsPauseDeleagte::onTipsPauseResume); }

void TipsPause::closeAndRemoveFromParent() {
  // The owner may have taken the dialog out of the tree inside its slot; an
  // action on a node out of the tree waits paused and holds the node for good.
  if (!isRunning()) {
    removeFromParentAndCleanup(true);
    return;
  }
  runAction(engine::Sequence::create({engine::Delay::create(kRemoveDelay), engine::RemoveFromParent::create()}));
}
