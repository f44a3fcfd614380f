/*
 * Shows a range of strings as tagged child pictures and turns notes into pitch ratios, voices,
 * hints and slider moves. The key gives each string an index into a ratio table; changeStrNote
 * then stores the press offset, slide direction and length of a coming note. showTapTip and
 * slideWithPluck read these values back, so a note is prepared first, hinted next and plucked
 * last. The tables outlive a layer and are shared, while the pictures, the key and the current
 * ratios belong to one layer.
 */
#include "music/TanvelStringsLayer.h"

#include <algorithm>

#include "app/BaseAudioEngine.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "music/PlayerRules.h"
#include "music/XianConstants.h"
#include "music/XianPitch.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

constexpr float kBridgeShare = TanvelStringsLayer::kBridgeShare;
// The red mark sits a hair left of the green hint, as it always has.
constexpr float kWrongMarkShare = 0.6666f;
constexpr float kTipWidthShare = 0.3333f;
constexpr float kTipHeight = 14.0f;
constexpr float kWrongMarkScale = 1.3f;
constexpr float kWrongMarkFade = 0.1f;

// The strings fill the height between the insets, less this band at the top.
constexpr float kTopBand = 100.0f;
constexpr float kStringThickness = 8.0f;
constexpr float kDesignWidth = 720.0f;

constexpr std::array<float, 3> kPitchMarkXs = {166.0f, 240.0f, 314.0f};
constexpr Rect kSliderCapInsets{40.0f, 4.0f, 40.0f, 40.0f};
constexpr Size kSliderSize{315.0f, 48.0f};
// Serves both as the time of the jump to a mark and as the pause there before the glide back,
// which is why slideWithPluck takes it off twice.
constexpr float kSliderSnap = 0.016f;

// The green hint breathes: dims while shrinking, brightens while growing.
constexpr float kHintLeg = 0.5f;
constexpr uint8_t kHintDimOpacity = 51;
constexpr float kHintGrownScale = 1.8f;
// A struck string's highlighted note turns plain again after this.
constexpr float kHighlightHold = 0.2f;

// Compared whole with a note's skill text: any other spelling counts as no slide.
const char* const kSkillSlideUp = "Slide Up";
const char* const kSkillSlideDown = "Slide Down";

// Song keys -3..5 in fifths: the host's tuning key and the semitones each
// string role (string mod 5) moves from the base tuning D E F# A B.
struct KeyRow {
  int keyValue;
  // Each step of 1 moves a string's index in kSemitoneRatios by one entry.
  std::array<int, 5> shifts;
};
constexpr int kKeyRowFifthsMin = -3;
// The row is fifths + 3 and the order must stay: fifths 2 reads row 5, whose shifts are all 0.
constexpr std::array<KeyRow, 9> kKeyRows = {{
    {5, {{+1, +1, +1, +1, +1}}},  // -3 E flat
    {4, {{0, +1, +1, +1, +1}}},   // -2 B flat
    {3, {{0, +1, +1, 0, +1}}},    // -1 F
    {2, {{0, 0, +1, 0, +1}}},     // 0 C
    {1, {{0, 0, +1, 0, 0}}},      // 1 G
    {0, {{0, 0, 0, 0, 0}}},       // 2 D
    {6, {{-1, 0, 0, 0, 0}}},      // 3 A
    {7, {{-1, 0, 0, -1, 0}}},     // 4 E
    {8, {{-1, -1, 0, -1, 0}}},    // 5 B
}};
// Used for keys outside -3..5. Such keys sound in the base tuning, while their note pictures still
// follow the key.
constexpr KeyRow kBaseTuning = {0, {{0, 0, 0, 0, 0}}};
// Semitone numbers of strings 0 to 4; openPitch adds 12 for each further group of five.
constexpr std::array<int, 5> kBaseRolePitches = {38, 40, 42, 45, 47};

// Picture of string 0 among the 72 of a set, for keys -7..7 in fifths.
constexpr std::array<int, 15> kNoteIconOffsets = {14, 7, 12, 16, 12, 16, 9, 14, 7, 12, 16, 9, 14, 7, 12};

