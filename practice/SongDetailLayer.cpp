/*
 * Builds and runs the page of one song: favourite mark, challenge props, start and exercise
 * buttons, and a ranking with two lists. createLayer runs init, stores the song and then lets
 * initBaseUI build the nodes; after that the handle methods bring in tickets, coins, favourite
 * state and ranking rows. Props, ticket and cost are read from ChallengeManager whenever needed,
 * so the page keeps no copy of them. Ranking rows go from handleRank into two held lists, and
 * showRankList copies one of these into shownRows, which the table callbacks read. Starting,
 * leaving, exercising and changing the favourite are passed to the delegate.
 */
#include "practice/SongDetailLayer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/AddPicture.h"
#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeSongListLayer.h"
#include "challenge/ChallengeToolDescribePopUpLayer.h"
#include "challenge/RankChallengeBook.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/RetainAncestors.h"
#include "music/CategorySong.h"
#include "practice/ChallengeCoinRules.h"
#include "practice/ScoreText.h"

namespace {

// The framed window.
constexpr float kWindowArtHeight = 956;
// The window, the ranking title, the table and its rows share this width or the narrow one, so
// they have to change together.
constexpr float kWindowWidthWide = 624;
constexpr float kWindowWidthNarrow = 528;
constexpr float kWindowDrop = 30;
constexpr float kUpperCapRise = 480;
constexpr float kLowerCapDrop = 540;
constexpr int kWindowZ = 101;
// The top bar, above the window.
constexpr float kBarDrop = 64;
constexpr float kBackX = 24;
constexpr float kTicketIconShift = -8;
constexpr float kTicketLabelShift = 12;
constexpr float kCoinRightInset = 16;
constexpr float kCoinIconX = 24;
constexpr float kCoinLabelGap = 32;  // the label's centre right of the icon area while it is narrow
// Up to this width the label's centre is fixed; a wider text grows to the right. At exactly 64
// both ways of placing it agree, since half of 64 is the gap of 32.
constexpr float kCoinLabelNarrowest = 64;
constexpr int kBarZ = 3901;
// Inside the window, from its top (distances scaled by f).
constexpr float kSubscribeDrop = 28;
constexpr float kTitleDrop = 38;
constexpr float kLevelDrop = 102;
constexpr float kToolsIntroDrop = 134;
constexpr float kToolsIntroInset = 90;
constexpr float kPropButtonDrop = 166;
constexpr float kPropMarkDrop = 260;
constexpr float kPropLabelDrop = 258;
// With the spacing of 112, four slots lie at -168, -56, 56 and 168 from the window's middle, which
// centres the row. Another number of slots or another spacing needs a new first shift.
constexpr float kPropFirstShift = -168;
constexpr float kPropSpacing = 112;
constexpr float kPriceLabelShift = -8;
constexpr float kStartDrop = 300;
constexpr float kExerciseDrop = 430;
// The ranking part.
constexpr float kRankingDrop = 566;
constexpr float kRankingTitleHeight = 56;
constexpr float kTabInset = 16;
constexpr float kTableHeight = 333;
constexpr float kEmptyTextY = 25;
constexpr float kEmptyStartY = 124;
constexpr engine::Size kEmptyTextBox{256, 440};
// One ranking row.
constexpr float kRowMiddle = 40;
constexpr float kRankMarkX = 60;
constexpr float kAvatarX = 140;
constexpr float kNameX = 192;
constexpr float kScoreRightInset = 32;
constexpr float kRankFontSize = 40;
constexpr float kScoreFontSize = 40;
constexpr float kNameFontWide = 32;
constexpr float kNameFontNarrow = 27;
constexpr float kNameWidthWide = 255;
constexpr float kNameWidthNarrow = 205;
constexpr int kRowZ = 101;
// The around-me list brings the user's row to the 4th of 6 rows in view,
// or the last row to the bottom when the user is among the last rows.
constexpr int kOwnRowFirstScrolled = 4;
constexpr int kOwnRowPlace = 3;
constexpr int kLastRowPlace = 6;

constexpr float kTitleFontSize = 48;
constexpr float kBarFontSize = 28;
constexpr float kPropFontSize = 20;
constexpr float kEmptyFontSize = 32;
constexpr engine::Color4B kDimmer{0, 0, 0, 120};
constexpr engine::Color4B kTicketColor{251, 232, 209, 255};
constexpr engine::Color4B kCoinColor{255, 217, 0, 255};
constexpr engine::Color4B kTitleColor{60, 34, 1, 255};
constexpr engine::Color4B kPriceColor{236, 212, 188, 255};
constexpr engine::Color4B kQuantityColor{255, 255, 255, 255};
constexpr engine::Color4B kEmptyColor{153, 100, 9, 255};
constexpr engine::Color4B kNameColor{153, 100, 0, 255};
constexpr engine::Color3B kScoreColor{153, 100, 0};
constexpr engine::Color3B kRankColor{121, 79, 42};

constexpr const char* kFont = "Arial";
constexpr const char* kEmptyRankingText = "还没有挑战记录\n快开始挑战吧";
// The props' own pictures in slot order, the ones their description shows.
constexpr const auto& kPropPictures = ChallengeToolDescribePopUpLayer::kLocalPictures;
// The slot loops index the pictures by slot number, so a differing count must stop the build
// rather than read past the end.
static_assert(std::size(kPropPictures) == SongDetailLayer::kPropSlots);

// The name pictures left out are logged under.
constexpr const char* kLogName = "SongDetailLayer";

// The same picture serves as normal and pressed image. A missing picture gives null, which callers
// may store as it is: addToMenu and showNode both accept null, so the page works on without that
// button.
engine::MenuItem* makeButton(const std::string& picture, const engine::Vec2& anchor, const engine::Vec2& position,
                             const engine::MenuCallback& callback) {
  engine::MenuItemImage* button = engine::MenuItemImage::create(picture, picture, callback);
  if (!button) {
    engine::log("SongDetailLayer: no picture %s, no button", picture.c_str());
    return nullptr;
  }
  button->setAnchorPoint(anchor);
  button->setPosition(position);
  return button;
}

void addToMenu(engine::Menu* menu, engine::MenuItem* item) {
  if (item) menu->addChild(item);
}

// Null is accepted because buttons and pictures can be absent and table lookups by tag can find
// nothing.
void showNode(engine::Node* node, bool shown) {
  if (node) node->setVisible(shown);
}

// Null for an element of another type. The index must lie within the array.
const RankChallengeBook* rowAt(const engine::RefArray* rows, long i) {
  return dynamic_cast<const RankChallengeBook*>(rows->at(i));
}

// The first row that is the user's; none while nobody is logged in.
long ownRowIndex(const engine::RefArray* rows) {
  const int user = PlatformUtils::getInstance()->getUserId();
  // Without this test a row whose userId is 0 would count as the user's own whenever the id is 0.
  if (user < 1) return -1;
  for (long i = 0; i < rows->size(); ++i) {
    const RankChallengeBook* row = rowAt(rows, i);
    if (row && row->userId == user) return i;
  }
  return -1;
}

// Keeps only ranking rows, so nothing else is ever read as one.
void copyRows(engine::RefArray* into, const engine::RefArray* from) {
  // Clearing first makes a null source give an empty list. The two arrays must be different ones,
  // or the source would be emptied before it is read. The elements are shared with the source, not
  // cloned.
  into->clear();
  if (!from) return;
  for (engine::Ref* element : *from) {
    if (dynamic_cast<RankChallengeBook*>(element)) {
      into->pushBack(element);
    } else {
      engine::log("SongDetailLayer: an element that is no ranking row, skipped");
    }
  }
}

}  // namespace

