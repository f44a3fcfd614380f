/*
 * Lays out one string as a row of tagged children and turns finger movement into plucks, tremolos
 * and pitch bends. Touches arrive through the listener set up in initWith, are converted to row
 * coordinates and are split into the one finger holding the slider and the others. The slider sets
 * pitchStep, which picks the note picture and the ratio for the next pluck or tremolo. isLunzhi
 * marks a running tremolo and holds plucks back until a finger lifts. Handlers look children up by
 * tag each time, so they work on a rebuilt row or one with a picture missing.
 */
#include "music/XianLayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "music/StringWobble.h"
#include "music/XianConstants.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// The bridge stands at 0.6 of the visible width, or 0.7 on screens so narrow
// that 0.6 would put it over the slider's travel.
constexpr double kBridgeShare = 0.6;
// At a width of 500, 0.6 gives 300, short of the slider's 314, so the bridge goes to 350 instead.
constexpr double kNarrowBridgeShare = 0.7;

constexpr float kLeftPartStartX = 65.0f;
constexpr float kSoundingPartEndInset = 16.0f;
constexpr float kStringThickness = 8.0f;
// Both limits count as on the string. They leave 5 units free at either side of a row 60 high, so
// a finger on the border of two touching rows plays neither.
constexpr float kOnStringMinY = 5.0f;
constexpr float kOnStringMaxY = 55.0f;
constexpr float kEndLeftX = 71.0f;
constexpr float kNoteX = 30.0f;
// Each mark stands one unit past its slider edge, so a knob resting on a mark has just taken that
// step.
constexpr std::array<float, 3> kPitchMarkXs = {166.0f, 240.0f, 314.0f};
// The slider knob passes a step when it goes beyond each of these.
constexpr std::array<float, 3> kSliderStepEdges = {165.0f, 239.0f, 313.0f};
constexpr Rect kSliderCapInsets{40.0f, 20.0f, 40.0f, 8.0f};
// Anchored at the knob, the slider reaches from -1 to 314 at full pull, so its left end does not
// come into the row.
constexpr Size kSliderSize{315.0f, 48.0f};

// 2^(p/12) for slider steps 0 to 3.
constexpr std::array<float, 4> kStepRatios = {1.0f, 1.0594631f, 1.122462f, 1.189207f};

// A tremolo starts when a move along the string goes this far in x and
// stays this close in y.
constexpr float kRubMinDx = 10.0f;
constexpr float kRubMaxDy = 20.0f;

constexpr int kPluckShakes = 10;

constexpr int kRubMarkSpread = 4;

const engine::Color3B kTouchedGrey{155, 155, 155};

struct StaveOffsets {
  int octaveBase;
  int degreeShift;
};

// Other values, 0 and 5 among them, take the default. Key 2 gives {1, 1}: string 0 then sits at
// pentatonic position 1 of octave row 1, index 14, the picture of degree 2.
StaveOffsets staveOffsets(int keyType) {
  switch (keyType) {
    case 1:
      return {0, 3};
    case 2:
    case 8:
      return {1, 1};
    case 3:
    case 7:
      return {0, 4};
    case 4:
    case 6:
      return {1, 2};
    default:
      return {1, 0};
  }
}

}  // namespace

// The row comes back autoreleased, so a caller has to add it to a parent or retain it to keep it.
// Null means that initWith refused the arguments or the layer failed to start.
XianLayer* XianLayer::create(int xian, float rowWidth, int keyType) {
  XianLayer* row = new XianLayer();
  if (row->initWith(xian, rowWidth, keyType)) return static_cast<XianLayer*>(row->autorelease());
  delete row;
  return nullptr;
}

