// The note sprites of the lane: tap bubbles with their chord links, shake
// bars and glide bubbles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "practice/NotationLaneRules.h"
#include "practice/NotationLaneSprites.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

using notationLane::kChordDot;
using notationLane::kGlideLine;
using notationLane::kHorizonBubble;
using notationLane::kShakeDot;
using notationLane::kShakeMark;
using notationLane::kVerticalBubble;

constexpr float kLabelFontSize = 24;
constexpr float kLongLabelFontSize = 22;
constexpr int kDecorationZ = 100;
constexpr int kLabelZ = 9999;
constexpr float kShakeLabelInset = 10;
constexpr float kShakeMinUnitsWidth = 8;
// Chord dots climb from the mark toward the partner's row.
constexpr float kChordGapShare = 1.16f;
constexpr float kChordDotLift = 1.1f * 0.8f;
constexpr float kChordDotBase = 0.2f;
constexpr int kMinChordDots = 2;
// Glide bubbles are at least this share of a row thick.
constexpr float kGlideRowShare = 0.8f;
constexpr float kGlideMarkInset = 0.3f;
constexpr double kRadiansToDegrees = 180 / 3.141592653589793;

const engine::Vec2 kMiddle(0.5f, 0.5f);

engine::Sprite* addPicture(engine::Node* parent, engine::Sprite* sprite, const engine::Vec2& anchor,
                           const engine::Vec2& at, int z = 0, int tag = -1) {
  if (!sprite) return nullptr;
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(at);
  parent->addChild(sprite, z, tag);
  return sprite;
}

}  // namespace

namespace notationLane {

engine::Size pictureSize(const std::string& picture) {
  engine::Texture* texture = engine::TextureCache::instance().addImage(picture);
  return texture ? texture->getContentSize() : engine::Size(0, 0);
}

int decorationCount(double length, double spacing, double share, int least, double maxLength) {
  if (!(spacing > 0)) return 0;
  const double capped = std::min(length, maxLength);
  const double wanted = std::ceil(capped / spacing * share);
  const double most = std::ceil(maxLength / spacing * share);
  const double count = std::max(std::min(wanted, most), static_cast<double>(least));
  return std::isfinite(count) ? static_cast<int>(count) : least;
}

LanePictures LanePictures::load() {
  LanePictures pictures;
  pictures.horizonBubble = pictureSize(kHorizonBubble);
  pictures.verticalBubble = pictureSize(kVerticalBubble);
  pictures.chordDot = pictureSize(kChordDot);
  pictures.shakeMark = pictureSize(kShakeMark);
  pictures.shakeDot = pictureSize(kShakeDot);
  pictures.glideLine = pictureSize(kGlideLine);
  return pictures;
}

ShakeBarMetrics shakeBarMetrics(const LanePictures& pictures, float durationUnits, float laneWidth) {
  ShakeBarMetrics m;
  m.markWidth = pictures.shakeMark.width;
  m.markHeight = pictures.shakeMark.height;
  m.dotWidth = pictures.shakeDot.width;
  m.inset = m.markWidth / 4;
  m.minWidth = 2 * m.markWidth + m.dotWidth + 2 * m.inset;
  const double wanted = std::max(
      std::max(static_cast<double>(durationUnits) * kLaneUnitsPerUnit, static_cast<double>(kShakeMinUnitsWidth)),
      static_cast<double>(m.minWidth));
  // An over-long note draws no more than it can ever show.
  const double most = std::max(kMaxDecorationWidths * laneWidth, static_cast<double>(m.minWidth));
  m.fullWidth = static_cast<float>(std::isfinite(wanted) ? std::min(wanted, most) : most);
  m.dotCount = m.dotWidth > 0 ? std::max(decorationCount(m.fullWidth - m.minWidth, m.dotWidth, 0.5, 1, most), 1) : 0;
  return m;
}

}  // namespace notationLane

engine::NineSliceSprite* TanvelMoveNotationLayer::bubbleOf(const char* name) {
  engine::Texture* texture = picture(name);
  if (!texture) {
    engine::log("TanvelMoveNotationLayer: no picture %s", name);
    return nullptr;
  }
  const engine::Size size = texture->getContentSize();
  return engine::NineSliceSprite::createWithTexture(texture, engine::Rect(size.width / 2, size.height / 2, 1, 1));
}