// Equal-tempered frequency ratios from an octave down to an octave up: entry i is 2 to the power
// (i - 12) / 12, so entry 12 is 1.0 and entry 13 a semitone higher.
constexpr std::array<float, 25> kSemitoneRatios = {
    0.5f,        0.52973155f, 0.56123102f, 0.59460356f, 0.62996052f, 0.66741993f, 0.70710678f,
    0.74915354f, 0.79370053f, 0.84089642f, 0.89089872f, 0.94387431f, 1.0f,        1.05946309f,
    1.12246205f, 1.18920712f, 1.25992105f, 1.33483985f, 1.41421356f, 1.49830708f, 1.58740105f,
    1.68179283f, 1.78179744f, 1.88774863f, 2.0f};
constexpr int kUnshiftedIndex = 12;

// Shared by every string layer of the process: a new layer starts with the
// tuning and the prepared slides the last one left.
struct SharedTables {
  // Entry of the open string in kSemitoneRatios: 12 until a key is set, then 11 to 13.
  std::array<int, TanvelStringsLayer::kStringCount> keySemitoneIndex;
  // Semitones from the open string to the prepared note, stored as computed, so it may lie outside
  // the 0 to 2 that have a mark.
  std::array<int, TanvelStringsLayer::kStringCount> pressOffset;
  // 1 for up, -1 for down, 0 for no slide.
  std::array<int, TanvelStringsLayer::kStringCount> slideDirection;
  std::array<float, TanvelStringsLayer::kStringCount> slideDuration;
  std::array<int64_t, TanvelStringsLayer::kStringCount> shakeStartMs;
  SharedTables() { reset(); }
  void reset() {
    keySemitoneIndex.fill(kUnshiftedIndex);
    pressOffset.fill(0);
    slideDirection.fill(0);
    slideDuration.fill(0.0f);
    shakeStartMs.fill(0);
  }
};

// Built on first use and kept until the process ends, so leaving one scene for another does not
// lose the tuning.
SharedTables& tables() {
  static SharedTables shared;
  return shared;
}

const KeyRow& keyRow(int fifths) {
  const int row = fifths - kKeyRowFifthsMin;
  // The range test comes before the cast to size_t, which would turn a negative row into a huge
  // index.
  if (row < 0 || row >= static_cast<int>(kKeyRows.size())) return kBaseTuning;
  return kKeyRows[static_cast<size_t>(row)];
}

int slideDirectionOf(const std::string& skill) {
  if (skill == kSkillSlideUp) return 1;
  if (skill == kSkillSlideDown) return -1;
  return 0;
}

}  // namespace

// ---- pure rules

const std::array<float, 25>& TanvelStringsLayer::semitoneRatios() { return kSemitoneRatios; }

// Takes the inset off at both ends and the band once. Height 1150 with inset 0 and 21 strings
// gives (1150 - 100) / 21 = 50.
float TanvelStringsLayer::spacingFor(float height, float inset, int count) {
  if (count <= 0) return 0.0f;
  return (height - 2 * inset - kTopBand) / static_cast<float>(count);
}

// Position 0 is the highest line and later ones go down. With height 1150, inset 0 and spacing 50,
// position 0 lies at 1050 and position 20 at 50, one spacing above the lower inset.
float TanvelStringsLayer::lineYFor(float height, float inset, float spacing, int position) {
  return height - inset - kTopBand - spacing * static_cast<float>(position);
}

int TanvelStringsLayer::keyValueFor(int fifths) { return keyRow(fifths).keyValue; }

int TanvelStringsLayer::roleShift(int fifths, int role) {
  if (role < 0 || role >= 5) return 0;
  return keyRow(fifths).shifts[static_cast<size_t>(role)];
}

// A string that does not exist gives -1. Example: string 7 in fifths 1 has role 2, so 12 * 1 + 42
// + 1 = 55.
int TanvelStringsLayer::openPitch(int fifths, int string) {
  if (!isString(string)) return -1;
  const int role = string % 5;
  return 12 * (string / 5) + kBaseRolePitches[static_cast<size_t>(role)] + roleShift(fifths, role);
}

int TanvelStringsLayer::noteIconIndex(int fifths, int string) {
  if (fifths < kFifthsMin || fifths > kFifthsMax) {
    // Keys come from measure records, which hold -7..7 only.
    engine::log("TanvelStringsLayer: note picture for fifths %d taken as %d", fifths,
                std::clamp(fifths, kFifthsMin, kFifthsMax));
    fifths = std::clamp(fifths, kFifthsMin, kFifthsMax);
  }
  // The offset is the picture of string 0; the steps from string 0 to the wanted string in the
  // same key are added to it. For fifths 2 the offset is entry 9, which is 12, so string 0 shows
  // picture 12.
  const int offset = kNoteIconOffsets[static_cast<size_t>(fifths - kFifthsMin)];
  const int s = std::clamp(string, 0, kStringCount - 1);
  return offset + noteOfXian(ModeTypeMajor, fifths, static_cast<int8_t>(s)) - noteOfXian(ModeTypeMajor, fifths, 0);
}