bool XianLayer::initWith(int xian, float width, int key) {
  if (xian < 0 || xian >= kTanvelStringCount) {
    engine::log("XianLayer::create: string %d refused", xian);
    return false;
  }
  // NaN would pass the comparison with zero, hence the separate finite check.
  if (!std::isfinite(width) || width <= 0.0f) {
    engine::log("XianLayer::create: row width %f refused", static_cast<double>(width));
    return false;
  }
  if (!Layer::init()) return false;

  xianIndex = xian;
  rowWidth = width;
  keyType = key;
  octaveBase = octaveBaseFor(key);
  degreeShift = degreeShiftFor(key);
  // The bridge follows the screen width, not the row width passed in. Both must be set before
  // buildRow, which measures the string parts from them.
  winWidth = engine::Director::instance().getVisibleSize().width;
  bridgeX = bridgeXFor(winWidth);
  setContentSize(Size{rowWidth, kRowHeight});
  buildRow();

  engine::TouchAllAtOnceListener* listener = engine::TouchAllAtOnceListener::create();
  listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
  // A cancelled touch counts as a lift: it lets go of the slider, ends a tremolo and can pluck the
  // string.
  listener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesEnded(t, e);
  };
  engine::EventDispatcher::instance().addListener(listener, this);
  return true;
}

// ---- pure rules

float XianLayer::bridgeXFor(float width) {
  // In double, so that 0.6 of 720 is 432 and not a float step beside it.
  const double x = kBridgeShare * width;
  return static_cast<float>(x < kSliderMaxX ? kNarrowBridgeShare * width : x);
}

int XianLayer::octaveBaseFor(int key) { return staveOffsets(key).octaveBase; }

int XianLayer::degreeShiftFor(int key) { return staveOffsets(key).degreeShift; }

// Every five positions climb one octave row. String 7 in key 1 is position 10, so octave row 2,
// degree 0 and index 24; a bend of 3 makes it 27. Degree 6 bent by 3 adds 9 + 3 = 12 and so runs
// on into the next octave's first picture.
int XianLayer::notePictureIndex(int xian, int key, int step) {
  const StaveOffsets offsets = staveOffsets(key);
  const int position = xian + offsets.degreeShift;
  return (offsets.octaveBase + position / 5) * XianConstants::kDegreesPerOctave +
         XianConstants::getInstance()->getPentatonicStep(position % 5) + step;
}

// The edges themselves do not count: 165 is still step 0 and 200 is step 1. Step 3 needs a knob
// beyond 313, which the end of travel at 314 just allows.
int XianLayer::sliderStepAt(float knobX) {
  int step = 0;
  for (float edge : kSliderStepEdges) {
    if (knobX > edge) ++step;
  }
  return step;
}

float XianLayer::stepRatio(int step) {
  // Steps outside the table take the nearest entry, so 5 sounds like 3 and -1 like 0.
  return kStepRatios[static_cast<size_t>(std::clamp(step, 0, kMaxPitchStep))];
}

// ---- building

