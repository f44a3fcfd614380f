/*
 * Puts two buttons and a price on the shared pop-up frame. createLayer stores the delegate, then
 * passes addContents to the frame code as the step that fills the panel, since the positions
 * depend on panelSize. The upper button leads to the tasks page, while the lower one only reports
 * to the delegate and leaves the dialog on screen.
 */
#include "challenge/ChallengeStartTipsLayer.h"

#include "challenge/ChallengeManager.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"

namespace {

constexpr const char* kTicketsButton = "icon_tips_receive_ticket.png";
constexpr const char* kStartButton = "btn_popup_start_lanbei.png";
constexpr float kTicketsButtonY = 136;
constexpr float kStartButtonY = 40;
// The price ends this far left of the start button's right edge.
constexpr float kCostRightInset = 248;
constexpr float kCostFontSize = 40;
constexpr const char* kNumberFont = "normal.fnt";

}  // namespace

ChallengeStartTipsLayer* ChallengeStartTipsLayer::createLayer(const std::string& title, const engine::Size& size,
                                                              ChallengeStartTipsLayerDeleagte* delegate) {
  // The owner is stored before the frame, which does not read it.
  auto* dialog = new ChallengeStartTipsLayer;
  dialog->delegate = delegate;
  return createWithFrame(dialog, title, size, [](ChallengeStartTipsLayer* built) { built->addContents(); });
}

void ChallengeStartTipsLayer::addContents() {
  const float centreX = panelSize.width / 2;
  addButton(closeMenu, kTicketsButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kTicketsButtonY),
            [this](engine::Ref* sender) { transToTipsReceiveTicket(sender); });
  engine::MenuItem* start =
      addButton(closeMenu, kStartButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kStartButtonY),
                [this](engine::Ref* sender) { startChallenge(sender); });
  // The price is a child of the start button, so without the button there is nothing to attach it
  // to and costLabel_ stays null.
  if (!start) return;

  // The price as it is now: the dialog does not follow later changes.
  const std::string cost = std::to_string(ChallengeManager::getInstance()->cost);
  costLabel_ = engine::Label::createWithBitmapFont(kNumberFont, cost, engine::TextHAlignment::Left);
  if (!costLabel_) {
    engine::log("ChallengeStartTipsLayer: no font %s, the price is left out", kNumberFont);
    return;
  }
  costLabel_->setBitmapFontSize(kCostFontSize);
  costLabel_->setAlignment(engine::TextHAlignment::Left, engine::TextVAlignment::Bottom);
  // Anchored at its right edge, so a longer price grows to the left and still ends at the same x.
  costLabel_->setAnchorPoint(engine::Vec2(1, 0.5f));
  costLabel_->setColor(engine::Color3B(kTextColor.r, kTextColor.g, kTextColor.b));
  const engine::Size& button = start->getContentSize();
  // The position is in the button's own coordinates: on a button 464 wide the price would end at
  // 464 - 248 = 216.
  costLabel_->setPosition(button.width - kCostRightInset, button.height / 2);
  start->addChild(costLabel_);
}

void ChallengeStartTipsLayer::transToTipsReceiveTicket(engine::Ref*) { openTasksPage(); }

void ChallengeStartTipsLayer::startChallenge(engine::Ref*) {
  // With a null delegate a tap on start does nothing.
  if (delegate) delegate->onChallengeStartTipsLayerStart();
}
