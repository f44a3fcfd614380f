/*
 * Shows three sign-in cards and a get-reward button, and reports the closing to the owner.
 * addContents builds the cards from one table that links each card to its press handler and its
 * state label. The three handlers all lead to pressCard, which uses the received flags to decide
 * between marking a card claimed and closing the dialog. The get-reward button and the last
 * unclaimed card both end in onPopClose, which removes the dialog first and calls the owner
 * afterwards.
 */
#include "challenge/ChallengeRewardSignLayer.h"

#include <cstdio>

#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"

namespace {

// The cards, left to right: their tops this far below the panel's top, 40
// units in from the sides.
constexpr float kCardDrop = 128;
constexpr float kCardSideInset = 40;
constexpr const char* kBasicTitle = "基础奖励";
constexpr const char* kExtraTitle = "额外奖励";
constexpr const char* kTicketPicture = "icon_reward_ticket.png";
constexpr const char* kGetRewardButton = "btn_popup_getreward.png";
constexpr float kTitleFontSize = 24;
constexpr float kCountFontSize = 20;
constexpr float kStateFontSize = 24;
constexpr float kCardTitleDrop = 24;
constexpr float kTicketDrop = 64;
constexpr float kCountInset = 20;
constexpr float kCountY = 64;
constexpr uint8_t kCountOpacity = 153;
constexpr float kStateY = 12;
constexpr float kGetRewardY = 48;

}  // namespace

ChallengeRewardSignLayer* ChallengeRewardSignLayer::createLayer(const std::string& title, const engine::Size& size,
                                                                ChallengeRewardSignLayerDeleagte* delegate) {
  // The owner is stored before the frame, which does not read it.
  auto* dialog = new ChallengeRewardSignLayer;
  dialog->delegate = delegate;
  return createWithFrame(dialog, title, size, [](ChallengeRewardSignLayer* built) { built->addContents(); });
}

void ChallengeRewardSignLayer::addContents() {
  const float width = panelSize.width;
  const float top = panelSize.height - kCardDrop;
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;

  // Holds all that differs between the cards, so one loop can build them. The anchor goes with the
  // position: in a panel 596 wide, the left card's left edge is at 40, the middle card's centre at
  // 298 and the right card's right edge at 556. stateLabel is the address of the member that
  // receives the card's label.
  struct Card {
    const char* picture;
    engine::Vec2 anchor;
    engine::Vec2 position;
    const char* title;
    engine::Color4B color;
    int tickets;
    void (ChallengeRewardSignLayer::*press)(engine::Ref*);
    engine::Label** stateLabel;
  };
  // clang-format off
  const Card cards[] = {
      {"bg_reward_check_1.png", {0, 1}, {kCardSideInset, top}, kBasicTitle, {255, 255, 255, 255},
       summary ? summary->loginRewardNormal : 0, &ChallengeRewardSignLayer::onReceivedNormal, &basicStateLabel},
      {"bg_reward_check_2.png", {0.5f, 1}, {width / 2, top}, kExtraTitle, {237, 178, 105, 255},
       summary ? summary->loginRewardSecond : 0, &ChallengeRewardSignLayer::onReceivedExtra1, &extra1StateLabel},
      {"bg_reward_check_3.png", {1, 1}, {width - kCardSideInset, top}, kExtraTitle, {255, 217, 0, 255},
       summary ? summary->loginRewardThird : 0, &ChallengeRewardSignLayer::onReceivedExtra2, &extra2StateLabel},
  };
  // clang-format on

  for (const Card& card : cards) {
    // The handler pointer is copied into the callback, because the table is local and is gone when
    // a press arrives. Calling through it still respects overrides, as the handlers are virtual.
    engine::MenuItem* item = addButton(closeMenu, card.picture, card.anchor, card.position,
                                       [this, press = card.press](engine::Ref* sender) { (this->*press)(sender); });
    // Without a button there is nothing to hang the texts on. The card's state label then stays
    // null, which pressCard allows for, and the other cards are still built.
    if (!item) continue;
    const engine::Size size = item->getContentSize();
    engine::Label* title = addText(item, card.title, kTitleFontSize, engine::Vec2(0.5f, 1),
                                   engine::Vec2(size.width / 2, size.height - kCardTitleDrop));
    title->setTextColor(card.color);
    if (engine::Sprite* ticket = engine::Sprite::create(kTicketPicture)) {
      ticket->setAnchorPoint(engine::Vec2(0.5f, 1));
      ticket->setPosition(size.width / 2, size.height - kTicketDrop);
      item->addChild(ticket);
    }
    char count[24];
    std::snprintf(count, sizeof count, "x%d", card.tickets);
    engine::Label* tickets =
        addText(item, count, kCountFontSize, engine::Vec2(1, 0), engine::Vec2(size.width - kCountInset, kCountY));
    tickets->setTextColor(engine::Color4B::WHITE);
    tickets->setOpacity(kCountOpacity);
    engine::Label* state =
        addText(item, kUnclaimed, kStateFontSize, engine::Vec2(0.5f, 0), engine::Vec2(size.width / 2, kStateY));
    state->setTextColor(card.color);
    *card.stateLabel = state;
  }

  addButton(closeMenu, kGetRewardButton, engine::Vec2(0.5f, 0), engine::Vec2(width / 2, kGetRewardY),
            [this](engine::Ref* sender) { onPopClose(sender); });
}

// Whatever runs after the base call may touch only locals, so the owner is told through the copied
// pointer. A null owner is allowed and simply hears nothing.
void ChallengeRewardSignLayer::onPopClose(engine::Ref* sender) {
  // Copied first: the removal may free the dialog when nothing else holds it.
  ChallengeRewardSignLayerDeleagte* owner = delegate;
  ChallengePopUpLayer::onPopClose(sender);
  if (owner) owner->onChallengeRewardSignLayerClose();
}

void ChallengeRewardSignLayer::onReceivedNormal(engine::Ref* sender) {
  pressCard(basicReceived, basicStateLabel, extra1Received, extra2Received, sender);
}

void ChallengeRewardSignLayer::onReceivedExtra1(engine::Ref* sender) {
  pressCard(extra1Received, extra1StateLabel, basicReceived, extra2Received, sender);
}

void ChallengeRewardSignLayer::onReceivedExtra2(engine::Ref* sender) {
  pressCard(extra2Received, extra2StateLabel, basicReceived, extra1Received, sender);
}

// `received` is a reference to the pressed card's own flag, so setting it here changes the dialog;
// otherA and otherB are plain copies of the other two flags.
void ChallengeRewardSignLayer::pressCard(bool& received, engine::Label* stateLabel, bool otherA, bool otherB,
                                         engine::Ref* sender) {
  // A card already claimed ignores further presses, so its toast is shown once.
  if (received) return;
  // Tested before the flag is set, so the three flags are never all true. After basic and extra 1,
  // pressing extra 2 arrives with both others true and closes the dialog, with no toast and no
  // claimed mark. The return matters: the dialog may be gone by then, so no member can be touched.
  if (otherA && otherB) {
    onPopClose(sender);
    return;
  }
  received = true;
  if (stateLabel) {
    stateLabel->setString(kClaimed);
    stateLabel->setOpacity(kClaimedOpacity);
  }
  PlatformUtils::getInstance()->showToast(kClaimToast);
}