// Only a press of one or two semitones changes the sound. Offsets such as 3 or -1 count as 0,
// which leaves the open string's pitch.
int TanvelStringsLayer::pressSemitones(int offset) { return offset == 1 || offset == 2 ? offset : 0; }

TanvelStringsLayer::StringRange TanvelStringsLayer::stringRangeFor(int melodySpan, int melodyLowest,
                                                                   const engine::RefVector<SongBook>& notes,
                                                                   bool bothHands) {
  constexpr StringRange kNarrow{16, 5};
  constexpr StringRange kWide{21, 0};
  // Cheap test on the melody first: a span of 17 or a lowest string of 4 already needs the wide
  // range. Span 0 with lowest 99, the values of a segment without notes, passes on to the loop.
  if (melodySpan > kNarrow.count || melodyLowest < kNarrow.first) return kWide;
  // The narrow strings hide 0..4, so every note the player waits for must
  // lie above them or practice would stall on it.
  for (const SongBook* note : notes) {
    // A rest needs no string. Accompaniment is passed over only when bothHands is set; otherwise
    // one such note below string 5 is enough to widen the range.
    if (isRest(*note) || (bothHands && isAccompaniment(*note))) continue;
    if (note->xian < kNarrow.first) return kWide;
  }
  return kNarrow;
}

// ---- shared tables

int TanvelStringsLayer::getKeySemitoneIndex(int string) {
  // A string that does not exist reads as an unshifted one. The getters below likewise answer with
  // neutral values instead of reaching into the arrays.
  return isString(string) ? tables().keySemitoneIndex[at(string)] : kUnshiftedIndex;
}
int TanvelStringsLayer::getPressOffset(int string) { return isString(string) ? tables().pressOffset[at(string)] : 0; }
int TanvelStringsLayer::getSlideDirection(int string) {
  return isString(string) ? tables().slideDirection[at(string)] : 0;
}
float TanvelStringsLayer::getSlideDuration(int string) {
  return isString(string) ? tables().slideDuration[at(string)] : 0.0f;
}
int64_t TanvelStringsLayer::getShakeStartMs(int string) {
  return isString(string) ? tables().shakeStartMs[at(string)] : 0;
}
void TanvelStringsLayer::resetSharedTablesForTests() { tables().reset(); }
// Hands out the slot itself for writing and, unlike the getters, does not test the string, so
// callers must have done so.
int64_t& TanvelStringsLayer::sharedShakeStartMs(int string) { return tables().shakeStartMs[at(string)]; }

// This ratio belongs to the layer, not to the shared tables. 0 means no such string, as the ratio
// of a real one is at least 0.5.
float TanvelStringsLayer::getPitchRatio(int string) const { return isString(string) ? pitchRatio[at(string)] : 0.0f; }
bool TanvelStringsLayer::isTouched(int string) const { return isString(string) && touched[at(string)]; }
bool TanvelStringsLayer::isShaking(int string) const { return isString(string) && shaking[at(string)]; }

// ---- making

TanvelStringsLayer* TanvelStringsLayer::create(int count, int first) {
  auto* layer = new TanvelStringsLayer();
  if (!layer->Layer::init()) {
    delete layer;
    return nullptr;
  }
  engine::TouchAllAtOnceListener* listener = engine::TouchAllAtOnceListener::create();
  // The handlers hold the bare layer pointer, so they may run only while the layer lives; the
  // registration below is tied to the layer as well.
  listener->onTouchesBegan = [layer](const std::vector<engine::Touch*>& t, engine::Event* e) {
    layer->onTouchesBegan(t, e);
  };
  listener->onTouchesMoved = [layer](const std::vector<engine::Touch*>& t, engine::Event* e) {
    layer->onTouchesMoved(t, e);
  };
  listener->onTouchesEnded = [layer](const std::vector<engine::Touch*>& t, engine::Event* e) {
    layer->onTouchesEnded(t, e);
  };
  listener->onTouchesCancelled = [layer](const std::vector<engine::Touch*>& t, engine::Event* e) {
    layer->onTouchesCancelled(t, e);
  };
  engine::EventDispatcher::instance().addListener(listener, layer);
  // The layer has not been autoreleased yet, so a refused range must delete it here.
  if (!layer->initWith(count, first)) {
    delete layer;
    return nullptr;
  }
  return static_cast<TanvelStringsLayer*>(layer->autorelease());
}

