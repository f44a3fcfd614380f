/*
 * Counts the player's judgements and shows them as a total, a column of five rows and a picture
 * flashed in mid-screen. A judgement enters through showTapResultTip, which updates the counters
 * first and then the rows, the picture and the total, all of which read those counters or the
 * judgement. The column is either spread, with its rows visible, or folded down to the top row;
 * topRow and spread hold that state, and refreshTopIco moves and fades the rows to match it.
 * Clearing resets the counts but keeps both.
 */
#include "magic/MagicNotationLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/PlatformUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "practice/ScoreText.h"

namespace {

using engine::Color3B;
using engine::Vec2;

// The total at the top right, its caption left of it.
const Color3B kTotalColour{255, 247, 232};
// 204 of 255 is 80 percent.
constexpr uint8_t kTotalOpacity = 204;
constexpr float kTotalRight = 32.0f;
constexpr float kTotalBelowTop = 40.0f;
constexpr float kTotalFontSize = 28.0f;
constexpr float kCaptionFontSize = 24.0f;
constexpr float kCaptionGap = 8.0f;
const char* const kTotalFont = "condensed.fnt";
const char* const kScoreCaption = "得分:";

// The fold toggle at the top left.
constexpr float kFoldX = 80.0f;
constexpr float kFoldBelowTop = 16.0f;
const char* const kFoldPicture = "bg_exercise_panel_fold.png";
const char* const kUnfoldPicture = "bg_exercise_panel_unfold.png";

// The rows: picture, colour, and the y they are made at (below the top).
struct RowSpec {
  const char* picture;
  Color3B colour;
  float belowTop;
};
// The order is a contract: row i gets the tag kTagComboRow + i, and a judgement's value is used as
// its offset from the combo row, so Perfect must be entry 1 and Miss entry 4.
constexpr RowSpec kRows[MagicNotationLayer::kRowCount] = {
    {"text_exercise_panel_Combo.png", {255, 217, 0}, 42.0f},
    {"text_exercise_panel_Perfect.png", {255, 217, 0}, 84.0f},
    {"text_exercise_panel_Great.png", {255, 139, 51}, 126.0f},
    {"text_exercise_panel_Good.png", {62, 203, 171}, 168.0f},
    {"text_exercise_panel_Miss.png", {157, 130, 167}, 210.0f},
};
constexpr float kRowX = 104.0f;
const char* const kRowFont = "normal.fnt";
constexpr float kRowFontSize = 27.0f;
constexpr float kRowSignGap = 6.0f;
constexpr float kRowCountGap = 22.0f;
constexpr uint8_t kRowLabelOpacity = 212;
// The top row's slot, and the slots of the other four under it.
constexpr float kTopSlotBelowTop = 38.0f;
constexpr float kFirstSlotBelowTop = 84.0f;
// The four lower slots lie 84, 126, 168 and 210 below the top.
constexpr float kSlotStep = 42.0f;
// One slot step of 42 therefore takes 0.1 s.
constexpr float kRowSpeed = 420.0f;  // units per second
constexpr float kRowFade = 0.1f;

// The judgement picture flashed in the middle.
constexpr float kJudgementScale = 0.6f;
constexpr float kJudgementFadeIn = 0.2f;
constexpr float kJudgementGrow = 0.2f;
constexpr float kJudgementRise = 50.0f;
constexpr float kJudgementRiseTime = 0.3f;
constexpr float kJudgementFadeDelay = 0.1f;
// The fade out, 0.1 s of delay and 0.2 s of fading, ends together with the 0.3 s rise. With the
// fade in and the growth before them, a picture lasts 0.7 s.
constexpr float kJudgementFadeOut = 0.2f;

// Points: base points by judgement, and the combo's points from the second
// Perfect in a row.
constexpr int kBasePoints[] = {0, 50, 30, 10, 0};
constexpr int kComboPoints = 60;
constexpr int kLongComboPoints = 75;
// The comparison is strict, so the 20th Perfect in a row is the first to earn 75.
constexpr int kLongComboAbove = 19;

constexpr float kLengthUnitsPerQuarter = 256.0f;

}  // namespace

