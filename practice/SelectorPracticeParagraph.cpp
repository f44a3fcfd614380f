/*
 * Shows a song's practice rows in a framed window and reports the user's choices to a delegate.
 * createLayer first runs init, which measures the screen and installs the touch and key handlers,
 * then stores the song's data, and only then calls initBaseUI, which reads both. A first-use guide
 * may follow; it switches the menu and table off until a touch dismisses it. The table calls back
 * into this object for its row count, sizes and cells. The finger-mark setting and the guide flag
 * live in the key-value store, and stars come from ChallengeManager whenever a row is filled.
 */
#include "practice/SelectorPracticeParagraph.h"

#include <algorithm>
#include <cstdio>

#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/services/KeyValueStore.h"
#include "practice/PracticeDialogPieces.h"
#include "practice/TipsPause.h"

namespace {

using practicedialog::kBrown;

constexpr int kDimmerZ = 1;
constexpr int kZ = 101;

// The framed window: its picture's height is the design's 956 less the
// edge inset, and distances inside it shrink by the same ratio.
constexpr float kWindowDesignHeight = 956;
// Both window widths leave room for their table: 560 in 624 for the wide layout, 476 in 528 for
// the narrow one.
constexpr float kWindowWidth = 624;
constexpr float kNarrowWindowWidth = 528;
constexpr float kWindowDrop = 30;
constexpr float kTopCapRise = 480;
constexpr float kBottomCapDrop = 540;

// In one layout each: [wide, narrow].
struct SelectorLayout {
  float textLeft;          // title and caption, in the window
  float captionFontSize;   // "显示指法"
  float switchLeft;        // left of the middle
  float legendShift;       // right of the middle
  // fillRow gives its plates this same width, so a row spans the whole table.
  float tableWidth;
  float videoRight;        // right of the middle
  float staveRight;
  // The guide's copy must use the same scale as the button, or it would not cover it.
  float buttonScale;       // video and score buttons, and the guide's copy
  float guidePictureShift; // right of the middle
};
constexpr SelectorLayout kWide{40, 26, 148, -5, 560, 168, 284, 1.0f, 220};
constexpr SelectorLayout kNarrow{28, 24, 128, 6, 476, 137, 242, 0.85f, 178};

constexpr engine::Color4B kTitleColour{153, 100, 0, 204};
constexpr float kTitleFontSize = 28;
constexpr engine::Size kTitleBox{300, 64};
constexpr engine::Size kCaptionBox{120, 64};
constexpr const char* kCaption = "显示指法";
// Below the window's top, before scaling by the window's ratio.
constexpr float kTitleDrop = 36;
constexpr float kCaptionDrop = 114;
constexpr float kSwitchDrop = 102;
constexpr float kButtonsDrop = 36;
constexpr float kLegendBelowSwitch = 23.5f;
constexpr float kTableHeight = 768;
constexpr engine::Vec2 kBackButton{24, 64};  // x, and distance below the top (less the inset)
constexpr float kGuidePictureRise = 280;

// One row: a 96-high plate 16 above the row's bottom.
constexpr float kPlateHeight = 96;
// In the cell's coordinates, while the row constants below are in the plate's: kRowMiddle is half
// of the plate's 96.
constexpr float kPlateY = 16;
constexpr float kRowMiddle = 48;
constexpr float kIconLeft = 24;
constexpr float kTextGap = 40;  // after the icon
constexpr float kRowFontSize = 36;
constexpr float kRatingFontSize = 20;
constexpr engine::Color4B kRatingColour{51, 22, 0, 255};
constexpr uint8_t kRatingOpacity = 76;
constexpr engine::Vec2 kRatingInset{16, 21};  // from the plate's right edge; y
constexpr float kStarScale = 0.31f;
constexpr int kMaxStars = 3;
constexpr float kStarRight = 32;  // first star's centre from the plate's right edge
constexpr float kStarSpacing = 32;
constexpr const char* kRowFormat = "第 %ld 段";

constexpr const char* kOpernPicture = "btn_exercise_opern.png";

}  // namespace