// Gives null when there is no song or when either building step fails. The delegate is kept as a
// plain pointer and not retained here, so its owner has to keep it valid while the page can call
// it.
SongDetailLayer* SongDetailLayer::createLayer(SongDetailLayerDeleagte* delegate, CategorySong* song) {
  if (!song) {
    engine::log("SongDetailLayer: no song, no page");
    return nullptr;
  }
  auto* page = new SongDetailLayer;
  if (!page->init()) {
    delete page;
    return nullptr;
  }
  page->delegate = delegate;
  // Retained before initBaseUI, which reads the song's name, difficulty and favourite state. The
  // destructor releases it, also when initBaseUI fails and the page is deleted.
  song->retain();
  page->song = song;
  if (!page->initBaseUI()) {
    delete page;
    return nullptr;
  }
  // Handed to the autorelease pool only once building has succeeded; the failure paths above
  // delete the page directly, and a pool entry would then release it a second time.
  page->autorelease();
  page->report("ChallengeStartPage");
  return page;
}

// Lets go of the three arrays made in init and of the song retained in createLayer.
SongDetailLayer::~SongDetailLayer() {
  engine::log("%s, %d dealloc", __FUNCTION__, __LINE__);
  engine::releaseHeld(shownRows);
  engine::releaseHeld(rankList);
  engine::releaseHeld(aroundList);
  engine::releaseHeld(song);
}

bool SongDetailLayer::init() {
  if (!engine::Layer::init()) return false;
  edgeInset = PlatformUtils::getInstance()->getEdgeTB();
  const engine::Director& director = engine::Director::instance();
  visibleSize = director.getVisibleSize();
  visibleOrigin = director.getVisibleOrigin();
  narrow = visibleSize.width < kNarrowBelow;
  // The share of the window's full height that is left after the edge inset. An inset of 56 leaves
  // 900 of 956, about 0.94, so the distances inside the window shrink along with it.
  heightScale = (kWindowArtHeight - edgeInset) / kWindowArtHeight;
  // The arrays exist before the table is created, because the table's callbacks and copyRows use
  // them without a null test.
  shownRows = new engine::RefArray;
  rankList = new engine::RefArray;
  aroundList = new engine::RefArray;

  // The page's own onTouchBegan decides about each touch, so a hidden page does not claim it.
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  engine::KeyListener* keys = engine::KeyListener::create();
  keys->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { onKeyPressed(key, event); };
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  engine::EventDispatcher::instance().addListener(keys, this);
  return true;
}

