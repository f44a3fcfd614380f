#pragma once

#include <sys/types.h>

#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "engine/ui/NodeTouchHandler.h"

namespace engine {

class Event;
class TableView;
class Touch;

// One row of a table; the table sets its index when it places it.
class TableViewCell : public Node {
 public:
  static TableViewCell* create();

  ssize_t getIdx() const { return idx_; }
  void setIdx(ssize_t idx) { idx_ = idx; }

 private:
  ssize_t idx_ = -1;
};

// What a table shows. The data source must outlive its table (it usually
// owns it) and have its rows ready before it creates the table.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
  virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) = 0;
  // A new cell, or one from dequeueCell() rebuilt for this row.
  virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

// A vertical list of rows in a view of fixed size. Row 0 is at the top of
// the content; the content offset is the position of the content (the cell
// container) in the view, so an offset of (0, V - C) shows the first rows
// and keeps a short list at the top. Only the rows that intersect the view
// are built; rows that scroll out go to a reuse queue. Its position is the
// view's lower-left corner. Its content size is the content's: the view
// width by the sum of the row heights.
class TableView : public Node {
 public:
  enum class Direction { Vertical, Horizontal };
  enum class VerticalFillOrder { TopDown, BottomUp };

  // Loads the data at once, so the visible cells exist when it returns.
  static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
  ~TableView() override;

  virtual bool initWithViewSize(TableViewDataSource* dataSource, const Size& viewSize);

  void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
  TableViewDataSource* getDataSource() const { return dataSource_; }
  void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
  TableViewDelegate* getDelegate() const { return delegate_; }

  // Only vertical lists filled from the top exist; other values are logged.
  void setDirection(Direction direction);
  void setVerticalFillOrder(VerticalFillOrder order);
  void setViewSize(const Size& size) { viewSize_ = size; }
  const Size& getViewSize() const { return viewSize_; }
  void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
  bool isTouchEnabled() const { return touchEnabled_; }
  void setBounceable(bool bounceable) { bounceable_ = bounceable; }
  bool isBounceable() const { return bounceable_; }

  // Returns the built cells to the reuse queue, goes back to the top
  // (offset (0, V - C)) and builds the visible cells again.
  void reloadData();
  // Not clamped; the cells follow.
  void setContentOffset(const Vec2& offset, bool animated = false);
  Vec2 getContentOffset() const;
  // The lowest offset a drag reaches, V - C; the highest is 0 (or V - C
  // when the content is shorter than the view).
  float minOffsetY() const;

  TableViewCell* cellAtIndex(ssize_t idx) const;
  // A cell from the reuse queue, or null.
  TableViewCell* dequeueCell();
  ssize_t getNumberOfCells() const { return static_cast<ssize_t>(rowTops_.size()); }
  Node* getContainer() const { return container_; }

  void onEnter() override;
  void onExit() override;

 protected:
  TableView() = default;

 private:
  // Distance a touch may travel and still count as a tap.
  static constexpr float kTapSlop = 10;

  bool onTouchBegan(Touch* touch, Event* event);
  void onTouchMoved(Touch* touch, Event* event);
  void onTouchEnded(Touch* touch, Event* event);
  void onTouchCancelled(Touch* touch, Event* event);
  void measureRows();
  void updateCells();
  void recycle(TableViewCell* cell);
  // The row under a point of the table's own space, or -1.
  ssize_t rowAt(const Vec2& tablePoint) const;
  Rect rowRect(ssize_t idx) const;  // in the container's space

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  Size viewSize_;
  bool touchEnabled_ = true;
  bool bounceable_ = true;
  bool updating_ = false;

  Node* container_ = nullptr;  // a child
  std::vector<float> rowTops_;     // y of each row's top edge in the container
  std::vector<float> rowHeights_;
  float contentHeight_ = 0;
  RefVector<TableViewCell> cellsUsed_;
  RefVector<TableViewCell> cellsFree_;

  NodeTouchHandler touch_;
  bool tracking_ = false;
  bool dragged_ = false;
  Vec2 touchStart_;   // in the table's space
  Vec2 offsetStart_;
};

}  // namespace engine
