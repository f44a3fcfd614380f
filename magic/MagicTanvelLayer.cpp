/*
 * Runs the painted instrument: it sounds strings, puts up a glowing tip for a due note and turns
 * touches into strikes reported to the delegate. A live tip is a child of tipsLayer whose tag is
 * the note's index in the MagicStavePlayer's list, and touches, swipes and fades use that tag to
 * get from node to note. So the link holds only as long as the list keeps its order. A struck tip
 * moves to fadingLayer at once, which takes it out of play while its animation ends. Taps strike
 * as the finger lands, whereas a run is struck once a swipe record has travelled far enough along
 * it.
 */
#include "magic/MagicTanvelLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/BaseAudioEngine.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RetainScope.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/GridNode.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/EaseActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicGeometry.h"
#include "magic/MagicPaintedSurface.h"
#include "music/MagicStavePlayer.h"
#include "music/PlayerRules.h"
#include "music/TanvelStringsLayer.h"

namespace {

using engine::Size;
using engine::Vec2;

const char* const kArrow = "pic_arrow.png";
const char* const kInkCircle = "pic_ink_circle.png";

// Every ripple brightens the painting; it loses 1 of opacity a frame.
constexpr uint8_t kDimPainting = 50;
// Below 50 a ripple adds 50, from 50 to 149 it adds 15, and from 150 on nothing. A painting at 10
// goes to 60, then 75; the highest value reachable is 149 + 15 = 164, so the byte cannot wrap.
constexpr uint8_t kBrightPainting = 150;
constexpr uint8_t kDimGain = 50;
constexpr uint8_t kBrightGain = 15;

// Streaks flash 12 units left of the strike.
constexpr float kStreakLeft = 12.0f;
constexpr uint8_t kStreakStartOpacity = 50;
constexpr uint8_t kStreakOpacity = 200;
constexpr float kStreakIn = 0.5f;
constexpr float kStreakOut = 1.0f;

// Tips.
constexpr uint8_t kTipOpacity = 60;
constexpr float kTipBreathe = 0.7f;
constexpr float kTipEaseRate = 2.0f;
constexpr float kTipFade = 0.5f;
// The first scale is the grown size and the second the shrunken one; kTipOpacities pairs up the
// same way, 150 when large and 100 when small.
constexpr float kTapTipScales[2] = {0.5f, 0.35f};
constexpr float kRunTipScales[2] = {0.5f, 0.4f};
constexpr int kTipOpacities[2] = {150, 100};
constexpr float kArrowScale = 0.4f;
constexpr int kArrowFirstOpacity = 60;
constexpr int kArrowOpacityStep = 20;
constexpr int kMinArrowSteps = 4;

// The ring and pulses of a struck finger shake.
constexpr float kRingScale = 0.2f;
constexpr uint8_t kRingOpacity = 60;
constexpr float kShakeFade = 0.1f;
constexpr float kPulseLeg = 0.06f;
constexpr float kPulseScales[2] = {0.5f, 0.6f};

// A string's semitone index plays its sample as recorded at 12: the samples
// are pitched for the base tuning (fifths 2), and a key shifts each string
// role from it.
constexpr int kBaseFifths = 2;
constexpr int kUnshifted = 12;

// Shared by every instrument of the process, as the samples are.
std::array<int, MagicTanvelLayer::kStringCount>& semitoneTable() {
  static std::array<int, MagicTanvelLayer::kStringCount> table = [] {
    std::array<int, MagicTanvelLayer::kStringCount> start{};
    start.fill(kUnshifted);
    return start;
  }();
  return table;
}

// Tests against the whole instrument, not the strings now shown, so a note outside the shown part
// can still be sounded.
bool isString(int string) { return string >= 0 && string < MagicTanvelLayer::kStringCount; }

// A skill that matches none of these, an empty one included, is plucked.
int playKindOf(const std::string& skill) {
  if (skill == technique::kFingerShake) return TanvelAudioEngine::kPlayTremolo;
  if (skill == "Slide Up") return TanvelAudioEngine::kPlayBendUp;
  if (skill == "Slide Down") return TanvelAudioEngine::kPlayPressRelease;
  return TanvelAudioEngine::kPlayPluck;
}

uint32_t draw() { return engine::Random::instance().next(); }

// A node moved to another parent keeps its place on screen: both holders
// share the layer's space.
void reparent(engine::Node* node, engine::Node* parent) {
  // Leaving the old parent may drop the last reference, which would free the node before the new
  // parent takes it.
  engine::RetainScope keep(node);
  const int z = node->getLocalZOrder();
  // The tag must survive the move: nodeRunShakeFinger derives the ring's tag from the tip after
  // the tip has changed parents.
  const int tag = node->getTag();
  node->removeFromParentAndCleanup(true);
  parent->addChild(node, z, tag);
}

}  // namespace

