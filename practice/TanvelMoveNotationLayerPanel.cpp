// The lane's fixed nodes along its top edge: the practice counters panel,
// the challenge head-up display, the score and the life-shield animation.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "engine/base/Log.h"
#include "engine/render/FrameAnimation.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

constexpr const char* kAvatarDefault = "bg_challenge_avatar_default.png";
constexpr const char* kAvatarFrame = "icon_ranking_avatar_frame_1.png";
constexpr const char* kTimeIcon = "icon_challenge_status_time.png";
constexpr const char* kComboShieldIcon = "icon_challenge_status_comboshield.png";
constexpr const char* kComboBonusIcon = "icon_challenge_status_combobonus.png";
constexpr const char* kLifeShieldIconMany = "icon_challenge_status_heartshield_1.png";
constexpr const char* kLifeShieldIconLast = "icon_challenge_status_heartshield_2.png";
constexpr const char* kFoldPicture = "bg_exercise_panel_fold.png";
constexpr const char* kUnfoldPicture = "bg_exercise_panel_unfold.png";
constexpr const char* kPanelFont = "normal.fnt";
constexpr const char* kScoreFont = "condensed.fnt";
constexpr const char* kScoreCaption = "得分";

// Everything sits on one line this far below the top edge.
constexpr float kTopLineInset = 40;
// Below this visible width the short health frame and fill are used and the props start further
// left.
constexpr float kNarrowBelow = 700;
constexpr float kAvatarX = 112;
constexpr float kHealthFrameX = 138;
// Frame and bar are both anchored at their left edge, so the fill begins 3 units inside the frame.
constexpr float kHealthBarX = 141;
constexpr float kLifeShieldX = 160;
constexpr float kHealthLabelX = 228;
// The health label is anchored at its right edge; it moves 20 units right when the life shield's
// icon is shown.
constexpr float kHealthLabelShieldX = 248;
constexpr float kPropX = 440;
constexpr float kNarrowPropX = 381;
// Each visible prop pushes the next one this far to the right.
constexpr float kPropStep = 40;
constexpr float kScoreRight = 32;
constexpr float kScoreCaptionGap = 8;
const engine::Color3B kScoreColor(255, 247, 232);
constexpr uint8_t kScoreOpacity = 204;
const engine::Color3B kHealthLabelColor(252, 252, 252);
constexpr uint8_t kHealthLabelOpacity = 230;
const engine::Color4B kComboShieldCountColor(109, 50, 0, 255);

// The counters panel: rows 42 apart under the fold toggle, moving at 420
// units per second, the top row 38 below the top edge.
const engine::Vec2 kFoldAt(80, 16);  // x, and the distance below the top edge
constexpr float kRowX = 104;
constexpr float kRowFirstInset = 42;
// The rows' resting places are 42, 84, 126, 168 and 210 below the top edge.
constexpr float kRowStep = 42;
constexpr float kTopRowY = 38;
constexpr float kRowSpeed = 420;
// Folded rows fade within this time: the new top row at the end of its climb, the others at the
// start of their move.
constexpr float kRowFade = 0.1f;
constexpr uint8_t kLabelOpacity = 212;
constexpr float kPanelFontSize = 27;

// Both positions are in the caption sprite's own coordinates and mark the bottom left corner of a
// label, so they depend on the width of that caption's picture.
struct RowLook {
  const char* caption;
  engine::Vec2 countAt;
  engine::Vec2 xAt;
  engine::Color3B color;
};
// An entry's place is its row number: kRows[k] builds counterRows[k], and k is compared with
// RowCombo. The order must therefore follow the row constants.
const RowLook kRows[TanvelMoveNotationLayer::RowTotal] = {
    {"text_exercise_panel_Combo.png", {116, 0}, {94, 2}, {255, 217, 0}},
    {"text_exercise_panel_Perfect.png", {124, 0}, {102, 2}, {255, 217, 0}},
    {"text_exercise_panel_Great.png", {100, 0}, {78, 2}, {255, 139, 51}},
    {"text_exercise_panel_Good.png", {92, 0}, {70, 2}, {62, 203, 171}},
    {"text_exercise_panel_Miss.png", {88, 0}, {66, 2}, {157, 130, 167}},
};