// Needs the song and the sizes from init. The order inside matters: the coin label, the window and
// the prop slots must be there before refreshPropsShow runs, and the buttons join their menu only
// at the end.
bool SongDetailLayer::initBaseUI() {
  const float W = visibleSize.width;
  const float H = visibleSize.height;
  const float Ox = visibleOrigin.x;
  const float Oy = visibleOrigin.y;
  const float e = edgeInset;
  const float barY = H - kBarDrop - e;
  const float windowWidth = narrow ? kWindowWidthNarrow : kWindowWidthWide;

  addChild(engine::ColorLayer::create(kDimmer, W, H), 1);

  // The top bar: back, tickets, coins.
  engine::Menu* backMenu = engine::Menu::create();
  backMenu->setPosition(0, 0);
  addChild(backMenu, kWindowZ);
  backButton = makeButton("btn_back_challenge.png", engine::Vec2(0, 0.5f), engine::Vec2(Ox + kBackX, Oy + barY),
                          [this](engine::Ref* sender) { onBack(sender); });
  addToMenu(backMenu, backButton);

  addPicture(kLogName, this, "icon_challenge_ticket.png", engine::Vec2(0.5f, 0.5f),
             engine::Vec2(W / 2 + kTicketIconShift, barY), kBarZ);
  // Starts empty; handleTickets writes the number. It needs no picture, so it is there even when
  // the ticket icon is missing.
  ticketLabel = engine::Label::createWithSystemFont("", engine::Label::defaultFontName, kBarFontSize);
  ticketLabel->setTextColor(kTicketColor);
  ticketLabel->setPosition(W / 2 + kTicketLabelShift, barY);
  addChild(ticketLabel, kBarZ);

  coinDisplay = addPicture(kLogName, this, "bg_songs_lanbei.png", engine::Vec2(1, 0.5f),
                           engine::Vec2(Ox + W - kCoinRightInset, Oy + barY), kBarZ);
  // Icon and label are children of the coin background, so their positions are relative to it.
  // Without the background both stay out, and handleLanBei then finds no label and returns. The
  // label gets its place there too, since that depends on the width of its text.
  if (coinDisplay) {
    const float middle = coinDisplay->getContentSize().height / 2;
    coinIcon = addPicture(kLogName, coinDisplay, "icon_songs_lanbei.png", engine::Vec2(0, 0.5f),
                          engine::Vec2(kCoinIconX, middle));
    coinLabel = engine::Label::createWithSystemFont("", kFont, kBarFontSize);
    coinLabel->setTextColor(kCoinColor);
    coinLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    coinDisplay->addChild(coinLabel);
  }

  // The window and its caps.
  // Without its picture the window is an empty frame of the same size, so
  // everything in it still works.
  const engine::Size windowSize(windowWidth, kWindowArtHeight - e);
  window_ = engine::Sprite::create("bg_window.png", engine::Rect(engine::Vec2::ZERO, windowSize));
  if (!window_) {
    engine::log("SongDetailLayer: no picture bg_window.png, an empty window");
    window_ = engine::Node::create();
    window_->setContentSize(windowSize);
  }
  window_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // Half the inset goes into the centre because the height already lost the whole inset. The
  // bottom edge thus stays at H / 2 - 508 while the top comes down by the full inset: with 40 the
  // height is 916, the centre H / 2 - 50 and the top H / 2 + 408 instead of 448. The upper cap
  // therefore subtracts the inset and the lower cap does not.
  window_->setPosition(W / 2, H / 2 - kWindowDrop - e / 2);
  // The tag is what refreshPropsShow looks for before it touches anything in the window.
  addChild(window_, kWindowZ, kWindowTag);
  addPicture(kLogName, this, narrow ? "bg_window_up_s.png" : "bg_window_up.png", engine::Vec2(0.5f, 0.5f),
             engine::Vec2(W / 2, H / 2 + kUpperCapRise - e), kWindowZ);
  addPicture(kLogName, this, narrow ? "bg_window_down_s.png" : "bg_window_down.png", engine::Vec2(0.5f, 0.5f),
             engine::Vec2(W / 2, H / 2 - kLowerCapDrop), kWindowZ);

  // From here on positions are in the window's own space, with y counted up from its bottom edge;
  // a distance from the top is subtracted from h.
  const float w = window_->getContentSize().width;
  const float h = window_->getContentSize().height;
  // Turns a member handler into a menu callback. The returned lambda copies the page pointer and
  // the handler, so it does not depend on this local helper after initBaseUI has returned.
  const auto onButton = [this](void (SongDetailLayer::*handler)(engine::Ref*)) {
    return [this, handler](engine::Ref* sender) { (this->*handler)(sender); };
  };

  // Favourite, title, difficulty, props description.
  subscribeOffButton = makeButton("btn_songs_unsubscribe.png", engine::Vec2(0, 1),
                                  engine::Vec2(w, h - scaled(kSubscribeDrop)), onButton(&SongDetailLayer::onSubscribe));
  subscribeOnButton = makeButton("btn_songs_subscribe.png", engine::Vec2(0, 1),
                                 engine::Vec2(w, h - scaled(kSubscribeDrop)), onButton(&SongDetailLayer::onSubscribe));
  // Both favourite buttons lie at the same place and exactly one is meant to show: the unsubscribe
  // one for a favourite above 0, the other below 1. handleSubscribe swaps them later.
  showNode(subscribeOffButton, song->favorite > 0);
  showNode(subscribeOnButton, song->favorite < 1);

  engine::Label* title = engine::Label::createWithSystemFont(song->name, kFont, kTitleFontSize);
  title->setTextColor(kTitleColor);
  title->setAnchorPoint(engine::Vec2(0.5f, 1));
  title->setPosition(w / 2, h - scaled(kTitleDrop));
  window_->addChild(title);
  addPicture(kLogName, window_, ChallengeSongListLayer::difficultyPicture(song->difficulty), engine::Vec2(0.5f, 1),
             engine::Vec2(w / 2, h - scaled(kLevelDrop)));

  toolsIntroButton = makeButton("btn_tool_describe.png", engine::Vec2(0.5f, 0.5f),
                                engine::Vec2(w - kToolsIntroInset, h - scaled(kToolsIntroDrop)),
                                onButton(&SongDetailLayer::onToolsIntro));

  // The four prop slots; their buttons wait for refreshPropBtnImages.
  engine::Menu* propMenu = engine::Menu::create();
  // At the origin the menu's space is the window's, so buttons and marks can use the same x and
  // the same drops.
  propMenu->setPosition(0, 0);
  for (int i = 0; i < kPropSlots; ++i) {
    // In the wide window, 624 across, the slots come to x = 144, 256, 368 and 480; in the narrow
    // one, 528 across, to 96, 208, 320 and 432.
    const float x = w / 2 + kPropFirstShift + kPropSpacing * static_cast<float>(i);
    engine::MenuItem* button =
        makeButton(kPropPictures[i], engine::Vec2(0.5f, 1), engine::Vec2(x, h - scaled(kPropButtonDrop)),
                   [this](engine::Ref* sender) { onToolTouched(sender); });
    if (button) {
      // The tag carries the slot number: onToolTouched subtracts kPropButtonTag to get it back,
      // and propButton adds it to find the button. A slot whose button is missing still gets its
      // marks and labels below.
      button->setTag(kPropButtonTag + i);
      button->setVisible(false);
      propMenu->addChild(button);
    }
    // The three marks share one spot, as at most one of them shows at a time; refreshPropsShow
    // chooses which.
    const engine::Vec2 markAt(x, h - scaled(kPropMarkDrop));
    addPicture(kLogName, window_, "icon_tools_price.png", engine::Vec2(0.5f, 0), markAt, 0, kPriceIconTag + i);
    addPicture(kLogName, window_, "icon_tools_quantity.png", engine::Vec2(0.5f, 0), markAt, 0, kQuantityIconTag + i);
    addPicture(kLogName, window_, "icon_tools_chosen.png", engine::Vec2(0.5f, 0), markAt, 0, kChosenMarkTag + i);

    engine::Label* price = engine::Label::createWithSystemFont("", engine::Label::defaultFontName, kPropFontSize);
    price->setTextColor(kPriceColor);
    price->setAnchorPoint(engine::Vec2(0.5f, 0));
    price->setPosition(x + kPriceLabelShift, h - scaled(kPropLabelDrop));
    window_->addChild(price, 0, kPriceLabelTag + i);
    engine::Label* quantity = engine::Label::createWithSystemFont("x0", engine::Label::defaultFontName, kPropFontSize);
    quantity->setTextColor(kQuantityColor);
    quantity->setAnchorPoint(engine::Vec2(0.5f, 0));
    quantity->setPosition(x, h - scaled(kPropLabelDrop));
    window_->addChild(quantity, 0, kQuantityLabelTag + i);
  }
  // Hides the marks and labels that do not apply, which were all created visible, and fills the
  // coin label. It has to follow the loop and the adding of the window, or it would find nothing
  // to set.
  refreshPropsShow();

  startButton = makeButton("btn_songs_challenge_start.png", engine::Vec2(0.5f, 1),
                           engine::Vec2(w / 2, h - scaled(kStartDrop)), onButton(&SongDetailLayer::onStartChallenge));
  exerciseButton = makeButton("btn_songs_training.png", engine::Vec2(0.5f, 1),
                              engine::Vec2(w / 2, h - scaled(kExerciseDrop)), onButton(&SongDetailLayer::onExercise));

  // The ranking: title, tabs, table, and the empty state.
  const float rankingTop = h - scaled(kRankingDrop);
  if (engine::NineSliceSprite* rankingTitle = engine::NineSliceSprite::create("pic_ranking_title.png")) {
    rankingTitle->setPreferredSize(engine::Size(windowWidth, kRankingTitleHeight));
    rankingTitle->setAnchorPoint(engine::Vec2(0.5f, 1));
    rankingTitle->setPosition(w / 2, rankingTop);
    window_->addChild(rankingTitle, kWindowZ);
  } else {
    engine::log("SongDetailLayer: no picture pic_ranking_title.png, left out");
  }
  userTabButton = makeButton("btn_show_rank_user.png", engine::Vec2(1, 1), engine::Vec2(w - kTabInset, rankingTop),
                             onButton(&SongDetailLayer::onShowRank));
  topTabButton = makeButton("btn_show_rank_top.png", engine::Vec2(1, 1), engine::Vec2(w - kTabInset, rankingTop),
                            onButton(&SongDetailLayer::onShowRank));
  // Both tabs lie at the same place and each offers the list that is not in view, so the page
  // begins with the button for the user's own surroundings.
  showNode(topTabButton, false);

  tableView = engine::TableView::create(this, engine::Size(windowWidth, scaled(kTableHeight)));
  tableView->setDirection(engine::TableView::Direction::Vertical);
  tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  tableView->setDelegate(this);
  tableView->setPosition(0, 0);
  // Hidden until showRankList has rows to show; until then the empty text and its start button
  // fill the space.
  tableView->setVisible(false);
  window_->addChild(tableView, kWindowZ);

  emptyText = engine::Label::createWithSystemFont(kEmptyRankingText, kFont, kEmptyFontSize, kEmptyTextBox,
                                                  engine::TextHAlignment::Center, engine::TextVAlignment::Center);
  emptyText->setTextColor(kEmptyColor);
  emptyText->setAnchorPoint(engine::Vec2(0.5f, 0));
  emptyText->setPosition(w / 2, scaled(kEmptyTextY));
  window_->addChild(emptyText, kWindowZ);
  emptyStartButton =
      makeButton("btn_start_challenge_tips.png", engine::Vec2(0.5f, 0), engine::Vec2(w / 2, scaled(kEmptyStartY)),
                 onButton(&SongDetailLayer::onStartChallenge));

  // The menus last, above what they cover.
  window_->addChild(propMenu, kPropMenuTag, kPropMenuTag);
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  // Buttons whose picture was missing are null here and are skipped by addToMenu.
  for (engine::MenuItem* item : {subscribeOffButton, subscribeOnButton, toolsIntroButton, startButton, exerciseButton,
                                 userTabButton, topTabButton, emptyStartButton}) {
    addToMenu(menu, item);
  }
  window_->addChild(menu, kWindowZ);
  return true;
}

