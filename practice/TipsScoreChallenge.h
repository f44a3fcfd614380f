#pragma once

#include <string>

#include "challenge/ChallengeStartTipsLayer.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Touch;
}  // namespace engine

// The owner of the challenge success card.
class TipsScoreChallengeDeleagte {
 public:
  // Play again: the user holds a ticket, or chose to start for coins.
  virtual void onTipsScoreChallengeRestart() = 0;
  virtual void onTipsScoreChallengeShare(int stars, int rank, int improveRank) = 0;
  // The card is being closed.
  virtual void onTipsScoreChallengeConfirm() = 0;

 protected:
  ~TipsScoreChallengeDeleagte() = default;
};

// The card of a challenge run that reached the end of the song: the grade,
// the score with its record badge, accuracy and best combo, and either share
// (a place in the top 50, or a climb) or play again, and confirm. Without a
// ticket, play again opens the no-ticket dialog over the card, whose start
// asks the owner for a run for coins. Modal while it exists; confirm
// removes it.
class TipsScoreChallenge : public engine::Layer, public ChallengeStartTipsLayerDeleagte {
 public:
  static constexpr float kCardWidth = 532;
  static constexpr float kCardHeight = 740;
  // The places whose rank alone earns the share.
  static constexpr int kShareRankLimit = 50;

  static TipsScoreChallenge* createLayer(TipsScoreChallengeDeleagte* delegate, const std::string& songName, int stars,
                                         const std::string& score, const std::string& accuracy,
                                         const std::string& maxCombo, bool newRecord, int improveRank, int rank);

  // Whether a card of this rank and climb offers the share (else play again).
  static bool offersShare(int rank, int improveRank);

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  virtual void initBaseUI();
  virtual void onTipsScoreChallengeRestart(engine::Ref* sender);
  virtual void onTipsScoreChallengeShare(engine::Ref* sender);
  virtual void onTipsScoreChallengeConfirm(engine::Ref* sender);
  void onChallengeStartTipsLayerStart() override;
  // Takes the no-ticket dialog away once the new run is accepted.
  void clearChallengeStartTips();

  engine::Node* getCard() const { return card; }
  int getStars() const { return stars; }
  int getRank() const { return rank; }
  int getImproveRank() const { return improveRank; }
  bool isNewRecord() const { return newRecord; }
  // The buttons; null when a picture is missing.
  engine::Node* getRestartButton() const { return restartButton; }
  engine::Node* getConfirmButton() const { return confirmButton; }
  engine::Node* getShareButton() const { return shareButton; }

 private:
  TipsScoreChallenge() = default;
  void addFigures();
  void addButtons();

  TipsScoreChallengeDeleagte* delegate = nullptr;
  std::string songName;
  int stars = 0;
  std::string score;
  std::string accuracy;
  std::string maxCombo;
  bool newRecord = false;
  int improveRank = 0;
  int rank = 0;
  engine::Size visibleSize;

  engine::Node* card = nullptr;  // a child; the rest are children of the card
  engine::Node* restartButton = nullptr;
  engine::Node* confirmButton = nullptr;
  engine::Node* shareButton = nullptr;
};
