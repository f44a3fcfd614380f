/*
 * Builds the result card of a finished challenge run and passes its button presses to a delegate.
 * The factory copies the run's figures into the layer and then lays out the name, grade, score,
 * accuracy, combo and buttons, so the card doesn't follow later changes. Whether share or restart
 * is offered depends on the rank and its improvement. A restart goes straight to the delegate
 * while a ticket is held; otherwise a start dialog is put over the card, with the card as its
 * delegate. Confirm is the one button that removes the card here.
 */
#include "practice/TipsScoreChallenge.h"

#include "challenge/ChallengeManager.h"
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

constexpr int kDimmerZ = 1;
constexpr int kZ = 101;

// Alpha 153 of 255 gives 60 percent opacity. The captions use this colour and the figures beside
// them kDimBrown, so the two can be tuned apart.
constexpr engine::Color4B kPaleBrown{153, 100, 0, 153};
constexpr engine::Color4B kDimBrown{153, 100, 0, 153};
constexpr engine::Color4B kLightGold{194, 158, 92, 255};

constexpr float kOrnamentOffset = 402;

// Card coordinates, origin at its lower-left corner.
constexpr float kMiddle = 266;
constexpr engine::Size kNamePlate{300, 48};
constexpr float kNameFontSize = 28;
// The grade picture is anchored at its top edge, so a taller picture grows downwards from here.
constexpr float kGradeTop = 698;

constexpr engine::Size kScorePlate{276, 64};
constexpr float kScorePlateY = 384;
constexpr const char* kScoreCaption = "得分：";
constexpr float kScoreCaptionTop = 400;
constexpr float kScoreFontSize = 32;
constexpr engine::Vec2 kRecordBadge{428, 380};
constexpr const char* kRecordFirst = "icon_challenge_record.png";
constexpr const char* kRecordPersonal = "icon_challenge_record_personal.png";

constexpr float kFiguresY = 308;
// The outer edges of the figures row: accuracy is laid out rightwards from the left one, the combo
// leftwards from the right one.
constexpr float kAccuracyLeft = 62;
constexpr float kComboRight = 460;
constexpr float kCaptionGap = 8;
constexpr float kCaptionFontSize = 28;
constexpr float kFigureFontSize = 32;
constexpr const char* kAccuracyCaption = "正确率";
constexpr const char* kComboCaption = "最高连击";

// Shared by restart and share, of which one is shown at a time.
constexpr float kSecondButtonY = 220;
constexpr float kConfirmY = 108;

constexpr const char* kItalicFont = "italic.fnt";
constexpr const char* kCondensedFont = "condensed.fnt";

// A missing node counts as zero width, so the centring sum still works for what is left.
float widthOf(const engine::Node* node) { return node ? node->getContentSize().width : 0; }

}  // namespace

TipsScoreChallenge* TipsScoreChallenge::createLayer(TipsScoreChallengeDeleagte* delegate, const std::string& songName,
                                                    int stars, const std::string& score, const std::string& accuracy,
                                                    const std::string& maxCombo, bool newRecord, int improveRank,
                                                    int rank) {
  // init runs inside this call, before the run's figures are stored, so nothing in it may depend
  // on them.
  TipsScoreChallenge* card =
      engine::twoPhaseCreate(new TipsScoreChallenge, [](TipsScoreChallenge* built) { return built->init(); });
  if (!card) return nullptr;
  card->delegate = delegate;
  card->songName = songName;
  card->stars = stars;
  card->score = score;
  card->accuracy = accuracy;
  card->maxCombo = maxCombo;
  card->newRecord = newRecord;
  card->improveRank = improveRank;
  card->rank = rank;
  // Has to follow the assignments above: the layout reads the fields once and isn't refreshed
  // afterwards.
  card->initBaseUI();
  return card;
}

// A rank from 1 to the limit is enough by itself; beyond the limit the run must also have gained
// at least one place. A rank of 0 or below never qualifies, so rank 0 with improveRank 5 gives
// false.
bool TipsScoreChallenge::offersShare(int rank, int improveRank) {
  return (rank >= 1 && rank <= kShareRankLimit) || (rank > kShareRankLimit && improveRank >= 1);
}

