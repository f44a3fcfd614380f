/*
 * Builds the card shown over a failed challenge run and hands its button presses to a delegate.
 * createLayer stores the run's values first and calls initBaseUI last, because the card's height,
 * its optional row and its revive button all depend on them. The height is fixed before any child
 * is placed, since the row and the buttons measure from the top edge. Close and exit tell the
 * delegate and then remove the card, while revive leaves it up until the delegate takes it down.
 */
#include "practice/TipsChallengeFail.h"

#include <algorithm>
#include <cstdio>

#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/RankChallengeBook.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "practice/PracticeDialogPieces.h"
#include "practice/ScoreText.h"

namespace {

using practicedialog::kBrown;

// The dimmer lies below the card and its ornaments, which share kZ.
constexpr int kDimmerZ = 1;
constexpr int kZ = 101;

constexpr engine::Color4B kPaleBrown{153, 100, 0, 153};
constexpr engine::Color4B kPlaceNumber{121, 79, 42, 255};
constexpr uint8_t kNameOpacity = 153;

constexpr const char* kCardPicture = "bg_window.png";
// Distance of the two ornaments from the middle of the screen, up and down; the taller card needs
// them further apart.
constexpr float kShortOrnaments = 298;
constexpr float kTallOrnaments = 368;

// Card coordinates, origin at its lower-left corner; most hang from the top.
constexpr float kMiddle = 266;
constexpr float kPictureDrop = 80;
constexpr float kProgressDrop = 188;
constexpr float kNameDrop = 232;
constexpr float kTextFontSize = 28;
constexpr const char* kProgressFormat = "进度：%d%%";
constexpr const char* kHint = "挑战失败？激活道具试试吧";
constexpr float kHintY = 8;
constexpr float kHintFontSize = 24;

// The next place's row and the gap line under it.
constexpr float kRowDrop = 316;
constexpr float kGapDrop = 374;
constexpr engine::Size kRowPlate{440, 64};
constexpr float kCrownX = 62;
constexpr float kCrownScale = 0.6111f;
constexpr float kPlaceX = 85;
constexpr float kAvatarX = 136;
// Avatar and frame share this scale and the same centre, so the frame fits around the picture.
constexpr float kAvatarScale = 0.61765f;
constexpr float kNicknameX = 164;
constexpr float kNicknameWidth = 188;
constexpr float kRowFontSize = 24;
constexpr float kRowScoreRight = 464;
constexpr float kRowScoreFontSize = 28;
constexpr const char* kAvatarPicture = "bg_challenge_avatar_default.png";
constexpr const char* kAvatarUrlFormat = "%s%s?id=%d&size=60x60";
constexpr const char* kCondensedFont = "condensed.fnt";

// Buttons.
constexpr float kCloseInset = 8;
constexpr float kExitWithRevive = 48;
constexpr float kExitAlone = 68;
constexpr float kReviveY = 152;
constexpr engine::Size kReviveSize{344, 96};
constexpr const char* kRevivePicture = "btn_result_challenge_revive.png";
constexpr const char* kReviveFormat = "- %d";
constexpr engine::Color4B kReviveText{236, 212, 188, 255};
constexpr float kReviveLabelX = 220;
constexpr float kCoinScale = 0.6f;

}  // namespace

// Gives a card with no content yet; createLayer fills it.
TipsChallengeFail* TipsChallengeFail::create() {
  return engine::twoPhaseCreate(new TipsChallengeFail, [](TipsChallengeFail* built) { return built->init(); });
}

TipsChallengeFail* TipsChallengeFail::createLayer(TipsChallengeFailDeleagte* delegate, const std::string& songName,
                                                  int reviveCost, int progress, int score,
                                                  RankChallengeBook* nextRank) {
  TipsChallengeFail* card = create();
  if (!card) return nullptr;
  card->delegate = delegate;
  card->songName = songName;
  card->reviveCost = reviveCost;
  card->progress = progress;
  card->score = score;
  // The entry is only borrowed for the layout. initBaseUI copies what it needs into labels and
  // pictures, and the pointer is cleared right after, so the card never reads an entry that its
  // owner may have released.
  card->nextRank = nextRank;
  card->initBaseUI();
  card->nextRank = nullptr;
  return card;
}

// Tells how many points are missing to the next place. For a next score of 12500, a score of 11300
// and place 7 the gap is 1200 and the text names place 7.
std::string TipsChallengeFail::gapText(int32_t nextScore, int32_t score, int nextPlace) {
  // Widened before the subtraction: 2000000000 minus -500000000 is 2500000000, which 32 bits
  // cannot hold.
  const int64_t gap = int64_t{nextScore} - int64_t{score};
  return "还差" + insertThousandsSeparators(std::to_string(gap)) + "分排名即可上升至第" + std::to_string(nextPlace) +
         "名";
}

