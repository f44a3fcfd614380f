// What the lane does with a judgement: counting, combo, score and health,
// the challenge shields, the appraisal and sung-degree tips, and removing,
// dimming or holding the judged note's sprite.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "music/StavePlayer.h"
#include "practice/NotationLaneRules.h"
#include "practice/ScoreText.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

constexpr const char* kLifeShieldToast = "生命护盾抵挡致命伤害";
constexpr const char* kComboShieldBadge = "icon_challenge_appraisal_comboshield.png";
constexpr const char* kComboFont = "normal.fnt";

// The appraisal tip.
constexpr float kAppraisalXShare = 0.35139f;
constexpr float kAppraisalYShare = 0.5f;
constexpr float kAppraisalScale = 0.6f;
const engine::Vec2 kBadgeAt(-60, 40);
constexpr float kComboFontSize = 40;
constexpr float kComboScale = 1.45f;
const engine::Color3B kComboShadow(153, 133, 0);
const engine::Color3B kComboFace(243, 213, 49);
// The face is added after the shadow and sits 4 units left of it and 4 above, so both labels
// together read as one raised number.
const engine::Vec2 kComboShadowOffset(6, 6);
const engine::Vec2 kComboFaceOffset(2, 10);
constexpr int kHealthFull = 100;
// The heal starts once a run has reached this length.
constexpr int kHealFromCombo = 4;

// The sung-degree tip.
constexpr float kSungXShare = 0.66667f;
constexpr float kSungScale = 0.3f;
const engine::Vec2 kPrefixAt(10, 32);
constexpr uint8_t kDimmedOpacity = 127;

std::string appraisalPicture(int number) { return "icon_challenge_appraisal_" + std::to_string(number) + ".png"; }

// Both a matching skill and a non-empty skillPhase are needed before removeNoteWith treats a note
// as part of a run; a match here alone is not enough.
bool isRunNote(const SongBook& note) {
  return note.skill == "SKILL_GLISSANDO" || note.skill == "Flower front" || note.skill == "Flower means";
}

// Compares start times, not text. The difference is taken as an absolute value, so the order of
// the two notes does not matter, and a gap exactly equal to the tolerance still counts as
// together.
bool startsWith(const SongBook& a, const SongBook& b) {
  return std::fabs(a.startTime - b.startTime) <= kSameStartSeconds;
}

// The label comes back without a parent, or null when the font is missing, in which case the
// caller leaves that layer of the number out.
engine::Label* comboLabel(int combo, const engine::Color3B& color, const engine::Vec2& at) {
  engine::Label* label =
      engine::Label::createWithBitmapFont(kComboFont, "x" + std::to_string(combo), engine::TextHAlignment::Left);
  if (!label) {
    engine::log("TanvelMoveNotationLayer: no font %s", kComboFont);
    return nullptr;
  }
  label->setVerticalAlignment(engine::TextVAlignment::Bottom);
  label->setBitmapFontSize(kComboFontSize);
  label->setAnchorPoint(engine::Vec2(0, 0));
  label->setScale(kComboScale);
  label->setColor(color);
  label->setPosition(at);
  return label;
}

// Null covers both an empty prefix and an unknown sign; the tip then shows its digit alone.
const char* prefixPicture(const std::string& prefix) {
  if (prefix == "#") return "icon_exercise_singing_prefix_1.png";
  if (prefix == "♮") return "icon_exercise_singing_prefix_2.png";
  if (prefix == "♭") return "icon_exercise_singing_prefix_3.png";
  return nullptr;
}

}  // namespace

