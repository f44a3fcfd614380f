/*
 * Builds the classic guzheng as pictures on the home's base layer and sets up the per-string state
 * that the touch and technique code works on. The shared string table supplies the bridge
 * positions, line heights and pitch ratios, and addTanvel fits it to the screen before placing
 * bridges, string halves and sparks from it. Pictures are not kept in members: each gets a tag,
 * and later code looks it up by that tag and must cope with a missing one. Label names and open
 * pitches are copies taken for the current tuning, so after a tuning change the table must be
 * tuned, the labels rebuilt and the strings reset.
 */
#include "home/ClassicInstrument.h"

#include <algorithm>

#include "app/PlatformUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "home/ClassicTuning.h"
#include "home/ClassicXianTable.h"

namespace {

using engine::Rect;
using engine::Vec2;

constexpr float kStringThickness = 8;
// The pluck side stops this short of the right edge.
constexpr float kRightHalfEndInset = 16;
// The phoenix is drawn for an 870-unit-wide screen.
constexpr float kPhoenixReferenceWidth = 870;
// The phoenix's centre as fractions of the visible width and height.
constexpr Vec2 kPhoenixPlace{0.58f, 0.57f};

// Strings 3, 8, 13 and 18 are the green ones players find their way by.
const char* stringPicture(int xian) { return xian % 5 == 3 ? "string_green.png" : "string_grey.png"; }

}  // namespace

// Yields null if either node is missing. The result is autoreleased, so an owner that keeps it has
// to retain it.
ClassicInstrument* ClassicInstrument::create(engine::Node* home, engine::Node* baseLayer, float screenWidth,
                                             float designHeight) {
  if (!home || !baseLayer) {
    engine::log("ClassicInstrument::create: no home or base layer");
    return nullptr;
  }
  return static_cast<ClassicInstrument*>(
      (new ClassicInstrument(home, baseLayer, screenWidth, designHeight))->autorelease());
}

// The labels are built here for tuning 0, the member's default; setTuning only stores a number, so
// yinjieWithSound has to run again after it. Both glide arrays start at 1 because checkHuaYin
// sends a pitch only when the two differ.
ClassicInstrument::ClassicInstrument(engine::Node* home, engine::Node* baseLayer, float width, float height)
    : home_(home),
      baseLayer_(baseLayer),
      designHeight(height),
      screenWidth(width),
      touchPoints(new engine::RefDictionary()) {
  const ClassicXianTable& table = ClassicXianTable::shared();
  for (int s = 0; s < kTanvelStringCount; ++s) pitchRatio[static_cast<size_t>(s)] = table.openRatio(s);
  glideRatio.fill(1.0f);
  lastGlideRatio.fill(1.0f);
  yinjieWithSound();
}

ClassicInstrument::~ClassicInstrument() { touchPoints->release(); }

// ---- building

void ClassicInstrument::resetXians() {
  const ClassicXianTable& table = ClassicXianTable::shared();
  for (int s = 0; s < kTanvelStringCount; ++s) {
    // A tremolo's looping voice is stopped, not only forgotten: nothing else
    // would ever fade it out.
    if (isLunzhi[static_cast<size_t>(s)]) {
      // Must come before the flag is cleared below: stopLunZhiWithIndex returns at once for a
      // string that is not marked as trembling, and its voice would keep sounding.
      stopLunZhiWithIndex(s);
      stopYinjieLun(s);
    }
    pitchRatio[static_cast<size_t>(s)] = table.openRatio(s);
    isPressed[static_cast<size_t>(s)] = false;
    isLunzhi[static_cast<size_t>(s)] = false;
    setXianWithTag(kTagLeftHalf + s, false);
    setXianWithTag(kTagRightHalf + s, false);
    if (engine::Node* spark = child(kTagSpark + s)) spark->setVisible(false);
  }
}

