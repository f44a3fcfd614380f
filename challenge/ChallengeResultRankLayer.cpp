/*
 * Shows a ranking window over the screen and can animate the user's row climbing past the rows it
 * overtook. Creation runs in a fixed order: init makes the row array and picks the layout,
 * createLayer fills the array, and addUIElements builds the window and, last, the table, whose
 * single cell holds the rows in their places from before the rise. startImproveAction, called
 * separately, then moves the nodes to their final places, with changeRank updating two badges at
 * each pass. A row's index in the array is also its node's tag, which is how the animation finds
 * nodes and records.
 */
#include "challenge/ChallengeResultRankLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/AddPicture.h"
#include "app/PlatformUtils.h"
#include "app/SpriteWeb.h"
#include "challenge/RankChallengeBook.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "practice/ScoreText.h"

namespace {

constexpr int kChildZ = 101;
constexpr engine::Color4B kDimmer{0, 0, 0, 120};
constexpr engine::Color4B kRiseStrip{197, 175, 133, 102};
constexpr engine::Color4B kOwnBand{255, 226, 171, 255};
constexpr engine::Color3B kRankColor{121, 79, 42};
constexpr engine::Color4B kRiseColor{121, 79, 42, 255};
constexpr engine::Color4B kNicknameColor{153, 100, 0, 255};
constexpr engine::Color3B kScoreColor{153, 100, 0};
constexpr float kCapGap = 32;     // the caps' centres beyond the body's edges
constexpr float kTitleDrop = 43;  // the title's top below the body's top
constexpr float kCloseInset = 8;
constexpr float kBodyExtraWithRise = 201;
constexpr float kBodyExtraPlain = 95;
// The table is raised to the top of the rise strip, 96 + 8 = 104. Of the 201 extra height, 97 is
// then left above the table, close to the 95 of the plain window.
constexpr float kTableRaiseWithRise = 104;
constexpr float kRiseStripY = 96;
constexpr float kRiseStripHeight = 8;
constexpr float kRiseFontSize = 28;
constexpr float kRiseTextShift = 16;  // the text's centre right of the body's
constexpr float kRiseTextY = 32;
constexpr float kRiseArrowY = 36;
constexpr float kRowMiddle = 40;
constexpr float kBandInset = 16;
constexpr float kAvatarSize = 60;
// The climb: enlarge, settle, climb 0.2 s a place, return.
constexpr float kEnlargeSeconds = 0.1f;
constexpr float kSettleSeconds = 0.05f;
constexpr float kClimbSecondsPerPlace = 0.2f;
constexpr float kReturnSeconds = 0.1f;
constexpr float kEnlargedScale = 1.1f;
constexpr float kSettledScale = 1.07f;
// An overtaken row waits for the user's row, steps half a place down,
// changes its badge, then takes its new place.
constexpr float kFirstPassDelay = 0.15f;
// Two half steps last as long as the user's row takes for one place, and the first delay equals
// enlarging plus settling, 0.1 + 0.05. Change these times together, or the badges no longer change
// where the rows meet.
constexpr float kHalfStepSeconds = 0.1f;
constexpr const char* kBodyPicture = "bg_window.png";
constexpr const char* kTitlePicture = "pic_ranking_title.png";
constexpr const char* kClosePicture = "icon_popup_close.png";
constexpr const char* kArrowPicture = "icon_ranking_uparrow.png";
constexpr const char* kNumberFont = "normal.fnt";
constexpr const char* kScoreFont = "condensed.fnt";
constexpr const char* kFontName = "Arial";

// The name pictures left out are logged under.
constexpr const char* kLogName = "ChallengeResultRankLayer";

// Gives null for an element of another type. createLayer filters those out, which is why the row
// builders can dereference the result.
const RankChallengeBook* rowAt(const engine::RefArray* rows, long i) {
  return dynamic_cast<const RankChallengeBook*>(rows->at(i));
}

}  // namespace

