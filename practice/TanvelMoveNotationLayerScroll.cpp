// Spawning, moving, pausing and seeking the lane's notes, and consuming the
// held finger shakes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/RetainScope.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "music/StavePlayer.h"
#include "practice/NotationLaneRules.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

bool isShake(const SongBook& note) { return note.skill == "Finger shake"; }
bool isRunStart(const SongBook& note) {
  return note.skillPhase == "start" &&
         (note.skill == "SKILL_GLISSANDO" || note.skill == "Flower means" || note.skill == "Flower front");
}
// Accompaniment notes and rests never get a sprite.
bool isShown(const SongBook& note) { return note.voiceTrack != 1 && note.note != 0; }
// A note the lane shows with a sprite of its own, and so judges: not the
// inner or closing notes of a run, which its first note's bubble stands for.
bool getsSprite(const SongBook& note) {
  if (!isShown(note)) return false;
  if (isShake(note) || isRunStart(note)) return true;
  return note.skillPhase != "middle" && note.skillPhase != "stop";
}

}  // namespace

bool TanvelMoveNotationLayer::isHeldShake(int index, const SongBook& note) const {
  if (!isShake(note) || note.xian < 0 || note.xian >= kStringCount) return false;
  return fingerRemovingTag[static_cast<size_t>(note.xian)] == index;
}

void TanvelMoveNotationLayer::updateNoteShow(float dt) {
  if (!running) return;
  // The scene may let go of the lane inside a report.
  engine::RetainScope keep(this);
  laneTime += ratioSpeed * dt;
  const unsigned epoch = seekEpoch;
  updateHeldShakes();
  if (epoch != seekEpoch) return;
  spawnDueNotes();
}

void TanvelMoveNotationLayer::spawnDueNotes() {
  const unsigned epoch = seekEpoch;
  while (running && nextNoteIndex < noteList.size()) {
    SongBook* note = noteList.raw()[static_cast<size_t>(nextNoteIndex)];
    setSecondsPerUnitFrom(*note);
    // The first note not yet due ends the pass, whatever the later ones.
    if ((laneTime - preTime) + kSpawnWindows * note->preDetectTime + kSpawnTickSeconds < note->startTime) return;
    const int index = nextNoteIndex;
    engine::Node* sprite = isShown(*note) && note->skillPhase != "middle" ? createNoteSprite(index) : nullptr;
    if (!sprite) {
      ++nextNoteIndex;
      continue;
    }
    noteLayer->removeChildByTag(index, true);
    noteLayer->addChild(sprite, index, index);
    // The report may judge or clear the note just shown.
    engine::RetainScope keepSprite(sprite);
    changeStrNote(*note);
    if (epoch != seekEpoch) return;
    if (sprite->getParent() != noteLayer) {
      ++nextNoteIndex;
      continue;
    }
    sprite->setPosition(noteX(*note, laneTime), rowY(*note));
    runMoveAction(sprite);
    ++nextNoteIndex;
  }
}

void TanvelMoveNotationLayer::runMoveAction(engine::Node* sprite) {
  const int index = sprite->getTag();
  const SongBook* note = noteAt(index);
  if (!note) return;
  setSecondsPerUnitFrom(*note);
  if (isHeldShake(index, *note)) return;
  const float timeLeft = note->startTime - laneTime + preTime;
  const float y = rowY(*note);
  if (modePlay != ModePlayChallenge) {
    // Practice: the note waits on the judge line until it is judged.
    sprite->runAction(engine::MoveTo::create(timeLeft / ratioSpeed, engine::Vec2(judgeX(), y)));
    return;
  }
  // Challenge: every sprite runs at one speed past the right edge, where
  // it counts as a Miss.
  float x = getContentSize().width + kChallengeExitPast;
  float seconds = timeLeft + note->preDetectTime + kChallengeExitPast / halfWidth * preTime;
  if (isShake(*note)) {
    x += note->duration * kLaneUnitsPerUnit;
    seconds += note->durationTime;
  }
  if (sprite->getName() == kJudgedRunName) {
    // A run whose first note was judged leaves quietly, once its last note
    // is past the edge too: that first note must not count a second time.
    const float runSeconds =
        std::max(noteList.raw()[static_cast<size_t>(glideEndIndex(index))]->startTime - note->startTime, 0.0f);
    x += runSeconds * laneUnitsPerSecond(secondsPerUnit);
    seconds += runSeconds;
    sprite->runAction(engine::Sequence::create({
        engine::MoveTo::create(seconds / ratioSpeed, engine::Vec2(x, y)),
        engine::CallWithNode::create([this](engine::Node* node) { removeTip(node); }),
    }));
    return;
  }
  sprite->runAction(engine::Sequence::create({
      engine::MoveTo::create(seconds / ratioSpeed, engine::Vec2(x, y)),
      engine::CallWithNode::create([this](engine::Node* node) { missNoteTip(node); }),
  }));
}

