/*
 * Builds a modal dialog with a short table of choices and tells its owner which one was taken.
 * Building fills the row labels first, then sizes the frame from their number and lays a table
 * over it, which asks this class for its cells. A close press and a row tap share one latch, so
 * only the first of them counts. The owner is told before the dialog leaves the tree, because
 * leaving clears the pointer to the owner. Closing removes the dialog at once, while a row tap
 * normally removes it after a delay.
 */
#include "score/ExitDialog.h"

#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"

namespace {

constexpr engine::Color4B kDimmer{0, 0, 0, 190};
constexpr const char* kFontName = "Arial";
constexpr float kFontSize = 28;
constexpr float kDesignWidth = 720;
// The table bounces only with more rows than this. The two rows built here stay still.
constexpr long kBounceAbove = 5;  // rows
constexpr float kCloseInsetX = 40;
constexpr float kCloseInsetY = 70;
constexpr const char* kHeadPicture = "bg_head.png";
constexpr const char* kFootPicture = "bg_foot.png";
constexpr const char* kRowPicture = "bg_content.png";
constexpr const char* kOptionPicture = "bg_option.png";
constexpr const char* kClosePicture = "btn_close.png";

// Logs a missing picture and returns null, so each caller has to check before using the sprite.
engine::Sprite* picture(const char* name) {
  engine::Sprite* sprite = engine::Sprite::create(name);
  if (!sprite) engine::log("ExitDialog: no picture %s, left out", name);
  return sprite;
}

// A missing picture takes no room, so the parts above it move down to close the gap.
float heightOf(const engine::Node* node, float scale) { return node ? node->getContentSize().height * scale : 0; }

}  // namespace

ExitDialog* ExitDialog::create() {
  return engine::twoPhaseCreate(new ExitDialog, [](ExitDialog* dialog) { return dialog->init(); });
}

ExitDialog::~ExitDialog() = default;