// The life-shield animation: 14 frames of 400 x 400 after the first.
constexpr int kShieldFrames = 14;
// 14 frames at this pace last 0.875 seconds.
constexpr float kShieldFrameSeconds = 0.0625f;
constexpr float kShieldFrameSide = 400;

// The tag doubles as the drawing order. A missing picture is logged and gives null, which callers
// keep in their member and test before use.
engine::Sprite* pictureAt(engine::Node* parent, const char* picture, const engine::Vec2& at, int tag) {
  engine::Sprite* sprite = engine::Sprite::create(picture);
  if (!sprite) {
    engine::log("TanvelMoveNotationLayer: no picture %s", picture);
    return nullptr;
  }
  sprite->setPosition(at);
  parent->addChild(sprite, tag, tag);
  return sprite;
}

// Returned without a parent, or null without the font; the row is then built without that label.
engine::Label* panelLabel(const char* text, const engine::Vec2& at, const engine::Color3B& color) {
  engine::Label* label = engine::Label::createWithBitmapFont(kPanelFont, text, engine::TextHAlignment::Left);
  if (!label) {
    engine::log("TanvelMoveNotationLayer: no font %s", kPanelFont);
    return nullptr;
  }
  label->setVerticalAlignment(engine::TextVAlignment::Bottom);
  label->setBitmapFontSize(kPanelFontSize);
  label->setAnchorPoint(engine::Vec2(0, 0));
  label->setPosition(at);
  label->setColor(color);
  return label;
}

// Several of the lane's nodes stay null when their picture is missing, so visibility is changed
// through this check.
void showIf(engine::Node* node, bool visible) {
  if (node) node->setVisible(visible);
}

}  // namespace

float TanvelMoveNotationLayer::visibleWidth() const { return engine::Director::instance().getVisibleSize().width; }

// panelSize must be set before the two builders run, since they place their nodes by it. The
// transparent tipLayer covers the whole lane and carries the appraisal and sung-degree tips.
void TanvelMoveNotationLayer::addTypeCountLabels() {
  panelSize = getContentSize();
  tipLayer = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 0), panelSize.width, panelSize.height);
  if (tipLayer) {
    tipLayer->setPosition(0, 0);
    addChild(tipLayer, kTipLayerTag, kTipLayerTag);
  }
  buildHeadUpDisplay();
  buildCounterPanel();
}