MagicNotationLayer* MagicNotationLayer::create(float width, float height, const engine::Color4B& colour,
                                               int stringOffset, int stringCount) {
  auto* layer = new MagicNotationLayer();
  if (!layer->initWithColor(width, height, colour, stringOffset, stringCount)) {
    delete layer;
    return nullptr;
  }
  return static_cast<MagicNotationLayer*>(layer->autorelease());
}

bool MagicNotationLayer::initWithColor(float /*width*/, float /*height*/, const engine::Color4B& /*colour*/,
                                       int /*stringOffset*/, int /*stringCount*/) {
  if (!Layer::init()) return false;
  // The size and the inset are set before the labels are built, because their positions are worked
  // out from both. The counters are reset last, since that writes into the labels.
  screen = engine::Director::instance().getVisibleSize();
  edge = PlatformUtils::getInstance()->getEdgeTB();
  addTypeCountLabels();
  initTypeCountNums();
  return true;
}

void MagicNotationLayer::setContentSize(const engine::Size& /*size*/, int /*stringOffset*/, int /*stringCount*/) {}

engine::Sprite* MagicNotationLayer::getRow(int tag) const {
  // Tags outside the five rows give null, and so does a row whose picture failed to load, so
  // callers must check.
  const int i = tag - kTagComboRow;
  if (i < 0 || i >= kRowCount) return nullptr;
  return rows[static_cast<size_t>(i)];
}

// ---- building

void MagicNotationLayer::addTypeCountLabels() {
  const float top = screen.height - edge;

  judgementLayer = engine::Layer::create();
  judgementLayer->setPosition(0, 0);
  addChild(judgementLayer, kTagJudgementLayer, kTagJudgementLayer);

  totalLabel = engine::Label::createWithBitmapFont(kTotalFont, "0", engine::TextHAlignment::Right);
  // Without its font the total stays null; the score is still counted, and the caption falls back
  // to the right margin.
  if (totalLabel) {
    totalLabel->setBitmapFontSize(kTotalFontSize);
    totalLabel->setAlignment(engine::TextHAlignment::Right, engine::TextVAlignment::Center);
    totalLabel->setAnchorPoint({1, 0.5f});
    totalLabel->setPosition(screen.width - kTotalRight, top - kTotalBelowTop);
    totalLabel->setColor(kTotalColour);
    totalLabel->setOpacity(kTotalOpacity);
    addChild(totalLabel, kTagTotal, kTagTotal);
  } else {
    engine::log("MagicNotationLayer: font %s missing; the total is not shown", kTotalFont);
  }

  scoreCaption = engine::Label::createWithSystemFont(kScoreCaption, engine::Label::defaultFontName, kCaptionFontSize,
                                                     engine::Size::ZERO, engine::TextHAlignment::Left,
                                                     engine::TextVAlignment::Center);
  scoreCaption->setAnchorPoint({1, 0.5f});
  scoreCaption->setColor(kTotalColour);
  scoreCaption->setOpacity(kTotalOpacity);
  addChild(scoreCaption, kTagTotal, kTagTotal);
  // Needs the total in place already, as the caption is set against its left edge.
  placeScoreCaption();

  engine::MenuItemImage* fold = engine::MenuItemImage::create(kFoldPicture, kFoldPicture, nullptr);
  engine::MenuItemImage* unfold = engine::MenuItemImage::create(kUnfoldPicture, kUnfoldPicture, nullptr);
  // The toggle needs both pictures. With one missing foldToggle stays null, which spreadTypeCount
  // allows for.
  if (fold && unfold) {
    // Item 0 shows the fold picture and item 1 the unfold picture; spreadTypeCount selects between
    // them by this order.
    foldToggle =
        engine::MenuItemToggle::create([this](engine::Ref* sender) { spreadTypeCount(sender); }, {fold, unfold});
    foldToggle->setAnchorPoint({0, 1});
    foldToggle->setPosition(kFoldX, screen.height - kFoldBelowTop - edge);
    engine::Menu* menu = engine::Menu::create({foldToggle});
    menu->setPosition(0, 0);
    addChild(menu, kTagFoldMenu, kTagFoldMenu);
  } else {
    engine::log("MagicNotationLayer: fold pictures missing; the column cannot be spread");
  }

  for (int i = 0; i < kRowCount; ++i) {
    const RowSpec& spec = kRows[i];
    rows[static_cast<size_t>(i)] = addTypeCountSprite(spec.picture, kTagComboRow + i, spec.colour, top - spec.belowTop);
  }
  // The combo row leads until the first judgement brings its own row up.
  topRow = rows[0];
}

