/*
 * Builds the result card of a practice segment and passes its button presses to the owner. The
 * factory stores the ready-made texts in the new card and only then lays it out, so the layout
 * code can read them from members. Layout creates the card node first, then hangs the name, user,
 * counts, rating and buttons on it in card coordinates. Several positions are worked out from the
 * measured size of a caption already placed, so the order of the steps matters. Presses go
 * straight to the owner, and the card changes nothing in itself in response.
 */
#include "practice/TipsScorePractice.h"

#include "app/AddPicture.h"
#include "app/PlatformUtils.h"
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

// Both values go to the card helper: the dimmer gets the low one, the card the high one. Whatever
// is added to the card uses kZ as well.
constexpr int kDimmerZ = 1;
constexpr int kZ = 101;

constexpr engine::Color4B kPaleBrown{153, 100, 0, 153};
constexpr engine::Color4B kGold{191, 151, 88, 255};
constexpr engine::Color4B kLightGold{194, 158, 92, 255};

// The card and its ornaments above and below it.
constexpr float kOrnamentOffset = 392;

// Card coordinates, origin at its lower-left corner.
constexpr engine::Size kNamePlate{300, 48};
// Half of kCardWidth (532 / 2). It is written out as a number, so a change of the card's width
// needs a change here too.
constexpr float kCardMiddle = 266;
constexpr engine::Vec2 kAvatar{72, 600};
constexpr engine::Vec2 kNickname{128, 600};
constexpr float kNicknameFontSize = 32;

// The counts: captions (the combo's a text, the judgements' pictures) from
// x 130 with their top at `captionTop`; each value ends 8 left of them, 6 higher.
constexpr float kCountsLeft = 130;
constexpr float kValueGap = 8;
constexpr float kValueRise = 6;
constexpr float kCountFontSize = 32;
constexpr const char* kComboCaption = "最高连击";
constexpr float kComboCaptionTop = 546;
constexpr float kComboCaptionFontSize = 28;
struct JudgementRow {
  const char* picture;
  float captionTop;
};
// The order must match the counts array in addCounts, which pairs the two by index. Tops are 42
// apart, the same step as from the combo caption at 546 to the first row at 504.
constexpr JudgementRow kJudgementRows[] = {
    {"text_result_exercise_perfect.png", 504},
    {"text_result_exercise_great.png", 462},
    {"text_result_exercise_good.png", 420},
    {"text_result_exercise_miss.png", 378},
};

// The rating: stars 40 apart centred on x 398, the caption under them.
constexpr const char* kStarPicture = "icon_result_exercise_star_1.png";
constexpr float kRatingMiddle = 398;
constexpr float kStarSpacing = 40;
constexpr float kStarY = 486;
constexpr const char* kRatingCaption = "练习评价";
constexpr float kRatingCaptionTop = 426;
constexpr uint8_t kRatingCaptionOpacity = 204;

constexpr const char* kAccuracyCaption = "正确率";
constexpr float kAccuracyLeft = 388;
constexpr float kAccuracyY = 372;
constexpr float kAccuracyCaptionFontSize = 24;
constexpr float kAccuracyFontSize = 28;

constexpr engine::Size kScorePlate{276, 64};
constexpr float kScorePlateY = 302;
constexpr const char* kScoreCaption = "得分：";
constexpr float kScoreCaptionTop = 320;
constexpr float kScoreFontSize = 32;

constexpr float kConfirmY = 40;
constexpr float kSecondButtonY = 152;
// Taken off both the card's width and its height, so the icon's top-right corner lands at (524,
// 712) on the 532 by 720 card.
constexpr float kCloseInset = 8;

constexpr const char* kItalicFont = "italic.fnt";
constexpr const char* kCondensedFont = "condensed.fnt";

// Counts a label that could not be made as 0 wide, so the centring sums still work without it.
float widthOf(const engine::Node* node) { return node ? node->getContentSize().width : 0; }

}  // namespace

// Returns null when init fails. The members are filled after init has run, so init must not depend
// on them, and initBaseUI has to come last because it reads nearly all of them. The delegate is
// kept as a plain pointer and may be null.
TipsScorePractice* TipsScorePractice::createLayer(TipsScorePracticeDeleagte* delegate, const std::string& songName,
                                                  int stars, const std::string& score, const std::string& accuracy,
                                                  const std::string& maxCombo, const std::string& perfect,
                                                  const std::string& great, const std::string& good,
                                                  const std::string& miss, bool lastSegment) {
  TipsScorePractice* card =
      engine::twoPhaseCreate(new TipsScorePractice, [](TipsScorePractice* built) { return built->init(); });
  if (!card) return nullptr;
  card->delegate = delegate;
  card->songName = songName;
  card->stars = stars;
  card->score = score;
  card->accuracy = accuracy;
  card->maxCombo = maxCombo;
  card->perfect = perfect;
  card->great = great;
  card->good = good;
  card->miss = miss;
  card->lastSegment = lastSegment;
  card->initBaseUI();
  return card;
}

// Measures the screen and installs the touch handler. No part of the card exists yet after this;
// initBaseUI needs visibleSize from here to place it.
bool TipsScorePractice::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