bool TipsChallengeFail::init() {
  if (!engine::Layer::init()) return false;
  // Taken here because initBaseUI, which runs later, centres everything by it.
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

// Accepts a touch wherever it lands, including outside the card, so that it is not offered to the
// scene below.
bool TipsChallengeFail::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void TipsChallengeFail::initBaseUI() {
  // A null entry or one with a rank below 1 means there is no next place to show. Rank 0 gives the
  // short card with ornaments at 298, rank 7 the tall one with the row and ornaments at 368.
  const bool withRow = nextRank && nextRank->rank >= 1;
  cardHeight = withRow ? kTallHeight : kShortHeight;
  const float ornaments = withRow ? kTallOrnaments : kShortOrnaments;
  const float w = visibleSize.width;
  const float h = visibleSize.height;
  const float hc = cardHeight;
  const engine::Vec2 centre(0.5f, 0.5f);
  const engine::Vec2 hanging(0.5f, 1);

  practicedialog::addDimmer(this, visibleSize, kDimmerZ);
  // One picture serves both heights; the rectangle takes as much of it as this card needs.
  card = engine::Sprite::create(kCardPicture, engine::Rect(0, 0, kCardWidth, hc));
  if (!card) {
    engine::log("TipsChallengeFail: no picture %s, the card is an empty stand-in", kCardPicture);
    // The substitute has the card's size and anchor, so the children placed by card coordinates
    // still land where they should.
    card = engine::Node::create();
    card->setContentSize(engine::Size(kCardWidth, hc));
  }
  card->setAnchorPoint(centre);
  card->setPosition(w / 2, h / 2);
  addChild(card, kZ);
  // The ornaments hang on the layer, not on the card, so they use screen coordinates. On a screen
  // 1334 high the tall card puts them at 1035 and 299, the short one at 965 and 369.
  practicedialog::addPicture(this, "bg_window_up_s.png", centre, engine::Vec2(w / 2, h / 2 + ornaments), kZ);
  practicedialog::addPicture(this, "bg_window_down_s.png", centre, engine::Vec2(w / 2, h / 2 - ornaments), kZ);

  practicedialog::addPicture(card, "pic_result_challenge_fail.png", hanging, engine::Vec2(kMiddle, hc - kPictureDrop),
                             kZ);
  char progressText[64];
  std::snprintf(progressText, sizeof progressText, kProgressFormat, progress);
  practicedialog::addText(card, progressText, kTextFontSize, kBrown, hanging, engine::Vec2(kMiddle, hc - kProgressDrop),
                          kZ, engine::TextHAlignment::Center);
  engine::Label* name = practicedialog::addText(card, songName, kTextFontSize, kBrown, hanging,
                                                engine::Vec2(kMiddle, hc - kNameDrop), kZ,
                                                engine::TextHAlignment::Center);
  name->setOpacity(kNameOpacity);
  practicedialog::addText(card, kHint, kHintFontSize, kPaleBrown, engine::Vec2(0.5f, 0), engine::Vec2(kMiddle, kHintY),
                          kZ, engine::TextHAlignment::Center);

  if (withRow) addNextRankRow();
  addButtons();
}

// Must be called only with a next place set, as it reads nextRank without a check; initBaseUI
// makes sure of that.
void TipsChallengeFail::addNextRankRow() {
  const int place = nextRank->rank;
  const float y = cardHeight - kRowDrop;
  const engine::Vec2 centre(0.5f, 0.5f);
  const engine::Vec2 leftMiddle(0, 0.5f);

  if (engine::NineSliceSprite* plate = practicedialog::stretched("bg_result_challenge_rankingup.png", kRowPlate)) {
    plate->setPosition(kMiddle, y);
    card->addChild(plate, kZ);
  }
  // The first three places have a crown picture of their own, chosen by number; from the fourth on
  // the place is written as text.
  if (place <= 3) {
    if (engine::Node* crown = practicedialog::addPicture(card, "icon_ranking_crown_" + std::to_string(place) + ".png",
                                                         leftMiddle, engine::Vec2(kCrownX, y), kZ)) {
      crown->setScale(kCrownScale);
    }
  } else {
    practicedialog::addText(card, std::to_string(place), kRowFontSize, kPlaceNumber, centre, engine::Vec2(kPlaceX, y),
                            kZ, engine::TextHAlignment::Center);
  }
  if (SpriteWeb* avatar = SpriteWeb::spriteWithFile(kAvatarPicture)) {
    char url[512];
    // The picture is fetched by the player's portrait id. snprintf keeps an overlong address
    // within the buffer by cutting it.
    std::snprintf(url, sizeof url, kAvatarUrlFormat, ServiceSettings::baseAddress().c_str(), "/attachment",
                  nextRank->portrait);
    avatar->setImageWith(url, kAvatarPicture, kAvatarPicture);
    avatar->setScale(kAvatarScale);
    avatar->setPosition(kAvatarX, y);
    card->addChild(avatar, kZ);
  } else {
    engine::log("TipsChallengeFail: no picture %s, no avatar", kAvatarPicture);
  }
  // Places 1 to 3 have their own frames and the rest share the fourth: place 2 takes frame 2,
  // place 57 takes frame 4.
  if (engine::Node* frame = practicedialog::addPicture(
          card, "icon_ranking_avatar_frame_" + std::to_string(std::min(place, 4)) + ".png", centre,
          engine::Vec2(kAvatarX, y), kZ)) {
    frame->setScale(kAvatarScale);
  }
  // The name starts at 164 and is fitted to 188, so it ends by 352 and leaves room for the score,
  // which grows leftwards from 464.
  practicedialog::addText(card, fitTextToWidth(nextRank->nickname, kNicknameWidth, kRowFontSize), kRowFontSize, kBrown,
                          leftMiddle, engine::Vec2(kNicknameX, y), kZ);
  practicedialog::addFigure(card, kCondensedFont, insertThousandsSeparators(std::to_string(nextRank->score)),
                            kRowScoreFontSize, engine::TextHAlignment::Right, kBrown, engine::Vec2(1, 0.5f),
                            engine::Vec2(kRowScoreRight, y), kZ);

  engine::Label* gap = engine::Label::createWithSystemFont(gapText(nextRank->score, score, place),
                                                           engine::Label::defaultFontName, kRowFontSize,
                                                           engine::Size::ZERO, engine::TextHAlignment::Center);
  gap->setTextColor(kBrown);
  gap->setPosition(kMiddle, cardHeight - kGapDrop);
  card->addChild(gap, kZ);
}

void TipsChallengeFail::addButtons() {
  engine::Menu* menu = engine::Menu::create();
  // With the menu at the card's corner, button positions are plain card coordinates.
  menu->setPosition(0, 0);
  closeButton = practicedialog::addButton(menu, "btn_popup_close.png", engine::Vec2(1, 1),
                                          engine::Vec2(kCardWidth - kCloseInset, cardHeight - kCloseInset),
                                          [this](engine::Ref* sender) { onTipsChallengeFailClose(sender); });
  const bool revive = reviveCost > 0;
  const engine::Vec2 standing(0.5f, 0);
  // The exit button sits lower when the revive button stands above it. Both are anchored at their
  // bottom edge, so these heights are where they begin.
  exitButton = practicedialog::addButton(menu, "btn_result_exit.png", standing,
                                         engine::Vec2(kMiddle, revive ? kExitWithRevive : kExitAlone),
                                         [this](engine::Ref* sender) { onTipsChallengeFailExit(sender); });
  if (revive) {
    // One picture for both states: two 9-slices, as a node has one parent.
    engine::NineSliceSprite* normal = practicedialog::stretched(kRevivePicture, kReviveSize);
    engine::NineSliceSprite* selected = practicedialog::stretched(kRevivePicture, kReviveSize);
    // If either picture is missing, the revive button is left out and the card can still be closed
    // or exited.
    if (normal && selected) {
      engine::MenuItemSprite* button = engine::MenuItemSprite::create(
          normal, selected, [this](engine::Ref* sender) { onTipsChallengeFailRevival(sender); });
      button->setAnchorPoint(standing);
      button->setPosition(kMiddle, kReviveY);
      char costText[32];
      std::snprintf(costText, sizeof costText, kReviveFormat, reviveCost);
      engine::Label* cost =
          practicedialog::addText(button, costText, kTextFontSize, kReviveText, engine::Vec2(0, 0.5f),
                                  engine::Vec2(kReviveLabelX, kReviveSize.height / 2), kZ);
      // The coin follows the measured width of the cost, so longer amounts push it right: a label
      // 60 wide starting at 220 puts it at 280.
      if (engine::Node* coin = practicedialog::addPicture(
              button, "icon_songs_lanbei.png", engine::Vec2(0, 0.5f),
              engine::Vec2(kReviveLabelX + cost->getContentSize().width, kReviveSize.height / 2), kZ)) {
        coin->setScale(kCoinScale);
      }
      menu->addChild(button);
      reviveButton = button;
    }
  }
  card->addChild(menu, kZ);
}

void TipsChallengeFail::onTipsChallengeFailClose(engine::Ref*) {
  // The delegate is told first, while the card is certainly alive. Removal can release the last
  // reference, so nothing may touch the card after it.
  if (delegate) delegate->onTipsChallengeFailClose();
  removeFromParentAndCleanup(true);
}

// No removal here, unlike the other two: the coins may not suffice or the revive may be refused,
// and the player then needs the card again.
void TipsChallengeFail::onTipsChallengeFailRevival(engine::Ref*) {
  if (delegate) delegate->onTipsChallengeFailRevival();
}

void TipsChallengeFail::onTipsChallengeFailExit(engine::Ref*) {
  // Same order as for close; the two differ in the delegate method, which lets the scene treat
  // them differently.
  if (delegate) delegate->onTipsChallengeFailExit();
  removeFromParentAndCleanup(true);
}
