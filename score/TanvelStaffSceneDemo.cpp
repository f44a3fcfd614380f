// The score view's demonstration: the clock, the note groups, what each
// struck string shows and sounds, and the controls that pause, rewind and
// step it.

#include <algorithm>
#include <cmath>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "music/TanvelStringsLayer.h"
#include "music/XianPitch.h"
#include "score/TanvelStaffScene.h"

namespace {

constexpr float kDesignHeight = 1280;
constexpr float kPressMarkerLeft = 64;  // the marker stands halfway between this and the bridge
constexpr engine::Color3B kPlucked{155, 155, 155};
// One swing up and one down take 0.096, so ten repeats keep a string moving for 0.96 unless the
// next group cuts it short.
constexpr float kWobbleStep = 0.048f;
constexpr float kWobbleLift = 0.5f;
constexpr int kWobbleTimes = 10;
constexpr uint8_t kLabelStartOpacity = 150;
constexpr uint8_t kLabelEndOpacity = 120;
constexpr float kLabelFadeIn = 0.2f;
constexpr float kLabelHold = 0.2f;
constexpr float kLabelFadeOut = 0.1f;
constexpr float kShortVoiceFade = 0.1f;
// A pressed note lies this many semitones above the open string.
constexpr int kPressLow = 1;
constexpr int kPressHigh = 2;

// A null note counts as a rest, so once this returns false the caller may read the note's fields.
bool isRest(const SongBook* note) { return !note || note->note == 0; }

ModeType modeOf(const SongBook* note) { return note && note->measure ? note->measure->mode : ModeTypeMajor; }
// A note read without a measure plays in the reader's default key.
int fifthsOf(const SongBook* note) { return note && note->measure ? note->measure->fifths : SongMeasure().fifths; }

PlatformUtils& host() { return *PlatformUtils::getInstance(); }

}  // namespace

// An entry past either end takes the nearest ratio: with 25 entries, 27 reads entry 24 and -1
// reads entry 0.
float TanvelStaffScene::ratioAt(int entry) {
  const std::array<float, 25>& ratios = TanvelStringsLayer::semitoneRatios();
  return ratios[static_cast<size_t>(std::clamp(entry, 0, static_cast<int>(ratios.size()) - 1))];
}

const std::string& TanvelStaffScene::getNoteLabelName(int entry) const {
  // The result is a reference, so the empty answer needs storage that outlives the call.
  static const std::string none;
  if (entry < 0 || entry >= kStaffLabelCount) return none;
  return noteLabelNames_[static_cast<size_t>(entry)];
}

// The first note's measure sets the key for the whole song, and an empty song falls back to a
// fresh measure's default.
int TanvelStaffScene::songFifths() const { return notes_.empty() ? SongMeasure().fifths : fifthsOf(notes_.at(0)); }

// Gives null when the instrument or the piece is absent, so callers test the result before using
// it.
engine::Node* TanvelStaffScene::stringPiece(int tag) const {
  engine::Node* instrument = getInstrument();
  return instrument ? instrument->getChildByTag(tag) : nullptr;
}

// ---------------------------------------------------------------- the key

void TanvelStaffScene::changeSoundXishu() {
  // Without notes there is no key to read, and the shared table keeps what an earlier scene put
  // there.
  if (notes_.empty()) return;
  const StaffKey key = staffKeyFor(songFifths());
  TanvelAudioEngine::getInstance()->setKeySig(static_cast<TanvelKeySig>(key.keySig));
  for (int s = 0; s < kStaffStringCount; ++s) {
    // Five entries serve all strings: 0, 5, 10 and so on share entry 0, while 1, 6, 11 share entry
    // 1. restState and the strike code read this table for their ratios, so it must be filled
    // before they run.
    stringPitchIndex_[static_cast<size_t>(s)] = key.openEntry[static_cast<size_t>(s % 5)];
  }
}

void TanvelStaffScene::yinjieWithSound() {
  if (notes_.empty()) return;
  noteLabelNames_ = staffLabelNames(songFifths());
  labelIndexOffset_ = staffLabelIndexOffset(songFifths());
}