// ---- free functions

float getRandomFloat(float low, float high) {
  // The remainder runs from 0 to 99 and is divided by 99, so both low and high themselves can come
  // out.
  return low + (high - low) * static_cast<float>(draw() % 100u) / 99.0f;
}

// Makes the sprite breathe until its actions are stopped, 0.7 seconds each way. The grown size is
// varied by up to a tenth so that neighbouring tips differ: a scale1 of 0.5 grows to something
// between 0.45 and 0.55. The shrunken size is not varied.
void runAnimationOnSprite(engine::Sprite* sprite, float scale1, float scale2, int opacity1, int opacity2) {
  if (!sprite) return;
  const float u = 0.9f + 0.2f * static_cast<float>(draw() % 100u) / 99.0f;
  sprite->setScale(scale1);
  const auto grow = engine::Parallel::create(
      {engine::EaseOut::create(engine::ScaleTo::create(kTipBreathe, scale1 * u), kTipEaseRate),
       engine::EaseInOut::create(engine::FadeTo::create(kTipBreathe, static_cast<uint8_t>(opacity1)), kTipEaseRate)});
  const auto shrink = engine::Parallel::create(
      {engine::EaseIn::create(engine::ScaleTo::create(kTipBreathe, scale2), kTipEaseRate),
       engine::EaseInOut::create(engine::FadeTo::create(kTipBreathe, static_cast<uint8_t>(opacity2)), kTipEaseRate)});
  sprite->runAction(engine::RepeatForever::create(engine::Sequence::create({grow, shrink})));
}

// Counts the whole pulses of 0.12 seconds that fit before the closing fade of 0.1. A note of 1
// second leaves 0.9, which is 7.5 pulses, so 7 are played; one of 0.2 seconds has no room for any.
int magicShakePulseCount(double seconds) {
  const double count = std::floor((seconds - kShakeFade) / (2.0 * kPulseLeg));
  // A huge length from the file must not overflow the conversion.
  if (std::isnan(count) || count >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (count < 1) return 0;
  return static_cast<int>(count);
}

// ---- making

MagicTanvelLayer* MagicTanvelLayer::create(int stringCount, int stringOffset) {
  auto* layer = new MagicTanvelLayer();
  if (!layer->init() || !layer->initWith(stringCount, stringOffset)) {
    delete layer;
    return nullptr;
  }
  return static_cast<MagicTanvelLayer*>(layer->autorelease());
}

MagicTanvelLayer::~MagicTanvelLayer() = default;

bool MagicTanvelLayer::init() {
  if (!Layer::init()) return false;
  // The listener delivers touches in batches, so a single call may carry several fingers and the
  // handlers loop over them.
  engine::TouchAllAtOnceListener* listener = engine::TouchAllAtOnceListener::create();
  listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
  listener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesCancelled(t, e);
  };
  engine::EventDispatcher::instance().addListener(listener, this);
  swapRecords.clear();
  return true;
}

bool MagicTanvelLayer::initWith(int count, int offset) {
  // The shown strings must lie wholly on the instrument: with 21 strings, 7 from 14 are accepted
  // and 7 from 15 refused. A refusal makes create delete the layer and return null.
  if (count <= 0 || offset < 0 || offset + count > kStringCount) {
    engine::log("MagicTanvelLayer::initWith: %d strings from %d refused", count, offset);
    return false;
  }
  screenSize = engine::Director::instance().getVisibleSize();
  edge = PlatformUtils::getInstance()->getEdgeTB();
  stringCount = count;
  stringOffset = offset;
  // Needs the screen size and edge set just above, and addElement needs all of these values in
  // turn.
  bandHeight = magicBandHeight(screenSize, edge, count);
  key = kBaseFifths;
  delegate_ = nullptr;
  addElement();
  return true;
}

void MagicTanvelLayer::addElement() {
  const float w = screenSize.width;
  const float h = screenSize.height;
  const MagicBackground background =
      magicAddBackground(this, screenSize, {w / 2, h / 2}, kTagBackground, kTagGrid, "MagicTanvelLayer");
  gridNode = background.grid;

  addGuoHuaRandomly();
  magicAddMasks(this, background.scaleX, w, h, 0, kTagTopMask, kTagBottomMask, "MagicTanvelLayer");

  poemAppearAndDisappear(nullptr);

  tipsLayer = engine::Layer::create();
  tipsLayer->setPosition(0, 0);
  addChild(tipsLayer, kTagTips, kTagTips);
  fadingLayer = engine::Layer::create();
  fadingLayer->setPosition(0, 0);
  // Takes the tips' z but a tag of its own: a struck tip keeps its depth on screen while leaving
  // the children of tipsLayer, which are what counts as live.
  addChild(fadingLayer, kTagTips, kTagFading);
}