engine::Sprite* MagicNotationLayer::addTypeCountSprite(const char* picture, int tag, const Color3B& colour,
                                                       float y) {
  engine::Sprite* row = engine::Sprite::create(picture);
  if (!row) {
    engine::log("MagicNotationLayer: row picture %s missing", picture);
    return nullptr;
  }
  row->setAnchorPoint({0, 0.5f});
  row->setPosition(kRowX, y);
  // Rows and labels begin invisible; refreshTopIco or spreadTypeCount brings them up.
  row->setOpacity(0);
  addChild(row, tag, tag);

  const float width = row->getContentSize().width;
  // x counts from the picture's left edge: for a picture 100 wide the sign stands at 106 and the
  // count at 128.
  const auto addLabel = [&](const char* text, float x, int labelTag) {
    engine::Label* label = engine::Label::createWithBitmapFont(kRowFont, text, engine::TextHAlignment::Left);
    if (!label) {
      engine::log("MagicNotationLayer: font %s missing", kRowFont);
      return;
    }
    label->setBitmapFontSize(kRowFontSize);
    label->setAlignment(engine::TextHAlignment::Left, engine::TextVAlignment::Bottom);
    label->setAnchorPoint({0, 0});
    label->setColor(colour);
    label->setOpacity(0);
    label->setPosition(x, 0);
    row->addChild(label, labelTag, labelTag);
  };
  addLabel("x", width + kRowSignGap, kTagRowSign);
  addLabel("0", width + kRowSignGap + kRowCountGap, kTagRowCount);
  return row;
}

void MagicNotationLayer::initTypeCountNums() {
  maxCombo = perfect = great = good = miss = combo = 0;
  total = 0;
  // The rows are written through their tags, so a row that failed to load is passed over.
  for (int tag = kTagComboRow; tag < kTagComboRow + kRowCount; ++tag) setRowCount(tag, 0);
  if (totalLabel) totalLabel->setString("0");
  placeScoreCaption();
}

void MagicNotationLayer::placeScoreCaption() {
  const float top = screen.height - edge;
  // The total is anchored at its right edge and grows to the left, so its left edge has to be
  // measured afresh after a change of text.
  const float right = totalLabel ? totalLabel->getBoundingBox().getMinX() : screen.width - kTotalRight;
  scoreCaption->setPosition(right - kCaptionGap, top - kTotalBelowTop);
}

void MagicNotationLayer::setRowCount(int tag, int count) {
  engine::Sprite* row = getRow(tag);
  if (!row) return;
  // The cast gives null when the count label was not made, and the row then keeps its picture
  // alone.
  if (auto* label = dynamic_cast<engine::Label*>(row->getChildByTag(kTagRowCount))) {
    label->setString(std::to_string(count));
  }
}