engine::Label* TanvelMoveNotationLayer::createNoteLabel(const SongBook& note) {
  const float fontSize = note.musjeStr.size() >= 2 ? kLongLabelFontSize : kLabelFontSize;
  engine::Label* label = engine::Label::createWithSystemFont(note.musjeStr, engine::Label::defaultFontName, fontSize,
                                                             engine::Size::ZERO, engine::TextHAlignment::Center);
  if (!label) return nullptr;
  label->setColor(engine::Color3B::WHITE);
  label->setAnchorPoint(kMiddle);
  return label;
}

int TanvelMoveNotationLayer::glideEndIndex(int startIndex) const {
  for (long i = startIndex + 1; i < noteList.size(); ++i) {
    if (noteList.raw()[static_cast<size_t>(i)]->skillPhase == "stop") return static_cast<int>(i);
  }
  return static_cast<int>(noteList.size() - 1);
}

engine::Node* TanvelMoveNotationLayer::createNoteSprite(int index) {
  SongBook* note = noteAt(index);
  if (!note) return nullptr;
  const std::string& skill = note->skill;
  const std::string& phase = note->skillPhase;
  if (skill == "Finger shake") return createShakeBar(*note);
  const bool runStart =
      phase == "start" && (skill == "SKILL_GLISSANDO" || skill == "Flower means" || skill == "Flower front");
  if (runStart) return createGlideBubble(*note, *noteAt(glideEndIndex(index)));
  if (phase == "stop" || phase == "middle") return nullptr;
  return createTapBubble(index);
}

engine::Node* TanvelMoveNotationLayer::createTapBubble(int index) {
  SongBook* note = noteAt(index);
  engine::NineSliceSprite* bubble = bubbleOf(kHorizonBubble);
  if (!note || !bubble) return nullptr;
  const engine::Size size = bubble->getContentSize();
  const engine::Vec2 centre(size.width / 2, size.height / 2);

  engine::Sprite* mark = addPicture(bubble, pictureSprite(note->fingerTexture()), kMiddle, centre);
  if (!fingerSwitch) {
    if (mark) mark->setVisible(false);
    if (engine::Label* label = createNoteLabel(*note)) {
      label->setPosition(centre);
      bubble->addChild(label, kLabelZ, kNoteLabelTag);
    }
  }
  linkChord(index, bubble);
  return bubble;
}

void TanvelMoveNotationLayer::linkChord(int index, engine::Node* bubble) {
  SongBook* note = noteAt(index);
  // The nearest earlier note that has a sprite: children are ordered by tag.
  int partnerIndex = -1;
  for (engine::Node* sprite : noteLayer->getChildren()) {
    const int tag = sprite->getTag();
    if (tag < index && tag > partnerIndex) partnerIndex = tag;
  }
  SongBook* partner = noteAt(partnerIndex);
  if (!note || !partner) return;
  if (std::fabs(partner->startTime - note->startTime) > kSameStartSeconds) return;
  if (partner->xian == note->xian) return;

  // Dots from this bubble's mark toward the partner's row.
  const float markHeight = notationLane::pictureSize(note->fingerTexture()).height;
  const float dotHeight = pictures.chordDot.height;
  const double gap =
      std::fabs(rowHeight * static_cast<float>(note->xian - partner->xian) - kChordGapShare * markHeight);
  const int dots =
      notationLane::decorationCount(gap, dotHeight, 0.5, kMinChordDots, kMaxDecorationWidths * getContentSize().width);
  if (dotHeight <= 0) engine::log("TanvelMoveNotationLayer: no picture %s, chord without dots", kChordDot);
  const float x = bubble->getContentSize().width / 2;
  for (int j = 0; j < dots; ++j) {
    const float y =
        (2.0f * static_cast<float>(j) + 0.5f) * dotHeight + kChordDotLift * markHeight + kChordDotBase * markHeight;
    addPicture(bubble, pictureSprite(kChordDot), kMiddle, engine::Vec2(x, y), kDecorationZ, kFirstDotTag + j);
  }

  // Both notes learn the whole chord.
  partner->linkedNotes.insert(index);
  note->linkedNotes.insert(partnerIndex);
  for (int64_t other : partner->linkedNotes) {
    if (other != index) note->linkedNotes.insert(other);
  }
  for (int64_t other : note->linkedNotes) {
    if (other != partnerIndex) partner->linkedNotes.insert(other);
  }
}