// The answer follows visibility at the moment of the touch, so hiding and showing the card needs
// no change to the touch handler.
bool TipsScorePractice::onTouchBegan(engine::Touch*, engine::Event*) { return isVisible(); }

void TipsScorePractice::initBaseUI() {
  const engine::Vec2 centre(0.5f, 0.5f);
  // Everything below is added to this node, so it has to be set before any other step.
  card = practicedialog::addResultCard(this, visibleSize, engine::Size(kCardWidth, kCardHeight), kOrnamentOffset, kZ,
                                       kDimmerZ);

  // The song name, cut to its plate.
  const std::string name = fitTextToWidth(songName, kNameWidth, kNameFontSize);
  // With or without the plate the name is centred on the same point. The plate hangs from the
  // card's top edge at 720 and is 48 high, so its middle is at 696; the fallback computes 720 - 24
  // = 696 directly.
  if (engine::NineSliceSprite* plate = practicedialog::stretched("bg_result_songsname.png", kNamePlate)) {
    plate->setAnchorPoint(engine::Vec2(0.5f, 1));
    plate->setPosition(kCardMiddle, kCardHeight);
    card->addChild(plate, kZ);
    practicedialog::addText(plate, name, kNameFontSize, kBrown, centre,
                            engine::Vec2(kNamePlate.width / 2, kNamePlate.height / 2), kZ,
                            engine::TextHAlignment::Center);
  } else {
    practicedialog::addText(card, name, kNameFontSize, kBrown, centre,
                            engine::Vec2(kCardMiddle, kCardHeight - kNamePlate.height / 2), kZ,
                            engine::TextHAlignment::Center);
  }

  // The user: the avatar is asked for whatever portrait the host gives, also when nobody is logged in.
  PlatformUtils* host = PlatformUtils::getInstance();
  addAvatar("TipsScorePractice", card, host->getLoginUserPortrait(), "60x60", centre, kAvatar, kZ);
  practicedialog::addPicture(card, "icon_ranking_avatar_frame_4.png", centre, kAvatar, kZ);
  // A user id below 1 counts as logged out and shows the fixed text in place of a nickname.
  const std::string nickname = host->getUserId() >= 1 ? host->getLoginUserNickname() : kLoggedOutName;
  practicedialog::addText(card, nickname, kNicknameFontSize, kBrown, engine::Vec2(0, 0.5f), kNickname, kZ);

  addCounts();
  addRating();
  addButtons();
}

// Lays out two columns: captions starting at x 130, and to their left the numbers, all ending at
// the same x however many digits they have.
void TipsScorePractice::addCounts() {
  engine::Label* caption = practicedialog::addText(card, kComboCaption, kComboCaptionFontSize, kPaleBrown,
                                                   engine::Vec2(0, 1), engine::Vec2(kCountsLeft, kComboCaptionTop), kZ);
  // The caption is anchored at its left edge on x 130, so the numbers end at 130 - 8 = 122. The
  // judgement pictures start at the same x, so this one value serves all the rows.
  const float valueRight = caption->getBoundingBox().getMinX() - kValueGap;
  // Anchored at the top right, so a longer number grows to the left, away from the caption. For
  // the combo the top is 546 + 6 = 552.
  const auto value = [&](const std::string& text, float captionTop) {
    practicedialog::addFigure(card, kItalicFont, text, kCountFontSize, engine::TextHAlignment::Right, kGold,
                              engine::Vec2(1, 1), engine::Vec2(valueRight, captionTop + kValueRise), kZ,
                              engine::TextVAlignment::Top);
  };
  value(maxCombo, kComboCaptionTop);
  // Same order as kJudgementRows. A row added to one must be added to the other, or the loop reads
  // past this array or leaves a count out.
  const std::string* counts[] = {&perfect, &great, &good, &miss};
  for (size_t i = 0; i < std::size(kJudgementRows); ++i) {
    const JudgementRow& row = kJudgementRows[i];
    practicedialog::addPicture(card, row.picture, engine::Vec2(0, 1), engine::Vec2(kCountsLeft, row.captionTop), kZ);
    value(*counts[i], row.captionTop);
  }
}