void MagicTanvelLayer::addGuoHuaRandomly() {
  painting = magicAddPainting(this, screenSize.width, 0, screenSize.height, kTagPainting, "MagicTanvelLayer");
  // Without a painting there is nothing to dim, so no tick is scheduled.
  if (painting) schedule(&MagicTanvelLayer::guoHuaFadeOutTick);
}

void MagicTanvelLayer::guoHuaFadeOutTick(float /*dt*/) { magicDimPainting(painting); }

// ---- the poem cycle

void MagicTanvelLayer::poemAppearAndDisappear(engine::Node* finished) { showPoem(finished ? finished->getTag() : -1); }

// A finishedTag of -1 starts a cycle; otherwise it is the tag of the poem that has just ended. The
// callback comes back here with the new poem's tag, which keeps the cycle turning.
void MagicTanvelLayer::showPoem(int finishedTag) {
  const MagicPoemPick pick = magicPoemPick(draw(), finishedTag);
  poemNames = magicPoemGroups[static_cast<size_t>(pick.group)];
  magicRisePoem(this, poemNames[static_cast<size_t>(pick.index)], screenSize.width, 0, screenSize.height, kZPoem,
                pick.index + kMagicPoemTagOffset, [this](int tag) { showPoem(tag); }, "MagicTanvelLayer");
}

// ---- strings and key

void MagicTanvelLayer::resetStrs(int count, int offset) {
  // A refused range leaves the present strings as they are, yet the tips go in either case. After
  // an accepted change they would stand at places worked out for the old strings.
  if (count <= 0 || offset < 0 || offset + count > kStringCount) {
    engine::log("MagicTanvelLayer::resetStrs: %d strings from %d refused", count, offset);
  } else {
    stringCount = count;
    stringOffset = offset;
    bandHeight = magicBandHeight(screenSize, edge, count);
  }
  removeAllTapTip();
}

void MagicTanvelLayer::removeAllTapTip() {
  tipsLayer->removeAllChildren();
  // Arrows belong to the tips they run between.
  removeArrows();
}

void MagicTanvelLayer::removeArrows() {
  // Works on a snapshot, since each removal alters the layer's own list.
  const engine::RefVector<engine::Node> children = getChildren().snapshot();
  for (engine::Node* child : children) {
    // The lowest arrow tag addArrows gives is the base plus 1, hence the strict comparison.
    if (child->getTag() > kTagArrowBase) child->removeFromParent();
  }
}

// The key and the table have to change together: noteOnStr measures how far a note is pressed from
// the key, while the table supplies the index that distance is added to. Roles repeat every five
// strings, so strings 0, 5 and 10 get the same shift; a shift of 1 gives index 13.
void MagicTanvelLayer::resetKeyWith(int fifths) {
  key = fifths;
  TanvelAudioEngine::getInstance()->setKeySig(static_cast<TanvelKeySig>(keySigFor(fifths)));
  std::array<int, kStringCount>& table = semitoneTable();
  for (int s = 0; s < kStringCount; ++s) {
    table[static_cast<size_t>(s)] = kUnshifted + TanvelStringsLayer::roleShift(fifths, s % 5);
  }
}

int MagicTanvelLayer::noteOnStr(int string) const { return TanvelStringsLayer::openPitch(key, string); }

int MagicTanvelLayer::semitoneIndexOf(int string) {
  return isString(string) ? semitoneTable()[static_cast<size_t>(string)] : kUnshifted;
}

int MagicTanvelLayer::keySigFor(int fifths) { return TanvelStringsLayer::keyValueFor(fifths); }

float MagicTanvelLayer::bandY(int band) const { return magicBandY(screenSize, edge, bandHeight, band); }

// Bands are counted among the strings shown, so band 0 is the string stringOffset. touchBegan
// takes a negative result as a touch on no string.
int MagicTanvelLayer::bandAt(const Vec2& point) const {
  return magicBandAtPoint(point, screenSize, edge, bandHeight, stringCount);
}

// ---- sounding

