/*
 * Builds the note lane, lays out its rows and loads the notes that scroll through it. Size and row
 * count go through layoutMetrics, which yields the row height and lead-in that rowY and noteX use
 * to place notes. A sprite's tag is its note's index in noteList, so sprite and note find each
 * other by that number alone. Loading a segment swaps the list, resets the lane through
 * clearAllNotes and only then sets the start note, clock and time scale. That scale,
 * secondsPerUnit, is shared state which both a load and a call to noteX can change.
 */
#include "practice/TanvelMoveNotationLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/KeyValueStore.h"
#include "music/StavePlayer.h"
#include "practice/NotationLaneRules.h"

namespace {

constexpr const char* kFingerSwitchKey = "fingerSwitch";
// The sung-degree tip grows with the rows, never below half size.
constexpr float kTipScaleMin = 0.5f;
// A row 36 high gives exactly the floor of 0.5 and a row 72 high gives 1.0; lower rows stay at the
// floor.
constexpr float kTipRowShare = 0.5f / 36.0f;

}  // namespace

// Filled with -1 because 0 is a valid note index: zeroed entries would read as note 0 being held
// on every string.
std::array<int, TanvelMoveNotationLayer::kStringCount> TanvelMoveNotationLayer::fingerRemovingTag = [] {
  std::array<int, kStringCount> tags{};
  tags.fill(-1);
  return tags;
}();
std::array<float, TanvelMoveNotationLayer::kStringCount> TanvelMoveNotationLayer::fingerRemovingX{};

TanvelMoveNotationLayer* TanvelMoveNotationLayer::create(float width, float height, const engine::Color4B& color,
                                                         int firstString, int rows) {
  return engine::twoPhaseCreate(new TanvelMoveNotationLayer, [&](TanvelMoveNotationLayer* layer) {
    return layer->initWithColor(width, height, color, firstString, rows);
  });
}

TanvelMoveNotationLayer::TanvelMoveNotationLayer() : secondsPerUnit(kFallbackSecondsPerUnit) {
  fingerSwitch = engine::KeyValueStore::instance().getBool(kFingerSwitchKey, false);
}

// Each texture in the map carries one retain taken by picture(), which is given back here.
TanvelMoveNotationLayer::~TanvelMoveNotationLayer() {
  if (engine::Node* animation = getChildByTag(kLifeShieldAniTag)) {
    animation->stopAllActions();
    removeChild(animation, true);
  }
  noteList.clear();
  for (auto& entry : textures) entry.second->release();
}

// A failed load is not remembered, so the next request for that name tries again.
engine::Texture* TanvelMoveNotationLayer::picture(const std::string& name) {
  auto found = textures.find(name);
  if (found != textures.end()) return found->second;
  engine::Texture* texture = engine::TextureCache::instance().addImage(name);
  if (!texture) return nullptr;
  texture->retain();
  textures.emplace(name, texture);
  return texture;
}

engine::Sprite* TanvelMoveNotationLayer::pictureSprite(const std::string& name) {
  engine::Texture* texture = name.empty() ? nullptr : picture(name);
  engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
  if (!sprite) engine::log("TanvelMoveNotationLayer: no picture %s", name.c_str());
  return sprite;
}

bool TanvelMoveNotationLayer::initWithColor(float width, float height, const engine::Color4B& color, int topString,
                                            int rows) {
  if (!engine::ColorLayer::initWithColor(color, width, height)) return false;
  pictures = notationLane::LanePictures::load();
  modePlay = StavePlayer::getInstance()->getModePlay();
  ratioSpeed = 1.0f;
  preTime = 0;
  deathNoteIndex = 0;
  tipScale = kTipScaleMin;
  firstString = topString;
  rowCount = std::max(rows, 1);
  layoutMetrics();
  tipScale = kTipScaleMin;

  noteLayer = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 0), width, height);
  if (!noteLayer) return false;
  noteLayer->setPosition(0, 0);
  addChild(noteLayer, kNoteLayerTag, kNoteLayerTag);

  addTypeCountLabels();
  initTypeCountNums();
  return true;
}

// Needs the content size, rowCount and secondsPerUnit to be current, so callers set the first two
// beforehand. A new size changes the lead-in even when the time scale stays the same.
void TanvelMoveNotationLayer::layoutMetrics() {
  const engine::Size& size = getContentSize();
  halfWidth = size.width / 2;
  preDetectBeat = preDetectBeatFor(size.width);
  preTime = preTimeFor(size.width, secondsPerUnit);
  // A row count below 1 would divide by zero: one row is the least a lane shows.
  rowHeight = (size.height - kTopRowInset) / static_cast<float>(std::max(rowCount, 1));
  tipScale = std::max(rowHeight * kTipRowShare, kTipScaleMin);
}

void TanvelMoveNotationLayer::setContentSize(const engine::Size& size, int topString, int rows) {
  engine::ColorLayer::setContentSize(size);
  firstString = topString;
  rowCount = std::max(rows, 1);
  layoutMetrics();
  if (!noteLayer) return;
  noteLayer->setContentSize(size);
  // Children whose tag is no valid note index are skipped and keep their place.
  for (engine::Node* sprite : noteLayer->getChildren()) {
    const SongBook* note = noteAt(sprite->getTag());
    if (!note) continue;
    sprite->setPositionY(rowY(*note));
    // A moving note heads for its new row from here on.
    if (running) {
      // The old move must stop first, or two moves would act on the sprite at once.
      sprite->stopAllActions();
      runMoveAction(sprite);
    }
  }
}