// ---- tickets, coins, favourite

void SongDetailLayer::handleTickets(int ticket, int) { ticketLabel->setString(std::to_string(ticket)); }

// Shows what is left of the user's coins once the chosen props are counted, so it runs after each
// change of props through refreshPropsShow as well as for new coin numbers. While the page itself
// is hidden it changes nothing, and the number has to be refreshed once the page shows again.
void SongDetailLayer::handleLanBei() {
  if (!isVisible() || !coinLabel) return;
  const int64_t coins = PlatformUtils::getInstance()->getUserCoin();
  const int64_t chosen = ChallengeManager::getInstance()->totalCostOfTools();
  coinLabel->setString(std::to_string(coinsLeftAfterProps(coins, chosen)));
  const float iconWidth = coinIcon ? coinIcon->getContentSize().width : 0;
  const float labelWidth = coinLabel->getContentSize().width;
  // With an icon 40 wide, a text of 50 is centred at 40 + 24 + 32 = 96. A text of 100 is centred
  // at 40 + 24 + 50 = 114, so its left edge stays at 64, clear of the icon. The width must be read
  // after the new text is set.
  const float x = labelWidth <= kCoinLabelNarrowest ? iconWidth + kCoinIconX + kCoinLabelGap
                                                    : iconWidth + kCoinIconX + labelWidth / 2;
  // coinDisplay needs no test of its own: the label is only ever made when the background exists.
  coinLabel->setPosition(x, coinDisplay->getContentSize().height / 2);
}