// Only sets up touch handling. The dialog has no content until addUIExitConfirm is called.
bool ExitDialog::init() {
  if (!engine::Layer::init()) return false;
  rowCount_ = 0;
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

// Takes every touch it is offered, whether or not the dialog is visible.
bool ExitDialog::onTouchBegan(engine::Touch*, engine::Event*) {
  engine::log("ExitDialog::onTouchBegan");
  return true;
}

// Works once per dialog. The table doubles as the mark that building was done, so a second call
// changes nothing, even with another `withClose`.
void ExitDialog::addUIExitConfirm(bool withClose) {
  if (table_) {
    engine::log("ExitDialog::addUIExitConfirm: built already");
    return;
  }
  const engine::Size win = engine::Director::instance().getWinSize();
  addChild(engine::ColorLayer::create(kDimmer, win.width, win.height));

  // The order carries meaning: tableCellTouched treats row 0 as restart and the last row as exit.
  for (const char* text : {kRestartText, kExitText}) {
    rows_.pushBack(engine::Label::createWithSystemFont(text, kFontName, kFontSize));
  }
  rowCount_ = static_cast<int>(rows_.size());
  const float rows = static_cast<float>(rowCount_);

  // Narrow windows shrink the frame; rows keep their height.
  const float s = win.width < kDesignWidth ? win.width / kDesignWidth : 1;
  engine::Sprite* head = picture(kHeadPicture);
  engine::Sprite* foot = picture(kFootPicture);
  const float footHeight = heightOf(foot, s);
  // Bottom edge of the frame, with foot, rows and head together centred in the window. Head and
  // foot count at their scaled height.
  const float y0 = (win.height - (heightOf(head, s) + footHeight + kRowHeight * rows)) / 2;

  if (foot) {
    foot->setScale(s);
    foot->setAnchorPoint(engine::Vec2(0.5f, 0));
    foot->setPosition(win.width / 2, y0);
    addChild(foot);
  }
  for (int k = 0; k < rowCount_; ++k) {
    // A missing row picture leaves only the background out. The table still shows the choice
    // there.
    engine::Sprite* row = picture(kRowPicture);
    if (!row) continue;
    row->setScaleX(s);
    row->setAnchorPoint(engine::Vec2(0.5f, 0));
    row->setPosition(win.width / 2, y0 + footHeight + kRowHeight * static_cast<float>(k));
    addChild(row);
  }
  if (head) {
    head->setScale(s);
    head->setAnchorPoint(engine::Vec2(0.5f, 0));
    head->setPosition(win.width / 2, y0 + footHeight + kRowHeight * rows);
    addChild(head);
    header_ = head;
  }

  // Has to come after rows_ is filled, because the height is taken from the row count and
  // reloadData asks for the cells. The table covers just the rows, starting on top of the foot,
  // and its width is not scaled with the frame.
  table_ = engine::TableView::create(this, engine::Size(kRowWidth, kRowHeight * rows));
  table_->setDirection(engine::TableView::Direction::Vertical);
  table_->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  table_->setPosition(win.width / 2 - kRowWidth / 2, y0 + footHeight);
  table_->setDelegate(this);
  table_->setBounceable(rowCount_ > kBounceAbove);
  addChild(table_);
  table_->reloadData();

  if (withClose && head) {
    engine::MenuItemImage* close =
        engine::MenuItemImage::create(kClosePicture, kClosePicture, [this](engine::Ref* sender) { onClose(sender); });
    if (!close) {
      engine::log("ExitDialog: no picture %s, no close button", kClosePicture);
      return;
    }
    // The button is a child of the head, so its place is given in the head's unscaled size and it
    // shrinks along with the head.
    const engine::Size headSize = head->getContentSize();
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(headSize.width - kCloseInsetX, headSize.height - kCloseInsetY);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    head->addChild(menu);
    closeButton_ = close;
  }
}

// True for the first caller only. The latch is never released, so a dialog serves one choice.
bool ExitDialog::choose() {
  if (chosen_) return false;
  chosen_ = true;
  return true;
}

// The owner must be told before the removal, since onExit sets delegate_ to null.
void ExitDialog::onClose(engine::Ref*) {
  if (!choose()) return;
  if (delegate_) delegate_->onCloseDialog();
  removeLayer(this);
}

void ExitDialog::removeLayer(engine::Ref*) { removeFromParentAndCleanup(true); }

// After leaving the tree the dialog can no longer call its owner, so the owner may go away first
// from then on.
void ExitDialog::onExit() {
  delegate_ = nullptr;
  engine::Layer::onExit();
}

ssize_t ExitDialog::numberOfCellsInTableView(engine::TableView*) { return rows_.size(); }

engine::Size ExitDialog::tableCellSizeForIndex(engine::TableView*, ssize_t) {
  return engine::Size(kRowWidth, kRowHeight);
}

// Reuses a cell the table has put aside, after emptying it, or makes a new one. An index out of
// range gives an empty cell.
engine::TableViewCell* ExitDialog::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    cell->removeAllChildren();
  } else {
    cell = engine::TableViewCell::create();
  }
  engine::Sprite* option = picture(kOptionPicture);
  if (idx < 0 || idx >= rows_.size()) return cell;
  engine::Label* label = rows_.at(idx);
  // Each row has one label, which may still hang in a cell built earlier. It must leave that
  // parent before it gets a new one, and the retain keeps it alive in between; the release below
  // balances it.
  label->retain();
  label->removeFromParentAndCleanup(true);
  label->setDimensions(kRowWidth, kFontSize);
  label->setHorizontalAlignment(engine::TextHAlignment::Center);
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  if (option) {
    option->setPosition(kRowWidth / 2, kRowHeight / 2);
    cell->addChild(option);
    const engine::Size size = option->getContentSize();
    // The label becomes a child of the option picture, so its centre is measured in that picture's
    // coordinates and not the cell's.
    label->setPosition(size.width / 2, size.height / 2);
    option->addChild(label);
  } else {
    label->setPosition(kRowWidth / 2, kRowHeight / 2);
    cell->addChild(label);
  }
  label->release();
  return cell;
}

void ExitDialog::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
  const ssize_t row = cell ? cell->getIdx() : -1;
  // The row is checked before choose(), so a touch without a valid row does not use up the only
  // choice.
  if (row < 0 || row >= rowCount_ || !choose()) return;
  if (delegate_) {
    // With two rows these are 0 and 1. A row between the first and last would tell the owner
    // nothing but still close the dialog.
    if (row == 0) {
      delegate_->onRestart();
    } else if (row == rowCount_ - 1) {
      delegate_->onExitConfirm();
    }
  }
  // The owner may have taken the dialog out of the tree while told; an action
  // on a node out of the tree waits paused and holds the node for good.
  if (!isRunning()) {
    removeLayer(this);
    return;
  }
  // The dialog stays on screen for the delay. Further taps in that time do nothing, because the
  // choice is already taken.
  runAction(engine::Sequence::create(
      {engine::Delay::create(kRemoveDelay), engine::Call::create([this] { removeLayer(this); })}));
}