// Builds the nodes for both modes and then hides what the current one does not use, so a later
// change of mode needs only visibility changes. Nodes placed at x 0 get their real place from
// refreshChallengeTools.
void TanvelMoveNotationLayer::buildHeadUpDisplay() {
  const float line = panelSize.height - kTopLineInset;
  const bool narrow = visibleWidth() < kNarrowBelow;
  const bool challenge = modePlay == ModePlayChallenge;

  avatar = SpriteWeb::spriteWithFile(kAvatarDefault);
  if (avatar) {
    avatar->setPosition(kAvatarX, line);
    addChild(avatar, kAvatarTag, kAvatarTag);
    // Stored before updatePortrait runs, which asks for a picture of this size.
    avatarSize = avatar->getContentSize();
    updatePortrait();
  } else {
    engine::log("TanvelMoveNotationLayer: no picture %s", kAvatarDefault);
  }
  avatarFrame = pictureAt(this, kAvatarFrame, engine::Vec2(kAvatarX, line), kAvatarFrameTag);
  healthFrame = pictureAt(this, narrow ? "bg_challenge_userhealth_frame_s.png" : "bg_challenge_userhealth_frame.png",
                          engine::Vec2(kHealthFrameX, line), kHealthFrameTag);
  if (healthFrame) healthFrame->setAnchorPoint(engine::Vec2(0, 0.5f));
  const char* fill = narrow ? "bg_challenge_userhealth_fill_s.png" : "bg_challenge_userhealth_fill.png";
  healthBar = engine::ProgressSprite::create(engine::Sprite::create(fill));
  if (healthBar) {
    healthBar->setType(engine::ProgressSprite::Type::Bar);
    // With the midpoint at the left and change along x alone, the fill keeps its left end and
    // shortens from the right as health falls.
    healthBar->setMidpoint(engine::Vec2(0, 0));
    healthBar->setBarChangeRate(engine::Vec2(1, 0));
    healthBar->setAnchorPoint(engine::Vec2(0, 0.5f));
    healthBar->setPosition(kHealthBarX, line);
    healthBar->setPercentage(100);
    addChild(healthBar, kHealthBarTag, kHealthBarTag);
  } else {
    engine::log("TanvelMoveNotationLayer: no picture %s", fill);
  }

  lifeShieldIcon = pictureAt(this, kLifeShieldIconMany, engine::Vec2(kLifeShieldX, line), kLifeShieldIconTag);
  timeIcon = pictureAt(this, kTimeIcon, engine::Vec2(narrow ? kNarrowPropX : kPropX, line), kTimeIconTag);
  comboShieldIcon = pictureAt(this, kComboShieldIcon, engine::Vec2(0, line), kComboShieldIconTag);
  comboShieldCountLabel = engine::Label::createWithSystemFont(
      std::to_string(ChallengeManager::getInstance()->comboShieldCount), engine::Label::defaultFontName, 20);
  comboShieldCountLabel->setTextColor(kComboShieldCountColor);
  addChild(comboShieldCountLabel, kComboShieldCountTag, kComboShieldCountTag);
  comboBonusIcon = pictureAt(this, kComboBonusIcon, engine::Vec2(0, line), kComboBonusIconTag);

  healthLabel = engine::Label::createWithSystemFont("100/100", engine::Label::defaultFontName, 21, engine::Size::ZERO,
                                                    engine::TextHAlignment::Right);
  healthLabel->setColor(kHealthLabelColor);
  healthLabel->setOpacity(kHealthLabelOpacity);
  // Anchored at the right, so the text keeps its right end when it goes from "100/100" to "5/100".
  healthLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
  addChild(healthLabel, kHealthLabelTag, kHealthLabelTag);
  // The count label's place comes with the first layout before a run.
  const engine::Vec2 countAt = comboShieldCountLabel->getPosition();
  // This call also moves the count label, which is why its position was saved before and is put
  // back after.
  refreshChallengeTools();
  comboShieldCountLabel->setPosition(countAt);

  scoreLabel = engine::Label::createWithBitmapFont(kScoreFont, "0", engine::TextHAlignment::Right);
  if (scoreLabel) {
    scoreLabel->setVerticalAlignment(engine::TextVAlignment::Center);
    scoreLabel->setBitmapFontSize(28);
    // The score grows to the left from a fixed right edge, and the caption has to follow its left
    // edge.
    scoreLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    scoreLabel->setPosition(panelSize.width - kScoreRight, line);
    scoreLabel->setColor(kScoreColor);
    scoreLabel->setOpacity(kScoreOpacity);
    addChild(scoreLabel, kScoreTag, kScoreTag);
  } else {
    engine::log("TanvelMoveNotationLayer: no font %s", kScoreFont);
  }
  scoreCaption =
      engine::Label::createWithSystemFont(kScoreCaption, engine::Label::defaultFontName, 24, engine::Size::ZERO,
                                          engine::TextHAlignment::Left, engine::TextVAlignment::Center);
  scoreCaption->setAnchorPoint(engine::Vec2(1, 0.5f));
  scoreCaption->setColor(kScoreColor);
  scoreCaption->setOpacity(kScoreOpacity);
  addChild(scoreCaption, kScoreTag, kScoreTag);
  moveScoreCaption();

  // The prop icons are not in this list: their visibility follows the ChallengeManager's settings
  // and counts, in refreshChallengeTools.
  for (engine::Node* node : std::vector<engine::Node*>{avatar, avatarFrame, healthFrame, healthBar, healthLabel}) {
    showIf(node, challenge);
  }
}