void TanvelMoveNotationLayer::pausePlay() {
  running = false;
  if (!noteLayer) return;
  for (engine::Node* sprite : noteLayer->getChildren()) sprite->stopAllActions();
}

void TanvelMoveNotationLayer::startPlay() {
  engine::RetainScope keep(this);
  running = true;
  for (engine::Node* sprite : noteLayer->getChildren()) {
    sprite->stopAllActions();
    runMoveAction(sprite);
  }
  updateNoteShow(0);
}

void TanvelMoveNotationLayer::setTime(float t) { seekTo(t, 0); }

float TanvelMoveNotationLayer::rewindToNote(int index) {
  const float t = StavePlayer::getInstance()->setCurNoteIndexTo(index);
  resetFingerRemovingTag();
  // A run whose first note was judged before is judged again.
  for (engine::Node* sprite : noteLayer->getChildren()) {
    if (sprite->getTag() >= index && sprite->getName() == kJudgedRunName) sprite->setName("");
  }
  // The notes below it are not the player's to hand over again: a chord
  // partner of the note rebuilt here would only run off a second time.
  seekTo(t, index);
  return t;
}

bool TanvelMoveNotationLayer::missUnjudgedNotes() {
  engine::RetainScope keep(this);
  pausePlay();
  // What is still on the lane unjudged (a held shake or a run whose first
  // note was judged has been counted), then what has not come on yet.
  std::vector<int> left;
  for (engine::Node* sprite : noteLayer->getChildren()) {
    const int tag = sprite->getTag();
    const SongBook* note = noteAt(tag);
    if (!note || isHeldShake(tag, *note) || sprite->getName() == kJudgedRunName) continue;
    left.push_back(tag);
  }
  for (int i = std::max(nextNoteIndex, 0); i < noteList.size(); ++i) {
    if (getsSprite(*noteList.raw()[static_cast<size_t>(i)]) && !noteSprite(i)) left.push_back(i);
  }
  std::sort(left.begin(), left.end());

  const unsigned epoch = seekEpoch;
  for (int index : left) {
    if (engine::Node* sprite = noteSprite(index)) {
      sprite->stopAllActions();
      noteLayer->removeChild(sprite, true);
    }
    showTapResultTip(TapTypeMiss, index);
    if (epoch != seekEpoch) return false;
    if (modePlay == ModePlayChallenge && health <= 0) break;
  }
  return true;
}