// Writes the state into the song object itself, so others holding the same song see it too.
// onSubscribe relies on it for its next request.
void SongDetailLayer::handleSubscribe(bool on) {
  song->favorite = on ? 1 : 0;
  showNode(subscribeOffButton, on);
  showNode(subscribeOnButton, !on);
}

// ---- props

ChallengePropData* SongDetailLayer::propAt(long slot) const {
  // Read anew at each call, so a replaced set of props is picked up. Null comes back for no props,
  // for a slot below 0 or past the end, and for an element of another type; a tag below
  // kPropButtonTag would give such a negative slot.
  const engine::RefArray* props = ChallengeManager::getInstance()->props;
  if (!props || slot < 0 || slot >= props->size()) return nullptr;
  return dynamic_cast<ChallengePropData*>(props->at(slot));
}

// Null before the window or the prop menu is in place, and for a slot whose button had no picture.
engine::MenuItem* SongDetailLayer::propButton(int slot) const {
  engine::Node* propMenu = window_ ? window_->getChildByTag(kPropMenuTag) : nullptr;
  return propMenu ? dynamic_cast<engine::MenuItem*>(propMenu->getChildByTag(kPropButtonTag + slot)) : nullptr;
}

// Gives each slot button the picture of the prop now in that slot and makes it visible. To be
// called once the props have arrived; until then the buttons stay hidden, as built.
void SongDetailLayer::refreshPropBtnImages() {
  for (int i = 0; i < kPropSlots; ++i) {
    auto* button = dynamic_cast<engine::MenuItemSprite*>(propButton(i));
    if (!button) continue;
    const ChallengePropData* prop = propAt(i);
    // A later offer with fewer props leaves no stale button behind.
    if (!prop) {
      button->setVisible(false);
      continue;
    }
    // Fresh web sprites each time: a sprite still waiting is never asked again.
    SpriteWeb* normal = SpriteWeb::spriteWithFile(kPropPictures[i]);
    SpriteWeb* selected = SpriteWeb::spriteWithFile(kPropPictures[i]);
    if (!normal || !selected) {
      engine::log("SongDetailLayer: no picture %s, prop %d not shown", kPropPictures[i], i);
      continue;
    }
    // Only the normal image is given the prop's web address, asked for at 120x120; the pressed
    // image keeps the local picture.
    normal->setImageWith(ServiceSettings::attachmentUrl(prop->icon, "120x120"), kPropPictures[i], kPropPictures[i]);
    button->setNormalImage(normal);
    button->setSelectedImage(selected);
    // Shown only after both images are set; the exits above leave it hidden or as it was.
    button->setVisible(true);
  }
}