// Leaves the panel folded with the Combo row alone visible, or with nothing visible in a
// challenge. The rows are created in a challenge as well, so their counts can be kept up and shown
// after a change of mode.
void TanvelMoveNotationLayer::buildCounterPanel() {
  const float h = panelSize.height;
  engine::MenuItemImage* fold = engine::MenuItemImage::create(kFoldPicture, kFoldPicture, nullptr);
  engine::MenuItemImage* unfold = engine::MenuItemImage::create(kUnfoldPicture, kUnfoldPicture, nullptr);
  // The toggle needs both pictures; with either missing there is no toggle, and foldMenu is not
  // set.
  if (fold && unfold) {
    foldToggle =
        engine::MenuItemToggle::create([this](engine::Ref* sender) { spreadTypeCount(sender); }, {fold, unfold});
    foldToggle->setAnchorPoint(engine::Vec2(0, 1));
    foldToggle->setPosition(kFoldAt.x, h - kFoldAt.y);
    engine::Menu* menu = engine::Menu::create({foldToggle});
    // With the menu at the origin, the toggle's position is in the lane's own coordinates.
    menu->setPosition(0, 0);
    addChild(menu, kFoldMenuTag, kFoldMenuTag);
    foldMenu = menu;
    menu->setVisible(modePlay != ModePlayChallenge);
  } else {
    engine::log("TanvelMoveNotationLayer: no fold toggle pictures");
  }

  for (int k = 0; k < RowTotal; ++k) {
    const RowLook& look = kRows[k];
    engine::Sprite* row = engine::Sprite::create(look.caption);
    // Stored even when null, so that the index stays the row number; users of counterRows test for
    // null.
    counterRows[static_cast<size_t>(k)] = row;
    if (!row) {
      engine::log("TanvelMoveNotationLayer: no picture %s", look.caption);
      continue;
    }
    row->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Row 0 lands 42 below the top edge and row 4 lands 210 below it.
    row->setPosition(kRowX, h - kRowFirstInset - kRowStep * static_cast<float>(k));
    addChild(row, kFirstRowTag + k, kFirstRowTag + k);
    if (engine::Label* count = panelLabel("0", look.countAt, look.color)) {
      row->addChild(count, kRowCountLabelTag, kRowCountLabelTag);
    }
    if (engine::Label* x = panelLabel("x", look.xAt, look.color)) row->addChild(x, kRowXLabelTag, kRowXLabelTag);
    const bool shown = k == RowCombo && modePlay != ModePlayChallenge;
    setRowOpacity(row, shown ? 255 : 0, shown ? kLabelOpacity : 0);
  }
  topRow = counterRows[RowCombo];
  unfolded = false;
}

// Caption and labels take separate values because a fully shown row has its caption at 255 and its
// labels at 212.
void TanvelMoveNotationLayer::setRowOpacity(engine::Sprite* row, uint8_t caption, uint8_t labels) {
  if (!row) return;
  row->setOpacity(caption);
  for (int tag : {kRowCountLabelTag, kRowXLabelTag}) {
    if (engine::Node* label = row->getChildByTag(tag)) label->setOpacity(labels);
  }
}

// Changes the display alone; the counts themselves live in members, so a missing row loses no
// data. The cast relies on buildCounterPanel having put a Label under this tag.
void TanvelMoveNotationLayer::countRow(int row, int count) {
  engine::Sprite* sprite = getCounterRow(row);
  if (!sprite) return;
  if (auto* label = static_cast<engine::Label*>(sprite->getChildByTag(kRowCountLabelTag))) {
    label->setString(std::to_string(count));
  }
}

