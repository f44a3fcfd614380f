/*
 * Shows a song's staff pages as a scrolling list, or a status icon in the list's place. loadStaff
 * takes the URLs and startLoading begins a chain: loadPage registers for a notification and asks
 * for one download, and onPageDownloaded turns the file into a sprite and schedules the next
 * loadPage. Only when the chain has ended does the list appear, and only if each page gave a
 * sprite. The table callbacks read those sprites, while showAll and showPart switch the layout.
 * The owner must call enablePageList before the list takes touches or a failed load can be
 * retried.
 */
#include "score/StaffViewLayer.h"

#include "app/ImageEngine.h"
#include "app/MD5.h"
#include "app/PlatformUtils.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"

namespace {

constexpr const char* kHeaderPicture = "bg_notation.png";
constexpr const char* kNotFavoritePicture = "icon_subscribe.png";
constexpr const char* kFavoritePicture = "icon_unsubscribe.png";
constexpr const char* kPracticePicture = "btn_start_exercise.png";
constexpr const char* kPngExtension = ".png";
constexpr const char* kJpegExtension = ".jpg";
// Passed to the picture engine, which does not read it.
constexpr const char* kUnusedToken = "server_token";
constexpr const char* kNextPageKey = "StaffViewLayer::nextPage";

// The short pane lies under the instrument: its top is 560 above the bottom.
constexpr float kShortPaneTop = 560;
constexpr float kButtonDrop = 56;      // the buttons' bottom below the short pane's top
constexpr float kButtonInset = 17;     // from the sides, short layout
constexpr float kTallButtonInset = 15;
constexpr float kTallButtonY = 1224;
constexpr float kBarHeight = 72;       // the owner's button bar under the list
constexpr float kShortListHeight = 400;
constexpr float kTallListHeight = 1120;
constexpr float kShortStatusY = 270;
constexpr float kTallStatusY = 632;

// Uses one picture for both states and greys the pressed one. Returns null when the picture cannot
// be loaded, so callers check before use.
engine::MenuItemImage* imageItem(const char* picture) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, nullptr);
  if (!item) {
    engine::log("StaffViewLayer: no picture %s", picture);
    return nullptr;
  }
  if (engine::Node* pressed = item->getSelectedImage()) pressed->setColor(engine::Color3B::GRAY);
  return item;
}

}  // namespace

StaffViewLayer* StaffViewLayer::create() {
  return engine::twoPhaseCreate(new StaffViewLayer, [](StaffViewLayer* layer) { return layer->init(); });
}

// The notification centre is given a pointer to this pane, so the registration must end before the
// pane does.
StaffViewLayer::~StaffViewLayer() { engine::NotificationCentre::instance().removeAllObservers(this); }