// Redraws the marks, prices and counts of all slots from the manager's state, then the coins. It
// can be called at any time, as it returns at once when the window is not there.
void SongDetailLayer::refreshPropsShow() {
  if (!getChildByTag(kWindowTag)) return;
  ChallengeManager* manager = ChallengeManager::getInstance();
  for (int i = 0; i < kPropSlots; ++i) {
    const ChallengePropData* prop = propAt(i);
    // At most one of the three states holds. A prop turned on shows the chosen mark alone; one
    // that is off shows its price when the count is 0 and \"x2\" when the count is 2. An empty
    // slot has none of them and shows nothing.
    const bool on = prop && manager->isPropOnWith(prop);
    const bool priced = prop && !on && prop->count < 1;
    const bool owned = prop && !on && prop->count > 0;
    showNode(window_->getChildByTag(kChosenMarkTag + i), on);
    showNode(window_->getChildByTag(kPriceIconTag + i), priced);
    showNode(window_->getChildByTag(kQuantityIconTag + i), owned);
    auto* price = dynamic_cast<engine::Label*>(window_->getChildByTag(kPriceLabelTag + i));
    auto* quantity = dynamic_cast<engine::Label*>(window_->getChildByTag(kQuantityLabelTag + i));
    showNode(price, priced);
    showNode(quantity, owned);
    if (!prop) continue;
    if (price) price->setString(std::to_string(prop->price));
    if (quantity) quantity->setString("x" + std::to_string(prop->count));
  }
  // Turning a prop on or off changes the total cost, and with it the coins shown as left.
  handleLanBei();
}

void SongDetailLayer::onToolTouched(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::Node*>(sender);
  const ChallengePropData* prop = button ? propAt(button->getTag() - kPropButtonTag) : nullptr;
  // No prop behind the touched slot: only redraw, so that the slots match the present offer.
  if (!prop) {
    refreshPropsShow();
    return;
  }
  ChallengeManager* manager = ChallengeManager::getInstance();
  // Turning off comes before the coin check, so a chosen prop can be taken back however few coins
  // are left.
  if (manager->isPropOnWith(prop)) {
    report("ChallengeTools", prop->key.c_str());
    manager->turnOffProp(prop);
    refreshPropsShow();
    return;
  }
  const int64_t coins = PlatformUtils::getInstance()->getUserCoin();
  const int64_t chosen = manager->totalCostOfTools();
  // Judged from the coins, the cost of the props already chosen, and this prop's price and owned
  // count. A refusal changes neither the choice nor the display.
  if (!mayTurnOnProp(coins, chosen, prop->price, prop->count)) {
    report("ChallengeTools", prop->key.c_str());
    return;
  }
  manager->turnOnProp(prop);
  refreshPropsShow();
}

// ---- start

void SongDetailLayer::onStartChallenge(engine::Ref*) {
  // The delegate may take the page down during its call, so the guard is set up first and lasts
  // until the method returns.
  engine::RetainAncestors keep(this);
  ChallengeManager* manager = ChallengeManager::getInstance();
  // One active prop is enough for \"with\". The value goes only into the reports and does not
  // influence whether the challenge starts.
  const bool with = manager->lifeShieldOn || manager->comboShieldOn || manager->timePropOn || manager->comboBonusOn;
  const char* withValue = with ? "with" : "without";
  report("ChallengeStart", withValue);
  const int64_t coins = PlatformUtils::getInstance()->getUserCoin();
  // The last argument is false because the user has not agreed to the no-ticket offer yet; the
  // dialog's callback asks the same question with true.
  switch (decideChallengeStart(manager->ticket, manager->cost, coins, manager->totalCostOfTools(), false)) {
    case ChallengeStart::OfferNoTicket: {
      report("ChallengeStartLanbei", withValue);
      // Repeated touches must not stack dialogs: the one already open keeps its tag as a child of
      // the page.
      if (getChildByTag(kNoTicketTag)) return;  // already offered
      if (ChallengeStartTipsLayer* dialog = ChallengeStartTipsLayer::createLayer(
              ChallengeStartTipsLayer::kTitle, ChallengeStartTipsLayer::kSize, this)) {
        addChild(dialog, kNoTicketTag, kNoTicketTag);
      }
      return;
    }
    case ChallengeStart::Refused:
      return;
    case ChallengeStart::Start:
      report("ChallengePlayPage");
      if (delegate) delegate->onSongDetailStartChallenge();
      return;
  }
}

void SongDetailLayer::onChallengeStartTipsLayerStart() {
  engine::RetainAncestors keep(this);
  ChallengeManager* manager = ChallengeManager::getInstance();
  const int64_t coins = PlatformUtils::getInstance()->getUserCoin();
  // Asked again with fresh values, since ticket, coins or chosen props may have changed while the
  // dialog was open. When the answer is not Start, the dialog stays and nothing is begun.
  if (decideChallengeStart(manager->ticket, manager->cost, coins, manager->totalCostOfTools(), true) !=
      ChallengeStart::Start) {
    return;
  }
  // The dialog goes before the delegate is told, so it is not left on the page when the challenge
  // takes over or the page is shown again.
  removeChildByTag(kNoTicketTag, true);
  report("ChallengePlayPage");
  if (delegate) delegate->onSongDetailStartChallenge();
}

