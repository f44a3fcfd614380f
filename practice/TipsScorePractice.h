#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Touch;
}  // namespace engine

// The owner of the practice result card: told which button was pressed.
class TipsScorePracticeDeleagte {
 public:
  virtual void onTipsScorePracticeRestart() = 0;
  // The next-segment button, or the exit button after the last segment.
  virtual void onTipsScorePracticeConfirm() = 0;
  virtual void onTipsScorePracticeShare() = 0;
  // The close icon.
  virtual void onTipsScorePracticeExit() = 0;

 protected:
  ~TipsScorePracticeDeleagte() = default;
};

// The result card of a practice segment: song name, the user, the counts,
// the stars and the score, all given as ready texts. It only reports its
// buttons; the owner hides, shows again or removes it. While hidden it lets
// touches through.
class TipsScorePractice : public engine::Layer {
 public:
  static constexpr int kTag = 302;  // also its z-order on the play scenes
  static constexpr float kCardWidth = 532;
  static constexpr float kCardHeight = 720;
  static constexpr float kNameWidth = 300;
  static constexpr float kNameFontSize = 28;
  static constexpr const char* kLoggedOutName = "未登录";

  static TipsScorePractice* createLayer(TipsScorePracticeDeleagte* delegate, const std::string& songName, int stars,
                                        const std::string& score, const std::string& accuracy,
                                        const std::string& maxCombo, const std::string& perfect,
                                        const std::string& great, const std::string& good, const std::string& miss,
                                        bool lastSegment);

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  virtual void initBaseUI();
  virtual void onTipsScorePracticeClose(engine::Ref* sender);
  virtual void onTipsScorePracticeRestart(engine::Ref* sender);
  virtual void onTipsScorePracticeShare(engine::Ref* sender);
  virtual void onTipsScorePracticeConfirm(engine::Ref* sender);

  engine::Node* getCard() const { return card; }
  // The buttons (null when a button is not part of this card).
  engine::Node* getConfirmButton() const { return confirmButton; }
  engine::Node* getCloseButton() const { return closeButton; }
  engine::Node* getRestartButton() const { return restartButton; }
  engine::Node* getShareButton() const { return shareButton; }

 private:
  TipsScorePractice() = default;
  void addCounts();
  void addRating();
  void addButtons();

  TipsScorePracticeDeleagte* delegate = nullptr;
  std::string songName;
  bool lastSegment = false;
  int stars = 0;
  std::string score;
  std::string accuracy;
  std::string maxCombo;
  std::string perfect;
  std::string great;
  std::string good;
  std::string miss;
  engine::Size visibleSize;

  engine::Node* card = nullptr;  // a child; the rest are children of the card
  engine::Node* confirmButton = nullptr;
  engine::Node* closeButton = nullptr;
  engine::Node* restartButton = nullptr;
  engine::Node* shareButton = nullptr;
};