void TanvelMoveNotationLayer::seekTo(float t, int firstIndex) {
  pausePlay();
  ++seekEpoch;
  const float step = t - laneTime;
  laneTime = t;
  const bool backward = step < kBackwardSeekSeconds;
  const float w = getContentSize().width;

  // Sprites still on the lane at t move there; the others go.
  const float limit = modePlay == ModePlayChallenge ? w + kChallengeExitPast : judgeX() + kSeekPracticeLimitPast;
  const engine::RefVector<engine::Node> sprites = noteLayer->getChildren().snapshot();
  int highestKept = -1;
  int firstPushedLeft = nextNoteIndex;
  for (engine::Node* sprite : sprites) {
    sprite->stopAllActions();
    const int tag = sprite->getTag();
    const SongBook* note = noteAt(tag);
    float x = note ? noteX(*note, t) : kSeekKeepLeft - 1;
    // Practice: a run's bubble waits on the judge line until its stop note
    // is judged, like every note; a seek past the line must not drop it.
    if (note && modePlay != ModePlayChallenge && isRunStart(*note)) x = std::min(x, judgeX());
    if (x >= kSeekKeepLeft && x <= limit) {
      sprite->setPosition(x, rowY(*note));
      if (tag < nextNoteIndex) highestKept = std::max(highestKept, tag);
      continue;
    }
    noteLayer->removeChild(sprite, true);
    // A note the seek put back past the left edge must spawn again.
    if (note && x < kSeekKeepLeft) firstPushedLeft = std::min(firstPushedLeft, tag);
  }

  // The walk re-creates what belongs between the left edge and two thirds of
  // the width: forward from the next note to spawn, back from below the
  // highest sprite kept.
  const int stepBy = backward ? -1 : 1;
  const int first = backward ? (highestKept >= 0 ? highestKept : nextNoteIndex) - 1 : nextNoteIndex;
  const int lowest = backward ? std::max(firstIndex, 0) : 0;
  for (int i = first; i >= lowest && i < noteList.size(); i += stepBy) {
    SongBook* note = noteList.raw()[static_cast<size_t>(i)];
    setSecondsPerUnitFrom(*note);
    if (!isShown(*note)) continue;
    const float x = noteX(*note, t);
    if (x < kSeekKeepLeft) {
      nextNoteIndex = i;
      if (!backward) break;
      continue;
    }
    if (x < 0) {
      if (!backward) break;
      // Just left of the edge (a chord standing there, say): the walk goes
      // on to the notes right of it. One without a sprite spawns again.
      if (!noteSprite(i)) nextNoteIndex = i;
      continue;
    }
    if (x > kSeekRebuildShare * w) break;
    engine::Node* sprite = createNoteSprite(i);
    if (!sprite) continue;
    noteLayer->removeChildByTag(i, true);
    noteLayer->addChild(sprite, i, i);
    sprite->setPosition(x, rowY(*note));
  }
  nextNoteIndex = std::min(nextNoteIndex, firstPushedLeft);
}

void TanvelMoveNotationLayer::changeStrNote(const SongBook& note) {
  if (!delegate || !noteLayer) return;
  SongBook* earliest = nullptr;
  for (engine::Node* sprite : noteLayer->getChildren()) {
    SongBook* candidate = noteAt(sprite->getTag());
    if (!candidate || candidate->xian != note.xian) continue;
    // On equal starts the later sprite wins.
    if (!earliest || candidate->startTime <= earliest->startTime) earliest = candidate;
  }
  if (earliest) delegate->changeOnStr(earliest);
}

void TanvelMoveNotationLayer::updateHeldShakes() {
  for (int string = 0; string < kStringCount; ++string) {
    const int tag = fingerRemovingTag[static_cast<size_t>(string)];
    SongBook* note = noteAt(tag);
    if (!note || note->xian != string || !isShake(*note)) continue;
    engine::Node* bar = noteSprite(tag);
    if (!bar) continue;

    const notationLane::ShakeBarMetrics m =
        notationLane::shakeBarMetrics(pictures, note->duration, getContentSize().width);
    // How far the note's head would have travelled since the hit.
    const float moved = noteX(*note, laneTime) - fingerRemovingX[static_cast<size_t>(string)];
    if (m.fullWidth < moved + m.minWidth) {
      noteLayer->removeChild(bar, true);
      fingerRemovingTag[static_cast<size_t>(string)] = -1;
      const unsigned epoch = seekEpoch;
      changeStrNote(*note);
      if (epoch != seekEpoch) return;
      continue;
    }

    const float widthBefore = bar->getContentSize().width;
    bar->setContentSize(
        engine::Size(std::max(pictures.horizonBubble.width, m.fullWidth) - moved, bar->getContentSize().height));
    // The dots go from the right, never more than the bar was built with.
    if (m.dotCount > 0) {
      const double wanted = std::ceil(std::max(static_cast<double>(moved) / m.dotWidth * 0.5, 1.0));
      const int gone = static_cast<int>(std::min(wanted, static_cast<double>(m.dotCount)));
      // Earlier frames took the dots above; the first one still there starts the run.
      for (int dotTag = kFirstDotTag + m.dotCount - gone; dotTag < kFirstDotTag + m.dotCount; ++dotTag) {
        engine::Node* dot = bar->getChildByTag(dotTag);
        if (!dot) break;
        bar->removeChild(dot, true);
      }
    }
    if (engine::Node* rightEnd = bar->getChildByTag(kShakeRightEndTag)) rightEnd->setPositionX(widthBefore - m.inset);
  }
}