// ---- other buttons

void SongDetailLayer::onBack(engine::Ref*) {
  // Also reached from the back key with a null sender, so the sender must not be used here. The
  // delegate call is the last step, and nothing of the page is touched after it.
  if (delegate) delegate->onSongDetailBack();
}

void SongDetailLayer::onSubscribe(engine::Ref*) {
  engine::RetainAncestors keep(this);
  // Passes the state wanted, not the present one: a favourite of 0 asks for true. The song and the
  // buttons stay as they are until handleSubscribe brings the result.
  if (delegate) delegate->onSongDetailSubscribe(song->favorite < 1);
  report("ChallengeSubscribe");
}

void SongDetailLayer::onToolsIntro(engine::Ref*) {
  report("ChallengeTooltips");
  engine::RefArray* props = ChallengeManager::getInstance()->props;
  // With no props there is nothing to describe; the touch has been reported all the same.
  if (!props || props->empty()) return;
  // An earlier description is replaced rather than kept, so the new one shows the present props
  // and the tag belongs to one dialog.
  removeChildByTag(kToolDescribeTag, true);
  if (ChallengeToolDescribePopUpLayer* dialog = ChallengeToolDescribePopUpLayer::createLayerWithProps(
          ChallengeToolDescribePopUpLayer::kTitle, ChallengeToolDescribePopUpLayer::kSize, props)) {
    addChild(dialog, kToolDescribeTag, kToolDescribeTag);
  }
}

void SongDetailLayer::onExercise(engine::Ref*) {
  engine::RetainAncestors keep(this);
  if (delegate) delegate->onSongDetailExercise();
  report("ChallengeExercise");
}

// Being visible itself is not enough: below a hidden ancestor the page must not claim touches
// either.
bool SongDetailLayer::onTouchBegan(engine::Touch*, engine::Event*) { return isVisibleInTree(); }

// While shown the back key is the back button and goes no further, neither
// its press nor its release.
void SongDetailLayer::onKeyPressed(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back || !isVisibleInTree()) return;
  // The press is only held back; leaving waits for the release, so one stroke of the key leads
  // back once.
  event->stopPropagation();
}

void SongDetailLayer::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back || !isVisibleInTree()) return;
  // Stopped before onBack, as the delegate may remove the page in that call.
  event->stopPropagation();
  onBack(nullptr);
}

void SongDetailLayer::report(const char* event, const char* value) const {
  PlatformUtils::getInstance()->onUmengEvent(event, value);
}

// ---- ranking

void SongDetailLayer::handleRank(engine::RefArray* rank, engine::RefArray* aroundRank, bool showTop) {
  // Both lists are copied whichever is shown, so that onShowRank can switch without asking for
  // data again. A null list becomes an empty one.
  copyRows(rankList, rank);
  copyRows(aroundList, aroundRank);
  // Has to be set before showRankList, which chooses the list by it.
  showingTop = showTop;
  showNode(userTabButton, showTop);
  showNode(topTabButton, !showTop);
  showRankList();
}

// Switches between the two lists already held. The flag is flipped first, so the report and the
// buttons speak of the list now coming into view.
void SongDetailLayer::onShowRank(engine::Ref*) {
  showingTop = !showingTop;
  report(showingTop ? "ChallengeRankingTop" : "ChallengeRankingMine");
  showNode(userTabButton, showingTop);
  showNode(topTabButton, !showingTop);
  showRankList();
}

void SongDetailLayer::showRankList() {
  // The table reads only this third array, so filling the two held lists does not change rows
  // under it before its reload.
  copyRows(shownRows, showingTop ? rankList : aroundList);
  const bool empty = shownRows->empty();
  tableView->setVisible(!empty);
  showNode(emptyText, empty);
  showNode(emptyStartButton, empty);
  // An empty list needs neither reload nor scrolling, as the table is hidden; the empty text and
  // its start button show instead.
  if (empty) return;
  tableView->reloadData();
  if (showingTop) return;

  // Bring the user's row into view; near the top the reload's offset already shows it.
  const long own = ownRowIndex(shownRows);
  // Also ends here when the user is not in the list, as the index is then -1.
  if (own < kOwnRowFirstScrolled) return;
  const int rows = static_cast<int>(shownRows->size());
  const int index = static_cast<int>(own);
  // Of 20 rows, index 17 has only 3 from itself to the end, so the last row is aimed at and the
  // offset is 0. Taken by its own place with 6 rows in view, it would get an offset of one row
  // above 0, past the end of the list. Index 16 still goes by its own place and comes to 0 as
  // well.
  const bool amongLast = rows - index < kOwnRowFirstScrolled;
  const float offset =
      calculateTableCellOffsetByCellIdx(tableView->getViewSize().height, kRowHeight, rows, kRowsInView,
                                        amongLast ? rows - 1 : index, amongLast ? kLastRowPlace : kOwnRowPlace);
  tableView->setContentOffset(engine::Vec2(0, offset), false);
}

