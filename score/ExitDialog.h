#pragma once

#include <sys/types.h>

#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

namespace engine {
class Label;
class Ref;
class Touch;
class Event;
}  // namespace engine

// What the exit dialog reports to the score view that opened it.
class ExitDialogDelegate {
 public:
  virtual ~ExitDialogDelegate() = default;
  virtual void onCloseDialog() = 0;
  virtual void onRestart() = 0;
  // Part of the interface; the dialog never calls it.
  virtual void onSegment(int segment) = 0;
  virtual void onExitConfirm() = 0;
};

// The score views' modal option list: "重新开始" and "确认退出", and on request
// a close button. It reports the choice, then removes itself (a row 0.02 s
// later, the close button at once). Only the first choice counts: a second
// finger on a row within the removal delay is ignored.
class ExitDialog : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
 public:
  static constexpr const char* kRestartText = "重新开始";
  static constexpr const char* kExitText = "确认退出";
  // The tag (and z-order) the score views give it.
  static constexpr int kTag = 10007;
  static constexpr float kRowWidth = 382;
  static constexpr float kRowHeight = 80;
  static constexpr float kRemoveDelay = 0.02f;

  static ExitDialog* create();
  ~ExitDialog() override;

  bool init() override;
  void setDelegate(ExitDialogDelegate* delegate) { delegate_ = delegate; }
  ExitDialogDelegate* getDelegate() const { return delegate_; }
  // Builds the content; the close button only when asked for.
  void addUIExitConfirm(bool withClose);
  void onClose(engine::Ref* sender);
  void removeLayer(engine::Ref* sender);
  // Leaving the scene tree forgets the owner, so a removal the owner started reports nothing.
  void onExit() override;

  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

  int getRowCount() const { return rowCount_; }
  // A row, the close button or the back key has answered; the dialog may still be leaving.
  bool isAnswered() const { return chosen_; }
  engine::TableView* getTable() const { return table_; }
  engine::Node* getCloseButton() const { return closeButton_; }
  engine::Node* getHeader() const { return header_; }

 private:
  ExitDialog() = default;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  // True for the first choice only.
  bool choose();

  int rowCount_ = 0;
  engine::RefVector<engine::Label> rows_;
  ExitDialogDelegate* delegate_ = nullptr;  // not owned
  engine::TableView* table_ = nullptr;       // a child
  engine::Node* header_ = nullptr;
  engine::Node* closeButton_ = nullptr;
  bool chosen_ = false;
};