// Works in a fixed order: spend a combo shield, count, change health, draw the tip, add the score,
// then report an end. The score and the tip both use the combo as it stands after this judgement.
// A Miss may also rewind the lane halfway through, so callers that hold sprites or indexes compare
// seekEpoch afterwards.
void TanvelMoveNotationLayer::showTapResultTip(TapType type, int noteIndex) {
  if (type == TapTypeNone) return;
  if (type < TapTypePerfect || type > TapTypeMiss) {
    engine::log("TanvelMoveNotationLayer::showTapResultTip: judgement %d ignored", static_cast<int>(type));
    return;
  }
  // The delegate is called further down and may let go of the lane; this keeps the members valid
  // until the method returns.
  engine::RetainScope keep(this);
  ChallengeManager* manager = ChallengeManager::getInstance();
  const int healthBefore = health;

  // A combo shield keeps a running combo through a Great, Good or Miss.
  const bool shielded = type != TapTypePerfect && comboRunning && manager->comboShieldCount >= 1;
  if (shielded) manager->comboShieldCount -= 1;
  // From here on counted decides everything. A shielded Miss adds to perfectCount, lengthens the
  // run, scores as a Perfect and costs no health.
  const TapType counted = shielded ? TapTypePerfect : type;

  int row = RowMiss;
  switch (counted) {
    case TapTypePerfect:
      if (comboRunning) {
        // The test reads the combo before it grows. Four Perfects in a row bring it to 4 without
        // healing; the fifth finds 4, heals, and makes it 5. Health stops at 100, so 98 with a
        // heal of 5 gives 100.
        if (combo >= kHealFromCombo) health = std::min(health + comboHeal, kHealthFull);
        combo += 1;
      } else {
        combo = 1;
      }
      perfectCount += 1;
      countRow(RowPerfect, perfectCount);
      row = RowPerfect;
      // The Combo row rises only on a new record. With a record of 7, the third Perfect of a later
      // run lifts the Perfect row, and the eighth lifts the Combo row.
      if (combo > maxCombo) {
        maxCombo = combo;
        countRow(RowCombo, maxCombo);
        row = RowCombo;
      }
      comboRunning = true;
      break;
    case TapTypeGreat:
      greatCount += 1;
      row = RowGreat;
      break;
    case TapTypeGood:
      goodCount += 1;
      row = RowGood;
      break;
    default:
      missCount += 1;
      row = RowMiss;
      break;
  }
  // An unshielded Great, Good or Miss ends the run: a combo of 6 drops to 0, and the next Perfect
  // starts again at 1.
  if (counted != TapTypePerfect) {
    comboRunning = false;
    combo = 0;
  }
  if (row == RowGreat) countRow(row, greatCount);
  if (row == RowGood) countRow(row, goodCount);
  if (row == RowMiss) countRow(row, missCount);
  // A row that is already on top is left alone, so repeated judgements of one kind do not restart
  // its climb.
  if (engine::Sprite* rowSprite = getCounterRow(row)) {
    if (rowSprite != topRow) refreshTopIco(rowSprite);
  }

  // A challenge Miss costs health, unless a life shield takes a fatal one.
  if (counted == TapTypeMiss && modePlay == ModePlayChallenge) {
    // Fatal means health at or below the penalty. With a penalty of 10, health 11 drops to 1 and
    // keeps the shield, while health 10 spends a shield and stays at 10.
    if (manager->lifeShieldCount <= 0 || health > missPenalty) {
      health -= missPenalty;
    } else {
      lifeShieldRewind(noteIndex);
    }
  }

  // The appraisal, with the shield badge and the run's length.
  if (engine::Node* old = tipLayer->getChildByTag(kAppraisalTag)) {
    // One appraisal is shown at a time. Stopping the old one's actions first keeps its closing
    // removeTip from running after it has been taken away.
    old->stopAllActions();
    tipLayer->removeChild(old, true);
  }
  const engine::Size size = getContentSize();
  const int appraisalNumber = counted == TapTypePerfect ? 1 : static_cast<int>(counted);
  if (engine::Sprite* appraisal = pictureSprite(appraisalPicture(appraisalNumber))) {
    appraisal->setPosition(kAppraisalXShare * size.width, kAppraisalYShare * size.height);
    appraisal->setScale(kAppraisalScale);
    // As a child of the appraisal, the badge scales with it and is removed with it.
    if (shielded) {
      if (engine::Sprite* badge = pictureSprite(kComboShieldBadge)) {
        badge->setPosition(kBadgeAt);
        appraisal->addChild(badge);
      }
    }
    tipLayer->addChild(appraisal, kAppraisalTag, kAppraisalTag);
    if (combo >= 2) {
      // Children are placed in the appraisal's own unscaled coordinates, so its content width is
      // the right edge whatever its current scale.
      const float w = appraisal->getContentSize().width;
      if (engine::Label* shadow = comboLabel(combo, kComboShadow, engine::Vec2(w, 0) + kComboShadowOffset)) {
        appraisal->addChild(shadow);
      }
      if (engine::Label* face = comboLabel(combo, kComboFace, engine::Vec2(w, 0) + kComboFaceOffset)) {
        appraisal->addChild(face);
      }
    }
    // The tip starts at 0.6, swells to 1.2, settles at 1.0 and takes itself away after 0.9 seconds
    // in all.
    appraisal->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.2f),
        engine::ScaleTo::create(0.1f, 1.0f),
        engine::Delay::create(0.6f),
        engine::FadeTo::create(0.1f, 128),
        engine::CallWithNode::create([this](engine::Node* node) { removeTip(node); }),
    }));
  }

  score += judgementPoints(counted, combo, manager->comboBonusOn, manager->comboBonusRatio);
  showScore();

  if (modePlay == ModePlayChallenge) {
    // The end is told once: only the judgement that takes health to 0.
    if (health <= 0) {
      health = 0;
      // Health that was already 0 before this judgement does not end the challenge again. The lane
      // is paused and deathNoteIndex is set before the delegate hears of it, so the scene can rely
      // on both during the call.
      if (healthBefore > 0) {
        pausePlay();
        deathNoteIndex = noteIndex;
        if (delegate) delegate->challengeEnd(static_cast<long>(score));
      }
    }
    refreshLife();
  }
  // Redrawn after the count was lowered, so the icon shows what is left and disappears with the
  // last shield.
  if (shielded) {
    comboRunning = true;
    refreshChallengeTools();
  }
}