// Gives the vertical content offset for a top-down table; index counts from 0. For 20 rows, 6 in
// view, index 10 and place 3 it is -(3 + 20 - 10 - 6 - 1), or minus 6 row heights; for index 19
// and place 6 it is 0, the end of the list.
float SongDetailLayer::calculateTableCellOffsetByCellIdx(float viewHeight, float rowHeight, int rows, int rowsInView,
                                                         int index, int place) {
  const float content = static_cast<float>(rows) * rowHeight;
  if (content > viewHeight) return -static_cast<float>(place + rows - index - rowsInView - 1) * rowHeight;
  // Rows that do not fill the view are set against its top: 240 of content in a view of 333 gives
  // 93.
  return viewHeight - content;
}

ssize_t SongDetailLayer::numberOfCellsInTableView(engine::TableView*) { return shownRows->size(); }

engine::Size SongDetailLayer::tableCellSizeForIndex(engine::TableView*, ssize_t) {
  return {narrow ? kWindowWidthNarrow : kWindowWidthWide, kRowHeight};
}

engine::TableViewCell* SongDetailLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    // A reused cell still carries the nodes of its former row; left in place, they would show
    // through the new ones.
    cell->removeAllChildrenWithCleanup(true);
  } else {
    cell = engine::TableViewCell::create();
  }
  const RankChallengeBook* row = rowAt(shownRows, static_cast<long>(idx));
  // A blank cell rather than null, so the table still gets a cell for the index.
  if (!row) return cell;
  const float cellWidth = tableCellSizeForIndex(table, idx).width;

  // If the user were listed twice, only the first row would get the band. It is added before the
  // other nodes at the same z, as it is their background.
  if (static_cast<long>(idx) == ownRowIndex(shownRows)) {
    if (engine::NineSliceSprite* band = engine::NineSliceSprite::create("bg_ranking_mydata.png")) {
      band->setPreferredSize(engine::Size(cellWidth, kRowHeight));
      band->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      band->setPosition(cellWidth / 2, kRowMiddle);
      cell->addChild(band, kRowZ);
    } else {
      engine::log("SongDetailLayer: no picture bg_ranking_mydata.png, own row not marked");
    }
  }

  // A row without a rank (0 or less) has no mark and the plain frame.
  const engine::Vec2 markAt(kRankMarkX, kRowMiddle);
  // Rank 2 takes the picture icon_ranking_crown_2.png, rank 12 is written as a number, and rank 0
  // gets neither.
  if (row->rank >= 1 && row->rank <= 3) {
    addPicture(kLogName, cell, "icon_ranking_crown_" + std::to_string(row->rank) + ".png", engine::Vec2(0.5f, 0.5f),
               markAt, kRowZ);
  } else if (row->rank >= 4) {
    if (engine::Label* number = engine::Label::createWithBitmapFont("normal.fnt", std::to_string(row->rank),
                                                                    engine::TextHAlignment::Center)) {
      number->setBitmapFontSize(kRankFontSize);
      number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      number->setColor(kRankColor);
      number->setPosition(markAt);
      cell->addChild(number, kRowZ);
    }
  }

  addAvatar(kLogName, cell, row->portrait, "60x60", engine::Vec2(0.5f, 0.5f), engine::Vec2(kAvatarX, kRowMiddle),
            kRowZ);
  // Ranks 1 to 3 have frames of their own and the rest share number 4: rank 2 gives 2, rank 12
  // gives 4, and rank 0 gives 4 as well. The frame is added after the avatar so that it lies
  // around it.
  const int frame = row->rank >= 1 ? std::min(row->rank, 4) : 4;
  addPicture(kLogName, cell, "icon_ranking_avatar_frame_" + std::to_string(frame) + ".png", engine::Vec2(0.5f, 0.5f),
             engine::Vec2(kAvatarX, kRowMiddle), kRowZ);

  // The same size must serve for fitting the name and for drawing it, or the fitted text would not
  // match the width kept for it before the score.
  const float nameSize = narrow ? kNameFontNarrow : kNameFontWide;
  engine::Label* name = engine::Label::createWithSystemFont(
      fitTextToWidth(row->nickname, narrow ? kNameWidthNarrow : kNameWidthWide, nameSize), kFont, nameSize,
      engine::Size::ZERO, engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  name->setTextColor(kNameColor);
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(kNameX, kRowMiddle);
  cell->addChild(name, kRowZ);

  if (engine::Label* score = engine::Label::createWithBitmapFont(
          "condensed.fnt", insertThousandsSeparators(std::to_string(row->score)), engine::TextHAlignment::Right)) {
    score->setBitmapFontSize(kScoreFontSize);
    // Anchored at its right edge, so scores of any length end at the same x, 592 in the wide
    // window, and grow towards the name.
    score->setAnchorPoint(engine::Vec2(1, 0.5f));
    score->setColor(kScoreColor);
    score->setPosition(cellWidth - kScoreRightInset, kRowMiddle);
    cell->addChild(score, kRowZ);
  } else {
    engine::log("SongDetailLayer: no font condensed.fnt, row without score");
  }
  return cell;
}

// Rows do not react to touches; the table's delegate still has to provide the method.
void SongDetailLayer::tableCellTouched(engine::TableView*, engine::TableViewCell*) {}
