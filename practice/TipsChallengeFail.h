#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class RankChallengeBook;
namespace engine {
class Event;
class Node;
class Ref;
class Touch;
}  // namespace engine

// The owner of the challenge failure card.
class TipsChallengeFailDeleagte {
 public:
  virtual void onTipsChallengeFailClose() = 0;
  virtual void onTipsChallengeFailRevival() = 0;
  virtual void onTipsChallengeFailExit() = 0;

 protected:
  ~TipsChallengeFailDeleagte() = default;
};

// The card of a challenge run whose health ran out: how far it got, the
// song, and when the service named the next place to reach, that player's
// row and the points still missing; a revive for coins (when one is
// offered), exit and a close icon. Modal while it exists. Close and exit
// remove it; a revive leaves it to the owner, which removes it once the
// revive is granted.
class TipsChallengeFail : public engine::Layer {
 public:
  static constexpr float kCardWidth = 532;
  static constexpr float kShortHeight = 532;
  static constexpr float kTallHeight = 672;

  // nextRank is read while the card is built and not kept.
  static TipsChallengeFail* createLayer(TipsChallengeFailDeleagte* delegate, const std::string& songName,
                                        int reviveCost, int progress, int score, RankChallengeBook* nextRank);
  static TipsChallengeFail* create();

  // "还差…分排名即可上升至第…名": the difference taken in 64 bits, so no
  // pair of scores can overflow it.
  static std::string gapText(int32_t nextScore, int32_t score, int nextPlace);

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  virtual void initBaseUI();
  virtual void onTipsChallengeFailClose(engine::Ref* sender);
  virtual void onTipsChallengeFailRevival(engine::Ref* sender);
  virtual void onTipsChallengeFailExit(engine::Ref* sender);

  engine::Node* getCard() const { return card; }
  int getProgress() const { return progress; }
  int getReviveCost() const { return reviveCost; }
  int getScore() const { return score; }
  float getCardHeight() const { return cardHeight; }
  // The buttons; null when absent.
  engine::Node* getCloseButton() const { return closeButton; }
  engine::Node* getExitButton() const { return exitButton; }
  engine::Node* getReviveButton() const { return reviveButton; }

 private:
  TipsChallengeFail() = default;
  void addNextRankRow();
  void addButtons();

  TipsChallengeFailDeleagte* delegate = nullptr;
  std::string songName;
  int progress = 0;
  int reviveCost = 0;
  RankChallengeBook* nextRank = nullptr;  // only while initBaseUI runs
  int score = 0;
  engine::Size visibleSize;

  float cardHeight = kShortHeight;
  engine::Node* card = nullptr;  // a child; the rest are children of the card
  engine::Node* closeButton = nullptr;
  engine::Node* exitButton = nullptr;
  engine::Node* reviveButton = nullptr;
};
