/*
 * Shows the period's songs in a table that is filled by one service request. createLayer builds
 * the panel with an empty table and then starts the request; a good answer refills `songs` and
 * reloads the table, which asks this layer for its rows. A failed answer, or one without songs,
 * shows a toast and closes the list. The close button, the back key and failures all go through
 * onClose, where closing_ lets only the first one act. A touched row is passed to the delegate and
 * leaves the list open.
 */
#include "challenge/ChallengeSongListLayer.h"

#include <cmath>
#include <cstdio>

#include "app/AddPicture.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/DataSongInfoTemp.h"
#include "challenge/JsonMember.h"
#include "challenge/PeriodDateText.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/base/RetainScope.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "practice/ScoreText.h"

namespace {

constexpr int kChildZ = 101;
constexpr float kPanelHeight = 848;
constexpr float kPanelInset = 48;  // the panel is this much narrower than the screen
constexpr float kTableHeight = 672;
constexpr float kNameX = 152;
constexpr float kNameFontSize = 32;
constexpr float kDateFontSize = 24;
constexpr float kAvatarScale = 0.75f;
constexpr const char* kFontName = "Arial";
constexpr const char* kDefaultDates = "5月6日 至 5月10日";
constexpr engine::Color4B kDimmer{0, 0, 0, 120};
constexpr engine::Color4B kTextColor{74, 27, 27, 255};
constexpr engine::Color4B kSeparator{74, 27, 27, 38};

// The name pictures left out are logged under.
constexpr const char* kLogName = "ChallengeSongListLayer";

}  // namespace

// Returns null when init fails or when the request fails during its start. In the second case the
// delegate's onChallengeSongListClose has already run before this returns, so a delegate must cope
// with a close for a list it never received. The delegate is therefore stored before the request
// starts.
ChallengeSongListLayer* ChallengeSongListLayer::createLayer(ChallengeSongListLayerDeleagte* delegate) {
  ChallengeSongListLayer* layer = engine::twoPhaseCreate(new ChallengeSongListLayer,
                                                         [](ChallengeSongListLayer* list) { return list->init(); });
  if (!layer) return nullptr;
  layer->delegate = delegate;
  layer->songs = new engine::RefArray;
  layer->initBaseUI();
  PlatformUtils::getInstance()->onUmengEvent("ChallengeSongsPage", "");

  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  char url[512];
  // Without a summary the request still goes out, with summaryId=0.
  std::snprintf(url, sizeof url, "%s%s?summaryId=%d", ServiceSettings::baseAddress().c_str(),
                "/song/challenge/songs", summary ? summary->id : 0);
  // Stored in the member before the start: isOwnAnswer compares URLs through it, and a failure
  // reported inside startGetRequest would otherwise be ignored and leave the list open.
  layer->request = new PFHTTPRequest(layer, kRequestTag);
  layer->request->setRequestCacheSeconds(1);
  // A host without the request method fails at once, inside the start: the
  // list has closed then and there is nothing to show.
  engine::RetainScope keep(layer);
  layer->request->startGetRequest(url, PFRequestCachePolicyDefault);
  // closing_ is read while `keep` still holds the layer; the reference is dropped only after the
  // result is worked out.
  return layer->closing_ ? nullptr : layer;
}

ChallengeSongListLayer::~ChallengeSongListLayer() {
  PFHTTPRequest::retire(request);
  engine::releaseHeld(songs);
}

// Sets up size and input only. visibleSize must be known before initBaseUI, which derives every
// width from it.
bool ChallengeSongListLayer::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  engine::KeyListener* keys = engine::KeyListener::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  engine::EventDispatcher::instance().addListener(keys, this);
  return true;
}