SelectorPracticeParagraph* SelectorPracticeParagraph::createLayer(SelectorPracticeParagraphDeleagte* delegate,
                                                                  const std::string& songName, int rowCount,
                                                                  const std::string& videoLink,
                                                                  const std::string& songKey) {
  return engine::twoPhaseCreate(new SelectorPracticeParagraph, [&](SelectorPracticeParagraph* layer) {
    if (!layer->init()) return false;
    // These fields must be set before initBaseUI, which uses the name and the link directly and
    // creates the table that asks for rows.
    layer->delegate = delegate;
    layer->songName = songName;
    // A negative count becomes 0, which gives an empty table.
    layer->rowCount = std::max(rowCount, 0);
    layer->videoLink = videoLink;
    layer->songKey = songKey;
    layer->initBaseUI();
    // The guide comes last because it disables the menu and the table and copies the score
    // button's position, so all of them must exist.
    if (!engine::KeyValueStore::instance().getBool(kGuideShownKey)) layer->addTeachLayer();
    return true;
  });
}

std::string SelectorPracticeParagraph::rowText(int index, int rowCount) {
  // The last row stands for the whole song. With 4 rows, indexes 0 to 2 read as segments 1 to 3
  // and index 3 as the whole song; a single row is the whole song too.
  if (index == rowCount - 1) return kWholeSongRow;
  char text[32];
  // The fixed characters take 8 bytes in UTF-8 and the number at most 11, so 32 bytes are enough.
  // The cast matches %ld and is made before adding 1, where long is wider than int.
  std::snprintf(text, sizeof text, kRowFormat, static_cast<long>(index) + 1);
  return text;
}

bool SelectorPracticeParagraph::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  // The layout is chosen once, here; initBaseUI, addTeachLayer and fillRow all read this flag, so
  // they agree on one set of sizes.
  narrow = visibleSize.width < practicedialog::kNarrowBelow;
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  engine::KeyListener* keys = engine::KeyListener::create();
  keys->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { onKeyPressed(key, event); };
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  // Listeners are registered with this layer as their node, which is what ties them to its
  // visibility.
  engine::EventDispatcher::instance().addListener(keys, this);
  return true;
}

bool SelectorPracticeParagraph::onTouchBegan(engine::Touch*, engine::Event*) {
  // While the guide is up, a touch anywhere only closes it. Otherwise the layer claims touches
  // while it is visible and declines them when hidden.
  if (getChildByTag(kGuideTag)) {
    dismissTeachLayer();
    return true;
  }
  return isVisibleInTree();
}

// While shown the back key is the back button and goes no further; hidden,
// the selector hears nothing (the engine skips hidden listeners).
void SelectorPracticeParagraph::onKeyPressed(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back || !isVisibleInTree()) return;
  // The press is only held back from others; leaving waits for the release.
  event->stopPropagation();
}

void SelectorPracticeParagraph::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back || !isVisibleInTree()) return;
  event->stopPropagation();
  // Null is fine as the sender, because onParagraphExit does not use it.
  onParagraphExit(nullptr);
}