// The count is lowered first because the icons and the choice of animation both read it: with two
// shields, one is left and variant 1 plays; with one, none is left and variant 2 plays. The scene
// is told last, when the lane already stands at its new place.
void TanvelMoveNotationLayer::lifeShieldRewind(int noteIndex) {
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->lifeShieldCount -= 1;
  refreshChallengeTools();
  rewindToNote(noteIndex);
  PlatformUtils::getInstance()->showToast(kLifeShieldToast);
  showLifeShieldAni(manager->lifeShieldCount <= 0 ? 2 : 1);
  if (delegate) delegate->onShieldPropAct();
}

// The text must be set before the caption moves, since the caption's place depends on the label's
// width.
void TanvelMoveNotationLayer::showScore() {
  if (scoreLabel) scoreLabel->setString(insertThousandsSeparators(std::to_string(score)));
  moveScoreCaption();
}

// Scores the judgement first and then deals with the sprite, by kind of note: run notes share one
// bubble, shaken notes are held in place, and others are removed or dimmed.
void TanvelMoveNotationLayer::removeNoteWith(SongBook* note, int string, TapType type) {
  if (!note) return;
  const int index = indexOfNote(note);
  // A note of another list is not this lane's: nothing is counted or rewound.
  if (index < 0) {
    engine::log("TanvelMoveNotationLayer::removeNoteWith: note not in the lane's list");
    return;
  }
  engine::RetainScope keep(this);
  // Judging can rewind the lane and call out to the scene, while the note is still read
  // afterwards.
  engine::RetainScope keepNote(note);
  const unsigned epoch = seekEpoch;
  showTapResultTip(type, index);
  // A life shield rewound the lane and re-created this note: it stays.
  if (epoch != seekEpoch) return;

  if (isRunNote(*note) && !note->skillPhase.empty()) {
    // Only the run's stop note takes the glide bubble away.
    if (note->skillPhase == "stop") {
      removeGlideBubble(index);
    } else if (modePlay == ModePlayChallenge) {
      markRunJudged(index);
    }
    return;
  }
  if (note->skill == "Finger shake") {
    holdShakeBars(*note, string);
  } else {
    removeJudgedSprites(*note, string);
    if (epoch != seekEpoch) return;
  }
  // A Miss, a note value of 0 and a generated note get no sung-degree tip. Run notes have returned
  // above and get none either.
  if (note->note != 0 && type >= TapTypePerfect && type <= TapTypeGood && !note->isGenerated) {
    showSungDegreeTip(*note, string);
  }
}