// Finds the score's left edge from its position, anchor and width. On a panel 800 wide with a
// score 60 wide, the score ends at 768 and starts at 708, so the caption ends at 700. Without a
// score label the caption ends at 760. It must run after each change of the score's text.
void TanvelMoveNotationLayer::moveScoreCaption() {
  if (!scoreCaption) return;
  float left = panelSize.width - kScoreRight;
  if (scoreLabel) {
    left = scoreLabel->getPositionX() - scoreLabel->getAnchorPoint().x * scoreLabel->getContentSize().width;
  }
  scoreCaption->setPosition(left - kScoreCaptionGap, panelSize.height - kTopLineInset);
}

// With comboRunning false, the first Perfect starts a run at 1, and no combo shield can be spent
// before it. Health is reset as a number here; its bar and label are redrawn by refreshLife or
// switchPanelForMode.
void TanvelMoveNotationLayer::initTypeCountNums() {
  score = 0;
  maxCombo = 0;
  perfectCount = 0;
  greatCount = 0;
  goodCount = 0;
  missCount = 0;
  combo = 0;
  health = 100;
  comboRunning = false;
  for (int row = 0; row < RowTotal; ++row) countRow(row, 0);
  if (scoreLabel) scoreLabel->setString("0");
  moveScoreCaption();
}

void TanvelMoveNotationLayer::spreadTypeCount(engine::Ref* sender) {
  (void)sender;
  unfolded = !unfolded;
  // Set from the flag, so the picture agrees with the panel's state: 0 is the fold item, 1 the
  // unfold item.
  if (foldToggle) foldToggle->setSelectedIndex(unfolded ? 1 : 0);
  for (engine::Sprite* row : counterRows) setRowOpacity(row, unfolded ? 255 : 0, unfolded ? kLabelOpacity : 0);
  setRowOpacity(topRow, 255, kLabelOpacity);
  // Runs the layout again with the same top row, which sends the other rows to their slots, fading
  // them out if the panel is now folded.
  if (topRow) refreshTopIco(topRow);
}

// Puts row on top and lets the others close up beneath it. Each node's running actions are stopped
// before it gets a new move, so judgements in quick succession redirect the rows from where they
// are instead of adding moves together.
void TanvelMoveNotationLayer::refreshTopIco(engine::Sprite* row) {
  if (modePlay == ModePlayChallenge || !row) return;
  const float h = panelSize.height;
  topRow = row;
  setRowOpacity(row, unfolded ? 255 : 0, unfolded ? kLabelOpacity : 0);

  // The new top row climbs (and, folded, fades in as it arrives).
  row->stopAllActions();
  // Time follows distance, so rows move at one speed. On a panel 400 high, the Miss row at 190
  // climbs to 362: 172 units take about 0.41 seconds, and folded it stays unseen for the first
  // 0.31.
  const float seconds = (h - kTopRowY - row->getPositionY()) / kRowSpeed;
  engine::MoveTo* climb = engine::MoveTo::create(seconds, engine::Vec2(kRowX, h - kTopRowY));
  if (unfolded) {
    row->runAction(climb);
  } else {
    row->runAction(engine::Parallel::create({
        climb,
        engine::Sequence::create({engine::Delay::create(seconds - kRowFade), engine::FadeIn::create(kRowFade)}),
    }));
    // The labels have fades of their own because they end at 212, while FadeIn takes the caption
    // to full opacity.
    for (int tag : {kRowCountLabelTag, kRowXLabelTag}) {
      engine::Node* label = row->getChildByTag(tag);
      if (!label) continue;
      label->stopAllActions();
      label->runAction(engine::Sequence::create(
          {engine::Delay::create(seconds - kRowFade), engine::FadeTo::create(kRowFade, kLabelOpacity)}));
    }
  }

  // The others close up below it in tag order.
  int slot = 1;
  // With Good on top, Combo goes to 84 below the edge, Perfect to 126, Great to 168 and Miss to
  // 210. The slot advances only for rows that exist and are not on top, so no gap is left.
  for (engine::Sprite* other : counterRows) {
    if (!other || other == row) continue;
    const float y = h - kRowFirstInset - kRowStep * static_cast<float>(slot++);
    other->stopAllActions();
    engine::MoveTo* move =
        engine::MoveTo::create(std::fabs(y - other->getPositionY()) / kRowSpeed, engine::Vec2(kRowX, y));
    if (unfolded) {
      other->runAction(move);
      setRowOpacity(other, other->getOpacity(), kLabelOpacity);
      continue;
    }
    // Folded, the others disappear within the first 0.1 seconds but still travel to their slots,
    // so they are in place when the panel is unfolded.
    other->runAction(engine::Parallel::create({move, engine::FadeOut::create(kRowFade)}));
    for (int tag : {kRowCountLabelTag, kRowXLabelTag}) {
      if (engine::Node* label = other->getChildByTag(tag)) {
        label->stopAllActions();
        label->runAction(engine::FadeOut::create(kRowFade));
      }
    }
  }
}

