#pragma once

#include <array>
#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "music/SongBook.h"
#include "music/SongTypes.h"

namespace engine {
class Label;
class Layer;
class MenuItemToggle;
class Sprite;
}  // namespace engine

// The score panel over the magic practice: it counts the judgements the
// scene hands it, shows the running total at the top right, flashes a
// judgement picture in the middle for every tap, and keeps a column of five
// rows (highest combo, Perfect, Great, Good, Miss) at the top left that
// folds to the row that changed last or spreads to all five. A plain
// full-screen transparent layer; it has no lane and no notes.
class MagicNotationLayer : public engine::Layer {
 public:
  // Children: tags (each is also the z-order).
  static constexpr int kTagJudgementLayer = 10;
  static constexpr int kTagJudgement = 400;  // inside the judgement layer
  static constexpr int kTagTotal = 500;      // the total label and its caption
  static constexpr int kTagFoldMenu = 501;
  static constexpr int kTagComboRow = 502;  // then Perfect, Great, Good, Miss: 502 + TapType
  static constexpr int kRowCount = 5;
  // Children of a row.
  static constexpr int kTagRowCount = 1;
  static constexpr int kTagRowSign = 2;

  static MagicNotationLayer* create(float width, float height, const engine::Color4B& colour, int stringOffset,
                                    int stringCount);

  // The size, colour and strings change nothing: the panel is always a
  // plain window-sized layer.
  virtual bool initWithColor(float width, float height, const engine::Color4B& colour, int stringOffset,
                             int stringCount);
  virtual void setContentSize(const engine::Size& size, int stringOffset, int stringCount);
  using engine::Layer::setContentSize;

  // Counts one judgement; TapTypeNone changes nothing.
  void showTapResultTip(TapType tap);
  // Counters and total back to 0, the judgement picture gone, the rows laid
  // out again (the spread or folded state stays).
  void clearAllNotes();
  // As clearAllNotes, then the pre-detect beat from the first note.
  void resetMeaseAndNotes(const engine::RefVector<SongBook>& notes, float time, int index);
  float getPreDetectBeat() const { return preDetectBeat; }
  // The fold toggle's callback.
  void spreadTypeCount(engine::Ref* sender);

  // Read directly by the scene at the end of a segment.
  int maxCombo = 0;
  int perfect = 0;
  int great = 0;
  int good = 0;
  int miss = 0;
  int combo = 0;  // Perfects in a row
  int64_t total = 0;

  // Read-outs for the scene's tests.
  bool isSpread() const { return spread; }
  engine::Sprite* getTopRow() const { return topRow; }
  engine::Sprite* getRow(int tag) const;
  engine::Label* getTotalLabel() const { return totalLabel; }
  engine::Label* getScoreCaption() const { return scoreCaption; }
  engine::MenuItemToggle* getFoldToggle() const { return foldToggle; }
  engine::Layer* getJudgementLayer() const { return judgementLayer; }

 protected:
  MagicNotationLayer() = default;

 private:
  void addTypeCountLabels();
  engine::Sprite* addTypeCountSprite(const char* picture, int tag, const engine::Color3B& colour, float y);
  void initTypeCountNums();
  void updateScoreAndIcon(TapType tap);
  void refreshTopIco(engine::Sprite* newTop);
  void showTapTip(int picture);
  void updateTotalScore(int basePoints);
  void placeScoreCaption();
  void setRowCount(int tag, int count);
  void setRowOpacity(engine::Sprite* row, uint8_t rowOpacity, uint8_t labelOpacity);

  engine::Size screen;
  float edge = 0;
  float preDetectBeat = 256;
  bool spread = false;
  engine::Layer* judgementLayer = nullptr;  // children, not retained
  engine::Label* totalLabel = nullptr;
  engine::Label* scoreCaption = nullptr;
  engine::MenuItemToggle* foldToggle = nullptr;
  std::array<engine::Sprite*, kRowCount> rows{};  // null for a picture that did not load
  engine::Sprite* topRow = nullptr;
};