void ClassicInstrument::addTanvel() {
  for (int s = 0; s < kTanvelStringCount; ++s) {
    // With 21 strings the tag ranges stay apart: bridges 10 to 30, left halves 101 to 121, right
    // halves 131 to 151, sparks 301 to 321. Removing them first lets a rebuild replace the old
    // pictures.
    for (int tag : {kTagLeftHalf + s, kTagRightHalf + s, kTagBridge + s, kTagSpark + s}) {
      baseLayer_->removeChildByTag(tag);
    }
  }
  ClassicXianTable& table = ClassicXianTable::shared();
  // Both calls adjust the shared table, so they precede the loops that read positions from it.
  table.shiftBridgesOnce(screenWidth);
  table.rescaleOnce(PlatformUtils::getInstance()->getEdgeTB(), designHeight);

  for (int s = 0; s < kTanvelStringCount; ++s) {
    const float bridgeX = table.xianSpan[static_cast<size_t>(s)].bridgeX;
    const float leftEnd = ClassicXianTable::kXianLeftEndX[static_cast<size_t>(s)];
    const Vec2 bridge = bridgePosition(s);
    placePicture(engine::Sprite::create("icon_yanzhu.png"), kTagBridge + s, kTagBridge, bridge, Vec2::ANCHOR_MIDDLE);
    // Anchored by its right end at the bridge, so it reaches back to the string's left end: with
    // the bridge at 300 and the end at 40 it is 260 wide. The clamp keeps the width from going
    // negative.
    placePicture(engine::Sprite::create(stringPicture(s), Rect{0, 0, std::max(0.0f, bridgeX - leftEnd), kStringThickness}),
                 kTagLeftHalf + s, kTagLeftHalf, bridge, {1, 0.5f});
    // Anchored by its left end at the bridge: on a screen 1000 wide with the bridge at 300 it is
    // 684 wide and stops at 984.
    placePicture(engine::Sprite::create(stringPicture(s), Rect{0, 0, std::max(0.0f, screenWidth - bridgeX - kRightHalfEndInset),
                                                               kStringThickness}),
                 kTagRightHalf + s, kTagRightHalf, bridge, {0, 0.5f});
  }
  for (int s = 0; s < kTanvelStringCount; ++s) {
    engine::Sprite* spark = placePicture(engine::Sprite::create("spark_ipad.png"), kTagSpark + s, kTagSpark,
                                         {table.sparkX(s, screenWidth), bridgePosition(s).y}, Vec2::ANCHOR_MIDDLE);
    if (spark) spark->setVisible(false);
  }
}

void ClassicInstrument::changeUI() {
  for (int tag : {kTagWood, kTagLeftPanel, kTagRightPanel, kTagLeftTopBand, kTagRightTopBand, kTagLeftBottomBand,
                  kTagRightBottomBand, kTagStringEndLeft, kTagStringEndRight, kTagPhoenix}) {
    baseLayer_->removeChildByTag(tag);
  }
  const engine::Size visible = engine::Director::instance().getVisibleSize();
  const float w = visible.width;
  const float h = visible.height;
  const float e = PlatformUtils::getInstance()->getEdgeTB();
  // The side panels and string ends fill the screen between the insets.
  const float squeeze = (h - 2 * e) / h;

  placePicture(engine::Sprite::create("bg_wood.jpg"), kTagWood, 1, {w / 2, 0}, {0.5f, 0});
  // Shares z 1 with the wood despite its own tag, so it has to be added after the wood to lie on
  // top of it.
  if (engine::Sprite* phoenix = placePicture(engine::Sprite::create("bg_phenix.png"), kTagPhoenix, 1,
                                             {kPhoenixPlace.x * w, kPhoenixPlace.y * h}, Vec2::ANCHOR_MIDDLE)) {
    // One factor for both axes keeps its proportions; a width of 1305 gives 1.5.
    phoenix->setScale(w / kPhoenixReferenceWidth);
  }
  const struct {
    const char* picture;
    int tag;
    Vec2 position;
    Vec2 anchor;
  } squeezed[] = {
      {"bg_left.png", kTagLeftPanel, {0, h - e}, {0, 1}},
      {"bg_right.png", kTagRightPanel, {w, h - e}, {1, 1}},
      {"icon_string_end_left.png", kTagStringEndLeft, {0, h - e}, {0, 1}},
      {"icon_string_end_right.png", kTagStringEndRight, {w, h - e}, {1, 1}},
  };
  for (const auto& picture : squeezed) {
    if (engine::Sprite* sprite = placePicture(engine::Sprite::create(picture.picture), picture.tag, picture.tag,
                                              picture.position, picture.anchor)) {
      sprite->setScaleY(squeeze);
    }
  }
  // Without insets there are no strips to cover. Old bands were already removed above, so none
  // linger when the inset drops to zero.
  if (!(e > 0)) return;
  const struct {
    const char* picture;
    int tag;
    Vec2 position;
    Vec2 anchor;
  } bands[] = {
      {"bg_left_extension1.png", kTagLeftTopBand, {0, h - e}, {0, 0}},
      {"bg_right_extension1.png", kTagRightTopBand, {w, h - e}, {1, 0}},
      {"bg_left_extension2.png", kTagLeftBottomBand, {0, e}, {0, 1}},
      {"bg_right_extension2.png", kTagRightBottomBand, {w, e}, {1, 1}},
  };
  // The anchors make the bands grow outwards: the top ones rise from h - e, the bottom ones hang
  // down from e.
  for (const auto& band : bands) {
    placePicture(engine::Sprite::create(band.picture), band.tag, band.tag, band.position, band.anchor);
  }
}