// Adapts the existing nodes to modePlay, which must be set before the call. Bar and label are
// shown full without changing health itself.
void TanvelMoveNotationLayer::switchPanelForMode() {
  const bool challenge = modePlay == ModePlayChallenge;
  showIf(foldMenu, !challenge);
  for (engine::Node* node : std::vector<engine::Node*>{avatar, avatarFrame, healthFrame, healthBar, healthLabel}) {
    showIf(node, challenge);
  }
  if (healthBar) healthBar->setPercentage(100);
  if (healthLabel) healthLabel->setString("100/100");
  if (!challenge) return;
  // Running fades are stopped on the row and on both labels before they are hidden; otherwise an
  // unfinished one would bring them back into view.
  for (engine::Sprite* row : counterRows) {
    if (!row) continue;
    row->stopAllActions();
    for (int tag : {kRowCountLabelTag, kRowXLabelTag}) {
      if (engine::Node* label = row->getChildByTag(tag)) label->stopAllActions();
    }
    setRowOpacity(row, 0, 0);
  }
}

// Health runs up to 100, so it serves directly as the percentage: 35 fills 35 percent and reads
// "35/100". showTapResultTip raises a negative value to 0 before it calls this.
void TanvelMoveNotationLayer::refreshLife() {
  if (healthBar) healthBar->setPercentage(static_cast<float>(health));
  if (healthLabel) healthLabel->setString(std::to_string(health) + "/100");
}

// Lays the props out from left to right by what the ChallengeManager holds now, so it must run
// after each change of a shield count. A hidden prop takes no room.
void TanvelMoveNotationLayer::refreshChallengeTools() {
  const ChallengeManager* manager = ChallengeManager::getInstance();
  const float line = panelSize.height - kTopLineInset;

  const bool lifeShield = manager->lifeShieldOn && manager->lifeShieldCount > 0;
  if (lifeShieldIcon) {
    lifeShieldIcon->setVisible(lifeShield);
    // The second picture marks the last shield; at a count of 0 it is set too, but the icon is
    // hidden.
    lifeShieldIcon->setTextureByName(manager->lifeShieldCount > 1 ? kLifeShieldIconMany : kLifeShieldIconLast);
  }
  if (healthLabel) healthLabel->setPosition(lifeShield ? kHealthLabelShieldX : kHealthLabelX, line);

  // On a wide screen with all three props, time is at 440, the combo shield at 480 and the combo
  // bonus at 520. Without the time prop the shield moves to 440 and the bonus to 480.
  float x = visibleWidth() < kNarrowBelow ? kNarrowPropX : kPropX;
  if (timeIcon) {
    timeIcon->setPosition(x, line);
    timeIcon->setVisible(manager->timePropOn);
  }
  if (manager->timePropOn) x += kPropStep;

  // The shield must be both switched on and in stock; spending the last one hides icon and count
  // and lets the bonus move up.
  const bool comboShield = manager->comboShieldOn && manager->comboShieldCount > 0;
  showIf(comboShieldIcon, comboShield);
  if (comboShieldIcon) comboShieldIcon->setPosition(x, line);
  if (comboShieldCountLabel) {
    comboShieldCountLabel->setVisible(comboShield);
    comboShieldCountLabel->setString(std::to_string(manager->comboShieldCount));
    comboShieldCountLabel->setPosition(x, line);
  }
  if (comboShield) x += kPropStep;

  if (comboBonusIcon) {
    comboBonusIcon->setVisible(manager->comboBonusOn);
    comboBonusIcon->setPosition(x, line);
  }
}