void MagicTanvelLayer::playNoteWith(SongBook* note) {
  if (!note) return;
  const int string = note->xian;
  if (!isString(string)) {
    engine::log("MagicTanvelLayer::playNoteWith: string %d not sounded", string);
    return;
  }
  // Only a press of one or two semitones is bent from the sample; any other
  // distance sounds the open string.
  const int d = static_cast<int>(note->note) - noteOnStr(string);
  // With an open pitch of 60 on an unshifted string, a note of 62 gives d = 2 and index 14, while
  // 65 gives d = 5 and stays at 12. The voice is still told the full distance d.
  const int index = semitoneIndexOf(string) + TanvelStringsLayer::pressSemitones(d);
  const float ratio = TanvelStringsLayer::semitoneRatios()[static_cast<size_t>(index)];
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  voices->playTanvelNote(string, ratio, note->volume, note->durationTime, d, playKindOf(note->skill));
  // A tremolo loops, so its end is requested here with the note's length; the call comes second
  // because it addresses the voice just started on the string.
  if (isFingerShake(*note)) voices->fadeOutTanvelNote(string, note->durationTime);
}

void MagicTanvelLayer::stopAllStrAudio() {
  TanvelAudioEngine::getInstance();
  BaseAudioEngine::pauseAll();
}

// ---- tips

Vec2 MagicTanvelLayer::calculateTargetPosition(const Size& size, float inset, float h, int string) const {
  // The first string shown gets the highest y and each next one lies h lower. The x is where the
  // diagonal crosses that height, so it can only be found after y.
  const float y = size.height - kMagicTopBand - inset - h * static_cast<float>(string - stringOffset);
  return {magicTipDiagonalX(size, inset, y), y};
}

engine::Sprite* MagicTanvelLayer::makeTip(SongBook* note, int colour) {
  // The index becomes an int tag, so a note outside the list or an index too large for an int gets
  // no tip, and callers must expect null.
  const long index = MagicStavePlayer::getInstance()->getNotesSong().getIndex(note);
  if (index < 0 || index > INT_MAX) {
    engine::log("MagicTanvelLayer: a tip for a note outside the player's list refused");
    return nullptr;
  }
  const int tag = static_cast<int>(index);
  // A note hinted twice keeps a single tip: the earlier one would carry the same tag and is
  // removed first.
  tipsLayer->removeChildByTag(tag);
  const std::string& name = magicTipColours[static_cast<size_t>(colour)];
  engine::Sprite* tip = engine::Sprite::create(name);
  if (!tip) {
    engine::log("MagicTanvelLayer: tip %s missing", name.c_str());
    return nullptr;
  }
  tip->setOpacity(kTipOpacity);
  tipsLayer->addChild(tip, tag, tag);
  return tip;
}

void MagicTanvelLayer::showTapTip(SongBook* note, bool keepColour) {
  if (!note || !isString(note->xian)) return;
  // makeTip makes this test too, but by then a colour would have been drawn; testing here leaves
  // the colour of a chord in progress untouched.
  if (MagicStavePlayer::getInstance()->getNotesSong().getIndex(note) < 0) {
    engine::log("MagicTanvelLayer::showTapTip: the note is not in the player's list");
    return;
  }
  const float h = (screenSize.height - kMagicTopBand - 2 * edge) / static_cast<float>(stringCount);
  const Vec2 band = calculateTargetPosition(screenSize, edge, h, note->xian);

  // The notes of a chord share the colour the first of them drew.
  if (!keepColour || tipColour < 0) tipColour = static_cast<int>(draw() % kMagicTipColourPicks);
  const int colour = tipColour;
  // After a single note the colour is reset, so the next call with keepColour draws a new one. If
  // that call draws 3, the following calls with keepColour reuse 3 until a call without it.
  if (!keepColour) tipColour = -1;

  engine::Sprite* tip = makeTip(note, colour);
  if (!tip) return;
  // Keeps the tip right of the diagonal and half its unscaled width off the right side; the y
  // below strays at most half a band, so the tip stays with its string.
  const float x = getRandomFloat(band.x, screenSize.width - tip->getContentSize().width / 2);
  const float y = getRandomFloat(band.y - h / 2, band.y + h / 2);
  tip->setPosition(x, y);
  runAnimationOnSprite(tip, kTapTipScales[0], kTapTipScales[1], kTipOpacities[0], kTipOpacities[1]);
}