void MagicNotationLayer::setRowOpacity(engine::Sprite* row, uint8_t rowOpacity, uint8_t labelOpacity) {
  row->setOpacity(rowOpacity);
  // Labels are set apart from the picture because their full opacity is 212, not 255.
  for (engine::Node* label : row->getChildren()) label->setOpacity(labelOpacity);
}

// ---- counting

void MagicNotationLayer::showTapResultTip(TapType tap) {
  // Past this check the value is 1 to 4, so it can index the tables of points and counts, and the
  // default case below means Miss.
  if (tap <= TapTypeNone || tap > TapTypeMiss) return;
  switch (tap) {
    case TapTypePerfect:
      ++perfect;
      ++combo;
      break;
    case TapTypeGreat:
      ++great;
      combo = 0;
      break;
    case TapTypeGood:
      ++good;
      combo = 0;
      break;
    default:
      ++miss;
      combo = 0;
      break;
  }
  // The counters must be settled before these calls: the rows show them, and the total picks its
  // points by the combo including this tap.
  updateScoreAndIcon(tap);
  showTapTip(static_cast<int>(tap));
  updateTotalScore(kBasePoints[tap]);
}

void MagicNotationLayer::updateScoreAndIcon(TapType tap) {
  const int tag = kTagComboRow + static_cast<int>(tap);
  engine::Sprite* row = getRow(tag);
  // A repeat of the same judgement leaves the column alone, so a run of Perfects does not restart
  // the row's movement.
  if (row && row != topRow) refreshTopIco(row);
  const int counts[] = {0, perfect, great, good, miss};
  setRowCount(tag, counts[tap]);
  // The combo row shows the longest run so far, so it stays put when a run breaks and moves again
  // once a longer one passes it.
  if (tap == TapTypePerfect && combo > maxCombo) {
    maxCombo = combo;
    setRowCount(kTagComboRow, maxCombo);
  }
}

void MagicNotationLayer::updateTotalScore(int basePoints) {
  int points = basePoints;
  // Combo points replace the base points and are not added to them. Perfects in a row earn 50,
  // then 60 from the second to the 19th, then 75. The other judgements have just set the combo to
  // 0, so they keep their base points.
  if (combo > 1) points = combo > kLongComboAbove ? kLongComboPoints : kComboPoints;
  total += points;
  if (totalLabel) totalLabel->setString(insertThousandsSeparators(std::to_string(total)));
  // More digits widen the total, and the caption must make way.
  placeScoreCaption();
}

void MagicNotationLayer::showTapTip(int picture) {
  // One picture at a time: the next judgement replaces it at once.
  judgementLayer->removeChildByTag(kTagJudgement);
  const std::string name = "icon_challenge_appraisal_" + std::to_string(picture) + ".png";
  engine::Sprite* tip = engine::Sprite::create(name);
  if (!tip) {
    engine::log("MagicNotationLayer: judgement picture %s missing", name.c_str());
    return;
  }
  tip->setPosition(screen.width / 2, screen.height / 2);
  tip->setScale(kJudgementScale);
  tip->setOpacity(0);
  judgementLayer->addChild(tip, kTagJudgement, kTagJudgement);
  // The steps run in turn: fade in, grow to full size, then rise and fade out side by side. The
  // picture takes itself off the layer at the end.
  tip->runAction(engine::Sequence::create(
      {engine::FadeIn::create(kJudgementFadeIn), engine::ScaleTo::create(kJudgementGrow, 1.0f),
       engine::Parallel::create(
           {engine::MoveBy::create(kJudgementRiseTime, {0, kJudgementRise}),
            engine::Sequence::create(
                {engine::Delay::create(kJudgementFadeDelay), engine::FadeOut::create(kJudgementFadeOut)})}),
       engine::RemoveFromParent::create()}));
}

// ---- the column