void SelectorPracticeParagraph::initBaseUI() {
  const SelectorLayout& sizes = narrow ? kNarrow : kWide;
  const float w = visibleSize.width;
  const float h = visibleSize.height;
  const float edge = PlatformUtils::getInstance()->getEdgeTB();
  const float windowHeight = kWindowDesignHeight - edge;
  // With an edge inset of 60 the window is 896 high and f is about 0.937, so the title's drop of
  // 36 becomes about 33.7.
  const float f = windowHeight / kWindowDesignHeight;
  const engine::Vec2 centre(0.5f, 0.5f);
  const engine::Vec2 topLeft(0, 1);
  const engine::Vec2 topRight(1, 1);

  practicedialog::addDimmer(this, visibleSize, kDimmerZ);

  const engine::Rect windowRect(0, 0, narrow ? kNarrowWindowWidth : kWindowWidth, windowHeight);
  window = engine::Sprite::create("bg_window.png", windowRect);
  if (!window) {
    engine::log("SelectorPracticeParagraph: no window picture, an empty stand-in");
    window = engine::Node::create();
    window->setContentSize(windowRect.size);
  }
  window->setAnchorPoint(centre);
  // Half the inset moves the centre down while the height shrinks by the whole inset. The bottom
  // edge therefore stays at h / 2 - 508, and the top edge drops by the full inset to h / 2 + 448 -
  // edge. Both caps are centred 32 beyond those edges.
  window->setPosition(w / 2, h / 2 - kWindowDrop - edge / 2);
  addChild(window, kZ);
  // Top and bottom are in the layer's coordinates, for the table and the menu items. ownHeight is
  // in the window's own coordinates, for labels added to the window; the two must not be mixed.
  const float windowTop = window->getBoundingBox().getMaxY();
  const float windowBottom = window->getBoundingBox().getMinY();
  const float ownHeight = window->getContentSize().height;

  practicedialog::addPicture(this, narrow ? "bg_window_up_s.png" : "bg_window_up.png", centre,
                             engine::Vec2(w / 2, h / 2 + kTopCapRise - edge), kZ);
  practicedialog::addPicture(this, narrow ? "bg_window_down_s.png" : "bg_window_down.png", centre,
                             engine::Vec2(w / 2, h / 2 - kBottomCapDrop), kZ);

  // Box and text are both aligned to the top left, so `drop` measures down to the top of the text
  // however many lines it takes.
  const auto boxed = [&](const std::string& text, float fontSize, const engine::Size& box, float drop) {
    engine::Label* label = engine::Label::createWithSystemFont(text, practicedialog::kFontName, fontSize, box,
                                                               engine::TextHAlignment::Left,
                                                               engine::TextVAlignment::Top);
    label->setTextColor(kTitleColour);
    label->setAnchorPoint(topLeft);
    label->setPosition(sizes.textLeft, ownHeight - drop * f);
    window->addChild(label, kZ);
  };
  boxed(songName, kTitleFontSize, kTitleBox, kTitleDrop);
  boxed(kCaption, sizes.captionFontSize, kCaptionBox, kCaptionDrop);

  menu = engine::Menu::create();
  // With the menu at the origin, its items can use the layer's coordinates.
  menu->setPosition(0, 0);

  // The switch: off first, on second, so its index is the stored setting.
  engine::MenuItem* off = engine::MenuItemImage::create("btn_toggle_off.png", "btn_toggle_off.png", nullptr);
  engine::MenuItem* on = engine::MenuItemImage::create("btn_toggle_on.png", "btn_toggle_on.png", nullptr);
  const float switchY = windowTop - kSwitchDrop * f;
  // Both pictures are required, because the stored setting is used as an index into the two items.
  // Without the switch fingerSwitch is not assigned here, which is why fingerTouched checks it.
  if (off && on) {
    fingerSwitch =
        engine::MenuItemToggle::create([this](engine::Ref* sender) { fingerTouched(sender); }, {off, on});
    fingerSwitch->setSelectedIndex(engine::KeyValueStore::instance().getBool(kFingerSwitchKey) ? 1 : 0);
    fingerSwitch->setAnchorPoint(topLeft);
    fingerSwitch->setPosition(w / 2 - sizes.switchLeft, switchY);
    menu->addChild(fingerSwitch);
  } else {
    engine::log("SelectorPracticeParagraph: a switch picture is missing, no finger-mark switch");
  }
  legendButton = practicedialog::addButton(menu, "btn_finger_intro.png", centre,
                                           engine::Vec2(w / 2 + sizes.legendShift, switchY - kLegendBelowSwitch),
                                           [this](engine::Ref* sender) { fingerIntroTouched(sender); });

  // The window is 956 * f high and the table 768 * f. Standing on the window's bottom edge, the
  // table leaves 188 * f above it for the title, the caption and the switch.
  tableView = engine::TableView::create(this, engine::Size(sizes.tableWidth, kTableHeight * f));
  tableView->setDelegate(this);
  tableView->setDirection(engine::TableView::Direction::Vertical);
  // Puts row 0 at the top, so that the whole-song row comes last.
  tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  tableView->setPosition(w / 2 - sizes.tableWidth / 2, windowBottom);
  addChild(tableView, kZ);

  backButton = practicedialog::addButton(menu, "btn_back_challenge.png", engine::Vec2(0, 0.5f),
                                         engine::Vec2(kBackButton.x, h - kBackButton.y - edge),
                                         [this](engine::Ref* sender) { onParagraphExit(sender); });
  const float buttonsY = windowTop - kButtonsDrop * f;
  videoButton = practicedialog::addButton(menu, "btn_exercise_video.png", topRight,
                                          engine::Vec2(w / 2 + sizes.videoRight, buttonsY),
                                          [this](engine::Ref* sender) { onParagraphVideo(sender); });
  if (videoButton) {
    videoButton->setScale(sizes.buttonScale);
    // Without a link the button is still created but hidden, so the other buttons keep their
    // places.
    videoButton->setVisible(!videoLink.empty());
  }
  staveButton = practicedialog::addButton(menu, kOpernPicture, topRight,
                                          engine::Vec2(w / 2 + sizes.staveRight, buttonsY),
                                          [this](engine::Ref* sender) { onParagraphStave(sender); });
  // A missing picture leaves staveButton null; addTeachLayer has its own fallback for that case.
  if (staveButton) staveButton->setScale(sizes.buttonScale);
  addChild(menu, kZ, kMenuTag);
}