// Only the two ends of a run get tips; the notes between them are shown by arrows. Both ends have
// to be on strings, because the arrows are spread between their heights.
void MagicTanvelLayer::showGlissTip(const engine::RefVector<SongBook>& notes) {
  if (notes.empty()) return;
  SongBook* first = notes.front();
  SongBook* last = notes.back();
  if (!isString(first->xian) || !isString(last->xian)) {
    engine::log("MagicTanvelLayer::showGlissTip: a run ending off the strings is not shown");
    return;
  }
  const long firstIndex = MagicStavePlayer::getInstance()->getNotesSong().getIndex(first);
  if (firstIndex < 0) {
    engine::log("MagicTanvelLayer::showGlissTip: the run is not in the player's list");
    return;
  }
  tipColour = static_cast<int>(draw() % kMagicTipColourPicks);

  // The run's tips stand in the middle, on 21 bands whatever is shown.
  const float h21 = (screenSize.height - kMagicTopBand - 2 * edge) / kStringCount;
  // Measured from the first string shown: with stringOffset 14, a note on string 16 stands two of
  // these bands below the top.
  const auto yOf = [&](const SongBook* n) {
    return screenSize.height - kMagicTopBand - edge - h21 * static_cast<float>(n->xian - stringOffset);
  };
  const float yFirst = yOf(first);
  const float yLast = yOf(last);
  for (SongBook* end : {first, last}) {
    // A run of a single note leaves the loop at once and gets no end tips.
    if (end == last && last == first) break;
    engine::Sprite* tip = makeTip(end, tipColour);
    if (!tip) continue;
    tip->setPosition(screenSize.width / 2, yOf(end));
    runAnimationOnSprite(tip, kRunTipScales[0], kRunTipScales[1], kTipOpacities[0], kTipOpacities[1]);
  }
  addArrows(static_cast<int>(firstIndex), static_cast<int>(notes.size()), yFirst, yLast);
}

void MagicTanvelLayer::addArrows(int firstIndex, int noteCount, float yFirst, float yLast) {
  // Arrows stand half a note apart, between the end tips and not on them. Five notes make 8 steps
  // and 7 arrows: over a height of 400 they are 50 apart, from 50 to 350. Two notes would make 2
  // steps and one arrow, so the minimum of 4 gives them three.
  const int steps = std::max(2 * noteCount - 2, kMinArrowSteps);
  const float step = (yLast - yFirst) / static_cast<float>(steps);
  for (int i = 1; i < steps; ++i) {
    engine::Sprite* arrow = engine::Sprite::create(kArrow);
    if (!arrow) {
      engine::log("MagicTanvelLayer: arrow %s missing", kArrow);
      return;
    }
    // Doubling the index leaves room for two arrows per note. A run of three from index 10 uses
    // the base plus 21 to 23, and a run starting right after it, at 13, begins at the base plus
    // 27.
    const int tag = 2 * firstIndex + i + kTagArrowBase;
    removeChildByTag(tag);
    arrow->setPosition(screenSize.width / 2, yFirst + step * static_cast<float>(i));
    // A negative step means the run goes down the screen, so the arrow is turned over.
    arrow->setRotation(step < 0 ? 180.0f : 0.0f);
    arrow->setScale(kArrowScale);
    // Taken as a byte, as the opacity always has been: long runs wrap.
    arrow->setOpacity(static_cast<uint8_t>(kArrowFirstOpacity + kArrowOpacityStep * i));
    // Arrows are children of the layer itself, not of tipsLayer, so touches and liveTips do not
    // see them.
    addChild(arrow, tag, tag);
    runAnimationOnSprite(arrow, kRunTipScales[0], kRunTipScales[1], kTipOpacities[0], kTipOpacities[1]);
  }
}

void MagicTanvelLayer::hideTapTip(SongBook* note) {
  // Acts for run notes alone and then fades all live tips, not just the one of the note given.
  if (!note || !isRunTechnique(note->skill)) return;
  const long index = MagicStavePlayer::getInstance()->getNotesSong().getIndex(note);
  const engine::RefVector<engine::Node> tips = liveTips();
  for (engine::Node* tip : tips) {
    const SongBook* tipNote = noteOfTip(tip);
    if (index >= 0 && tipNote && tipNote->skillPhase == technique::kPhaseStop) {
      // Rebuilds the tags from addArrows, so the note given has to be the run's first. With that
      // note at 10 and the stop note at 14, the spread is 8 and the arrows are the base plus 21 to
      // 27, the 7 that a run of five received.
      const long spread = 2 * (static_cast<long>(tip->getTag()) - index);
      const long lastTag = 2 * index + kTagArrowBase + (std::max(spread, static_cast<long>(kMinArrowSteps)) - 1);
      for (long tag = 2 * index + kTagArrowBase + 1; tag <= lastTag && tag <= INT_MAX; ++tag) {
        if (engine::Node* arrow = getChildByTag(static_cast<int>(tag))) nodeRunFadeAnimate(arrow);
      }
    }
    nodeRunFadeAnimate(tip);
  }
}