bool StaffViewLayer::init() {
  if (!engine::Layer::init()) return false;
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  engine::Director& director = engine::Director::instance();
  paneSize_ = director.getVisibleSize();
  paneOrigin_ = director.getVisibleOrigin();
  winSize_ = director.getWinSize();
  edge_ = PlatformUtils::getInstance()->getEdgeTB();
  pageCount_ = 0;
  loadIndex_ = 0;
  loadFailed_ = false;
  listEnabled_ = false;
  const float x0 = paneOrigin_.x;
  const float y0 = paneOrigin_.y;

  headerSprite_ = engine::Sprite::create(kHeaderPicture);
  if (headerSprite_) {
    const engine::Size size = headerSprite_->getContentSize();
    // Stretches the picture to the pane's size on each axis; an empty picture is left unscaled to
    // avoid dividing by zero.
    if (size.width > 0 && size.height > 0) {
      headerSprite_->setScaleX(paneSize_.width / size.width);
      headerSprite_->setScaleY(paneSize_.height / size.height);
    }
    headerSprite_->setAnchorPoint(engine::Vec2(0, 0));
    addChild(headerSprite_, 0);
  } else {
    engine::log("StaffViewLayer: no picture %s, left out", kHeaderPicture);
  }

  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  addChild(menu, 0);
  engine::MenuItemImage* notFavorite = imageItem(kNotFavoritePicture);
  engine::MenuItemImage* favorite = imageItem(kFavoritePicture);
  // Without both pictures there is no toggle and favoriteToggle_ stays null, which placeLayout and
  // handleCollection allow for.
  if (notFavorite && favorite) {
    // The order of the items matters: index 0 is the not-favourite look and index 1 the favourite
    // one, as handleCollection selects them.
    favoriteToggle_ = engine::MenuItemToggle::create([this](engine::Ref* sender) { onButton(sender); },
                                                     {notFavorite, favorite});
    favoriteToggle_->setAnchorPoint(engine::Vec2(0, 0));
    menu->addChild(favoriteToggle_, 0, kFavoriteTag);
  }
  if (engine::MenuItemImage* practice = engine::MenuItemImage::create(
          kPracticePicture, kPracticePicture, [this](engine::Ref* sender) { onButton(sender); })) {
    practiceButton_ = practice;
    practice->setAnchorPoint(engine::Vec2(1, 0));
    // Hidden, but still created and placed, when the host's default is "segment".
    practice->setVisible(PlatformUtils::getInstance()->getSongConfDefault() != kSegmentDefault);
    menu->addChild(practice, 0, kPracticeTag);
  } else {
    engine::log("StaffViewLayer: no picture %s", kPracticePicture);
  }

  statusLayer_ = engine::Layer::create();
  addChild(statusLayer_, kStatusZ);
  statusIcon_ = engine::Sprite::create(kLoadingIcon);
  // An empty sprite stands in for a missing picture, because placeLayout and showStatus use
  // statusIcon_ without a null check.
  if (!statusIcon_) statusIcon_ = engine::Sprite::create();
  statusPicture_ = kLoadingIcon;
  statusIcon_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  statusLayer_->addChild(statusIcon_);

  // The list starts one edge above its usual place and loses two edges of height, so its top drops
  // by one edge. With y0 = 0 and edge 0 it spans 72 to 472; with edge 20 it spans 92 to 452.
  pageList_ = engine::TableView::create(this, engine::Size(winSize_.width, kShortListHeight - 2 * edge_));
  pageList_->setDirection(engine::TableView::Direction::Vertical);
  pageList_->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  pageList_->setDelegate(this);
  pageList_->setPosition(x0, y0 + edge_ + kBarHeight);
  pageList_->setVisible(false);
  // Scrolling stays off until the owner calls enablePageList.
  pageList_->setTouchEnabled(false);
  addChild(pageList_, kStatusZ);

  // Comes last because it positions the status icon and the buttons created above.
  placeLayout();
  return true;
}

void StaffViewLayer::placeLayout() {
  const float x0 = paneOrigin_.x;
  const float y0 = paneOrigin_.y;
  const float w = paneSize_.width;
  if (headerSprite_) {
    // In the short layout the header is pushed down so that only its upper part shows. With pane
    // and window 1280 high and no edge, it sits at 0 - (1280 - 560) = -720 and its top lies at
    // 560.
    headerSprite_->setPosition(expanded_ ? engine::Vec2(0, 0)
                                         : engine::Vec2(x0, y0 - edge_ - (winSize_.height - kShortPaneTop)));
  }
  statusIcon_->setPosition(x0 + w / 2, y0 + (expanded_ ? kTallStatusY : kShortStatusY));
  // With y0 and edge 0, the buttons' bottoms lie at 560 - 56 = 504 in the short layout and at 1224
  // in the tall one.
  const float buttonY = expanded_ ? y0 + kTallButtonY - edge_ : y0 + kShortPaneTop - kButtonDrop - edge_;
  const float inset = expanded_ ? kTallButtonInset : kButtonInset;
  if (favoriteToggle_) favoriteToggle_->setPosition(x0 + inset, buttonY);
  if (practiceButton_) practiceButton_->setPosition(x0 + w - inset, buttonY);
}

void StaffViewLayer::onExit() {
  // A page that arrives after the pane has left the scene tree is not taken up. The chain does not
  // restart by itself on a later entry; loadStaff or a retry has to begin it.
  engine::NotificationCentre::instance().removeAllObservers(this);
  observedKey_.clear();
  engine::Layer::onExit();
}

// Both buttons report here and are told apart by their tags, so a sender that is not a node is
// ignored.
void StaffViewLayer::onButton(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || !delegate_) return;
  delegate_->onStaffViewBtn(item->getTag());
}