void ChallengeSongListLayer::initBaseUI() {
  const float width = visibleSize.width - kPanelInset;
  addChild(engine::ColorLayer::create(kDimmer, visibleSize.width, visibleSize.height), 1);

  // Held as a plain Node so that the picture and its fallback are used alike below. The fallback
  // gets the same size, which keeps the anchor and the children's positions valid.
  engine::Node* panel = engine::NineSliceSprite::create("bg_challenge_totalrank.png");
  if (panel) {
    static_cast<engine::NineSliceSprite*>(panel)->setPreferredSize(engine::Size(width, kPanelHeight));
  } else {
    engine::log("ChallengeSongListLayer: no picture bg_challenge_totalrank.png, a bare panel");
    panel = engine::Node::create();
    panel->setContentSize(engine::Size(width, kPanelHeight));
  }
  panel->setAnchorPoint(engine::Vec2(0.5f, 0));
  panel->setPosition(visibleSize.width / 2, 0);
  addChild(panel, 1);

  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  panel->addChild(menu, kChildZ);
  if (engine::MenuItemImage* close = engine::MenuItemImage::create(
          "btn_popup_close.png", "btn_popup_close.png", [this](engine::Ref* sender) { onClose(sender); })) {
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(width - 24, kPanelHeight - 24);
    menu->addChild(close);
  } else {
    engine::log("ChallengeSongListLayer: no picture btn_popup_close.png, no close button");
  }

  addPicture(kLogName, panel, "icon_challenge_songs_title.png", engine::Vec2(0.5f, 1),
             engine::Vec2(width / 2, kPanelHeight - 64), kChildZ);

  // The default text stays when there is no summary or when periodDateText yields no text for the
  // two times.
  std::string dates = kDefaultDates;
  if (const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary) {
    if (auto text = periodDateText(summary->beginTime, summary->endTime)) dates = *text;
  }
  engine::Label* dateLine = engine::Label::createWithSystemFont(dates, kFontName, kDateFontSize);
  dateLine->setTextColor(kTextColor);
  dateLine->setAnchorPoint(engine::Vec2(0.5f, 1));
  dateLine->setPosition(width / 2, kPanelHeight - 120);
  panel->addChild(dateLine, kChildZ);

  // This layer is both data source and delegate of the table. The table fills the lower 672 of the
  // panel's 848 units, which leaves 176 above it for the title and the dates.
  songTable = engine::TableView::create(this, engine::Size(visibleSize.width - kPanelInset, kTableHeight));
  songTable->setDirection(engine::TableView::Direction::Vertical);
  songTable->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  songTable->setDelegate(this);
  songTable->setPosition(0, 0);
  panel->addChild(songTable, kChildZ);
}

void ChallengeSongListLayer::onEnter() { engine::Layer::onEnter(); }

// Once off the screen (closed, or covered by a run) a late answer is dropped.
void ChallengeSongListLayer::onExit() {
  if (request) request->setRequestDelegate(nullptr);
  engine::Layer::onExit();
}

bool ChallengeSongListLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ChallengeSongListLayer::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  // Other keys, and the back key while the list is hidden, pass on to other listeners. A back key
  // handled here is stopped, so that one press does not also act on something else.
  if (key != engine::KeyCode::Back || !isVisible()) return;
  event->stopPropagation();
  onClose(nullptr);
}

void ChallengeSongListLayer::onClose(engine::Ref*) {
  // The back key and a failed answer can both ask within one frame.
  if (closing_) return;
  // Set before the delegate is called, so a close requested from inside that call returns at once.
  // It is never reset: a closed list is not reused.
  closing_ = true;
  // The delegate may drop the last reference to this layer; `keep` holds it until the removal
  // below is done.
  engine::RetainScope keep(this);
  if (delegate) delegate->onChallengeSongListClose();
  removeFromParentAndCleanup(true);
}

ssize_t ChallengeSongListLayer::numberOfCellsInTableView(engine::TableView*) { return songs ? songs->size() : 0; }

engine::Size ChallengeSongListLayer::tableCellSizeForIndex(engine::TableView* table, ssize_t) {
  return {table->getViewSize().width, kRowHeight};
}

// The name gets what is left between its start at 152 and the right-hand side. A row 592 wide
// leaves 592 - 152 - 48 - 20 = 372; three players take 32 * 3 + 40 = 136 of that, so the name gets
// 236. Without players nothing more is taken off.
int ChallengeSongListLayer::nameWidth(float rowWidth, long players) {
  const int room = static_cast<int>(std::trunc(rowWidth - kNameX - 48 - 20));
  return room - (players > 0 ? static_cast<int>(32 * players + 40) : 0);
}

std::string ChallengeSongListLayer::difficultyPicture(int difficulty) {
  switch (difficulty) {
    case 1:
      return "tag_songs_level_1.png";
    case 3:
      return "tag_songs_level_3.png";
    case 4:
    case 5:
      return "tag_songs_level_4.png";
    default:
      return "tag_songs_level_2.png";
  }
}