// ---------------------------------------------------------------- string looks

void TanvelStaffScene::setXianWithTag(int tag, bool on) {
  // Only the two string halves may be tinted. Press markers sit in the same instrument under tags
  // from 301 up, and a call with one of those does nothing.
  const bool half = (tag >= kLeftHalfTag && tag < kLeftHalfTag + kStaffStringCount) ||
                    (tag >= kRightHalfTag && tag < kRightHalfTag + kStaffStringCount);
  if (!half) return;
  if (engine::Node* piece = stringPiece(tag)) piece->setColor(on ? kPlucked : engine::Color3B::WHITE);
}

// Puts back the open pitch, the tint and the marker, but leaves the shaking flag alone, because a
// tremolo may last longer than the group that started it.
void TanvelStaffScene::restState(int s) {
  if (!isString(s)) return;
  const size_t i = static_cast<size_t>(s);
  stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i]);
  stringPressed_[i] = false;
  setXianWithTag(kLeftHalfTag + s, false);
  setXianWithTag(kRightHalfTag + s, false);
  if (engine::Node* marker = stringPiece(kPressMarkerTag + s)) marker->setVisible(false);
}

void TanvelStaffScene::resetTips() {
  for (int s = 0; s < kStaffStringCount; ++s) restState(s);
}

// Cuts tremolos off before their end time. Only flagged strings are faded, so plain plucks ring
// on.
void TanvelStaffScene::stopShaking() {
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  for (int s = 0; s < kStaffStringCount; ++s) {
    if (!stringShaking_[static_cast<size_t>(s)]) continue;
    stringShaking_[static_cast<size_t>(s)] = false;
    voices->fadeOutTanvelNote(s);
  }
}

void TanvelStaffScene::bendAction(engine::Node* half, int s) {
  if (!half) return;
  half->stopAllActions();
  // Both moves aim at absolute points around this position, so the half must be at rest when it is
  // read. notesAutoPlay resets the height first; otherwise a half caught in mid-swing would wobble
  // around the wrong line.
  const engine::Vec2 p = half->getPosition();
  engine::Action* wobble = engine::Sequence::create(
      {engine::Repeat::create(engine::Sequence::create({engine::MoveTo::create(kWobbleStep, p + engine::Vec2(0, kWobbleLift)),
                                                        engine::MoveTo::create(kWobbleStep, p + engine::Vec2(0, -kWobbleLift))}),
                              kWobbleTimes),
       engine::CallWithNode::create([this, s](engine::Node* node) { finishedActiong(node, s); })});
  wobble->setTag(kWobbleTag);
  half->runAction(wobble);
}

void TanvelStaffScene::finishedActiong(engine::Node* half, int s) {
  if (!half) return;
  if (half->getActionByTag(kWobbleTag)) half->stopActionByTag(kWobbleTag);
  // The last swing ends 0.5 below the line, so the height is set again from the table. stringY
  // counts down from the top while node positions count up: 300 becomes 1280 - 300 = 980.
  half->setPositionY(kDesignHeight - stringY(s));
}

void TanvelStaffScene::yinjieAction(int index, int midi) {
  // Pressed notes arrive with the string count added to their index; both forms fold back to the
  // same string here.
  const int s = index >= kStaffStringCount ? index - kStaffStringCount : index;
  engine::Node* instrument = getInstrument();
  if (!isString(s) || !instrument) return;
  // The offset turns a note number into a table entry: with -38, note 62 picks entry 24. Notes
  // beyond the table take its first or last picture.
  const std::string& name = noteLabelNames_[static_cast<size_t>(std::clamp(midi + labelIndexOffset_, 0, kStaffLabelCount - 1))];
  engine::Sprite* label = engine::Sprite::create(name);
  if (!label) {
    engine::log("TanvelStaffScene: no picture %s, no label", name.c_str());
    return;
  }
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setPosition(bridgeX(s), kDesignHeight - stringY(s));
  label->setOpacity(kLabelStartOpacity);
  instrument->addChild(label, kLabelZ);
  // The label brightens for 0.2, stays for 0.2, dims for 0.1 and then removes itself, so nothing
  // has to keep a pointer to it.
  label->runAction(engine::Sequence::create({engine::FadeTo::create(kLabelFadeIn, 255), engine::Delay::create(kLabelHold),
                                             engine::FadeTo::create(kLabelFadeOut, kLabelEndOpacity),
                                             engine::RemoveFromParent::create()}));
}