void StaffViewLayer::showStatus(const char* picture) {
  pageList_->setVisible(false);
  statusLayer_->setVisible(true);
  // statusPicture_ changes only when the texture did, so a picture that failed to load is tried
  // again on the next call.
  if (statusPicture_ == picture) return;
  if (statusIcon_->setTextureByName(picture)) {
    statusPicture_ = picture;
  } else {
    engine::log("StaffViewLayer: no picture %s", picture);
  }
}

void StaffViewLayer::loadStatus(int status) {
  if (status == 1) {
    showStatus(kNoPagesIcon);
  } else if (status == 0) {
    showStatus(kLoadingIcon);
  } else {
    showStatus(kFailedIcon);
    // Marks the pane as failed, but a touch reloads only when loadStaff has also set a page count;
    // after a failed request for the URLs there is nothing to load again.
    loadFailed_ = true;
  }
}

void StaffViewLayer::loadStaff(const std::vector<std::string>& urls) {
  pageCount_ = static_cast<int>(urls.size());
  pageUrls_.insert(pageUrls_.end(), urls.begin(), urls.end());
  // With no URLs nothing is downloaded, and the pane ends on the no-pages icon rather than the
  // failed one.
  if (urls.empty()) {
    showStatus(kNoPagesIcon);
    return;
  }
  startLoading();
}

void StaffViewLayer::startLoading() {
  // Starts from nothing, also on a retry: sprites of pages that did load are dropped, since the
  // final test compares their number with the page count.
  pageSprites_.clear();
  loadIndex_ = 0;
  loadFailed_ = false;
  // A next page still scheduled from an earlier run would start a second chain beside this one.
  if (isScheduled(kNextPageKey)) unschedule(kNextPageKey);
  showStatus(kLoadingIcon);
  loadPage();
}

void StaffViewLayer::loadPage() {
  if (loadIndex_ < 0 || loadIndex_ >= static_cast<int>(pageUrls_.size())) return;
  const std::string& url = pageUrls_[static_cast<size_t>(loadIndex_)];
  const std::string key = MD5::md5(url);
  engine::NotificationCentre& centre = engine::NotificationCentre::instance();
  // One page is awaited at a time, so an observer left from an interrupted run is removed before
  // the new one is added.
  if (!observedKey_.empty()) centre.removeObserver(this, observedKey_);
  observedKey_ = key;
  // Registered before the download is requested, so that a notification posted at once is not
  // missed. The key serves as both notification name and file name, which is how onPageDownloaded
  // finds the file.
  centre.addObserver(this, &StaffViewLayer::onPageDownloaded, key);
  ImageEngine::shareInstance()->downloadImage(url, key, kPngExtension, key, kUnusedToken);
}

// The notification's object is ignored: whether the download worked is judged by the file on disk,
// looked for first as .png and then as .jpg.
void StaffViewLayer::onPageDownloaded(engine::Ref*) {
  const std::string key = observedKey_;
  engine::Files& files = engine::Files::instance();
  std::string path = files.getWritablePath() + key + kPngExtension;
  std::string name = key + kPngExtension;
  if (!files.isFileExist(path)) {
    path = files.getWritablePath() + key + kJpegExtension;
    name = key + kJpegExtension;
  }
  if (files.isFileExist(path)) {
    engine::TextureCache& textures = engine::TextureCache::instance();
    // A page downloaded again may have changed: decode the file anew.
    textures.removeTextureForKey(path);
    engine::Texture* texture = textures.addImage(path);
    // Both a failed decode and a failed sprite leave page null and take the same branch below.
    engine::Sprite* page = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (page) {
      pageSprites_.pushBack(page);
    } else {
      // The file that failed is the one dropped, so the next view downloads it again.
      engine::log("StaffViewLayer: page %d does not decode; %s dropped from the cache", loadIndex_, name.c_str());
      ImageEngine::shareInstance()->removeFile(name);
    }
  } else {
    engine::log("StaffViewLayer: page %d is missing", loadIndex_);
  }
  // The registration for this page ends before the next begins; two pages with the same URL share
  // a key.
  engine::NotificationCentre::instance().removeObserver(this, key);
  observedKey_.clear();

  // A missing or broken page still moves the chain on, so the pages after it are downloaded and
  // the outcome is decided once at the end.
  loadIndex_ += 1;
  if (loadIndex_ < pageCount_ && loadIndex_ < static_cast<int>(pageUrls_.size())) {
    // Not from inside this post: the picture engine still holds the ended
    // download's entry, and would take a next page of the same URL for it.
    scheduleOnce([this](float) { loadPage(); }, 0, kNextPageKey);
    return;
  }
  // Of three pages with one missing, two sprites against a count of three show the failed icon,
  // not a list with a gap.
  if (pageSprites_.size() == pageCount_) {
    engine::log("StaffViewLayer: %d pages shown", pageCount_);
    statusLayer_->setVisible(false);
    pageList_->setVisible(true);
    // Reloaded only now, because the table takes its row count and heights from the finished
    // sprites.
    pageList_->reloadData();
  } else {
    pageList_->setVisible(false);
    showStatus(kFailedIcon);
    loadFailed_ = true;
  }
}