bool TanvelStringsLayer::initWith(int count, int first) {
  // Checked before anything is stored: the last string, first + count - 1, must lie below
  // kStringCount, or the per-string arrays would be overrun.
  if (count <= 0 || first < 0 || first + count > kStringCount) {
    engine::log("TanvelStringsLayer::initWith: %d strings from %d refused", count, first);
    return false;
  }
  visibleSize = engine::Director::instance().getVisibleSize();
  edgeInset = PlatformUtils::getInstance()->getEdgeTB();
  delegate = nullptr;
  stringCount = count;
  firstString = first;
  stringSpacing = spacingFor(visibleSize.height, edgeInset, count);
  // Fifths 2 is the key of the base tuning. Pictures and open pitches start from it, while the
  // ratios come from the shared tables, so resetKeyWith is what brings all of them to one key.
  keyFifths = 2;
  // Must come before addStrings, which takes its picture names from the list filled here.
  initStorage();
  addElement();
  addStrings();
  return true;
}

void TanvelStringsLayer::initStorage() {
  leftParts.clear();
  rightParts.clear();
  bridges.clear();
  pitchMarks.clear();
  slideSliders.clear();
  touched.fill(false);
  shaking.fill(false);
  for (int s = 0; s < kStringCount; ++s) {
    // Rebuilt from the shared index, so only the open string's ratio carries over from an earlier
    // layer, not that of a pressed note.
    pitchRatio[at(s)] = kSemitoneRatios[static_cast<size_t>(tables().keySemitoneIndex[at(s)])];
  }
  touchPositions.removeAllObjects();
  // Highlighted set first, then the plain one; both follow the rows' names.
  const XianConstants* names = XianConstants::getInstance();
  for (int i = 0; i < kNoteIconsPerSet; ++i) {
    const std::string& plain = names->getNoteName(i);
    // Relies on a four-character ending: "a.png" becomes "a", and then "a_ipad.png" for the
    // highlighted set.
    const std::string stem = plain.substr(0, plain.size() - 4);  // without ".png"
    noteIconNames[static_cast<size_t>(i)] = stem + "_ipad.png";
    // Both sets keep the same order, so a picture's plain twin lies exactly kNoteIconsPerSet
    // entries further on.
    noteIconNames[static_cast<size_t>(kNoteIconsPerSet + i)] = plain;
  }
}

// ---- layout

namespace {

// A picture that does not load is left out with a log line; the layer still plays.
template <class T>
T* placed(T* node, const char* what, Vec2 anchor, Vec2 position) {
  // Null goes back to the caller, whose test then skips addChild as well.
  if (!node) {
    engine::log("TanvelStringsLayer: picture for %s missing", what);
    return nullptr;
  }
  node->setAnchorPoint(anchor);
  node->setPosition(position);
  return node;
}

}  // namespace

void TanvelStringsLayer::addElement() {
  const float w = visibleSize.width;
  const float h = visibleSize.height;
  if (engine::Sprite* wood =
          placed(engine::Sprite::create("bg_wood.jpg"), "the background", {0.5f, 0.5f}, {w / 2, h / 2})) {
    const float woodWidth = wood->getContentSize().width;
    // Only ever enlarged, and in both directions alike; on a narrower screen the picture keeps its
    // size and is cut off evenly around the centre.
    if (woodWidth > 0 && w > woodWidth) wood->setScale(w / woodWidth);
    addChild(wood, kTagBackground, kTagBackground);
  }
  if (engine::Sprite* edge = placed(engine::Sprite::create("bg_right.png"), "the right edge", {1, 1}, {w, h})) {
    const float edgeHeight = edge->getContentSize().height;
    // Stretched in height only, so the edge keeps its width. Its anchor is the top right corner,
    // which stays in place.
    if (edgeHeight > 0) edge->setScaleY(h / edgeHeight);
    addChild(edge, kTagRightEdge, kTagRightEdge);
  }
}