// ---------------------------------------------------------------- striking

int TanvelStaffScene::collectGroup(int index, bool backwards, engine::RefVector<SongBook>& group) const {
  const int count = static_cast<int>(notes_.size());
  SongBook* first = notes_.at(index);
  group.pushBack(first);
  int edge = index;
  const int step = backwards ? -1 : 1;
  int j = index + step;
  for (; j >= 0 && j < count; j += step) {
    SongBook* note = notes_.at(j);
    // The distance is measured from the first note, not from the previous one: starts at 1.00,
    // 1.02 and 1.04 give a group of two, and the third opens the next group.
    if (std::fabs(note->startTime - first->startTime) >= kGroupWindow) break;
    if (isRest(note)) continue;
    group.pushBack(note);
    edge = j;
  }
  // Forwards, rests inside the window are skipped for good. Backwards, the result is the earliest
  // note actually taken, so a rest before it is not counted.
  return backwards ? edge : j;
}

void TanvelStaffScene::notesAutoPlay(const engine::RefVector<SongBook>& group) {
  // Only one group shows at a time.
  for (int s = 0; s < kStaffStringCount; ++s) {
    // Only right halves are ever set wobbling here. Tints and markers of the last group are not
    // cleared, so callers run resetTips first.
    if (engine::Node* right = stringPiece(kRightHalfTag + s)) {
      if (right->getActionByTag(kWobbleTag)) right->stopActionByTag(kWobbleTag);
      right->setPositionY(kDesignHeight - stringY(s));
    }
  }
  stringSlideUp_.fill(false);
  stringSlideDown_.fill(false);

  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  for (SongBook* note : group) {
    const int s = note->xian;
    if (!isString(s)) {
      engine::log("TanvelStaffScene: a note on string %d, not played", s);
      continue;
    }
    const size_t i = static_cast<size_t>(s);
    // The look follows the key of the note's own measure. If the open string gives 60 there, 61
    // and 62 show as pressed, while 60 or 63 shows as an open string.
    const int offset = note->note - noteOfXian(modeOf(note), fifthsOf(note), note->xian);
    if (offset == kPressLow || offset == kPressHigh) {
      if (engine::Node* marker = stringPiece(kPressMarkerTag + s)) {
        // With the bridge at 464 the marker stands at (64 + 464) / 2 = 264.
        marker->setPositionX((kPressMarkerLeft + bridgeX(s)) / 2);
        marker->setVisible(true);
      }
      setXianWithTag(kLeftHalfTag + s, true);
      setXianWithTag(kRightHalfTag + s, true);
      stringPressed_[i] = true;
      stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i] + offset);
    } else {
      setXianWithTag(kRightHalfTag + s, true);
      stringPressed_[i] = false;
      stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i]);
    }
    if (note->skill == kFingerShake) {
      // The running tremolo would lose its only handle and loop on.
      if (stringShaking_[i]) voices->fadeOutTanvelNote(s);
      // The flag must be set before playSoundOfXian below, because soundNote picks the tremolo
      // voice by it.
      stringShaking_[i] = true;
      shakeEndTime_[i] = note->endTime;
    } else if (!stringShaking_[i]) {
      shakeEndTime_[i] = 0;
    }
    stringSlideUp_[i] = note->skill == kSlideUp;
    stringSlideDown_[i] = note->skill == kSlideDown;
    bendAction(stringPiece(kRightHalfTag + s), s);
    playSoundOfXian(note);
  }
}