bool StaffViewLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  // A retry needs URLs to load, the owner's permission and a failed run; startLoading clears the
  // failure, so further touches do not restart a run in progress.
  if (pageCount_ > 0 && listEnabled_ && loadFailed_) startLoading();
  return true;
}

void StaffViewLayer::enablePageList() {
  listEnabled_ = true;
  pageList_->setTouchEnabled(true);
}

void StaffViewLayer::handleCollection(bool visible, int favorite) {
  // There is no toggle when one of its pictures was missing at init.
  if (!favoriteToggle_) return;
  favoriteToggle_->setVisible(visible);
  // Sets the look to match a known state, which also undoes the flip a tap has made when the
  // change is refused.
  if (visible) favoriteToggle_->setSelectedIndex(favorite > 0 ? 1 : 0);
}

void StaffViewLayer::showAll() {
  expanded_ = true;
  pageList_->setViewSize(engine::Size(winSize_.width, kTallListHeight - 2 * edge_));
  // The table is laid out again for the new height; the rows keep their size, which depends on the
  // window width alone.
  pageList_->reloadData();
  placeLayout();
}

void StaffViewLayer::showPart() {
  expanded_ = false;
  pageList_->setViewSize(engine::Size(winSize_.width, kShortListHeight - 2 * edge_));
  pageList_->reloadData();
  placeLayout();
}

void StaffViewLayer::tableCellTouched(engine::TableView*, engine::TableViewCell*) {}

ssize_t StaffViewLayer::numberOfCellsInTableView(engine::TableView*) { return pageSprites_.size(); }

engine::Size StaffViewLayer::tableCellSizeForIndex(engine::TableView*, ssize_t idx) {
  if (idx < 0 || idx >= pageSprites_.size()) return engine::Size(winSize_.width, 0);
  const engine::Size page = pageSprites_.at(idx)->getContentSize();
  // A page without width gets an empty row instead of a division by zero.
  if (page.width <= 0) return engine::Size(winSize_.width, 0);
  // Keeps the page's proportions: a 1000 x 1500 picture in a window 750 wide gets a row 1500 * 750
  // / 1000 = 1125 high.
  return engine::Size(winSize_.width, page.height * winSize_.width / page.width);
}

engine::TableViewCell* StaffViewLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (!cell) cell = engine::TableViewCell::create();
  if (idx < 0 || idx >= pageSprites_.size()) return cell;
  engine::Sprite* page = pageSprites_.at(idx);
  // A page already in this cell is left in place. Otherwise it must leave its former cell first,
  // since a node has one parent, and the reused cell must lose the page it carried before.
  if (page->getParent() != cell) {
    // Holds the sprite through the move, when for a moment no cell owns it.
    page->retain();
    page->removeFromParentAndCleanup(true);
    cell->removeAllChildren();
    cell->addChild(page);
    page->release();
  }
  page->setAnchorPoint(engine::Vec2(0, 0));
  page->setPosition(0, 0);
  const float width = page->getContentSize().width;
  // The same factor as in tableCellSizeForIndex, so the scaled page fills its row exactly.
  if (width > 0) page->setScale(winSize_.width / width);
  return cell;
}
