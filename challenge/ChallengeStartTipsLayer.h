#pragma once

#include <string>

#include "challenge/ChallengePopUpLayer.h"

// The owner of the no-ticket dialog: the user chose to start for coins.
class ChallengeStartTipsLayerDeleagte {
 public:
  virtual void onChallengeStartTipsLayerStart() = 0;

 protected:
  ~ChallengeStartTipsLayerDeleagte() = default;
};

// Shown when a run is started with no ticket left: a button to the web page
// where tickets are earned, and a button that starts the run for the coin
// price of a run without a ticket. The owner decides what a start does and
// removes the dialog itself; the close button removes it without a word.
class ChallengeStartTipsLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_lack.png";
  static constexpr engine::Size kSize{560, 304};
  // Its tags (and z-orders) on its two openers: the song page and the success dialog.
  static constexpr int kSongPageTag = 3900;
  static constexpr int kSuccessDialogTag = 2001;

  static ChallengeStartTipsLayer* createLayer(const std::string& title, const engine::Size& size,
                                              ChallengeStartTipsLayerDeleagte* delegate);

  virtual void transToTipsReceiveTicket(engine::Ref* sender);
  virtual void startChallenge(engine::Ref* sender);

  // The price figure on the start button (null when the button is missing).
  engine::Label* getCostLabel() const { return costLabel_; }

 private:
  ChallengeStartTipsLayer() = default;
  void addContents();

  ChallengeStartTipsLayerDeleagte* delegate = nullptr;
  engine::Label* costLabel_ = nullptr;  // a child of the start button
};