void TanvelStaffScene::playSoundOfXian(SongBook* note) {
  if (!note || !isString(note->xian) || notes_.empty()) return;
  const int s = note->xian;
  const size_t i = static_cast<size_t>(s);
  // The sound keeps to the song's key, even where a later measure changes it.
  const SongBook* first = notes_.at(0);
  const int offset = note->note - noteOfXian(modeOf(first), fifthsOf(first), note->xian);
  const bool pressed = offset == kPressLow || offset == kPressHigh;
  // This replaces the pressed flag and ratio notesAutoPlay has just stored, so the sound can
  // differ from the tint and marker when a later measure changes key.
  stringPressed_[i] = pressed;
  stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i] + (pressed ? offset : 0));
  yinjieAction(pressed ? s + kStaffStringCount : s, note->note);
  soundNote(note, offset);
}

// Expects a valid string whose ratio and shaking flag are already set for this note.
void TanvelStaffScene::soundNote(SongBook* note, int offset) {
  const int s = note->xian;
  const size_t i = static_cast<size_t>(s);
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  const float r = stringPitchRatio_[i];
  const float v = note->volume;
  const float d = note->durationTime;
  if (stringShaking_[i] && note->skill == kFingerShake) {
    voices->playTanvelNote(s, r, v, d, offset, TanvelAudioEngine::kPlayTremolo);
  } else if (stringShaking_[i]) {
    // A note without the shake skill has landed on a string whose tremolo still runs. It gets a
    // short voice with a fixed fade instead of its own duration, and a slide skill has no effect
    // here.
    voices->playTanvelNoteShort(s, r, v, kShortVoiceFade, offset);
  } else if (note->skill == kSlideUp) {
    voices->playTanvelNote(s, r, v, d, offset, TanvelAudioEngine::kPlayBendUp);
  } else if (note->skill == kSlideDown) {
    voices->playTanvelNote(s, r, v, d, offset, TanvelAudioEngine::kPlayPressRelease);
  } else {
    voices->playTanvelNote(s, r, v, d, offset, TanvelAudioEngine::kPlayPluck);
  }
}

// ---------------------------------------------------------------- the clocks

void TanvelStaffScene::onTimer(float dt) {
  playTime_ += dt;
  if (isStarted_) shakeTime_ = playTime_;
  const int count = static_cast<int>(notes_.size());
  if (noteIndex_ >= count) {
    // After the last group the clock keeps running until that note's end time, so it can ring out.
    // The count test keeps back() off an empty list.
    if (count > 0 && playTime_ >= notes_.back()->endTime) endTeaching();
    return;
  }
  // Rests are passed without waiting; the silence comes from the start time of the next sounding
  // note.
  while (isRest(notes_.at(noteIndex_))) {
    if (noteIndex_ == count - 1) {
      endTeaching();
      return;
    }
    ++noteIndex_;
  }
  if (playTime_ < notes_.at(noteIndex_)->startTime) return;
  resetTips();
  engine::RefVector<SongBook> group;
  // At most one group is struck per tick, so after a long frame the overdue groups follow on
  // successive ticks.
  noteIndex_ = collectGroup(noteIndex_, false, group);
  notesAutoPlay(group);
}

void TanvelStaffScene::pitchTick(float dt) {
  // Time is added here as well as copied in onTimer, so this clock can still end tremolos while
  // the demonstration is paused.
  shakeTime_ += dt;
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  for (int s = 0; s < kStaffStringCount; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (!stringShaking_[i] || shakeTime_ < shakeEndTime_[i]) continue;
    stringShaking_[i] = false;
    voices->fadeOutTanvelNote(s);
  }
}

void TanvelStaffScene::endTeaching() {
  isStarted_ = false;
  stopClock(&TanvelStaffScene::onTimer);
  playTime_ = 0;
  resetTips();
  // An earlier dialog is removed first, so two never lie on top of each other.
  removeChildByTag(ExitDialog::kTag);
  ExitDialog* dialog = ExitDialog::create();
  if (!dialog) return;
  dialog->setDelegate(this);
  dialog->addUIExitConfirm(false);
  addChild(dialog, ExitDialog::kTag, ExitDialog::kTag);
}

