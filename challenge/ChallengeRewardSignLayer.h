#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

// The owner of the sign-in dialog: told once when the dialog closes, however
// it closes; it then claims the sign-in reward from the service.
class ChallengeRewardSignLayerDeleagte {
 public:
  virtual void onChallengeRewardSignLayerClose() = 0;

 protected:
  ~ChallengeRewardSignLayerDeleagte() = default;
};

// The daily sign-in reward: three cards (a basic reward and two extra ones)
// with the tickets each gives, claimed by pressing them, and a get-reward
// button. The first two cards pressed are marked claimed; pressing the last
// one closes the dialog. No card press reaches the service: the only claim
// is the owner's, when the dialog closes.
class ChallengeRewardSignLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_check.png";
  static constexpr engine::Size kSize{596, 516};
  static constexpr int kTag = 11;  // also its z-order on the challenge home
  static constexpr const char* kUnclaimed = "领取";
  static constexpr const char* kClaimed = "已领取";
  static constexpr const char* kClaimToast = "奖励领取成功";
  static constexpr uint8_t kClaimedOpacity = 77;

  static ChallengeRewardSignLayer* createLayer(const std::string& title, const engine::Size& size,
                                               ChallengeRewardSignLayerDeleagte* delegate);

  // Removes the dialog, then tells the owner.
  void onPopClose(engine::Ref* sender) override;
  virtual void onReceivedNormal(engine::Ref* sender);
  virtual void onReceivedExtra1(engine::Ref* sender);
  virtual void onReceivedExtra2(engine::Ref* sender);

  bool isBasicReceived() const { return basicReceived; }
  bool isExtra1Received() const { return extra1Received; }
  bool isExtra2Received() const { return extra2Received; }
  engine::Label* getBasicStateLabel() const { return basicStateLabel; }
  engine::Label* getExtra1StateLabel() const { return extra1StateLabel; }
  engine::Label* getExtra2StateLabel() const { return extra2StateLabel; }

 private:
  ChallengeRewardSignLayer() = default;
  void addContents();
  // One press on the card whose flag and label are given.
  void pressCard(bool& received, engine::Label* stateLabel, bool otherA, bool otherB, engine::Ref* sender);

  bool basicReceived = false;
  engine::Label* basicStateLabel = nullptr;  // children of their cards
  bool extra1Received = false;
  engine::Label* extra1StateLabel = nullptr;
  bool extra2Received = false;
  engine::Label* extra2StateLabel = nullptr;
  ChallengeRewardSignLayerDeleagte* delegate = nullptr;
};