void MagicNotationLayer::refreshTopIco(engine::Sprite* newTop) {
  // Sends newTop to the top slot and the others, in their table order, to the four slots below.
  // With Great on top, Combo goes to 84, Perfect to 126, Good to 168 and Miss to 210 below the
  // top.
  topRow = newTop;
  const float top = screen.height - edge;
  int slot = 0;
  for (engine::Sprite* row : rows) {
    if (!row) {
      // A missing row keeps its slot, so the others stay where the layout puts them.
      if (row != newTop) ++slot;
      continue;
    }
    const bool isTop = row == newTop;
    // The slot advances just in the branch for the lower rows, so the top row uses none up.
    const float y = isTop ? top - kTopSlotBelowTop : top - kFirstSlotBelowTop - kSlotStep * static_cast<float>(slot++);
    const Vec2 target{kRowX, y};
    // Speed is constant, so time follows distance: 168 units take 0.4 s, and a row already in
    // place takes none.
    const float duration = row->getPosition().distance(target) / kRowSpeed;

    // Moves and fades left from the previous judgement would otherwise go on and pull against the
    // new ones.
    row->stopAllActions();
    for (engine::Node* label : row->getChildren()) label->stopAllActions();
    row->runAction(engine::MoveTo::create(duration, target));

    if (spread) {
      // Set at once, because a fade stopped above may have left the row half transparent.
      setRowOpacity(row, 255, kRowLabelOpacity);
      continue;
    }
    if (isTop) {
      // The row appears during the last 0.1 s of its way: a move of 0.4 s waits 0.3 s first. A
      // move shorter than the fade starts fading at once.
      const float delay = std::max(0.0f, duration - kRowFade);
      row->runAction(engine::Sequence::create({engine::Delay::create(delay), engine::FadeTo::create(kRowFade, 255)}));
      for (engine::Node* label : row->getChildren()) {
        label->runAction(engine::Sequence::create(
            {engine::Delay::create(delay), engine::FadeTo::create(kRowFade, kRowLabelOpacity)}));
      }
    } else {
      // Folded, the lower rows still move to their slots but fade out, so spreading later finds
      // them in order.
      row->runAction(engine::FadeTo::create(kRowFade, 0));
      for (engine::Node* label : row->getChildren()) label->runAction(engine::FadeTo::create(kRowFade, 0));
    }
  }
}

void MagicNotationLayer::spreadTypeCount(engine::Ref* /*sender*/) {
  spread = !spread;
  // The picture is set from the flag itself, so the two agree however this method was reached.
  if (foldToggle) foldToggle->setSelectedIndex(spread ? 1 : 0);
  for (engine::Sprite* row : rows) {
    if (row) setRowOpacity(row, spread ? 255 : 0, spread ? kRowLabelOpacity : 0);
  }
  // Folding has just hidden the top row as well; this call fades it back in.
  refreshTopIco(topRow);
}

// ---- clearing

void MagicNotationLayer::clearAllNotes() {
  // Actions are stopped before their pictures go, so that none is left running on a removed
  // picture.
  for (engine::Node* picture : judgementLayer->getChildren()) picture->stopAllActions();
  judgementLayer->removeAllChildren();
  initTypeCountNums();
  // The row on top and the spread state outlive the clearing; the call puts the rows back in line
  // with them.
  refreshTopIco(topRow);
}

void MagicNotationLayer::resetMeaseAndNotes(const engine::RefVector<SongBook>& notes, float /*time*/,
                                            int /*index*/) {
  // The counts are cleared first, so an empty list of notes still resets the display.
  clearAllNotes();
  if (notes.empty()) return;
  const SongBook* first = notes.front();
  // A first note without a length in both seconds and units leaves the beat
  // as it is: the ratio would be 0 / 0.
  if (!(first->durationTime > 0) || !(first->duration > 0)) return;
  const float secondsPerUnit = first->durationTime / first->duration;
  const float beat = secondsPerUnit * kLengthUnitsPerQuarter / secondsPerUnit;
  if (std::isfinite(beat) && beat > 0) preDetectBeat = beat;
}
