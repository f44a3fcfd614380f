#pragma once

#include "home/TanvelHomeShell.h"

class ClassicInstrument;

namespace engine {
class RefDictionary;
}

// The classic home (home page type 0): its own 21-string instrument drawn
// into the scene, with a fixed column of five buttons at the left edge.
class TanvelScene_iPhone : public TanvelHomeShell {
 public:
  // Menu buttons, with their tags.
  static constexpr int kVideoButtonTag = 500;
  static constexpr int kLibraryButtonTag = 510;
  static constexpr int kShopButtonTag = 520;
  static constexpr int kSwitchButtonTag = 540;
  static constexpr int kSettingButtonTag = 550;
  static constexpr int kNoviceTipTagBase = 1801;  // + string
  static constexpr int kStringCount = 21;

  // Where the buttons of the column stand, for the edge inset e and store
  // review (the shop button is then hidden and the two above it move down).
  static MenuLayout menuLayout(float e, bool inReview);

  // The creation dictionary is not read: no song is passed to a home.
  static engine::Scene* createScene(engine::RefDictionary* creation = nullptr);
  static TanvelScene_iPhone* create();
  ~TanvelScene_iPhone() override;

  // Menu buttons.
  void onMainBtn1(engine::Ref* sender);  // video lessons
  void onMainBtn2(engine::Ref* sender);  // song library
  void onMainBtn3(engine::Ref* sender);  // shop
  void onMainBtn5(engine::Ref* sender);  // to the magic home
  void onMainBtn6(engine::Ref* sender);  // settings
  void initMenu();

  // The instrument (TanvelScene_iPhoneInstrument.cpp).
  void startGame();
  void addTanvel();
  void changeUI();
  void yinjieWithSound();
  void changeSoundXishu();
  void initNoviceTips(int xian);
  void removeSprite(engine::Ref* sender, engine::Node* sprite);
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  bool isNoviceOn() const { return noviceOn; }
  // The strings, once the home is built (null before).
  ClassicInstrument* getInstrument() const { return instrument; }

 protected:
  const char* className() const override { return "TanvelScene_iPhone"; }
  void registerAsActiveHome() override;
  void unregisterAsActiveHome() override;
  void readVariantSettings() override;
  void buildHome() override;
  void settingsPageClosed() override;

 private:
  TanvelScene_iPhone() = default;
  // Every string back at rest: open pitch, not pressed, no tremolo.
  void resetStringsAtRest();
  // The novice labels on the bridges when the host asks for them; none else.
  void applyNoviceTips();

  // The strings on the base layer (TanvelScene_iPhoneInstrument.cpp), made
  // with the home's current settings handed on at every use.
  ClassicInstrument* instrumentInTune();

  bool noviceOn = false;
  ClassicInstrument* instrument = nullptr;  // retained
};