void TanvelStringsLayer::addStrings() {
  const float w = visibleSize.width;
  const float bridgeX = w * kBridgeShare;
  for (int i = 0; i < stringCount; ++i) {
    // s is the string's number in the whole instrument, i its row on the screen. Most tags count
    // by s, but the note pictures count by i.
    const int s = firstString + i;
    const float y = stringLineY(s);
    // Role 3, the A of the base tuning, is coloured so that one string in five stands out.
    const char* picture = s % 5 == 3 ? "string_green.png" : "string_grey.png";

    // The left part is anchored at its right end and the right part at its left end, so the two
    // meet at the bridge and can be moved separately.
    if (engine::Sprite* left = placed(engine::Sprite::create(picture, Rect{0, 0, bridgeX, kStringThickness}),
                                      "a left part", {1, 0.5f}, {bridgeX, y})) {
      addChild(left, kTagLeftPart, kTagLeftPart + s);
      leftParts.pushBack(left);
    }
    if (engine::Sprite* right = placed(engine::Sprite::create(picture, Rect{0, 0, w - bridgeX, kStringThickness}),
                                       "a right part", {0, 0.5f}, {bridgeX, y})) {
      addChild(right, kTagRightPart, kTagRightPart + s);
      rightParts.pushBack(right);
    }
    if (engine::Sprite* bridge =
            placed(engine::Sprite::create("icon_yanzhu.png"), "a bridge", {0.5f, 0.5f}, {bridgeX, y})) {
      addChild(bridge, kTagBridge, kTagBridge + s);
      bridges.pushBack(bridge);
    }
    for (size_t m = 0; m < kPitchMarkXs.size(); ++m) {
      if (engine::Sprite* mark = placed(engine::Sprite::create("mark_pitch_change.png"), "a pitch mark",
                                        {0.5f, 0.5f}, {kPitchMarkXs[m], y})) {
        // The tag counts the mark, not the string, so all strings share the same three tags.
        // Single marks cannot be looked up by tag; removeStrings uses the list instead.
        addChild(mark, kTagPitchMark, kTagPitchMark + static_cast<int>(m));
        pitchMarks.pushBack(mark);
      }
    }
    engine::NineSliceSprite* bar = engine::NineSliceSprite::create("btn_pitch_change.png", kSliderCapInsets);
    // The size is set before placed makes its own null test, so this one is needed too.
    if (bar) bar->setPreferredSize(kSliderSize);
    // Anchored at its right end, which rests at x 96 and travels to the marks.
    if (placed(bar, "a slider", {1, 0.5f}, {kSliderRestX, y})) {
      addChild(bar, kTagSlider, kTagSlider + s);
      slideSliders.pushBack(bar);
    }
    if (engine::Sprite* note = placed(engine::Sprite::create(noteIconStringWith(static_cast<char>(s), false)),
                                      "a note picture", {0, 0.5f}, {0, y})) {
      // Scaled from the 720 wide design: a screen 1080 wide shows the picture at 1.5.
      note->setScale(w / kDesignWidth);
      addChild(note, kTagNotePicture, kTagNotePicture + i);
    }
  }
}

void TanvelStringsLayer::removeStrings() {
  for (engine::Sprite* part : leftParts) part->stopAllActions();
  for (engine::Sprite* part : rightParts) part->stopAllActions();
  const auto removeAll = [this](auto& nodes) {
    // The list is walked while its nodes leave the layer and is emptied only afterwards, so the
    // walk itself is not disturbed.
    for (engine::Node* node : nodes) removeChild(node, true);
    nodes.clear();
  };
  removeAll(leftParts);
  removeAll(rightParts);
  removeAll(bridges);
  removeAll(pitchMarks);
  removeAll(slideSliders);
  // Goes over the whole instrument rather than the shown range, so no hint stays behind on a
  // string that is about to disappear.
  for (int s = 0; s < kStringCount; ++s) removeTips(s);
  // The note pictures are in no list and are found by tag. stringCount must still be the old count
  // here, or some of the pictures would stay.
  for (int i = 0; i < stringCount; ++i) {
    while (engine::Node* note = getChildByTag(kTagNotePicture + i)) removeChild(note, true);
  }
}

void TanvelStringsLayer::resetStrs(int count, int first) {
  // A refused range returns before anything is removed, so the strings on screen stay as they
  // were.
  if (count <= 0 || first < 0 || first + count > kStringCount) {
    engine::log("TanvelStringsLayer::resetStrs: %d strings from %d refused", count, first);
    return;
  }
  // Has to run before the new range is stored, since it removes by the old count. The key is kept,
  // so addStrings draws the new pictures in it.
  removeStrings();
  firstString = first;
  stringCount = count;
  stringSpacing = spacingFor(visibleSize.height, edgeInset, count);
  addStrings();
}