void TipsScorePractice::addRating() {
  // A row of n stars 40 apart centred on the rating's middle.
  for (int i = 0; i < stars; ++i) {
    // Stars are placed from right to left. Three stars give 398 - 20 + 60 = 438 for the first,
    // then 398 and 358; two give 418 and 378. Zero stars run no pass and leave the row empty.
    const float x = kRatingMiddle - kStarSpacing / 2 + kStarSpacing / 2 * static_cast<float>(stars) -
                    kStarSpacing * static_cast<float>(i);
    practicedialog::addPicture(card, kStarPicture, engine::Vec2(0.5f, 0.5f), engine::Vec2(x, kStarY), kZ);
  }
  engine::Label* rating =
      practicedialog::addText(card, kRatingCaption, kComboCaptionFontSize, kBrown, engine::Vec2(0.5f, 1),
                              engine::Vec2(kRatingMiddle, kRatingCaptionTop), kZ, engine::TextHAlignment::Center);
  rating->setOpacity(kRatingCaptionOpacity);

  // Created at x 0 because its place depends on its width, which is known only once the text
  // exists.
  engine::Label* accuracyCaption =
      practicedialog::addText(card, kAccuracyCaption, kAccuracyCaptionFontSize, kPaleBrown, engine::Vec2(1, 0.5f),
                              engine::Vec2(0, kAccuracyY), kZ, engine::TextHAlignment::Right);
  const float captionWidth = widthOf(accuracyCaption);
  // The anchor is the right edge, so adding the width puts the left edge at exactly 388.
  accuracyCaption->setPositionX(kAccuracyLeft + captionWidth);
  const float captionMiddle = accuracyCaption->getBoundingBox().getMidY();
  // The figure goes to the left of the caption and starts one caption width less 8 before it. With
  // a caption 72 wide it starts at 388 - 72 + 8 = 324, which leaves it 64 before the caption
  // begins at 388.
  practicedialog::addFigure(card, kItalicFont, accuracy, kAccuracyFontSize, engine::TextHAlignment::Left, kGold,
                            engine::Vec2(0, 0.5f), engine::Vec2(kAccuracyLeft - captionWidth + kValueGap, captionMiddle),
                            kZ);

  if (engine::NineSliceSprite* plate = practicedialog::stretched("bg_result_challenge_rankingup.png", kScorePlate)) {
    plate->setPosition(kCardMiddle, kScorePlateY);
    card->addChild(plate, kZ);
  }
  // The caption and the figure together are centred on the card.
  engine::Label* scoreCaption = practicedialog::addText(card, kScoreCaption, kScoreFontSize, kLightGold,
                                                        engine::Vec2(0, 1), engine::Vec2(0, kScoreCaptionTop), kZ);
  // Placed at the origin for now: its x depends on where the caption ends, and that depends on
  // both widths.
  engine::Label* figure =
      practicedialog::addFigure(card, kCondensedFont, score, kScoreFontSize, engine::TextHAlignment::Left, kLightGold,
                                engine::Vec2(0, 0.5f), engine::Vec2(), kZ, engine::TextVAlignment::Top);
  // A caption 96 wide and a figure 84 wide give (532 - 180) / 2 = 176. The pair then spans 176 to
  // 356, with its middle at 266. A missing figure counts as 0, which centres the caption alone.
  scoreCaption->setPositionX((kCardWidth - widthOf(scoreCaption) - widthOf(figure)) / 2);
  if (figure) {
    // Read after the caption has been moved, since the figure starts at its right edge and shares
    // its middle height.
    const engine::Rect box = scoreCaption->getBoundingBox();
    figure->setPosition(box.getMaxX(), box.getMidY());
  }
}

void TipsScorePractice::addButtons() {
  engine::Menu* menu = engine::Menu::create();
  // With the menu at the card's origin, the button positions below are plain card coordinates.
  menu->setPosition(0, 0);
  const engine::Vec2 standing(0.5f, 0);
  // The last segment changes only the picture. Both forms call the same handler, so the owner has
  // to know for itself whether a next segment follows.
  confirmButton = practicedialog::addButton(
      menu, lastSegment ? "btn_result_exit.png" : "btn_result_exercise_next.png", standing,
      engine::Vec2(kCardMiddle, kConfirmY), [this](engine::Ref* sender) { onTipsScorePracticeConfirm(sender); });
  closeButton = practicedialog::addButton(menu, "icon_popup_close.png", engine::Vec2(1, 1),
                                          engine::Vec2(kCardWidth - kCloseInset, kCardHeight - kCloseInset),
                                          [this](engine::Ref* sender) { onTipsScorePracticeClose(sender); });
  // Three stars earn a share in the restart button's place.
  if (stars == 3) {
    shareButton = practicedialog::addButton(menu, "btn_result_share.png", standing,
                                            engine::Vec2(kCardMiddle, kSecondButtonY),
                                            [this](engine::Ref* sender) { onTipsScorePracticeShare(sender); });
  } else {
    restartButton = practicedialog::addButton(menu, "btn_result_exercise_restart.png", standing,
                                              engine::Vec2(kCardMiddle, kSecondButtonY),
                                              [this](engine::Ref* sender) { onTipsScorePracticeRestart(sender); });
  }
  card->addChild(menu, kZ);
}

// Reported as an exit, apart from the confirm button, even when that one shows the exit picture.
// Like the other handlers it does nothing without a delegate and leaves the card in place.
void TipsScorePractice::onTipsScorePracticeClose(engine::Ref*) {
  if (delegate) delegate->onTipsScorePracticeExit();
}

void TipsScorePractice::onTipsScorePracticeRestart(engine::Ref*) {
  if (delegate) delegate->onTipsScorePracticeRestart();
}

void TipsScorePractice::onTipsScorePracticeShare(engine::Ref*) {
  if (delegate) delegate->onTipsScorePracticeShare();
}

void TipsScorePractice::onTipsScorePracticeConfirm(engine::Ref*) {
  if (delegate) delegate->onTipsScorePracticeConfirm();
}
