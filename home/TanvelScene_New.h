#pragma once

#include "home/TanvelHomeShell.h"

class NewHomeStringStack;

namespace engine {
class MenuItemSprite;
class RefDictionary;
class Sprite;
}  // namespace engine

// The new home (home page type 2): 21 playable string rows, with its menu on
// a panel at the top right that folds away on the first touch of the strings
// and opens again 5 s after the last one.
class TanvelScene_New : public TanvelHomeShell {
 public:
  static constexpr int kVideoButtonTag = 500;
  static constexpr int kLibraryButtonTag = 510;
  static constexpr int kShopButtonTag = 520;
  static constexpr int kSettingButtonTag = 540;
  static constexpr int kSwitchButtonTag = 550;
  static constexpr float kMenuIdleStart = 2.0f;
  static constexpr float kMenuReopenSeconds = 5.0f;
  static constexpr float kPanelSlideSeconds = 0.1f;
  static constexpr float kFoldedStrip = 4.0f;  // of the panel left on screen when folded
  static constexpr const char* kFoldPicture = "btn_home_fold.png";
  static constexpr const char* kUnfoldPicture = "btn_home_unfold.png";

  // Where the buttons stand in the panel of size (w, h); in store review the
  // shop button is hidden and the buttons below move up one step.
  static MenuLayout menuLayout(float w, float h, bool inReview);

  // The creation dictionary is not read: no song is passed to a home.
  static engine::Scene* createScene(engine::RefDictionary* creation = nullptr);
  static TanvelScene_New* create();
  ~TanvelScene_New() override;

  void onMainBtn2(engine::Ref* sender);  // song library
  void onMainBtn3(engine::Ref* sender);  // shop
  void onMainBtn1(engine::Ref* sender);  // video lessons
  void onMainBtn5(engine::Ref* sender);  // settings
  void onMainBtn6(engine::Ref* sender);  // to the classic home
  void onShowHideMenus(engine::Ref* sender);
  void initMenu();
  void hideMenus();
  void showMenus();
  void hideMenuTick(float dt);

  // The string stack (TanvelScene_NewStrings.cpp).
  void addTanvel();
  void changeUI();
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  bool areMenusShown() const { return menusShown; }
  float getMenuIdleTime() const { return menuIdleTime; }
  int getTimbre() const { return timbre; }
  // The rows and the strip gestures, once the home is built (null before).
  NewHomeStringStack* getStringStack() const { return stringStack; }

 protected:
  const char* className() const override { return "TanvelScene_New"; }
  void registerAsActiveHome() override;
  void unregisterAsActiveHome() override;
  void readVariantSettings() override;
  void buildHome() override;
  void settingsPageClosed() override;
  void afterBuild() override;

 private:
  TanvelScene_New() = default;
  engine::Node* menuPanel() const;
  void setFoldPicture(const char* picture);
  // The rows' tips back to their start, and every row re-keyed for `tuning`.
  void resetXianTips();
  void updateXianStaves();

  int32_t timbre = 0;
  float menuIdleTime = kMenuIdleStart;
  bool menusShown = true;
  float menuOpenX = 0.0f;
  engine::MenuItemSprite* foldButton = nullptr;  // in the panel's menu, which lives as long as the home
  NewHomeStringStack* stringStack = nullptr;     // retained; TanvelScene_NewStrings.cpp
};