float TanvelStringsLayer::stringLineY(int string) const {
  return lineYFor(visibleSize.height, edgeInset, stringSpacing, string - firstString);
}

bool TanvelStringsLayer::isShown(int string) const {
  return string >= firstString && string < firstString + stringCount;
}

engine::Node* TanvelStringsLayer::rightPart(int string) const {
  return isString(string) ? getChildByTag(kTagRightPart + string) : nullptr;
}

engine::Node* TanvelStringsLayer::slider(int string) const {
  return isString(string) ? getChildByTag(kTagSlider + string) : nullptr;
}

engine::Sprite* TanvelStringsLayer::notePicture(int string) const {
  // Tags count from the first string shown: another string has no picture,
  // and its tag would name another child.
  if (!isShown(string)) return nullptr;
  // The cast gives null if the tag belongs to a child of another kind, so callers need only one
  // test.
  return dynamic_cast<engine::Sprite*>(getChildByTag(kTagNotePicture + string - firstString));
}

// ---- keys and pictures

void TanvelStringsLayer::resetKeyWith(int fifths) {
  // Set first, because the picture names at the end are worked out from it.
  keyFifths = fifths;
  const KeyRow& row = keyRow(fifths);
  TanvelAudioEngine::getInstance()->setKeySig(static_cast<TanvelKeySig>(row.keyValue));
  for (int s = 0; s < kStringCount; ++s) {
    // In fifths 1 string 2 has shift +1, so index 13 and ratio 1.0595. The ratio of a prepared
    // note is overwritten, while its stored offset and slide stay until the next changeStrNote.
    const int index = kUnshiftedIndex + row.shifts[static_cast<size_t>(s % 5)];
    tables().keySemitoneIndex[at(s)] = index;
    pitchRatio[at(s)] = kSemitoneRatios[static_cast<size_t>(index)];
  }
  // The pictures name degrees of the key: without this they would show the
  // old key's degrees until a tip happened to touch each string.
  for (int s = firstString; s < firstString + stringCount; ++s) {
    if (engine::Sprite* note = notePicture(s)) note->setTextureByName(noteIconStringWith(static_cast<char>(s), false));
  }
}

int TanvelStringsLayer::noteOnStr(int string) const {
  if (!isString(string)) {
    engine::log("TanvelStringsLayer::noteOnStr: string %d refused", string);
    return -1;
  }
  // Depends on the key last set in this layer, not on the shared index.
  return openPitch(keyFifths, string);
}

std::string TanvelStringsLayer::noteIconStringWith(char string, bool highlighted) const {
  const int index = noteIconIndex(keyFifths, string);
  // The highlighted names fill the first half of the list, the plain ones the second.
  return noteIconNames[static_cast<size_t>((highlighted ? 0 : kNoteIconsPerSet) + index)];
}

float TanvelStringsLayer::pressedRatio(int string, int offset) const {
  // Stays inside the table: the key gives 11 to 13 and a press adds at most 2. Index 13 with
  // offset 2 reads entry 15, ratio 1.1892.
  return kSemitoneRatios[static_cast<size_t>(tables().keySemitoneIndex[at(string)] + pressSemitones(offset))];
}

int TanvelStringsLayer::changeStrNote(SongBook* note) {
  if (!note || !isString(note->xian)) {
    engine::log("TanvelStringsLayer::changeStrNote: no note on a string");
    return -1;
  }
  const int s = note->xian;
  const int open = noteOnStr(s);
  // In fifths 2 string 5 is open at 50, so a note of 52 has offset 2 and ratio 1.1225.
  const int offset = static_cast<int>(note->note) - open;
  pitchRatio[at(s)] = pressedRatio(s, offset);
  tables().slideDirection[at(s)] = slideDirectionOf(note->skill);
  tables().slideDuration[at(s)] = note->durationTime;
  // Stored without the limit pressSemitones sets: an offset of 5 sounds at the open ratio and
  // finds no mark for the slider.
  tables().pressOffset[at(s)] = offset;
  // Returns the open string's pitch, not the note's; -1 means nothing was prepared.
  return open;
}