// Walks back to the nearest start at or before index: with a start at 12 and a stop at 14, index
// 14 gives 12. With no start found it falls back to 0. The index must lie within the note list, as
// each note on the way is read directly.
int TanvelMoveNotationLayer::runStartIndex(int index) const {
  for (int i = index; i >= 0; --i) {
    if (noteAt(i)->skillPhase == "start") return i;
  }
  return 0;
}

// The bubble's name serves as the flag, so later notes of the same run return at once. A paused
// lane gets the name without its movement being restarted.
void TanvelMoveNotationLayer::markRunJudged(int index) {
  engine::Node* bubble = noteSprite(runStartIndex(index));
  if (!bubble || bubble->getName() == kJudgedRunName) return;
  bubble->setName(kJudgedRunName);
  if (!running) return;
  bubble->stopAllActions();
  runMoveAction(bubble);
}

// The run's bubble carries the tag of its start note, so that note is looked up from the stop. The
// string's current note is updated even if the bubble has already gone.
void TanvelMoveNotationLayer::removeGlideBubble(int stopIndex) {
  const int startIndex = runStartIndex(stopIndex);
  if (engine::Node* bubble = noteSprite(startIndex)) {
    bubble->stopAllActions();
    noteLayer->removeChild(bubble, true);
  }
  changeStrNote(*noteAt(startIndex));
}

void TanvelMoveNotationLayer::holdShakeBars(const SongBook& note, int string) {
  // Any judgement, a Miss included, holds the bar where it is; the lane's
  // update then consumes it.
  for (engine::Node* sprite : noteLayer->getChildren()) {
    const SongBook* other = noteAt(sprite->getTag());
    if (!other || other->note != note.note || !startsWith(*other, note)) continue;
    // The held tag is stored under the judged string, the held position under each matching note's
    // own string; both are range-checked before they index the arrays.
    if (string >= 0 && string < kStringCount) fingerRemovingTag[static_cast<size_t>(string)] = sprite->getTag();
    sprite->stopAllActions();
    if (other->xian >= 0 && other->xian < kStringCount) {
      fingerRemovingX[static_cast<size_t>(other->xian)] = sprite->getPositionX();
    }
  }
}

// Walks a snapshot because sprites are removed from noteLayer on the way. All sprites with the
// same note value and start time are handled, not just the one that was judged.
void TanvelMoveNotationLayer::removeJudgedSprites(const SongBook& note, int string) {
  (void)string;
  const unsigned epoch = seekEpoch;
  const engine::RefVector<engine::Node> sprites = noteLayer->getChildren().snapshot();
  for (engine::Node* sprite : sprites) {
    if (sprite->getParent() != noteLayer) continue;  // taken away earlier in this walk
    const int j = sprite->getTag();
    SongBook* judged = noteAt(j);
    if (!judged || judged->note != note.note || !startsWith(*judged, note)) continue;

    // The chord partners below forget this note.
    for (int k = 0; k < rowCount; ++k) {
      SongBook* partner = noteAt(j + k);
      if (partner && noteSprite(j + k) && startsWith(*partner, *judged)) partner->linkedNotes.erase(j);
    }
    // In practice, suppose notes 5 and 6 link only to each other and 5 is judged. The loop above
    // takes 5 out of 6's links; 5 still links to 6, so 5 dims, and 6, now without links, is
    // removed. In a challenge the judged sprite goes at once.
    if (judged->linkedNotes.empty() || modePlay == ModePlayChallenge) {
      sprite->stopAllActions();
      noteLayer->removeChild(sprite, true);
    } else {
      // Practice: the hit note dims and waits; partners left alone go.
      sprite->setOpacity(kDimmedOpacity);
      for (engine::Node* child : sprite->getChildren()) child->setOpacity(kDimmedOpacity);
      const std::vector<int64_t> partners(judged->linkedNotes.begin(), judged->linkedNotes.end());
      for (int64_t p : partners) {
        SongBook* partner = p <= INT32_MAX ? noteAt(static_cast<int>(p)) : nullptr;
        if (!partner) continue;
        partner->linkedNotes.erase(j);
        engine::Node* partnerSprite = noteSprite(static_cast<int>(p));
        if (partnerSprite && partner->linkedNotes.empty()) {
          partnerSprite->stopAllActions();
          noteLayer->removeChild(partnerSprite, true);
        }
      }
    }
    changeStrNote(*judged);
    // A changed epoch means the lane has been moved and the rest of the snapshot no longer
    // describes it.
    if (epoch != seekEpoch) return;
  }
}