void XianLayer::buildRow() {
  // Re-keying runs this again, and leftovers would put two children under one tag and confuse the
  // lookups.
  removeAllChildren();
  const auto place = [this](engine::Node* node, int tag, int z, Vec2 position, Vec2 anchor) {
    // A picture that does not load is left out; the row still plays.
    if (!node) {
      engine::log("XianLayer: picture for tag %d missing", tag);
      return;
    }
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    addChild(node, z, tag);
  };
  const Vec2 centre{0.5f, 0.5f};
  // Strings 3, 8, 13 and so on are green, one in each group of five, whatever the key.
  const char* stringPicture = xianIndex % 5 == 3 ? "string_green.png" : "string_grey.png";

  place(engine::Sprite::create("icon_yanzhu.png"), kTagBridge, kTagBridge, {bridgeX, kLineY}, centre);
  // Hangs leftwards from the bridge: with the bridge at 432 it is 367 wide and begins at x 65. The
  // floor of 0 rules out a negative width on a very narrow screen.
  place(engine::Sprite::create(stringPicture,
                               Rect{0, 0, std::max(0.0f, bridgeX - kLeftPartStartX), kStringThickness}),
        kTagLeftPart, kTagLeftPart, {bridgeX, kLineY}, {1.0f, 0.5f});
  // Grows rightwards from the bridge and stops 16 short of the row's end. A row narrower than its
  // bridge position gets width 0.
  place(engine::Sprite::create(
            stringPicture, Rect{0, 0, std::max(0.0f, rowWidth - bridgeX - kSoundingPartEndInset), kStringThickness}),
        kTagSoundingPart, kTagSoundingPart, {bridgeX, kLineY}, {0.0f, 0.5f});
  place(engine::Sprite::create("icon_end_left.png"), kTagEndLeft, kTagEndLeft, {kEndLeftX, kLineY}, {1.0f, 0.7f});
  place(engine::Sprite::create("icon_end_right.png"), kTagEndRight, kTagEndRight, {rowWidth, kLineY}, {1.0f, 0.7f});
  for (size_t i = 0; i < kPitchMarkXs.size(); ++i) {
    place(engine::Sprite::create("mark_pitch_change.png"), kTagPitchMarks + static_cast<int>(i), kTagPitchMarks,
          {kPitchMarkXs[i], kLineY}, centre);
  }
  engine::NineSliceSprite* slider = engine::NineSliceSprite::create("btn_pitch_change.png", kSliderCapInsets);
  if (slider) slider->setPreferredSize(kSliderSize);
  // Anchored at its right edge, which is the knob.
  place(slider, kTagSlider, kTagSlider, {kSliderRestX, kLineY}, {1.0f, 0.5f});
  engine::Sprite* spark = engine::Sprite::create("spark_ipad.png");
  if (spark) spark->setVisible(false);
  place(spark, kTagSpark, kTagSpark, {bridgeX, kLineY}, centre);
  place(engine::Sprite::create(
            XianConstants::getInstance()->getNoteName(notePictureIndex(xianIndex, keyType, 0))),
        kTagNote, kZNote, {kNoteX, kLineY}, centre);
}

// The new slider starts at kSliderSize, so a height given by setPitchHeight lasts only until this
// call.
void XianLayer::updateStave(int key) {
  keyType = key;
  octaveBase = octaveBaseFor(key);
  degreeShift = degreeShiftFor(key);
  buildRow();
}

void XianLayer::resetTips() { showTouched(false); }

// Spacing 0 keeps the height at 48, 30 makes it 72 and 60 makes it 96. The width stays as it is.
void XianLayer::setPitchHeight(float spacing) {
  engine::Node* slider = child(kTagSlider);
  if (!slider) return;
  slider->setContentSize(Size{slider->getContentSize().width, (spacing + kRowHeight) / kRowHeight * kSliderSize.height});
}

float XianLayer::getXianPositionY() const { return getPositionY() + kLineY; }

// ---- touches

bool XianLayer::isOnSoundingPart(const Vec2& point) const {
  // There is no limit on the right, so a finger past the drawn end of the string still counts as
  // on it.
  return point.x > bridgeX && point.y >= kOnStringMinY && point.y <= kOnStringMaxY;
}

bool XianLayer::isSliderTouch(const engine::Touch* touch) const {
  // The id means something only while isPitchTouched is set, so the flag is tested first.
  return isPitchTouched && touch->getId() == pitchTouchId;
}

void XianLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (playGate && playGate()) return;
  const Rect touchArea{0, 0, winWidth, kRowHeight};
  for (engine::Touch* touch : touches) {
    const Vec2 p = convertTouchToNodeSpace(touch);
    const bool onString = p.y >= kOnStringMinY && p.y <= kOnStringMaxY;
    // One finger at a time may hold the slider, and it must land left of the knob's rest position.
    // The bridge test matters on screens so narrow that the bridge stands left of 96.
    if (!isPitchTouched && p.x < kSliderRestX && p.x < bridgeX && onString && touchArea.containsPoint(p)) {
      isPitchTouched = true;
      pitchTouchId = touch->getId();
    } else if (!isSliderTouch(touch) && isOnSoundingPart(p)) {
      showTouched(true);
    }
  }
}

void XianLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (playGate && playGate()) return;
  struct Move {
    engine::Touch* touch;
    Vec2 previous;
    Vec2 current;
  };
  // Positions are converted once, so that all the passes below judge the same points. Their order
  // matters: the bend is settled first, then a tremolo may start, and only then are plucks
  // considered.
  std::vector<Move> moves;
  for (engine::Touch* touch : touches) {
    moves.push_back({touch, convertToNodeSpace(touch->getPreviousLocation()), convertTouchToNodeSpace(touch)});
  }

  // The slider follows its finger within its travel.
  for (const Move& m : moves) {
    if (!isSliderTouch(m.touch)) continue;
    engine::Node* slider = child(kTagSlider);
    const float knobX = slider ? slider->getPositionX() : kSliderRestX;
    // The knob moves by the finger's distance and not to the finger, so grabbing the slider left
    // of its knob causes no jump.
    const float x = std::clamp(knobX + (m.current.x - m.previous.x), kSliderRestX, kSliderMaxX);
    if (slider) slider->setPositionX(x);
    setPitchStep(sliderStepAt(x));
  }
  // Entering the sounding part greys it; the spark shows while a finger is on it.
  for (const Move& m : moves) {
    if (isSliderTouch(m.touch)) continue;
    const bool on = isOnSoundingPart(m.current);
    if (on && !isOnSoundingPart(m.previous)) {
      if (engine::Sprite* part = soundingPart()) part->setColor(kTouchedGrey);
    }
    // With several moving fingers, the last one in the list decides whether the spark shows.
    if (engine::Node* spark = child(kTagSpark)) spark->setVisible(on);
  }
  // A rub along the sounding part starts one tremolo.
  for (const Move& m : moves) {
    // isLunzhi is read again for each move, so a second rubbing finger in the same event does not
    // start the tremolo twice.
    if (isSliderTouch(m.touch) || isLunzhi) continue;
    // Distances are those of a single move event, not a running sum: 12 across and 5 up starts a
    // tremolo, exactly 10 across does not.
    if (isOnSoundingPart(m.previous) && isOnSoundingPart(m.current) &&
        std::fabs(m.current.x - m.previous.x) > kRubMinDx && std::fabs(m.current.y - m.previous.y) < kRubMaxDy) {
      startTremolo();
    }
  }
  // Leaving the sounding part plucks the string.
  for (const Move& m : moves) {
    // During a tremolo, sliding off the string neither plucks nor stops it; the tremolo lasts
    // until a finger lifts.
    if (isSliderTouch(m.touch) || isLunzhi) continue;
    if (isOnSoundingPart(m.previous) && !isOnSoundingPart(m.current)) pluck();
  }
  // A sounding tremolo leaves a fading mark under every move along the string.
  for (const Move& m : moves) {
    if (isSliderTouch(m.touch) || !isLunzhi) continue;
    if (isOnSoundingPart(m.current)) leaveRubMark(m.current.x);
  }
}

void XianLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  // Taken before the slider lets go: its finger is no string finger, and must
  // not end a tremolo that another finger still plays.
  const auto slider = std::find_if(touches.begin(), touches.end(),
                                   [this](const engine::Touch* touch) { return isSliderTouch(touch); });
  const engine::Touch* sliderTouch = slider == touches.end() ? nullptr : *slider;
  // The gate silences only the pluck here. Letting go of the slider and ending a tremolo must
  // happen regardless, or the row would stay bent or keep sounding.
  const bool played = !playGate || !playGate();
  for (engine::Touch* touch : touches) {
    // Runs before the slider springs back, so a string finger lifted in the same event still
    // sounds with the bend.
    if (touch == sliderTouch || isLunzhi || !played) continue;
    if (isOnSoundingPart(convertTouchToNodeSpace(touch))) pluck();
  }
  if (sliderTouch) {
    if (engine::Node* knob = child(kTagSlider)) knob->setPositionX(kSliderRestX);
    isPitchTouched = false;
    pitchTouchId = -1;
    setPitchStep(0);
  }
  // Any other finger lifting ends the row's tremolo, wherever it was, and so
  // it does when the lift itself is not played.
  for (engine::Touch* touch : touches) {
    if (touch == sliderTouch) continue;
    showTouched(false);
    // stopTremolo clears isLunzhi, so several fingers lifting together fade the note out once.
    if (isLunzhi) stopTremolo();
  }
}