bool TipsScoreChallenge::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

// Claims each touch wherever it lands, without checking the card's bounds or visibility.
bool TipsScoreChallenge::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void TipsScoreChallenge::initBaseUI() {
  const engine::Vec2 centre(0.5f, 0.5f);
  // Set before addFigures and addButtons run, since both attach their nodes to it.
  card = practicedialog::addResultCard(this, visibleSize, engine::Size(kCardWidth, kCardHeight), kOrnamentOffset, kZ,
                                       kDimmerZ);

  // Fitted with the same font size the label is drawn in; changing one without the other would
  // make the measured width wrong.
  const std::string name = fitTextToWidth(songName, kNamePlate.width, kNameFontSize);
  if (engine::NineSliceSprite* plate = practicedialog::stretched("bg_result_songsname.png", kNamePlate)) {
    plate->setAnchorPoint(engine::Vec2(0.5f, 1));
    plate->setPosition(kMiddle, kCardHeight);
    card->addChild(plate, kZ);
    // A child of the plate, so the position is in the plate's own coordinates: its centre, 150 by
    // 24.
    practicedialog::addText(plate, name, kNameFontSize, kBrown, centre,
                            engine::Vec2(kNamePlate.width / 2, kNamePlate.height / 2), kZ,
                            engine::TextHAlignment::Center);
  } else {
    // Without the plate picture the name goes directly on the card, 24 below the top edge, where
    // the plate's centre would have been.
    practicedialog::addText(card, name, kNameFontSize, kBrown, centre,
                            engine::Vec2(kMiddle, kCardHeight - kNamePlate.height / 2), kZ,
                            engine::TextHAlignment::Center);
  }
  // The star count picks the picture: 3 stars load pic_result_challenge_success_3.png.
  practicedialog::addPicture(card, "pic_result_challenge_success_" + std::to_string(stars) + ".png",
                             engine::Vec2(0.5f, 1), engine::Vec2(kMiddle, kGradeTop), kZ);
  addFigures();
  addButtons();
}

void TipsScoreChallenge::addFigures() {
  if (engine::NineSliceSprite* plate = practicedialog::stretched("bg_result_challenge_rankingup.png", kScorePlate)) {
    plate->setPosition(kMiddle, kScorePlateY);
    card->addChild(plate, kZ);
  }
  // The caption and the figure together are centred on the card.
  engine::Label* caption = practicedialog::addText(card, kScoreCaption, kScoreFontSize, kLightGold,
                                                   engine::Vec2(0, 1), engine::Vec2(0, kScoreCaptionTop), kZ);
  engine::Label* figure = practicedialog::addFigure(card, kCondensedFont, score, kScoreFontSize,
                                                    engine::TextHAlignment::Left, kLightGold, engine::Vec2(0, 0.5f),
                                                    engine::Vec2(), kZ);
  // Possible only now that both widths are known. A caption 96 wide and a figure 80 wide take 176
  // together, and half of the remaining card width goes to the left of them.
  caption->setPositionX((kCardWidth - widthOf(caption) - widthOf(figure)) / 2);
  if (figure) {
    // Read after the caption has moved, because the figure starts at its right edge and shares its
    // vertical middle.
    const engine::Rect box = caption->getBoundingBox();
    figure->setPosition(box.getMaxX(), box.getMidY());
  }
  if (newRecord) {
    // Rank 1 gets its own badge; a new record at another rank gets the personal one.
    practicedialog::addPicture(card, rank == 1 ? kRecordFirst : kRecordPersonal, engine::Vec2(0.5f, 0.5f),
                               kRecordBadge, kZ);
  }

  engine::Label* accuracyFigure = practicedialog::addFigure(
      card, kItalicFont, accuracy, kFigureFontSize, engine::TextHAlignment::Left, kDimBrown, engine::Vec2(0, 0.5f),
      engine::Vec2(kAccuracyLeft, kFiguresY), kZ);
  // The caption follows the figure's real width: a figure 100 wide ends at 162 and the caption
  // starts at 170. With no figure it starts at 70.
  const float accuracyRight = accuracyFigure ? accuracyFigure->getBoundingBox().getMaxX() : kAccuracyLeft;
  practicedialog::addText(card, kAccuracyCaption, kCaptionFontSize, kPaleBrown, engine::Vec2(0, 0.5f),
                          engine::Vec2(accuracyRight + kCaptionGap, kFiguresY), kZ);

  engine::Label* comboCaption =
      practicedialog::addText(card, kComboCaption, kCaptionFontSize, kPaleBrown, engine::Vec2(1, 0.5f),
                              engine::Vec2(kComboRight, kFiguresY), kZ, engine::TextHAlignment::Right);
  // Mirrors the accuracy side: the caption is fixed at the right and the figure ends 8 left of it.
  // A caption 112 wide starts at 348, so the figure ends at 340.
  practicedialog::addFigure(card, kItalicFont, maxCombo, kFigureFontSize, engine::TextHAlignment::Right, kDimBrown,
                            engine::Vec2(1, 0.5f),
                            engine::Vec2(comboCaption->getBoundingBox().getMinX() - kCaptionGap, kFiguresY), kZ);
}