// A text of "#4" gives the sign "#" and the digit 4; "5" gives the digit with no sign. The signs ♮
// and ♭ take several bytes, which is why the split counts from the end.
void TanvelMoveNotationLayer::showSungDegreeTip(const SongBook& note, int string) {
  // The last byte is the degree; the bytes before it are its sign.
  const std::string& text = note.musjeStr;
  if (text.empty()) return;
  const std::string digit = text.size() >= 2 ? text.substr(text.size() - 1) : text;
  const std::string prefix = text.size() >= 2 ? text.substr(0, text.size() - 1) : std::string();
  if (digit[0] < '0' || digit[0] > '9') {
    engine::log("TanvelMoveNotationLayer: no sung degree for \"%s\"", text.c_str());
    return;
  }
  const std::string tipPicture = "icon_exercise_singing_" + digit + ".png";
  engine::Sprite* tip = pictureSprite(tipPicture);
  // Each string has its own tag, so a new tip replaces the one on its string and leaves the
  // others. The old tip goes even if the new picture is missing.
  const int tag = kSungDegreeTag + string;
  if (engine::Node* old = tipLayer->getChildByTag(tag)) {
    old->stopAllActions();
    tipLayer->removeChild(old, true);
  }
  if (!tip) return;
  const engine::Size size = getContentSize();
  tip->setAnchorPoint(engine::Vec2(0.5f, 0));
  tip->setScale(kSungScale);
  tip->setPosition(kSungXShare * size.width,
                   size.height - kTopRowInset - rowHeight * static_cast<float>(string - firstString));
  tipLayer->addChild(tip, kSungDegreeTag, tag);
  if (const char* prefixName = prefixPicture(prefix)) {
    if (engine::Sprite* sign = pictureSprite(prefixName)) {
      sign->setAnchorPoint(engine::Vec2(1, 0.5f));
      sign->setPosition(kPrefixAt);
      tip->addChild(sign);
    }
  }
  // Grows past tipScale by a tenth, settles, fades, and stays invisible for 0.3 seconds before it
  // is removed, 0.7 seconds in all.
  tip->runAction(engine::Sequence::create({
      engine::ScaleTo::create(0.15f, 1.1f * tipScale),
      engine::ScaleTo::create(0.15f, tipScale),
      engine::FadeOut::create(0.1f),
      engine::Delay::create(0.3f),
      engine::CallWithNode::create([this](engine::Node* node) { removeTip(node); }),
  }));
}

// The tag is read before the sprite is removed, as the sprite may not outlive that. Removal comes
// before the judgement because a life shield may rewind the lane and create sprites anew. Links
// and the string's current note are not touched here.
void TanvelMoveNotationLayer::missNoteTip(engine::Node* sprite) {
  if (!sprite) return;
  engine::RetainScope keep(this);
  const int index = sprite->getTag();
  sprite->stopAllActions();
  sprite->removeFromParentAndCleanup(true);
  showTapResultTip(TapTypeMiss, index);
}

void TanvelMoveNotationLayer::removeTip(engine::Node* node) {
  if (node) node->removeFromParentAndCleanup(true);
}