void SelectorPracticeParagraph::addTeachLayer() {
  const SelectorLayout& sizes = narrow ? kNarrow : kWide;
  const float f = (kWindowDesignHeight - PlatformUtils::getInstance()->getEdgeTB()) / kWindowDesignHeight;
  // Both are switched off so that nothing under the guide reacts; dismissTeachLayer must undo
  // exactly these two.
  menu->setEnabled(false);
  tableView->setTouchEnabled(false);

  engine::Node* guide = practicedialog::addDimmer(this, visibleSize, kGuideTag);
  // addDimmer sets only the z order. The tag is needed as well, because onTouchBegan and
  // dismissTeachLayer find the guide by it.
  guide->setTag(kGuideTag);
  // The guide and the menu share the layer's origin, so the button's position can be used
  // unchanged. With the same top right anchor and scale, the copy lies exactly over the real
  // button and shows it undimmed.
  const engine::Vec2 stave = staveButton ? staveButton->getPosition()
                                         : engine::Vec2(visibleSize.width / 2 + sizes.staveRight, 0);
  if (engine::Node* copy = practicedialog::addPicture(guide, kOpernPicture, engine::Vec2(1, 1), stave, 0)) {
    copy->setScale(sizes.buttonScale);
  }
  practicedialog::addPicture(guide, "pic_guide_opern.png", engine::Vec2(0.55f, 1.0f),
                             engine::Vec2(visibleSize.width / 2 + sizes.guidePictureShift,
                                          visibleSize.height / 2 + kGuidePictureRise * f),
                             0);
}

void SelectorPracticeParagraph::dismissTeachLayer() {
  menu->setEnabled(true);
  tableView->setTouchEnabled(true);
  removeChildByTag(kGuideTag);
  // The flag is stored on dismissal, not on display, so a guide that was never touched away
  // appears again for the next selector.
  engine::KeyValueStore::instance().setBool(kGuideShownKey, true);
}

void SelectorPracticeParagraph::fingerTouched(engine::Ref*) {
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  // The stored setting decides, not the toggle's own index: the new value is the opposite of the
  // stored one. Setting the index afterwards keeps the picture in step with the store.
  const bool shown = !store.getBool(kFingerSwitchKey);
  store.setBool(kFingerSwitchKey, shown);
  if (fingerSwitch) fingerSwitch->setSelectedIndex(shown ? 1 : 0);
}

void SelectorPracticeParagraph::fingerIntroTouched(engine::Ref*) {
  // The legend gets no delegate, so this selector hears nothing back from it. If it cannot be
  // created, the press does nothing.
  if (TipsPause* legend = TipsPause::createLayer(nullptr, TipsPauseTypeLegend)) addChild(legend, kLegendTag, kLegendTag);
}