// The portrait is requested once. Without a valid user id the flag stays unset, so a later call
// can still make the request; until then the default picture is shown.
void TanvelMoveNotationLayer::updatePortrait() {
  if (avatarRequested || !avatar) return;
  PlatformUtils* host = PlatformUtils::getInstance();
  if (host->getUserId() <= 0) return;
  avatarRequested = true;
  char size[96];
  std::snprintf(size, sizeof size, "%.0fx%.0f", static_cast<double>(avatarSize.width),
                static_cast<double>(avatarSize.height));
  avatar->setImageWith(ServiceSettings::attachmentUrl(host->getLoginUserPortrait(), size), kAvatarDefault,
                       kAvatarDefault);
}

// Variant 1 uses the first set of pictures, any other value the second. An animation still running
// is stopped before its closing step, so its end is not reported and the scene hears of the new
// one's end instead.
void TanvelMoveNotationLayer::showLifeShieldAni(int variant) {
  if (engine::Node* old = getChildByTag(kLifeShieldAniTag)) {
    old->stopAllActions();
    removeChild(old, true);
  }
  const char* firstFrame = variant == 1 ? "life_shield_ani_0.png" : "life_shield_ani2_0.png";
  const char* framePattern = variant == 1 ? "life_shield_ani_%d.png" : "life_shield_ani2_%d.png";
  engine::Sprite* sprite = engine::Sprite::create(firstFrame);
  if (!sprite) {
    // Without its pictures the animation still takes its time, so the scene
    // hears its end after the shield's report, as always.
    engine::log("TanvelMoveNotationLayer: no picture %s", firstFrame);
    engine::Node* stand = engine::Node::create();
    addChild(stand, kLifeShieldAniTag, kLifeShieldAniTag);
    stand->runAction(engine::Sequence::create({
        engine::Delay::create(kShieldFrames * kShieldFrameSeconds),
        engine::CallWithNode::create([this](engine::Node* node) { shieldActOver(node); }),
    }));
    return;
  }
  const engine::Size size = getContentSize();
  sprite->setPosition(size.width / 2, size.height / 2);
  addChild(sprite, kLifeShieldAniTag, kLifeShieldAniTag);

  std::vector<engine::SpriteFrame*> frames;
  // Picture 0 is what the sprite shows at first; the animation itself runs through pictures 1 to
  // 14.
  for (int i = 1; i <= kShieldFrames; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, framePattern, i);
    frames.push_back(engine::SpriteFrame::create(name, engine::Rect(0, 0, kShieldFrameSide, kShieldFrameSide)));
  }
  sprite->runAction(engine::Sequence::create({
      engine::PlayFrames::create(engine::FrameAnimation::create(frames, kShieldFrameSeconds)),
      engine::CallWithNode::create([this](engine::Node* node) { shieldActOver(node); }),
  }));
}

void TanvelMoveNotationLayer::shieldActOver(engine::Node* node) {
  if (node) node->removeFromParentAndCleanup(true);
  if (delegate) delegate->onShieldPropActEnd();
}
