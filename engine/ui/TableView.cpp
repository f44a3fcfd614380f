/*
 * Shows a scrolling column of rows and builds cells only for those in view. A reload measures the
 * rows into tops and heights in the container's space, where y grows upwards, and then scrolls to
 * the top. Each offset change moves the container and runs updateCells, which recycles cells that
 * left the view before asking the data source for new ones. A touch records its starting offset,
 * drags the container from there, and reaches the delegate as a tap only if it never travelled
 * far.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/events/Touch.h"
#include "engine/scene/RetainAncestors.h"
#include "engine/ui/NodeTouchHandler.h"

namespace engine {

TableViewCell* TableViewCell::create() {
  return twoPhaseCreate(new TableViewCell, [](TableViewCell* cell) { return cell->init(); });
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
  return twoPhaseCreate(new TableView,
                        [&](TableView* table) { return table->initWithViewSize(dataSource, viewSize); });
}

TableView::~TableView() = default;

// The data source is called from in here, before create() returns, so it must use the table it is
// handed and not a pointer its owner assigns from create().
bool TableView::initWithViewSize(TableViewDataSource* dataSource, const Size& viewSize) {
  if (!init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  dataSource_ = dataSource;
  viewSize_ = viewSize;
  container_ = Node::create();
  addChild(container_);
  touch_.attach(this, {[this](Touch* t, Event* e) { return onTouchBegan(t, e); },
                       [this](Touch* t, Event* e) { onTouchMoved(t, e); },
                       [this](Touch* t, Event* e) { onTouchEnded(t, e); },
                       [this](Touch* t, Event* e) { onTouchCancelled(t, e); }});
  reloadData();
  return true;
}

void TableView::onEnter() {
  Node::onEnter();
  touch_.attach(this);
}

void TableView::onExit() {
  // A touch cut off by leaving the scene would otherwise keep tracking_ set, and onTouchBegan
  // would refuse every later touch.
  tracking_ = false;
  Node::onExit();
}

void TableView::setDirection(Direction direction) {
  if (direction != Direction::Vertical) log("TableView::setDirection: only vertical tables exist");
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (order != VerticalFillOrder::TopDown) log("TableView::setVerticalFillOrder: rows are always filled from the top");
}

// ---- rows and cells ----------------------------------------------------------

void TableView::measureRows() {
  rowTops_.clear();
  rowHeights_.clear();
  ssize_t count = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
  if (count < 0) {
    log("TableView: %zd rows counts as none", count);
    count = 0;
  }
  for (ssize_t i = 0; i < count; ++i) {
    rowHeights_.push_back(std::max(0.0f, dataSource_->tableCellSizeForIndex(this, i).height));
  }
  contentHeight_ = 0;
  for (float height : rowHeights_) contentHeight_ += height;
  // Tops run downwards from the full height: rows of 100, 50 and 50 get tops 200, 100 and 50, so
  // row 1 spans y 50 to 100.
  float top = contentHeight_;
  for (float height : rowHeights_) {
    rowTops_.push_back(top);
    top -= height;
  }
  const Size content(viewSize_.width, contentHeight_);
  container_->setContentSize(content);
  setContentSize(content);
}

// idx must be a current row, because the vectors are indexed unchecked.
Rect TableView::rowRect(ssize_t idx) const {
  const size_t i = static_cast<size_t>(idx);
  return Rect(0, rowTops_[i] - rowHeights_[i], viewSize_.width, rowHeights_[i]);
}

void TableView::recycle(TableViewCell* cell) {
  // Leaving the used list and the container may drop the last references before the queue takes
  // the cell, so it is held throughout.
  RetainScope keep(cell);
  cellsUsed_.eraseObject(cell);
  if (cell->getParent() == container_) container_->removeChild(cell, false);
  cell->setIdx(-1);
  cellsFree_.pushBack(cell);
}

void TableView::updateCells() {
  // A data source that reloads or scrolls from inside tableCellAtIndex would
  // pull the rows from under this pass.
  if (updating_) {
    log("TableView: cells asked for while the table builds its cells; ignored");
    return;
  }
  updating_ = true;
  const float offsetY = container_->getPositionY();
  auto visible = [&](ssize_t idx) {
    const Rect row = rowRect(idx);
    return row.getMinY() + offsetY < viewSize_.height && row.getMaxY() + offsetY > 0;
  };

  // Cells that left the view (or whose row is gone) go to the queue.
  for (TableViewCell* cell : cellsUsed_.snapshot()) {
    if (cell->getIdx() < 0 || cell->getIdx() >= getNumberOfCells() || !visible(cell->getIdx())) recycle(cell);
  }
  // Rows that entered are built.
  for (ssize_t idx = 0; idx < getNumberOfCells() && dataSource_; ++idx) {
    if (!visible(idx) || cellAtIndex(idx)) continue;
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) {
      log("TableView: no cell for row %zd", idx);
      continue;
    }
    if (cellsUsed_.contains(cell) || (cell->getParent() && cell->getParent() != container_)) {
      log("TableView: the cell for row %zd is already in use", idx);
      continue;
    }
    RetainScope keep(cell);
    cellsFree_.eraseObject(cell);
    // Set only after the data source returns: a cell from the queue still reads -1 inside
    // tableCellAtIndex, which must go by its idx argument.
    cell->setIdx(idx);
    cell->setPosition(0, rowRect(idx).getMinY());
    if (!cell->getParent()) container_->addChild(cell);
    cellsUsed_.pushBack(cell);
  }
  updating_ = false;
}

void TableView::reloadData() {
  if (updating_) {
    log("TableView::reloadData: called while the table builds its cells; ignored");
    return;
  }
  // Must come before measuring, since the cells' indexes refer to the old rows.
  for (TableViewCell* cell : cellsUsed_.snapshot()) recycle(cell);
  measureRows();
  setContentOffset(Vec2(0, minOffsetY()));
}

// A view of 300 over content of 1000 gives -700, which puts the content's top edge at 300, the
// view's top. Content of 100 gives 200, with the same result.
float TableView::minOffsetY() const { return viewSize_.height - contentHeight_; }

void TableView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) log("TableView::setContentOffset: no animation; the offset is set at once");
  container_->setPosition(offset);
  updateCells();
}

Vec2 TableView::getContentOffset() const { return container_->getPosition(); }

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
  for (TableViewCell* cell : cellsUsed_) {
    if (cell->getIdx() == idx) return cell;
  }
  return nullptr;
}

TableViewCell* TableView::dequeueCell() {
  if (cellsFree_.empty()) return nullptr;
  TableViewCell* cell = cellsFree_.front();
  // Alive until the data source hands it back (or the frame ends).
  cell->retain();
  cell->autorelease();
  cellsFree_.erase(0);
  return cell;
}

ssize_t TableView::rowAt(const Vec2& tablePoint) const {
  const Vec2 point = tablePoint - getContentOffset();
  for (ssize_t idx = 0; idx < getNumberOfCells(); ++idx) {
    if (rowRect(idx).containsPoint(point)) return idx;
  }
  return -1;
}

// ---- touches -----------------------------------------------------------------

bool TableView::onTouchBegan(Touch* touch, Event*) {
  // One touch at a time: while one is tracked, a second is refused.
  if (!touchEnabled_ || tracking_ || !isRunning() || !isVisibleInTree()) return false;
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
  tracking_ = true;
  dragged_ = false;
  touchStart_ = local;
  offsetStart_ = getContentOffset();
  return true;
}

void TableView::onTouchMoved(Touch* touch, Event*) {
  if (!tracking_) return;
  // Once set, the flag stays for the whole touch, so a finger that returns to its starting point
  // does not tap.
  if (touch->getLocation().distance(touch->getStartLocation()) >= kTapSlop) dragged_ = true;
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  const float low = minOffsetY();
  // For a view of 300, content of 1000 may move between -700 and 0, while content of 100 gets 200
  // for both limits and cannot move. The max also keeps low from exceeding high, which std::clamp
  // requires.
  const float high = std::max(0.0f, low);  // a short list stays where it is
  const float y = std::clamp(offsetStart_.y + (local.y - touchStart_.y), low, high);
  if (y != getContentOffset().y) setContentOffset(Vec2(getContentOffset().x, y));
}

void TableView::onTouchEnded(Touch* touch, Event*) {
  if (!tracking_) return;
  tracking_ = false;
  // The distance is measured again because the touch may end far away without a move reported
  // before it.
  if (dragged_ || !touchEnabled_ || touch->getLocation().distance(touch->getStartLocation()) >= kTapSlop) return;
  const ssize_t row = rowAt(convertToNodeSpace(touch->getLocation()));
  TableViewCell* cell = row >= 0 ? cellAtIndex(row) : nullptr;
  if (!cell || !delegate_) return;
  // The delegate is usually the layer holding the table and may close it.
  RetainAncestors keepTable(this);
  // The delegate may reload the table, which takes the cell out of the container while the call
  // still uses it.
  RetainScope keepCell(cell);
  delegate_->tableCellTouched(this, cell);
}

void TableView::onTouchCancelled(Touch*, Event*) { tracking_ = false; }

}  // namespace engine