// Fills both lists with the 21 open names first, then the 21 pressed ones, so a pressed string is
// found at 21 + string: string 4 is entry 4 open and 25 pressed. yinjieLunAction takes the index
// modulo 21 to get the string back, so this order must hold.
void ClassicInstrument::yinjieWithSound() {
  flashLabels.clear();
  tipLabels.clear();
  for (bool pressed : {false, true}) {
    for (int s = 0; s < kTanvelStringCount; ++s) {
      flashLabels.pushBack(engine::RefString::create(classicLabelName(tuning, s, pressed, true)));
      tipLabels.pushBack(engine::RefString::create(classicLabelName(tuning, s, pressed, false)));
    }
  }
}

// Changes only the shared table. The ratios already copied into pitchRatio stay as they were until
// resetXians or a new touch reads them again.
void ClassicInstrument::changeSoundXishu() { ClassicXianTable::shared().tune(tuning); }

void ClassicInstrument::initNoviceTips(int xian) {
  if (xian < 0 || xian >= kTanvelStringCount) return;
  baseLayer_->removeChildByTag(kTagNoviceLabel + xian);
  // The plain string number picks the open-string name, never the pressed one.
  placePicture(engine::Sprite::create(getTipLabel(xian)), kTagNoviceLabel + xian, kZNoviceLabel,
               bridgePosition(xian), Vec2::ANCHOR_MIDDLE);
}

const std::string& ClassicInstrument::getFlashLabel(int index) const {
  // Static, so that the reference returned for a bad index outlives the call; yinjieLunAction
  // takes an empty name as nothing to show.
  static const std::string none;
  engine::RefString* name = index >= 0 && index < flashLabels.size() ? flashLabels.at(index) : nullptr;
  return name ? name->getString() : none;
}

const std::string& ClassicInstrument::getTipLabel(int index) const {
  static const std::string none;
  engine::RefString* name = index >= 0 && index < tipLabels.size() ? tipLabels.at(index) : nullptr;
  return name ? name->getString() : none;
}

// ---- pictures

engine::Node* ClassicInstrument::child(int tag) const { return baseLayer_->getChildByTag(tag); }

engine::Sprite* ClassicInstrument::placePicture(engine::Sprite* sprite, int tag, int z, const Vec2& position,
                                                const Vec2& anchor) {
  // A picture that does not load is left out; the strings still play.
  if (!sprite) {
    engine::log("ClassicInstrument: picture for tag %d missing", tag);
    return nullptr;
  }
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(position);
  baseLayer_->addChild(sprite, z, tag);
  return sprite;
}

// A string out of range gives the origin rather than reading past the table.
Vec2 ClassicInstrument::bridgePosition(int xian) const {
  const ClassicXianTable& table = ClassicXianTable::shared();
  if (xian < 0 || xian >= kTanvelStringCount) return {};
  return {table.xianSpan[static_cast<size_t>(xian)].bridgeX, table.lineY(xian, designHeight)};
}