void TanvelMoveNotationLayer::setPlayMode(ModePlay mode) {
  modePlay = mode;
  switchPanelForMode();
  clearAllNotes();
}

void TanvelMoveNotationLayer::setRatioSpeed(float ratio) {
  // The finite check is needed besides the comparison, since NaN <= 0 is false and would slip
  // through.
  if (!std::isfinite(ratio) || ratio <= 0) {
    engine::log("TanvelMoveNotationLayer::setRatioSpeed: ratio %f refused", static_cast<double>(ratio));
    return;
  }
  ratioSpeed = ratio;
}

void TanvelMoveNotationLayer::setSecondsPerUnitFrom(const SongBook& note) {
  // A note without a duration keeps the last valid scale: positions and
  // move times stay finite.
  const float value = secondsPerUnitOf(note.preDetectTime, preDetectBeat);
  if (value > 0) secondsPerUnit = value;
}

float TanvelMoveNotationLayer::judgeX() const { return kJudgeLineShare * getContentSize().width; }

// Not a pure query: the note's own scale is stored before x is computed, while preTime keeps its
// earlier value.
float TanvelMoveNotationLayer::noteX(const SongBook& note, float t) {
  setSecondsPerUnitFrom(note);
  return laneX(getContentSize().width, note.startTime, t, preTime, secondsPerUnit);
}

// The first string sits on the top row and each higher string one row lower: with firstString 5,
// string 7 lies two row heights below the top row.
float TanvelMoveNotationLayer::rowY(const SongBook& note) const {
  return getContentSize().height - kTopRowInset - rowHeight * static_cast<float>(note.xian - firstString);
}

// The returned pointer is borrowed; the list holds the reference.
SongBook* TanvelMoveNotationLayer::noteAt(int index) const {
  if (index < 0 || index >= noteList.size()) return nullptr;
  return noteList.raw()[static_cast<size_t>(index)];
}

int TanvelMoveNotationLayer::indexOfNote(const SongBook* note) const {
  return static_cast<int>(noteList.getIndex(note));
}

engine::Node* TanvelMoveNotationLayer::noteSprite(int index) const {
  return noteLayer ? noteLayer->getChildByTag(index) : nullptr;
}

void TanvelMoveNotationLayer::resetFingerRemovingTag() {
  fingerRemovingTag.fill(-1);
  fingerRemovingX.fill(0);
}

// noteList stays loaded, with the clock and next index back at the start.
void TanvelMoveNotationLayer::clearAllNotes() {
  ++seekEpoch;
  laneTime = 0;
  nextNoteIndex = 0;
  pausePlay();
  if (tipLayer) {
    // Stopped before removal so that no end call fires for a tip being dropped.
    for (engine::Node* tip : tipLayer->getChildren()) tip->stopAllActions();
    tipLayer->removeAllChildren(true);
  }
  if (noteLayer) noteLayer->removeAllChildren(true);
  fingerRemovingTag.fill(-1);
  initTypeCountNums();
  if (topRow) refreshTopIco(topRow);
}

void TanvelMoveNotationLayer::resetMeaseAndNotes(const engine::RefVector<SongBook>& notes, float time, int startIndex) {
  // A copy first: the caller may hand over the list this lane holds.
  const engine::RefVector<SongBook> incoming = notes;
  // Clamped to the list: with 10 notes, 12 becomes 9 and -3 becomes 0. An empty list is handled
  // apart because its upper bound would be -1, below the lower one.
  const long count = incoming.size();
  startIndex = count == 0 ? 0 : static_cast<int>(std::clamp<long>(startIndex, 0, count - 1));
  // Read again on each load, so a changed setting takes effect with the next segment.
  fingerSwitch = engine::KeyValueStore::instance().getBool(kFingerSwitchKey, false);
  noteList.clear();
  clearAllNotes();
  if (count == 0) {
    preTime = 0;
    return;
  }
  // Set after clearAllNotes, which zeroes both the index and the clock.
  nextNoteIndex = startIndex;
  laneTime = time;

  const SongBook* first = incoming.front();
  const float value = secondsPerUnitOf(first->durationTime, first->duration);
  // A first note that yields no positive scale leaves the previous one in force, and the lead-in
  // is computed from that.
  if (value > 0) secondsPerUnit = value;
  halfWidth = getContentSize().width / 2;
  preTime = preTimeFor(getContentSize().width, secondsPerUnit);

  // Chord links are indices of this list: links from another load mean other notes.
  for (SongBook* note : incoming) note->linkedNotes.clear();
  noteList.reserve(count);
  noteList.pushBack(incoming);
}

engine::Sprite* TanvelMoveNotationLayer::getCounterRow(int row) const {
  // RowTotal is the number of rows, not a row, so it is refused too. A valid row can still give
  // null.
  if (row < 0 || row >= RowTotal) return nullptr;
  return counterRows[static_cast<size_t>(row)];
}