// ---- sound and looks

void XianLayer::setPitchStep(int step) {
  // A drag sends many moves, and only those that change the step reach the audio engine and the
  // picture.
  if (step == pitchStep) return;
  pitchStep = step;
  TanvelAudioEngine::getInstance()->setPitchForXianInt(xianIndex, stepRatio(step));
  if (auto* note = dynamic_cast<engine::Sprite*>(child(kTagNote))) {
    note->setTextureByName(XianConstants::getInstance()->getNoteName(notePictureIndex(xianIndex, keyType, step)));
  }
}

// Plays at the current bend, so step 2 sounds at 1.122462 times the open pitch, and clears the
// grey and the spark.
void XianLayer::pluck() {
  shakeSoundingPart(kPluckShakes);
  TanvelAudioEngine::getInstance()->playTanvelNote(xianIndex, stepRatio(pitchStep), 1.0f, 0.0f, 0,
                                                   TanvelAudioEngine::kPlayPluck);
  showTouched(false);
}

// Callers check isLunzhi first, as nothing here guards against a second start.
void XianLayer::startTremolo() {
  TanvelAudioEngine::getInstance()->playTanvelNote(xianIndex, stepRatio(pitchStep), 1.0f, 0.0f, 0,
                                                   TanvelAudioEngine::kPlayTremolo);
  isLunzhi = true;
  shakeSoundingPart(0);
}

void XianLayer::stopTremolo() {
  TanvelAudioEngine::getInstance()->fadeOutTanvelNote(xianIndex);
  isLunzhi = false;
  // The shake has to stop before the part is put back, since a running one would move it again.
  stopShake();
  settleSoundingPart();
}

void XianLayer::leaveRubMark(float x) {
  // Scatters the marks around the string line, at heights from 26 to 34.
  const int spread = engine::Random::instance().nextInt(-kRubMarkSpread, kRubMarkSpread);
  addRubMark(this, {x, kLineY + static_cast<float>(spread)}, kZRubMark);
}

// times 0 shakes until stopped.
void XianLayer::shakeSoundingPart(int times) {
  engine::Sprite* part = soundingPart();
  if (!part) return;
  // A shake cut off midway leaves the part displaced, so the old one is stopped and the part
  // settled before the next begins.
  stopShake();
  settleSoundingPart();
  const Vec2 rest{bridgeX, kLineY};
  engine::Action* shake = stringWobble(rest, times);
  // Only a counted shake has an end at which the part can be set back; an endless one relies on
  // stopTremolo for that.
  if (times > 0) {
    shake = engine::Sequence::create({shake, engine::CallWithNode::create([rest](engine::Node* node) {
                                        // Not through the row: the part may outlive a row removed without clean-up.
                                        node->setPosition(rest);
                                      })});
  }
  // The tag goes on the outermost action, the one handed to runAction, because stopShake searches
  // for it there.
  shake->setTag(kShakeActionTag);
  part->runAction(shake);
}

void XianLayer::stopShake() {
  engine::Node* part = soundingPart();
  if (part && part->getActionByTag(kShakeActionTag)) part->stopActionByTag(kShakeActionTag);
}

void XianLayer::settleSoundingPart() {
  if (engine::Node* part = soundingPart()) part->setPosition(bridgeX, kLineY);
}

void XianLayer::showTouched(bool touched) {
  if (engine::Sprite* part = soundingPart()) part->setColor(touched ? kTouchedGrey : engine::Color3B::WHITE);
  if (engine::Node* spark = child(kTagSpark)) spark->setVisible(touched);
}

// Null when the picture did not load, so callers check before use.
engine::Sprite* XianLayer::soundingPart() const { return dynamic_cast<engine::Sprite*>(child(kTagSoundingPart)); }

engine::Node* XianLayer::child(int tag) const { return getChildByTag(tag); }
