#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

namespace engine {
class Event;
class Layer;
class MenuItem;
class MenuItemToggle;
class RefString;
class Sprite;
class Touch;
}  // namespace engine

// What the staff page pane tells its owner.
class StaffViewLayerDelegate {
 public:
  virtual ~StaffViewLayerDelegate() = default;
  // kPracticeTag: the start-practice button; kFavoriteTag: the favourite
  // toggle, after it has flipped its look.
  virtual void onStaffViewBtn(int tag) = 0;
};

// The lower pane of the score views: the song's staff pages as pictures one
// under the other, downloaded one at a time by URL and cached under the MD5
// of the URL. A status icon stands in for the list while pages load, when
// there are none and when one is missing; a touch on a failed pane (once the
// owner has enabled the list) loads them all again. It carries the favourite
// toggle and the start-practice button, and has a short and a tall layout.
class StaffViewLayer : public engine::Layer, public engine::TableViewDelegate, public engine::TableViewDataSource {
 public:
  static constexpr int kTag = 10001;  // also its z-order in the score views
  static constexpr int kPracticeTag = 0;
  static constexpr int kFavoriteTag = 4;
  static constexpr int kStatusZ = 100;
  static constexpr const char* kLoadingIcon = "icon_note_loading.png";
  static constexpr const char* kNoPagesIcon = "icon_note_without.png";
  static constexpr const char* kFailedIcon = "icon_note_failed.png";
  static constexpr const char* kSegmentDefault = "segment";

  static StaffViewLayer* create();
  ~StaffViewLayer() override;

  virtual StaffViewLayerDelegate* getStaffViewLayerDelegate() const { return delegate_; }
  virtual void setStaffViewLayerDelegate(StaffViewLayerDelegate* delegate) { delegate_ = delegate; }
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;

  bool init() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  // 1 no pages, 0 loading, anything else failed.
  void loadStatus(int status);
  // Appends the URLs (engine strings) and loads every page from the first.
  void loadStaff(const std::vector<std::string>& urls);
  void enablePageList();
  // Shows or hides the favourite toggle; shown, it says favourite when favorite > 0.
  void handleCollection(bool visible, int favorite);
  void showAll();
  void showPart();

  bool isExpanded() const { return expanded_; }
  bool isLoadFailed() const { return loadFailed_; }
  bool isListEnabled() const { return listEnabled_; }
  int getPageCount() const { return pageCount_; }
  long getLoadedCount() const { return pageSprites_.size(); }
  const std::vector<std::string>& getPageUrls() const { return pageUrls_; }
  engine::Sprite* getStatusIcon() const { return statusIcon_; }
  engine::Layer* getStatusLayer() const { return statusLayer_; }
  engine::TableView* getPageList() const { return pageList_; }
  engine::MenuItemToggle* getFavoriteToggle() const { return favoriteToggle_; }
  engine::MenuItem* getPracticeButton() const { return practiceButton_; }
  engine::Sprite* getHeaderSprite() const { return headerSprite_; }
  // The icon picture shown now.
  const std::string& getStatusPicture() const { return statusPicture_; }

 private:
  StaffViewLayer() = default;

  void showStatus(const char* picture);
  void startLoading();
  void loadPage();
  void onPageDownloaded(engine::Ref* object);
  void onButton(engine::Ref* sender);
  void placeLayout();

  StaffViewLayerDelegate* delegate_ = nullptr;  // not owned
  engine::Size paneSize_;
  engine::Vec2 paneOrigin_;
  engine::Size winSize_;
  float edge_ = 0;
  engine::Sprite* headerSprite_ = nullptr;  // children
  bool expanded_ = false;
  engine::Layer* statusLayer_ = nullptr;
  engine::Sprite* statusIcon_ = nullptr;
  std::string statusPicture_;
  engine::TableView* pageList_ = nullptr;
  engine::RefVector<engine::Sprite> pageSprites_;
  std::vector<std::string> pageUrls_;
  int pageCount_ = 0;
  int loadIndex_ = 0;
  bool loadFailed_ = false;
  bool listEnabled_ = false;
  std::string observedKey_;  // the notification of the page being downloaded
  engine::MenuItemToggle* favoriteToggle_ = nullptr;
  engine::MenuItem* practiceButton_ = nullptr;
};