void SelectorPracticeParagraph::onParagraphExit(engine::Ref*) {
  // The layer is hidden, not removed, so it keeps its rows and scroll position and can be made
  // visible again. Hiding comes before the delegate call, so the delegate already finds it hidden.
  setVisible(false);
  if (delegate) delegate->onParagraphExit();
}

void SelectorPracticeParagraph::onParagraphVideo(engine::Ref*) {
  if (delegate) delegate->onParagraphVideo();
  // The usage event is sent after the delegate call and even when there is no delegate.
  PlatformUtils::getInstance()->onUmengEvent("SongsVideo", "");
}

void SelectorPracticeParagraph::onParagraphStave(engine::Ref*) {
  if (delegate) delegate->onParagraphStave();
  PlatformUtils::getInstance()->onUmengEvent("SongsOpern", "");
}

ssize_t SelectorPracticeParagraph::numberOfCellsInTableView(engine::TableView*) { return rowCount; }

// All rows have one fixed size, so the index is ignored.
engine::Size SelectorPracticeParagraph::tableCellSizeForIndex(engine::TableView*, ssize_t) { return kRowSize; }

engine::TableViewCell* SelectorPracticeParagraph::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    // A reused cell still holds the plate of the row it showed before. fillRow only adds, so
    // without this the old text and stars would remain beside the new ones.
    cell->removeAllChildren();
  } else {
    cell = engine::TableViewCell::create();
  }
  fillRow(cell, static_cast<int>(idx));
  return cell;
}

void SelectorPracticeParagraph::fillRow(engine::TableViewCell* cell, int index) {
  // Everything in the row hangs on the plate, which is why a missing picture gets an empty node of
  // equal size. Stars are read on each fill, so a row drawn again shows a newer result.
  const float plateWidth = (narrow ? kNarrow : kWide).tableWidth;
  engine::Node* plate = practicedialog::stretched("bg_exercise_chapter.png", engine::Size(plateWidth, kPlateHeight));
  if (!plate) {
    plate = engine::Node::create();
    plate->setContentSize(engine::Size(plateWidth, kPlateHeight));
  }
  plate->setAnchorPoint(engine::Vec2(0, 0));
  plate->setPosition(0, kPlateY);
  cell->addChild(plate);

  engine::Node* icon =
      practicedialog::addPicture(plate, "icon_exercise_chapter.png", engine::Vec2(0, 0.5f),
                                 engine::Vec2(kIconLeft, kRowMiddle), 0);
  const float iconWidth = icon ? icon->getContentSize().width : 0;
  // The gap counts from the plate's left edge, not from the icon's: the icon ends at 24 +
  // iconWidth, so the text starts 16 after it. Without an icon the text moves left to 40.
  practicedialog::addText(plate, rowText(index, rowCount), kRowFontSize, kBrown, engine::Vec2(0, 0.5f),
                          engine::Vec2(iconWidth + kTextGap, kRowMiddle), 0);
  engine::Label* rating = practicedialog::addText(plate, "", kRatingFontSize, kRatingColour, engine::Vec2(1, 0.5f),
                                                  engine::Vec2(plateWidth - kRatingInset.x, kRatingInset.y), 0,
                                                  engine::TextHAlignment::Right);
  rating->setOpacity(kRatingOpacity);

  // Stars are stored as 0 to 3; a damaged settings file must not ask for a row of thousands.
  const int stars = std::min(ChallengeManager::getInstance()->getPracticeStarWith(songKey, index), kMaxStars);
  // The label shares the right side with the stars, so it gets text only when there are none.
  if (stars == 0) rating->setString(kNoRatingText);
  for (int k = 0; k < stars; ++k) {
    engine::Node* star = practicedialog::addPicture(
        plate, "icon_result_exercise_star_1.png", engine::Vec2(0.5f, 0.5f),
        engine::Vec2(plateWidth - kStarRight - kStarSpacing * static_cast<float>(k), kRowMiddle), 0);
    if (star) star->setScale(kStarScale);
  }
}

void SelectorPracticeParagraph::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
  // The index is passed on counted from 0, and rowCount - 1 means the whole song. The selector
  // does not hide itself here; that is left to the delegate.
  if (delegate) delegate->onParagraphSelected(static_cast<int>(cell->getIdx()));
}