// ---- fades and effects

void MagicTanvelLayer::moveToFading(engine::Node* node) {
  // A node already fading is left alone: stopping its actions again would also cancel the step
  // that removes it.
  if (!node || node->getParent() == fadingLayer) return;
  // The breathing repeats forever and would go on setting the opacity against the fade.
  node->stopAllActions();
  reparent(node, fadingLayer);
}

void MagicTanvelLayer::nodeRunFadeAnimate(engine::Node* node) {
  // Tested before moveToFading, because after the move every node has fadingLayer as its parent
  // and a repeated call could no longer be told from a first one.
  if (!node || node->getParent() == fadingLayer) return;
  moveToFading(node);
  node->runAction(engine::Sequence::create(
      {engine::FadeOut::create(kTipFade),
       engine::CallWithNode::create([this](engine::Node* done) { nodeFinished(done); })}));
}

void MagicTanvelLayer::nodeFinished(engine::Node* node) {
  if (node) node->removeFromParent();
}

void MagicTanvelLayer::nodeRunShakeFinger(engine::Node* tip, float seconds) {
  if (!tip || tip->getParent() == fadingLayer) return;
  // A length that is negative or not finite counts as 0: the ring fills at once and the tip fades
  // without pulsing.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  moveToFading(tip);

  engine::Sprite* circle = engine::Sprite::create(kInkCircle);
  if (engine::ProgressSprite* ring = engine::ProgressSprite::create(circle)) {
    const int tag = tip->getTag() + kTagShakeRingOffset;
    ring->setType(engine::ProgressSprite::Type::Radial);
    // The tip has already moved to fadingLayer, so its position can be used for the ring
    // unchanged.
    ring->setPosition(tip->getPosition());
    ring->setPercentage(0);
    ring->setScale(kRingScale);
    ring->setOpacity(kRingOpacity);
    fadingLayer->addChild(ring, tag, tag);
    // The ring fills from 0 to 100 percent over the note's length, showing how long the shake
    // lasts, then fades and removes itself. If no ring can be made, the tip still pulses.
    ring->runAction(engine::Sequence::create({engine::ProgressTo::create(seconds, 100),
                                              engine::FadeOut::create(kShakeFade), engine::RemoveFromParent::create()}));
  } else {
    engine::log("MagicTanvelLayer: ring %s missing", kInkCircle);
  }

  const int pulses = magicShakePulseCount(seconds);
  engine::RefVector<engine::Action> steps;
  // A note too short for one pulse goes straight to the fade.
  if (pulses >= 1) {
    steps.pushBack(engine::Repeat::create(
        engine::Sequence::create(
            {engine::ScaleTo::create(kPulseLeg, kPulseScales[0]), engine::ScaleTo::create(kPulseLeg, kPulseScales[1])}),
        pulses));
  }
  steps.pushBack(engine::FadeOut::create(kShakeFade));
  steps.pushBack(engine::RemoveFromParent::create());
  tip->runAction(engine::Sequence::create(steps));
}

void MagicTanvelLayer::waterRippleWithPoint(const Vec2& point) {
  magicRipple(gridNode, point, screenSize.width / 3,
              [this](engine::Node* grid) { waterRippleWithPointReversed(grid); });

  if (!painting) return;
  const uint8_t opacity = painting->getOpacity();
  if (opacity < kDimPainting) {
    painting->setOpacity(static_cast<uint8_t>(opacity + kDimGain));
  } else if (opacity < kBrightPainting) {
    painting->setOpacity(static_cast<uint8_t>(opacity + kBrightGain));
  }
}

void MagicTanvelLayer::waterRippleWithPointReversed(engine::Node* grid) {
  if (auto* node = dynamic_cast<engine::GridNode*>(grid)) node->setGrid(nullptr);
}

// A streak is added without a tag and removes itself after 1.5 seconds, so streaks of quick
// strikes overlap instead of replacing each other.
void MagicTanvelLayer::waveStringsWithPoint(const Vec2& point) {
  const std::string& name = magicLineImages[draw() % magicLineImages.size()];
  engine::Sprite* streak = engine::Sprite::create(name);
  if (!streak) {
    engine::log("MagicTanvelLayer: streak %s missing", name.c_str());
    return;
  }
  streak->setPosition(point.x - kStreakLeft, point.y);
  streak->setOpacity(kStreakStartOpacity);
  addChild(streak, kZStreak);
  streak->runAction(engine::Sequence::create({engine::FadeTo::create(kStreakIn, kStreakOpacity),
                                              engine::FadeOut::create(kStreakOut), engine::RemoveFromParent::create()}));
}