// ---------------------------------------------------------------- controls

void TanvelStaffScene::setPlayPicture(const char* picture) {
  if (!playButton_) return;
  // Two sprites are made from one picture because a node can have only one parent. A picture that
  // fails to load leaves the old image in place.
  engine::Sprite* normal = engine::Sprite::create(picture);
  engine::Sprite* selected = engine::Sprite::create(picture);
  if (normal) playButton_->setNormalImage(normal);
  if (selected) playButton_->setSelectedImage(selected);
  playButton_->setName(picture);
}

// Pausing only stops the clock. Note index and play time stay as they are, so the next press goes
// on from the same spot.
void TanvelStaffScene::onPlayButton() {
  if (isPlaying_) {
    setPlayPicture("btn_play.png");
    stopClock(&TanvelStaffScene::onTimer);
  } else {
    isStarted_ = true;
    setPlayPicture("btn_pause.png");
    runClock(0);
  }
  isPlaying_ = !isPlaying_;
}

void TanvelStaffScene::onRestartButton() {
  stopShaking();
  resetTips();
  stopClock(&TanvelStaffScene::onTimer);
  noteIndex_ = 0;
  playTime_ = 0;
  runClock(0);
  isPlaying_ = true;
  setPlayPicture("btn_pause.png");
}

void TanvelStaffScene::onRestart() {
  stopShaking();
  noteIndex_ = 0;
  playTime_ = 0;
  // endTeaching cleared this flag, and without it onTimer would not carry the rewound time over to
  // the tremolo clock.
  isStarted_ = true;
  runClock(kTick);
}

void TanvelStaffScene::onNextNoteButton() {
  host().onUmengEvent("SongsTool", "next");
  // onPlayButton is a toggle, so it may be called only while playing; otherwise stepping would
  // start the clock.
  if (isPlaying_) onPlayButton();
  stopShaking();
  resetTips();
  const int count = static_cast<int>(notes_.size());
  if (noteIndex_ >= count) {
    host().showToast(kNothingMoreToast);
    return;
  }
  int i = noteIndex_;
  while (isRest(notes_.at(i))) {
    if (i == count - 1) {
      host().showToast(kNothingMoreToast);
      // Only rests are left, so the index moves to the end and further presses stop at the first
      // check.
      noteIndex_ = count;
      return;
    }
    ++i;
  }
  // Both times jump to the group, so play resumes from here and a tremolo from 4.0 to 5.0 lasts
  // its full length.
  playTime_ = shakeTime_ = notes_.at(i)->startTime;
  engine::RefVector<SongBook> group;
  noteIndex_ = collectGroup(i, false, group);
  notesAutoPlay(group);
}

void TanvelStaffScene::onPreNoteButton() {
  host().onUmengEvent("SongsTool", "previous");
  if (isPlaying_) onPlayButton();
  stopShaking();
  resetTips();
  const int count = static_cast<int>(notes_.size());
  // Nothing before: the next "next" strikes the first group.
  auto nothingBefore = [this, count] {
    host().showToast(kNothingMoreToast);
    // Leading rests are passed over; if every note is a rest, the index stays unchanged.
    for (int k = 0; k < count; ++k) {
      if (!isRest(notes_.at(k))) {
        noteIndex_ = k;
        return;
      }
    }
  };
  if (noteIndex_ < 1 || count == 0) {
    nothingBefore();
    return;
  }
  // The index names the next note to strike, so the search starts one before it and walks back
  // over rests.
  int i = std::min(noteIndex_ - 1, count - 1);
  while (isRest(notes_.at(i))) {
    if (i == 0) {
      nothingBefore();
      return;
    }
    --i;
  }
  if (i == 0) {
    nothingBefore();
    return;
  }
  playTime_ = shakeTime_ = notes_.at(i)->startTime;
  engine::RefVector<SongBook> group;
  // The index now rests on the group's earliest note, so "next" or resumed play strikes this same
  // group again.
  noteIndex_ = collectGroup(i, true, group);
  notesAutoPlay(group);
}