void TanvelStringsLayer::playNoteWith(SongBook* note) {
  if (!note || !isString(note->xian)) {
    engine::log("TanvelStringsLayer::playNoteWith: no note on a string");
    return;
  }
  const int s = note->xian;
  // Works the ratio out afresh and writes neither pitchRatio nor the shared tables, so whatever
  // changeStrNote prepared for this string stays valid.
  const float ratio = pressedRatio(s, static_cast<int>(note->note) - noteOnStr(s));
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  // Tested before the skill text, so a shaken note sounds as a tremolo whatever slide it names. It
  // also gets a fade call with its length, which the other voices do not.
  if (isFingerShake(*note)) {
    voices->playTanvelNote(s, ratio, note->volume, 0, 0, TanvelAudioEngine::kPlayTremolo);
    voices->fadeOutTanvelNote(s, note->durationTime);
    return;
  }
  voices->playTanvelNote(s, ratio, note->volume, 0, 0, voiceTypeFor(slideDirectionOf(note->skill)));
}

int TanvelStringsLayer::voiceTypeFor(int slideDirection) {
  if (slideDirection > 0) return TanvelAudioEngine::kPlayBendUp;
  if (slideDirection < 0) return TanvelAudioEngine::kPlayPressRelease;
  return TanvelAudioEngine::kPlayPluck;
}

// ---- tips

void TanvelStringsLayer::removeTips(int string) {
  // Hints and wrong marks share one tag per string, so there may be several. Each pass removes the
  // one found, which ends the loop.
  while (engine::Node* tip = getChildByTag(kTagTip + string)) {
    tip->stopAllActions();
    removeChild(tip, true);
  }
}

void TanvelStringsLayer::showTapTip(SongBook* note) {
  if (!note || !isString(note->xian)) {
    engine::log("TanvelStringsLayer::showTapTip: no note on a string");
    return;
  }
  const int s = note->xian;
  // Clears an earlier hint or wrong mark first, so repeated calls do not stack pictures.
  removeTips(s);
  const float w = getContentSize().width;
  engine::NineSliceSprite* tip = placed(engine::NineSliceSprite::create("play_green_line.png"), "the hint",
                                        {0, 0.5f}, {w * kBridgeShare, stringLineY(s)});
  if (tip) {
    tip->setPreferredSize(Size{w * kTipWidthShare, kTipHeight});
    addChild(tip, kTagTip, kTagTip + s);
    // Size and opacity change together in each leg, so one breath takes 1 s: down to opacity 51 at
    // scale 1.0, then up to 255 at 1.8. It has no end of its own and runs until removeTips.
    tip->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::Parallel::create({engine::FadeTo::create(kHintLeg, kHintDimOpacity), engine::ScaleTo::create(kHintLeg, 1.0f)}),
         engine::Parallel::create({engine::FadeTo::create(kHintLeg, 255), engine::ScaleTo::create(kHintLeg, kHintGrownScale)})})));
  }
  if (engine::Sprite* picture = notePicture(s)) picture->setTextureByName(noteIconStringWith(static_cast<char>(s), false));
  // A downward slide starts from the pressed pitch, so the slider must stand at its mark before
  // the pluck. An upward slide is moved only by slideWithPluck.
  if (note->skill == kSkillSlideDown) {
    engine::log("1-slide down pitch: %f, offset: %d", static_cast<double>(pitchRatio[at(s)]),
                tables().pressOffset[at(s)]);
    // Uses the offset changeStrNote stored for this string, so the note must have been prepared
    // before its hint is shown.
    moveSliderToMark(s, tables().pressOffset[at(s)], false, 0);
  }
}

void TanvelStringsLayer::hideTapTip(int string) {
  if (!isString(string)) return;
  // Done before the picture is looked up, so a string without a picture loses its hint too.
  removeTips(string);
  engine::Sprite* picture = notePicture(string);
  if (!picture) return;
  picture->setTextureByName(noteIconStringWith(static_cast<char>(string), true));
  // Worked out now and copied into the callback, which then needs nothing from the layer.
  const std::string plain = noteIconStringWith(static_cast<char>(string), false);
  picture->runAction(engine::Sequence::create(
      {engine::Delay::create(kHighlightHold), engine::CallWithNode::create([plain](engine::Node* node) {
         // The cast holds because the action runs on the note picture itself.
         static_cast<engine::Sprite*>(node)->setTextureByName(plain);
       })}));
}