// The layer is deleted directly on failure because it joins the autorelease pool only once it is
// complete. The rise and the rows must be set before addUIElements, since building the table reads
// both.
ChallengeResultRankLayer* ChallengeResultRankLayer::createLayer(int improveRank, engine::RefArray* rows) {
  auto* layer = new ChallengeResultRankLayer;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  // A fall is not a climb: a negative rise would run actions backwards.
  layer->improveRank = std::max(improveRank, 0);
  if (rows) {
    for (engine::Ref* row : *rows) {
      // Counts kept rows, so skipped elements use up none of the limit. The test comes before the
      // type check: with 100 rows kept, one more element of whatever type ends the loop.
      if (layer->rankArr->size() == kMaxRows) {
        engine::log("ChallengeResultRankLayer: %ld rows, the first %ld kept", rows->size(), kMaxRows);
        break;
      }
      if (dynamic_cast<RankChallengeBook*>(row)) {
        layer->rankArr->pushBack(row);
      } else {
        engine::log("ChallengeResultRankLayer: an element that is no ranking row, skipped");
      }
    }
  }
  if (!layer->addUIElements()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

// The array is still null when the base init failed, as createLayer then deletes a layer that
// never made one.
ChallengeResultRankLayer::~ChallengeResultRankLayer() {
  if (rankArr) rankArr->release();
}

// With 10 rows and the user at index 2, a rise of 3 gives 5, while a rise of 20 stops at the last
// row, 9. Without a rise the result is the user's own index, so no row counts as overtaken.
long ChallengeResultRankLayer::lastOvertakenRow(long ownIndex, int improveRank, long rows) {
  return std::min(ownIndex + std::max(improveRank, 0), rows - 1);
}

// Take 5 rows, the user at index 1 and a rise of 2, so the last overtaken row is 3. The user's row
// starts at y 80, rows 2 and 3 start at 240 and 160, and rows 0 and 4 are at their final 320 and
// 0.
float ChallengeResultRankLayer::startY(long row, long ownIndex, int improveRank, long rows) {
  const auto slot = [rows](long place) { return static_cast<float>(rows - place - 1) * kRowHeight; };
  if (ownIndex < 0) return slot(row);
  const long last = lastOvertakenRow(ownIndex, improveRank, rows);
  // The user's row starts at its old place (the bottom slot when that lies
  // beyond the list); the rows it overtook start one place higher.
  if (row == ownIndex) return slot(last);
  if (row > ownIndex && row <= last) return slot(row - 1);
  return slot(row);
}

// Undoes the rise in the numbers as startY does in the places. A user now 2nd after rising 2 shows
// 4, and the overtaken 3rd and 4th show 2 and 3. The user's number uses the full rise even when
// the old place lies beyond the list: rank 3 with a rise of 50 shows 53 in the bottom slot.
int ChallengeResultRankLayer::shownRank(long row, int rank, long ownIndex, int improveRank, long rows) {
  if (ownIndex < 0) return rank;
  if (row == ownIndex) return rankWithin(static_cast<int64_t>(rank) + std::max(improveRank, 0));
  if (row > ownIndex && row <= lastOvertakenRow(ownIndex, improveRank, rows)) return rankWithin(int64_t{rank} - 1);
  return rank;
}

int ChallengeResultRankLayer::rankWithin(int64_t rank) {
  // Ranks and rises come from the service as any int: their sums are taken
  // in 64 bits and shown at the nearest int.
  return static_cast<int>(std::clamp<int64_t>(rank, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Must succeed before rows are added or sizes are read: it creates the array that rowCount uses
// and sets the flag that layout() chooses by.
bool ChallengeResultRankLayer::init() {
  if (!engine::Layer::init()) return false;
  ownRowIndex = -1;
  rankArr = new engine::RefArray;  // the layer's one reference
  winSize = engine::Director::instance().getWinSize();
  // A width of exactly 700 still takes the wide layout. The choice is made once and is not
  // revisited if the window changes.
  isNarrow = winSize.width < kNarrowBelow;

  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  engine::KeyListener* keys = engine::KeyListener::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  engine::EventDispatcher::instance().addListener(keys, this);
  return true;
}

long ChallengeResultRankLayer::rowCount() const { return rankArr->size(); }

// The body picture is the one part that must load, since the title, menu and rise line hang on it
// and its absence makes createLayer return null. Other pictures are left out and the window still
// opens.
bool ChallengeResultRankLayer::addUIElements() {
  const ResultRankLayout& sizes = layout();
  const float width = winSize.width;
  const float height = winSize.height;
  const long rows = rowCount();
  const bool rose = improveRank > 0;

  addChild(engine::ColorLayer::create(kDimmer, width, height), 1);

  // Three rows still get the height of 8, 640, and twenty get that of 11, 880. With a rise, the
  // body around 640 is 841 high.
  tableHeight = kRowHeight * static_cast<float>(std::clamp(rows, kMinShownRows, kMaxShownRows));
  const float bodyHeight = tableHeight + (rose ? kBodyExtraWithRise : kBodyExtraPlain);
  engine::Sprite* body = engine::Sprite::create(kBodyPicture, engine::Rect(0, 0, sizes.bodyWidth, bodyHeight));
  if (!body) {
    engine::log("ChallengeResultRankLayer: no picture %s, no ranking", kBodyPicture);
    return false;
  }
  body->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  body->setPosition(width / 2, height / 2);
  addChild(body, kChildZ);
  body_ = body;

  const engine::Vec2 centre(0.5f, 0.5f);
  addPicture(kLogName, this, isNarrow ? "bg_window_up_s.png" : "bg_window_up.png", centre,
             engine::Vec2(width / 2, height / 2 + bodyHeight / 2 + kCapGap), kChildZ);
  addPicture(kLogName, this, isNarrow ? "bg_window_down_s.png" : "bg_window_down.png", centre,
             engine::Vec2(width / 2, height / 2 - bodyHeight / 2 - kCapGap), kChildZ);

  if (engine::Node* title = addPicture(kLogName, body, kTitlePicture, engine::Vec2(0.5f, 1),
                                       engine::Vec2(sizes.bodyWidth / 2, bodyHeight - kTitleDrop), kChildZ)) {
    // The title picture is sized for the wide body, so the narrow one shrinks it to 528 / 624,
    // about 0.85.
    title->setScale(sizes.bodyWidth / kWide.bodyWidth);
  }

  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  body->addChild(menu, kChildZ);
  engine::MenuItemImage* close = engine::MenuItemImage::create(
      kClosePicture, kClosePicture, [this](engine::Ref* sender) { onRankResultClose(sender); });
  // Without the button the layer can still be closed with the Back key.
  if (close) {
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(sizes.bodyWidth - kCloseInset, bodyHeight - kCloseInset);
    menu->addChild(close);
  } else {
    engine::log("ChallengeResultRankLayer: no picture %s, no close button", kClosePicture);
  }

  if (rose) {
    engine::ColorLayer* strip = engine::ColorLayer::create(kRiseStrip, sizes.bodyWidth, kRiseStripHeight);
    strip->setPosition(0, kRiseStripY);
    body->addChild(strip, 0);
    char text[64];
    std::snprintf(text, sizeof text, kRiseFormat, improveRank);
    engine::Label* rise = engine::Label::createWithSystemFont(text, kFontName, kRiseFontSize, engine::Size::ZERO,
                                                              engine::TextHAlignment::Center);
    rise->setTextColor(kRiseColor);
    rise->setAnchorPoint(engine::Vec2(0.5f, 0));
    rise->setPosition(sizes.bodyWidth / 2 + kRiseTextShift, kRiseTextY);
    body->addChild(rise, kChildZ);
    // The text's centre is 16 right of the body's, so ending the arrow at half the remaining width
    // keeps a gap of 16. In the 624 body a text 168 wide starts at 244 and the arrow ends at 228.
    addPicture(kLogName, body, kArrowPicture, engine::Vec2(1, 0),
               engine::Vec2((sizes.bodyWidth - rise->getContentSize().width) / 2, kRiseArrowY), kChildZ);
  }

  // Made last: creating the table builds its rows, which read everything above.
  tableView = engine::TableView::create(this, engine::Size(sizes.cellWidth, tableHeight));
  tableView->setDirection(engine::TableView::Direction::Vertical);
  const float bodyBottom = height / 2 - bodyHeight / 2;
  // The table is 32 wider than the body and overhangs it by 16 on both sides. The user's band is
  // inset by the same 16, so it covers the body's width exactly: 656 - 32 = 624.
  tableView->setPosition(width / 2 - sizes.bodyWidth / 2 - kBandInset, bodyBottom + (rose ? kTableRaiseWithRise : 0));
  addChild(tableView, kChildZ);
  return true;
}

ssize_t ChallengeResultRankLayer::numberOfCellsInTableView(engine::TableView*) { return 1; }

// The cell is as high as the rows together, so 100 rows make it 8000 high and the table scrolls
// within it.
engine::Size ChallengeResultRankLayer::tableCellSizeForIndex(engine::TableView*, ssize_t) {
  return {layout().cellWidth, kRowHeight * static_cast<float>(rowCount())};
}

engine::TableViewCell* ChallengeResultRankLayer::tableCellAtIndex(engine::TableView* table, ssize_t) {
  // The one cell holds every row: a reused cell is still right.
  if (engine::TableViewCell* reused = table->dequeueCell()) return reused;
  engine::TableViewCell* cell = engine::TableViewCell::create();
  rowContainer = engine::Node::create();
  rowContainer->setPosition(0, 0);
  cell->addChild(rowContainer, kChildZ);
  buildRows();
  return cell;
}

// The user's row is searched for first, because the starting place and shown rank of the other
// rows depend on its index. With no match the index stays -1 and the rows are built in their final
// places.
void ChallengeResultRankLayer::buildRows() {
  // Nobody is logged in below 1; of several matching rows the first is the user's.
  const int user = PlatformUtils::getInstance()->getUserId();
  long own = -1;
  for (long i = 0; user >= 1 && own < 0 && i < rowCount(); ++i) {
    if (rowAt(rankArr, i)->userId == user) own = i;
  }
  for (long i = 0; i < rowCount(); ++i) buildRow(i, own);
}

void ChallengeResultRankLayer::buildRow(long row, long ownIndex) {
  const ResultRankLayout& sizes = layout();
  const RankChallengeBook& record = *rowAt(rankArr, row);
  const long rows = rowCount();
  const int rank = shownRank(row, record.rank, ownIndex, improveRank, rows);

  engine::Node* node = engine::Node::create();
  node->setPosition(0, startY(row, ownIndex, improveRank, rows));
  // The rank shown before the climb is the z-order. With consecutive ranks the user's row has a
  // higher one than the rows it overtakes, so it is drawn over them while passing. The tag is the
  // row index that startImproveAction and changeRank look up.
  rowContainer->addChild(node, rank, static_cast<int>(row));
  if (row == ownIndex) {
    ownRowIndex = row;
    ownRowNode = node;
    engine::ColorLayer* band = engine::ColorLayer::create(kOwnBand, sizes.cellWidth - 2 * kBandInset, kRowHeight);
    band->setPosition(kBandInset, 0);
    node->addChild(band);
  }
  addRankIndexIco(rank, node);

  const std::string avatarSize =
      std::to_string(static_cast<int>(kAvatarSize)) + "x" + std::to_string(static_cast<int>(kAvatarSize));
  if (SpriteWeb* avatar = addAvatar(kLogName, node, record.portrait, avatarSize, engine::Vec2(0.5f, 0.5f),
                                    engine::Vec2(sizes.avatarX, kRowMiddle))) {
    avatar->setScale(sizes.avatarScale);
  }

  // The width limit keeps room for the score. In the wide layout a name ends by 208 + 255 = 463
  // and the score's right edge is at 616, which leaves 153 between them.
  engine::Label* nickname = engine::Label::createWithSystemFont(
      fitTextToWidth(record.nickname, sizes.nicknameWidth, sizes.nicknameFontSize), kFontName, sizes.nicknameFontSize,
      engine::Size::ZERO, engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  nickname->setTextColor(kNicknameColor);
  nickname->setAnchorPoint(engine::Vec2(0, 0.5f));
  nickname->setPosition(sizes.nicknameX, kRowMiddle);
  node->addChild(nickname);

  engine::Label* score = engine::Label::createWithBitmapFont(
      kScoreFont, insertThousandsSeparators(std::to_string(record.score)), engine::TextHAlignment::Right);
  // The score is the last part of the row, so returning here leaves the badge, avatar and nickname
  // in place. A part added after it would be lost too.
  if (!score) {
    engine::log("ChallengeResultRankLayer: no font %s, row without score", kScoreFont);
    return;
  }
  score->setBitmapFontSize(sizes.scoreFontSize);
  score->setAnchorPoint(engine::Vec2(1, 0.5f));
  score->setColor(kScoreColor);
  score->setPosition(sizes.cellWidth - sizes.scoreRightInset, kRowMiddle);
  node->addChild(score);
}

// Runs once when a row is built and again at each pass, so it first removes the old badge and
// frame by their tags; otherwise the new ones would pile up on them.
void ChallengeResultRankLayer::addRankIndexIco(int rank, engine::Node* rowNode) {
  const ResultRankLayout& sizes = layout();
  rowNode->removeChildByTag(kBadgeTag);
  rowNode->removeChildByTag(kFrameTag);
  const engine::Vec2 badgeAt(sizes.badgeX, kRowMiddle);

  // A row without a rank (0 or less) shows no badge.
  if (rank >= 1 && rank <= 3) {
    if (engine::Node* crown = addPicture(kLogName, rowNode, "icon_ranking_crown_" + std::to_string(rank) + ".png",
                                         engine::Vec2(0.5f, 0.5f), badgeAt, kBadgeTag, kBadgeTag)) {
      crown->setScale(sizes.avatarScale);
    }
  } else if (rank >= 4) {
    if (engine::Label* number =
            engine::Label::createWithBitmapFont(kNumberFont, std::to_string(rank), engine::TextHAlignment::Center)) {
      number->setBitmapFontSize(sizes.rankFontSize);
      number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      number->setColor(kRankColor);
      number->setPosition(badgeAt);
      rowNode->addChild(number, kBadgeTag, kBadgeTag);
    }
  }

  // Frames 1 to 3 go with the crowns and frame 4 serves every other rank, including 0 or less.
  // Rank 2 gets crown 2 and frame 2, rank 17 a number and frame 4, rank 0 just frame 4.
  const int frame = rank >= 1 && rank <= 3 ? rank : 4;
  if (engine::Node* ring =
          addPicture(kLogName, rowNode, "icon_ranking_avatar_frame_" + std::to_string(frame) + ".png",
                     engine::Vec2(0.5f, 0.5f), engine::Vec2(sizes.avatarX, kRowMiddle), kFrameTag, kFrameTag)) {
    ring->setScale(sizes.avatarScale);
  }
}

// Needs the rows as buildRow left them, since the climb starts from the node's current y. Nothing
// happens when the user is not in the list. Without a rise no row is overtaken, and the user's row
// swells and shrinks back in its place.
void ChallengeResultRankLayer::startImproveAction() {
  if (!ownRowNode) return;
  const ResultRankLayout& sizes = layout();
  const long rows = rowCount();
  const long own = ownRowIndex;
  const long last = lastOvertakenRow(own, improveRank, rows);
  const long overtaken = last - own;
  const float fromY = ownRowNode->getPositionY();
  const float toY = static_cast<float>(rows - own - 1) * kRowHeight;

  // The shifts take back half of the width that scaling adds to the band: 624 * 0.1 / 2 = 31.2 and
  // 624 * 0.07 / 2 = 21.84 in the wide layout. Passing 3 rows takes 0.1 + 0.05 + 0.6 + 0.1 = 0.85
  // s in total.
  ownRowNode->runAction(engine::Sequence::create({
      engine::Parallel::create({engine::ScaleTo::create(kEnlargeSeconds, kEnlargedScale),
                                engine::MoveTo::create(kEnlargeSeconds, engine::Vec2(sizes.climbShiftFirst, fromY))}),
      engine::Parallel::create({engine::ScaleTo::create(kSettleSeconds, kSettledScale),
                                engine::MoveTo::create(kSettleSeconds, engine::Vec2(sizes.climbShiftSecond, fromY))}),
      engine::MoveTo::create(kClimbSecondsPerPlace * static_cast<float>(overtaken),
                             engine::Vec2(sizes.climbShiftSecond, toY)),
      engine::Parallel::create({engine::ScaleTo::create(kReturnSeconds, 1.0f),
                                engine::MoveTo::create(kReturnSeconds, engine::Vec2(0, toY))}),
  }));

  // From the row just above the user's old place upward, 0.2 s apart.
  for (long j = last; j > own; --j) {
    engine::Node* node = rowContainer->getChildByTag(static_cast<int>(j));
    if (!node) continue;
    const float passed = static_cast<float>(last - j);
    const float place = static_cast<float>(rows - j - 1) * kRowHeight;
    // The first overtaken row moves from 0.15 s to 0.35 s, just as the user's row climbs through
    // the same place. At 0.25 s both are half a place up, and the badges change there, while the
    // rows cover each other.
    node->runAction(engine::Sequence::create({
        engine::Delay::create(kFirstPassDelay + kClimbSecondsPerPlace * passed),
        engine::MoveTo::create(kHalfStepSeconds, engine::Vec2(0, place + kRowHeight / 2)),
        engine::CallWithNode::create([this](engine::Node* passedRow) { changeRank(passedRow); }),
        engine::MoveTo::create(kHalfStepSeconds, engine::Vec2(0, place)),
    }));
  }
}

// With the user rising from 4th to 2nd, passing the row ranked 4 gives that row 4 and the user 3;
// passing the row ranked 3 gives 3 and 2. The user's badge thus ends at its new rank when the
// ranks are consecutive.
void ChallengeResultRankLayer::changeRank(engine::Node* rowNode) {
  const RankChallengeBook* record = rowAt(rankArr, rowNode->getTag());
  if (!record || !ownRowNode) return;
  addRankIndexIco(record->rank, rowNode);
  addRankIndexIco(rankWithin(int64_t{record->rank} - 1), ownRowNode);
}

bool ChallengeResultRankLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ChallengeResultRankLayer::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back) return;
  // Stops the event so that the same key press does not also act on listeners behind this layer.
  // Other keys are left to travel on.
  event->stopPropagation();
  onRankResultClose(nullptr);
}

// Serves both the button and the Back key and does not use the sender, which is null for the key.
// The rows' actions are stopped first because their callbacks use this layer's array and the
// user's node.
void ChallengeResultRankLayer::onRankResultClose(engine::Ref*) {
  if (rowContainer) {
    for (engine::Node* row : rowContainer->getChildren()) row->stopAllActions();
  }
  if (tableView) tableView->stopAllActions();
  // Removal may drop the last reference to the layer, so it must stay the final statement, with no
  // member used after it.
  removeFromParentAndCleanup(true);
}
