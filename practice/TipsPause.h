#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Touch;
}  // namespace engine

// Which halves of the pause dialog are built.
enum TipsPauseType : int {
  TipsPauseTypeMenu = -1,       // the pause menu alone (magic practice)
  TipsPauseTypePractice = 0,    // the menu and the fingering legend below it
  TipsPauseTypeChallenge = 1,   // the same without the restart button
  TipsPauseTypeLegend = 2,      // the legend alone, moved up, with its own close icon
};

// The owner of a pause dialog: told which button was pressed.
class TipsPauseDeleagte {
 public:
  // The exit button or the legend's close icon.
  virtual void onTipsPauseExit() = 0;
  virtual void onTipsPauseRestart() = 0;
  virtual void onTipsPauseResume() = 0;

 protected:
  ~TipsPauseDeleagte() = default;
};

// The modal pause menu (exit, restart, continue) and the legend of the
// technique marks. It tells its owner about a press, then removes itself one
// frame later; it never touches the player, the lane or the scene.
class TipsPause : public engine::Layer {
 public:
  // Its tag (and z-order) on the play scenes, and on the segment selector.
  static constexpr int kPlaySceneTag = 303;
  static constexpr int kSelectorTag = 1001;
  static constexpr float kRemoveDelay = 0.016f;

  // The delegate may be null: the buttons then only close the dialog.
  static TipsPause* createLayer(TipsPauseDeleagte* delegate, TipsPauseType type);
  static TipsPause* create();

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  virtual void initBaseUI();
  virtual void addIntroUI();
  virtual void onTipsPauseExit(engine::Ref* sender);
  virtual void onTipsPauseRestart(engine::Ref* sender);
  virtual void onTipsPauseResume(engine::Ref* sender);

  TipsPauseType getType() const { return type; }
  bool isNarrow() const { return narrow; }
  // The pause menu's panel and its three buttons (null when not built).
  engine::Node* getMenuPanel() const { return menuPanel; }
  engine::Node* getExitButton() const { return exitButton; }
  engine::Node* getRestartButton() const { return restartButton; }
  engine::Node* getResumeButton() const { return resumeButton; }
  // The legend's two panels and close icon (null when not built).
  engine::Node* getUpperLegendPanel() const { return upperLegendPanel; }
  engine::Node* getLowerLegendPanel() const { return lowerLegendPanel; }
  engine::Node* getLegendClose() const { return legendClose; }

 private:
  TipsPause() = default;
  // Runs one press: the first one reaches the delegate and closes the
  // dialog; a second finger within the removal delay is ignored.
  template <class Slot>
  void press(Slot slot);
  void closeAndRemoveFromParent();

  TipsPauseDeleagte* delegate = nullptr;
  TipsPauseType type = TipsPauseTypePractice;
  engine::Size visibleSize;
  bool narrow = false;
  bool chosen = false;

  engine::Node* menuPanel = nullptr;  // children (or their children)
  engine::Node* exitButton = nullptr;
  engine::Node* restartButton = nullptr;
  engine::Node* resumeButton = nullptr;
  engine::Node* upperLegendPanel = nullptr;
  engine::Node* lowerLegendPanel = nullptr;
  engine::Node* legendClose = nullptr;
};