void TanvelStringsLayer::showIsCorrectTip(int string, bool correct, float seconds) {
  if (!isString(string)) return;
  // Comes first, as it removes whatever carries the tip tag and would take the new mark with it.
  // For a correct hit its short highlight is the whole answer.
  hideTapTip(string);
  if (correct) return;
  const float w = getContentSize().width;
  engine::NineSliceSprite* mark = placed(engine::NineSliceSprite::create("play_red_line.png"), "the wrong mark",
                                         {0, 0.5f}, {w * kWrongMarkShare, stringLineY(string)});
  if (!mark) return;
  mark->setPreferredSize(Size{w * kTipWidthShare, kTipHeight});
  mark->setScale(kWrongMarkScale);
  // Shares the hint's tag, so the next hint or hideTapTip removes the mark early, and
  // slideWithPluck takes it for a tip while it stands.
  addChild(mark, kTagTip, kTagTip + string);
  // seconds covers the fade as well: 0.5 means 0.4 s of waiting and 0.1 s of fading. It should
  // therefore not be less than 0.1.
  mark->runAction(engine::Sequence::create({engine::Delay::create(seconds - kWrongMarkFade),
                                            engine::FadeOut::create(kWrongMarkFade),
                                            engine::RemoveFromParent::create()}));
}

void TanvelStringsLayer::removeAllTapTip() {
  // Tips are cleared over all strings but pictures only over the shown ones. The pictures turn
  // plain at once, without the highlight hideTapTip gives.
  for (int s = 0; s < kStringCount; ++s) removeTips(s);
  for (int s = firstString; s < firstString + stringCount; ++s) {
    if (engine::Sprite* picture = notePicture(s)) picture->setTextureByName(noteIconStringWith(static_cast<char>(s), false));
  }
}

// Goes to the base audio engine as a whole; nothing here limits it to the strings of this layer.
void TanvelStringsLayer::stopAllStrAudio() { BaseAudioEngine::pauseAll(); }

// ---- the slide slider

// Moves the slider to the mark of a press offset at once; when thenRest is
// set it then waits a moment and glides back to rest over restSeconds. Only
// offsets 0 to 2 have a mark: for any other the slider rests.
void TanvelStringsLayer::moveSliderToMark(int string, int offset, bool thenRest, float restSeconds) {
  engine::Node* bar = slider(string);
  if (!bar) return;
  // A slide still under way would pull the slider back from the new mark.
  bar->stopAllActions();
  // MoveTo needs a full position, so the slider's own height is passed along to keep it on its
  // string.
  const float y = bar->getPositionY();
  if (offset < 0 || offset >= static_cast<int>(kPitchMarkXs.size())) {
    bar->setPositionX(kSliderRestX);
    return;
  }
  // Offset 0 leads to x 166, 1 to 240 and 2 to 314.
  engine::Action* toMark = engine::MoveTo::create(kSliderSnap, {kPitchMarkXs[static_cast<size_t>(offset)], y});
  if (!thenRest) {
    bar->runAction(toMark);
    return;
  }
  // From the call to rest this takes restSeconds plus two snaps of 0.016 s.
  bar->runAction(engine::Sequence::create(
      {toMark, engine::Delay::create(kSliderSnap), engine::MoveTo::create(restSeconds, {kSliderRestX, y})}));
}

void TanvelStringsLayer::slideWithPluck(int string) {
  engine::Node* bar = slider(string);
  // Moves only while a tip is on the string, so it must be called before hideTapTip removes it.
  if (!bar || !getChildByTag(kTagTip + string)) return;
  const size_t s = at(string);
  const int offset = tables().pressOffset[s];
  const float seconds = tables().slideDuration[s];
  if (tables().slideDirection[s] < 0) {
    engine::log("2-slide down pitch: %f, offset: %d", static_cast<double>(pitchRatio[s]), offset);
    bar->stopAllActions();
    // Starts from wherever showTapTip left the slider and reaches rest after the length of the
    // note.
    bar->runAction(engine::MoveTo::create(seconds, {kSliderRestX, bar->getPositionY()}));
  } else if (tables().slideDirection[s] > 0) {
    engine::log("slide up pitch: %f, offset: %d", static_cast<double>(pitchRatio[s]), offset);
    // The jump and the pause are taken off so that the whole movement lasts as long as the note:
    // 0.5 s leaves 0.468 s for the glide.
    moveSliderToMark(string, offset, true, seconds - 2 * kSliderSnap);
  }
}
