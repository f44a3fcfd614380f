#pragma once

#include <sys/types.h>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

namespace engine {
class Event;
class Menu;
class MenuItem;
class MenuItemToggle;
class Node;
class Ref;
class Touch;
}  // namespace engine

// The owner of the segment selector: told what the user chose.
class SelectorPracticeParagraphDeleagte {
 public:
  // Row `index` (from 0) was touched; the last row is the whole song.
  virtual void onParagraphSelected(int index) = 0;
  // Never called by the selector; kept in its place for the owners.
  virtual void onParagraphBack() {}
  // The back button or the back key; the selector has already hidden itself.
  virtual void onParagraphExit() = 0;
  virtual void onParagraphVideo() = 0;
  // The score button.
  virtual void onParagraphStave() = 0;

 protected:
  ~SelectorPracticeParagraphDeleagte() = default;
};

// The full-screen panel from which a segment, or the whole song, is chosen,
// each row with its best stars so far; with the finger-mark switch, the
// fingering legend, and the back, video and score buttons. On its first
// showing it points at the score button with a guide that one touch dismisses.
class SelectorPracticeParagraph : public engine::Layer,
                                  public engine::TableViewDataSource,
                                  public engine::TableViewDelegate {
 public:
  static constexpr int kTag = 304;  // also its z-order on the play scenes
  static constexpr int kMenuTag = 101;
  static constexpr int kLegendTag = 1001;
  static constexpr int kGuideTag = 4001;
  // Stored settings: the lane shows finger marks; the guide was dismissed.
  static constexpr const char* kFingerSwitchKey = "fingerSwitch";
  static constexpr const char* kGuideShownKey = "videoBtnTeach";
  static constexpr engine::Size kRowSize{560, 112};
  static constexpr const char* kWholeSongRow = "完整练习";
  static constexpr const char* kNoRatingText = "暂无评分";

  // A row count below 0 counts as 0.
  static SelectorPracticeParagraph* createLayer(SelectorPracticeParagraphDeleagte* delegate,
                                                const std::string& songName, int rowCount,
                                                const std::string& videoLink, const std::string& songKey);
  // The text of row `index` of `rowCount`.
  static std::string rowText(int index, int rowCount);

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onKeyPressed(engine::KeyCode key, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event);

  virtual void onParagraphExit(engine::Ref* sender);
  virtual void onParagraphVideo(engine::Ref* sender);
  virtual void onParagraphStave(engine::Ref* sender);
  virtual void initBaseUI();

  void addTeachLayer();
  void fingerTouched(engine::Ref* sender);
  void fingerIntroTouched(engine::Ref* sender);

  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

  bool isNarrow() const { return narrow; }
  int getRowCount() const { return rowCount; }
  engine::TableView* getTableView() const { return tableView; }
  engine::Node* getWindow() const { return window; }
  engine::Menu* getMenu() const { return menu; }
  engine::MenuItemToggle* getFingerSwitch() const { return fingerSwitch; }
  engine::MenuItem* getLegendButton() const { return legendButton; }
  engine::MenuItem* getBackButton() const { return backButton; }
  engine::MenuItem* getVideoButton() const { return videoButton; }
  engine::MenuItem* getStaveButton() const { return staveButton; }

 private:
  SelectorPracticeParagraph() = default;
  // Takes the guide away for good and gives the buttons and rows their touches back.
  void dismissTeachLayer();
  void fillRow(engine::TableViewCell* cell, int index);

  SelectorPracticeParagraphDeleagte* delegate = nullptr;
  std::string songName;
  std::string songKey;
  int rowCount = 0;
  std::string videoLink;
  engine::Size visibleSize;
  bool narrow = false;

  engine::TableView* tableView = nullptr;  // children of the layer or its menu
  engine::Node* window = nullptr;
  engine::Menu* menu = nullptr;
  engine::MenuItemToggle* fingerSwitch = nullptr;
  engine::MenuItem* legendButton = nullptr;
  engine::MenuItem* backButton = nullptr;
  engine::MenuItem* videoButton = nullptr;
  engine::MenuItem* staveButton = nullptr;
};