// Builds a row from nothing each time. A reused cell is emptied first, because the number of
// avatars differs from song to song and old children would show through.
engine::TableViewCell* ChallengeSongListLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    cell->removeAllChildren();
  } else {
    cell = engine::TableViewCell::create();
  }
  // An index outside the list gives an empty cell, not null.
  if (idx < 0 || idx >= songs->size()) return cell;
  // The unchecked cast relies on pfRequestDidFinished, which puts nothing but DataSongInfoTemp
  // into this array.
  const auto* song = static_cast<const DataSongInfoTemp*>(songs->at(static_cast<long>(idx)));
  const float w = tableCellSizeForIndex(table, idx).width;
  const float h = kRowHeight;
  const long players = song->highest ? song->highest->size() : 0;

  addPicture(kLogName, cell, difficultyPicture(song->difficulty), engine::Vec2(0, 0.5f), engine::Vec2(48, h / 2),
             kChildZ);

  engine::Label* name = engine::Label::createWithSystemFont(
      fitTextToWidth(song->name, static_cast<float>(nameWidth(w, players)), kNameFontSize), kFontName, kNameFontSize,
      engine::Size::ZERO, engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  name->setTextColor(kTextColor);
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(kNameX, h / 2);
  cell->addChild(name, kChildZ);

  addPicture(kLogName, cell, "icon_challenge_songs_arrow.png", engine::Vec2(1, 0.5f), engine::Vec2(w - 32, h / 2),
             kChildZ);

  // The first place is added last, so it is drawn on top, leftmost.
  for (long place = players; place >= 1; --place) {
    const auto* player = static_cast<const DataUserInfoTemp*>(song->highest->at(place - 1));
    // The last place stands rightmost and each better place 32 further left. With three players,
    // third place is at w - 68, second at w - 100 and first at w - 132.
    const float x = w - 68 - 32 * static_cast<float>(players - place);
    if (SpriteWeb* avatar =
            addAvatar(kLogName, cell, player->portrait, "48x48", engine::Vec2(1, 0.5f), engine::Vec2(x, h / 2), 0)) {
      avatar->setScale(kAvatarScale);
    }
    // Added after the avatar at the same z, so it is drawn over it. Places 1 to 3 have their own
    // frame; from the fourth on, all share number 4.
    if (engine::Sprite* frame =
            addPicture(kLogName, cell, "icon_ranking_avatar_frame_" + std::to_string(std::min(place, 4L)) + ".png",
                       engine::Vec2(1, 0.5f), engine::Vec2(x + 1, h / 2), 0)) {
      frame->setScale(kAvatarScale);
    }
  }

  // Every row draws a line at both its edges, so the first and last rows are bordered too; between
  // two rows the lines meet and look two units thick.
  engine::ColorLayer* top = engine::ColorLayer::create(kSeparator, w, 1);
  top->setPosition(0, h - 1);
  cell->addChild(top, 0);
  engine::ColorLayer* bottom = engine::ColorLayer::create(kSeparator, w, 1);
  bottom->setPosition(0, 0);
  cell->addChild(bottom, 0);
  return cell;
}

void ChallengeSongListLayer::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
  const ssize_t idx = cell->getIdx();
  if (idx < 0 || idx >= songs->size()) return;
  auto* song = static_cast<DataSongInfoTemp*>(songs->at(static_cast<long>(idx)));
  // The delegate may close the list, which can free the layer and its array with it. This
  // reference keeps the song valid until the call returns; no member is used after it.
  engine::RetainScope keep(song);
  // Built whole: a long name keeps the difficulty after it.
  const std::string value =
      std::to_string(song->songId) + "." + song->name + "." + std::to_string(song->difficulty);
  PlatformUtils::getInstance()->onUmengEvent("ChallengeSongs", value);
  if (delegate) delegate->onChallengeSongListSelected(song);
}

// Matches answers by URL, so one that belongs to another request changes nothing here.
bool ChallengeSongListLayer::isOwnAnswer(const std::string& url) const { return request && request->getUrl() == url; }

void ChallengeSongListLayer::pfRequestDidFinished(PFHTTPRequestImpl* answered, const rapidjson::Document& document,
                                                  const std::string& url) {
  if (!isOwnAnswer(url) || !document.IsObject()) return;
  // A refusal is only logged: the list stays open with the rows it had.
  if (!challenge::isCleanZeroErrorCode(document)) {
    engine::log("ChallengeSongListLayer: the service refused the song list");
    return;
  }
  const rapidjson::Value* list = challenge::findMember(document, "songs");
  // A missing or empty song array counts as a failure, so the user gets the toast and the list
  // closes. It is checked before the clear, so the old rows are not lost to a useless answer.
  if (!list || !list->IsArray() || list->Empty()) {
    pfRequestDidFailed(answered, url);
    return;
  }
  songs->clear();
  for (const rapidjson::Value& element : list->GetArray()) {
    DataSongInfoTemp* song = DataSongInfoTemp::fromJson(element);
    songs->pushBack(song);
    // Drops the reference held since fromJson; the array's own reference remains, so clearing the
    // array lets the songs go.
    song->release();
  }
  songTable->reloadData();
}

void ChallengeSongListLayer::pfRequestDidFailed(PFHTTPRequestImpl*, const std::string& url) {
  if (!isOwnAnswer(url)) return;
  PlatformUtils::getInstance()->showToast(kFailureToast);
  // Kept last, because closing may free this layer.
  onClose(nullptr);
}