// ---- lookups

engine::RefVector<engine::Node> MagicTanvelLayer::liveTips() const { return tipsLayer->getChildren().snapshot(); }

// Gives null for a tag beyond the list, as may happen when the player holds a shorter list than
// when the tip was made. The pointer is not retained, so callers that report a strike hold the
// note themselves.
SongBook* MagicTanvelLayer::noteOfTip(const engine::Node* tip) const {
  const engine::RefVector<SongBook>& notes = MagicStavePlayer::getInstance()->getNotesSong();
  const int tag = tip ? tip->getTag() : -1;
  if (tag < 0 || tag >= notes.size()) return nullptr;
  return notes.raw()[static_cast<size_t>(tag)];
}

// Collects the notes that sound along with this one. Its own index is skipped so that it is not
// sounded twice, and indices outside the list are dropped.
engine::RefVector<SongBook> MagicTanvelLayer::linkedNotesOf(const SongBook* note) const {
  engine::RefVector<SongBook> linked;
  const engine::RefVector<SongBook>& notes = MagicStavePlayer::getInstance()->getNotesSong();
  const long own = notes.getIndex(note);
  for (int64_t index : note->linkedNotes) {
    if (index == own || index < 0 || index >= notes.size()) continue;
    linked.pushBack(notes.raw()[static_cast<size_t>(index)]);
  }
  return linked;
}

// The area surrounds the line from the first live tip to the last, and exists only while the first
// one belongs to a run.
bool MagicTanvelLayer::inSwipeArea(const engine::RefVector<engine::Node>& tips, const Vec2& point) const {
  if (tips.empty()) return false;
  const SongBook* first = noteOfTip(tips.front());
  if (!first || !isRunTechnique(first->skill)) return false;
  return isPointInRoundedRectangle(point, tips.front()->getPosition(), tips.back()->getPosition(), kSwipeRadius);
}

// Records carry no touch identity and are matched by place: the point stored at a finger's last
// event is the one its next event reports as the previous location.
SwapPointRecord* MagicTanvelLayer::recordAt(const Vec2& current) const {
  for (SwapPointRecord* record : swapRecords) {
    if (record->currentPoint == current) return record;
  }
  return nullptr;
}

// ---- swipes

void MagicTanvelLayer::checkSwapRecord(SwapPointRecord* record) {
  const engine::RefVector<engine::Node> tips = liveTips();
  if (!record || tips.empty()) return;
  SongBook* note = noteOfTip(tips.front());
  if (!note || !isRunTechnique(note->skill)) return;
  // Measures progress from the first tip towards the last. Moving backwards counts as negative, so
  // sweeping the wrong way never strikes the run, and moving to and fro adds up only to the net
  // distance.
  const float travel = calculateSignedProjectionLength(tips.front()->getPosition(), tips.back()->getPosition(),
                                                       record->startPoint, record->currentPoint);
  if (!(travel > kSwipeDistance)) return;
  engine::RetainScope keep(note);
  // Cleared before the report, so another finger already on the run cannot strike it a second time
  // with its old record.
  swapRecords.clear();
  playNoteWith(note);
  if (delegate_) delegate_->magicTapNote(note);
}

void MagicTanvelLayer::swapRecordUpdate(const Vec2& previous, const Vec2& current) {
  SwapPointRecord* record = recordAt(previous);
  if (!record) return;
  // A completed sweep clears swapRecords inside checkSwapRecord, which could otherwise free the
  // record still in use.
  engine::RetainScope keep(record);
  record->currentPoint = current;
  checkSwapRecord(record);
}

void MagicTanvelLayer::swapRecordRemove(const Vec2& current) {
  if (SwapPointRecord* record = recordAt(current)) swapRecords.eraseObject(record);
}

// ---- touches

void MagicTanvelLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  for (const engine::Touch* touch : touches) {
    // A false result drops the rest of the batch: either no tip is live, or the finger landed on a
    // tip of a run.
    if (!touchBegan(touch->getLocation())) return;
  }
}