engine::Node* TanvelMoveNotationLayer::createShakeBar(const SongBook& note) {
  engine::NineSliceSprite* bar = bubbleOf(kHorizonBubble);
  if (!bar) return nullptr;
  const notationLane::ShakeBarMetrics m =
      notationLane::shakeBarMetrics(pictures, note.duration, getContentSize().width);
  const float h = bar->getContentSize().height;
  bar->setPreferredSize(engine::Size(std::max(bar->getContentSize().width, m.fullWidth), h));
  const float b = bar->getContentSize().width;
  // The position is half a mark inside the right end, the end that meets
  // the judge line first.
  bar->setAnchorPoint(engine::Vec2(b > 0 ? 1 - 0.5f * m.markWidth / b : 1, 0.5f));

  addPicture(bar, pictureSprite(kShakeMark), engine::Vec2(0, 0.5f), engine::Vec2(m.inset, h / 2));
  if (m.dotWidth <= 0) engine::log("TanvelMoveNotationLayer: no picture %s, shake bar without dots", kShakeDot);
  for (int i = 0; i < m.dotCount; ++i) {
    const float x = m.inset + m.markWidth + (2.0f * static_cast<float>(i) + 0.5f) * m.dotWidth;
    addPicture(bar, pictureSprite(kShakeDot), engine::Vec2(0, 0.5f), engine::Vec2(x, m.markHeight / 2), kDecorationZ,
               kFirstDotTag + i);
  }
  if (fingerSwitch) {
    addPicture(bar, pictureSprite(kShakeMark), engine::Vec2(1, 0.5f), engine::Vec2(b - m.inset, m.markHeight / 2), 1,
               kShakeRightEndTag);
  } else if (engine::Label* label = createNoteLabel(note)) {
    label->setAnchorPoint(engine::Vec2(1, 0.5f));
    label->setPosition(b - m.inset - kShakeLabelInset, m.markHeight / 2);
    bar->addChild(label, kLabelZ, kShakeRightEndTag);
  }
  return bar;
}

engine::Node* TanvelMoveNotationLayer::createGlideBubble(const SongBook& first, const SongBook& last) {
  engine::NineSliceSprite* bubble = bubbleOf(kVerticalBubble);
  if (!bubble) return nullptr;
  const float a = notationLane::pictureSize(first.fingerTexture()).height;
  const float c = notationLane::pictureSize(last.fingerTexture()).height;
  const float lineHeight = pictures.glideLine.height;

  // The last note's offset from the first on the lane, at the first note's scale.
  setSecondsPerUnitFrom(first);
  const double dx = static_cast<double>(first.startTime - last.startTime) * laneUnitsPerSecond(secondsPerUnit);
  const double dy = static_cast<double>(rowHeight) * (first.xian - last.xian);
  const double length = std::sqrt(dx * dx + dy * dy);
  const double slant = length > 0 ? std::fabs(dx) / length : 0;
  const double theta = std::asin(std::min(slant, 1.0)) * kRadiansToDegrees;

  const float w = bubble->getContentSize().width;
  const float t = std::max({rowHeight * kGlideRowShare, a, c}) / 2;
  const float u = 2 * t + static_cast<float>(length);
  bubble->setPreferredSize(engine::Size(w, u));
  const float rotation = static_cast<float>(dy > 0 ? -theta : theta);
  bubble->setRotation(rotation);
  const bool rising = dy >= 0;
  bubble->setAnchorPoint(engine::Vec2(static_cast<float>(0.5 + slant), rising ? t / u : 1 - t / u));

  const double markRoom = length - kGlideMarkInset * a - kGlideMarkInset * c;
  const int lines = markRoom > 0 ? notationLane::decorationCount(markRoom, lineHeight, 1.0, 0,
                                                                 kMaxDecorationWidths * getContentSize().width)
                                 : 0;
  if (lineHeight <= 0) engine::log("TanvelMoveNotationLayer: no picture %s, glide without lines", kGlideLine);
  const float lineBase = t + kGlideMarkInset * (rising ? a : c);
  for (int k = 0; k < lines; ++k) {
    addPicture(bubble, pictureSprite(kGlideLine), kMiddle,
               engine::Vec2(w / 2, (static_cast<float>(k) + 0.5f) * lineHeight + lineBase));
  }

  // Both marks stay upright.
  const engine::Vec2 firstAt(w / 2, rising ? t : u - t);
  const engine::Vec2 lastAt(w / 2, rising ? u - t : t);
  if (engine::Sprite* mark = addPicture(bubble, pictureSprite(first.fingerTexture()), kMiddle, firstAt))
    mark->setRotation(-rotation);
  if (engine::Sprite* mark = addPicture(bubble, pictureSprite(last.fingerTexture()), kMiddle, lastAt))
    mark->setRotation(-rotation);
  return bubble;
}