void TipsScoreChallenge::addButtons() {
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  const engine::Vec2 centre(0.5f, 0.5f);
  restartButton = practicedialog::addButton(menu, "btn_result_challenge_restart.png", centre,
                                            engine::Vec2(kMiddle, kSecondButtonY),
                                            [this](engine::Ref* sender) { onTipsScoreChallengeRestart(sender); });
  confirmButton =
      practicedialog::addButton(menu, "btn_result_confirm.png", centre, engine::Vec2(kMiddle, kConfirmY),
                                [this](engine::Ref* sender) { onTipsScoreChallengeConfirm(sender); });
  shareButton =
      practicedialog::addButton(menu, "btn_result_share.png", centre, engine::Vec2(kMiddle, kSecondButtonY),
                                [this](engine::Ref* sender) { onTipsScoreChallengeShare(sender); });
  // One of the two stands at the second place.
  const bool share = offersShare(rank, improveRank);
  // Both buttons are built at the same spot and visibility alone decides between them, so the two
  // conditions must stay opposite.
  if (shareButton) shareButton->setVisible(share);
  if (restartButton) restartButton->setVisible(!share);
  card->addChild(menu, kZ);
}

// Only reads the ticket count and leaves the card in place on either path. The tag lookup keeps
// repeated presses from stacking a second dialog.
void TipsScoreChallenge::onTipsScoreChallengeRestart(engine::Ref*) {
  if (ChallengeManager::getInstance()->ticket > 0) {
    if (delegate) delegate->onTipsScoreChallengeRestart();
    return;
  }
  if (getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag)) return;  // already offered
  if (ChallengeStartTipsLayer* tips =
          ChallengeStartTipsLayer::createLayer(ChallengeStartTipsLayer::kTitle, ChallengeStartTipsLayer::kSize, this)) {
    // The tag serves as z-order too, and clearChallengeStartTips finds the dialog by it.
    addChild(tips, ChallengeStartTipsLayer::kSuccessDialogTag, ChallengeStartTipsLayer::kSuccessDialogTag);
  }
}

// Takes the same delegate call as a restart with a ticket; the ticket count isn't checked again
// here.
void TipsScoreChallenge::onChallengeStartTipsLayerStart() {
  if (delegate) delegate->onTipsScoreChallengeRestart();
}

void TipsScoreChallenge::clearChallengeStartTips() {
  removeChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag, true);
}

void TipsScoreChallenge::onTipsScoreChallengeShare(engine::Ref*) {
  if (delegate) delegate->onTipsScoreChallengeShare(stars, rank, improveRank);
}

// The delegate is told first, while the card is still in the tree; removal may destroy the card,
// so no member may be used after it. Without a delegate the card still closes.
void TipsScoreChallenge::onTipsScoreChallengeConfirm(engine::Ref*) {
  if (delegate) delegate->onTipsScoreChallengeConfirm();
  removeFromParentAndCleanup(true);
}