bool MagicTanvelLayer::touchBegan(const Vec2& world) {
  // The instrument answers only while a note is due. Each touch looks at
  // the tips live at that moment: one struck by an earlier finger is gone.
  const engine::RefVector<engine::Node> tips = liveTips();
  if (tips.empty()) return false;
  const Vec2 p = convertToNodeSpace(world);

  // Comes before the search for a touched tip, because a touch on a run's tip returns early and
  // its sweep would then never get a record.
  if (inSwipeArea(tips, p)) swapRecords.pushBack(SwapPointRecord::create(p));

  const engine::Transform2D toWorld = tipsLayer->getNodeToWorldTransform();
  for (engine::Node* tip : tips) {
    SongBook* note = noteOfTip(tip);
    // A tip's box is in the space of tipsLayer, so it is brought into world space to be compared
    // with the touch.
    if (!note || !toWorld.apply(tip->getBoundingBox()).containsPoint(world)) continue;
    waterRippleWithPoint(tip->getPosition());
    waveStringsWithPoint(tip->getPosition());
    // A run is swept, never tapped.
    if (isRunTechnique(note->skill)) return false;
    strikeTip(tip, note);
    return true;
  }

  // A touch that hits no tip counts for the string whose band it lies in. Off all bands it does
  // nothing, but the next finger is still looked at.
  const int band = bandAt(p);
  if (band >= 0) strikeBand(band, p, tips);
  return true;
}

// The tip leaves the live ones before the strike is reported, so whatever the delegate does in
// answer cannot meet it as still due. The note is held because the delegate may change the list it
// comes from.
void MagicTanvelLayer::strikeTip(engine::Node* tip, SongBook* note) {
  engine::RetainScope keep(note);
  if (isFingerShake(*note)) {
    nodeRunShakeFinger(tip, note->durationTime);
  } else {
    nodeRunFadeAnimate(tip);
  }
  report(note, linkedNotesOf(note));
}

void MagicTanvelLayer::strikeBand(int band, const Vec2& point, const engine::RefVector<engine::Node>& tips) {
  const int string = stringOffset + band;
  for (engine::Node* tip : tips) {
    SongBook* note = noteOfTip(tip);
    // Takes the first live tip on this string; the parent test passes over tips that have started
    // fading since the snapshot was taken.
    if (!note || note->xian != string || tip->getParent() != tipsLayer) continue;
    engine::RetainScope keep(note);
    // Struck means no longer live, before anyone hears of it.
    nodeRunFadeAnimate(tip);
    // Gathered before the delegate is called, since the indices refer to the player's list as it
    // stands now.
    const engine::RefVector<SongBook> linked = linkedNotesOf(note);
    playNoteWith(note);
    if (delegate_) delegate_->magicTapNote(note);
    waterRippleWithPoint(point);
    for (SongBook* other : linked) playNoteWith(other);
    return;
  }
  // No note is due on this string, so it is plucked at the sample's own pitch and full volume, and
  // the delegate hears nothing of it.
  TanvelAudioEngine::getInstance()->playTanvelNote(string, 1.0f, 1.0f, 0, 0, TanvelAudioEngine::kPlayPluck);
  waterRippleWithPoint(point);
}

// The linked notes are merely sounded; the delegate is told of the struck note alone, so a chord
// is reported once.
void MagicTanvelLayer::report(SongBook* note, const engine::RefVector<SongBook>& linked) {
  playNoteWith(note);
  if (delegate_) delegate_->magicTapNote(note);
  for (SongBook* other : linked) playNoteWith(other);
}

void MagicTanvelLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  for (const engine::Touch* touch : touches) {
    // Read anew for each finger, as an earlier one in the same batch may have completed the run.
    const engine::RefVector<engine::Node> tips = liveTips();
    if (tips.empty()) return;
    const SongBook* first = noteOfTip(tips.front());
    if (!first || !isRunTechnique(first->skill)) return;
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Vec2 q = convertToNodeSpace(touch->getPreviousLocation());
    const bool wasInside = inSwipeArea(tips, q);
    const bool isInside = inSwipeArea(tips, p);
    if (wasInside && isInside) {
      swapRecordUpdate(q, p);
    } else if (wasInside) {
      // A finger that leaves the area loses its record, and on coming back it starts a new one
      // from the point of entry, so a sweep has to cover its distance without a break.
      swapRecordRemove(q);
    } else if (isInside) {
      swapRecords.pushBack(SwapPointRecord::create(p));
    }
  }
}

void MagicTanvelLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  // The record still holds the point of the finger's last move, which at lift-off is its previous
  // location.
  for (const engine::Touch* touch : touches) swapRecordRemove(convertToNodeSpace(touch->getPreviousLocation()));
}

void MagicTanvelLayer::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  // A cancelled touch is dropped like a lifted one: its record goes and no strike is made.
  onTouchesEnded(touches, event);
}
