/*
 * Runs the challenge home screen around one summary object held by ChallengeManager. createScene
 * builds the empty widgets, onEnter registers the layer and requests the summary, and the success
 * callback fills the widgets and opens the reward dialogs. The buttons and dialogs go back to the
 * held summary instead of keeping a copy, so they have to cope with it being null. Choosing a song
 * pushes a run on top of this scene, and coming back enters it again and repeats the request.
 * onBack undoes the registration and drops the summary.
 */
#include "challenge/ChallengeTotalRankScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "challenge/ChallengeRankRuleLayer.h"
#include "challenge/ChallengeRewardRankLayer.h"
#include "challenge/ChallengeRewardRuleLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/DataSongInfoTemp.h"
#include "challenge/PeriodDateText.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "practice/TanvelPlayPracticeScene.h"

namespace {

constexpr int kChildZ = 101;
constexpr float kPanelInset = 96;     // the ranking panel is this much narrower than the screen
constexpr float kPanelDrop = 48;      // and this much lower
constexpr float kMyDataInset = 48;    // the user panel is this much narrower than the screen
constexpr float kMyDataHeight = 258;
constexpr float kTableHeight = 844;
constexpr float kTableBottom = 248;
constexpr engine::Color4B kBackground{247, 225, 201, 255};
constexpr engine::Color4B kDateColor{74, 27, 27, 255};
constexpr const char* kFontName = "Arial";

// A 9-slice panel of the given size; a bare node of that size when its
// picture does not load, so the buttons and the table still have a parent.
engine::Node* addPanel(engine::Node* parent, const char* picture, const engine::Size& size,
                       const engine::Vec2& position) {
  engine::Node* panel = engine::NineSliceSprite::create(picture);
  if (!panel) {
    engine::log("ChallengeTotalRankScene: no picture %s, a bare panel", picture);
    panel = engine::Node::create();
  }
  panel->setContentSize(size);
  // Anchored at the middle of the bottom edge, so callers pass half the screen width as x to
  // centre a panel.
  panel->setAnchorPoint(engine::Vec2(0.5f, 0));
  panel->setPosition(position);
  parent->addChild(panel, 1);
  return panel;
}

void addButton(engine::Menu* menu, const char* picture, const engine::Vec2& anchor, const engine::Vec2& position,
               const engine::MenuCallback& callback) {
  // The same picture serves the normal and the pressed state. If it does not load, the button is
  // left out and the rest of the screen is still built.
  engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, callback);
  if (!item) {
    engine::log("ChallengeTotalRankScene: no picture %s, no button", picture);
    return;
  }
  item->setAnchorPoint(anchor);
  item->setPosition(position);
  menu->addChild(item);
}

}  // namespace

// The widgets are built before the layer joins the scene, because onEnter starts a request whose
// answer writes to the date label, the table and the user panel. If the layer cannot be created,
// the caller still gets a scene, but an empty one.
engine::Scene* ChallengeTotalRankScene::createScene() {
  engine::Scene* scene = engine::Scene::create();
  ChallengeTotalRankScene* layer = create();
  if (!layer) return scene;
  layer->addBaseUI();
  scene->addChild(layer);
  return scene;
}

ChallengeTotalRankScene* ChallengeTotalRankScene::create() {
  // This runs init only; a layer made here has no widgets until addBaseUI is called, as
  // createScene does.
  return engine::twoPhaseCreate(new ChallengeTotalRankScene,
                                [](ChallengeTotalRankScene* layer) { return layer->init(); });
}

bool ChallengeTotalRankScene::init() {
  if (!engine::Layer::init()) return false;
  // addBaseUI computes its whole layout from this size, so init has to come first.
  visibleSize = engine::Director::instance().getVisibleSize();
  PlatformUtils::getInstance()->onUmengEvent("ChallengeRankPage", "");
  return true;
}

void ChallengeTotalRankScene::addBaseUI() {
  const float visW = visibleSize.width;
  const float visH = visibleSize.height;
  // On a 720 by 1280 screen the ranking panel is 624 by 1232 and the user panel 672 wide.
  const float panelW = visW - kPanelInset;
  const float panelH = visH - kPanelDrop;
  const float myDataW = visW - kMyDataInset;

  addChild(engine::ColorLayer::create(kBackground, visW, visH), 1);

  engine::Node* panel = addPanel(this, "bg_challenge_totalrank.png", engine::Size(panelW, panelH),
                                 engine::Vec2(visW / 2, 0));
  engine::Menu* panelMenu = engine::Menu::create();
  addButton(panelMenu, "icon_challenge_back.png", engine::Vec2(0, 1), engine::Vec2(48, panelH - 48),
            [this](engine::Ref*) { onBack(); });
  if (engine::Sprite* title = engine::Sprite::create("icon_challenge_totalrank_title.png")) {
    title->setAnchorPoint(engine::Vec2(0.5f, 1));
    title->setPosition(panelW / 2, panelH - 48);
    panel->addChild(title, kChildZ);
  }
  // The default dates stay until a summary yields a date text.
  dateLabel = engine::Label::createWithSystemFont(kDefaultDates, kFontName, 20);
  dateLabel->setTextColor(kDateColor);
  dateLabel->setAnchorPoint(engine::Vec2(0.5f, 1));
  dateLabel->setPosition(panelW / 2, panelH - 100);
  panel->addChild(dateLabel, kChildZ);
  addButton(panelMenu, "icon_challenge_reward.png", engine::Vec2(1, 1), engine::Vec2(panelW - 48, panelH - 48),
            [this](engine::Ref*) { onViewReward(); });
  // At the origin the menu shares the panel's coordinates, so the y values counted down from
  // panelH above hold for its buttons.
  panelMenu->setPosition(0, 0);
  panel->addChild(panelMenu, kChildZ);

  // The layer is both the data source that supplies the cells and, set below, the delegate that
  // hears touches.
  rankTable = engine::TableView::create(this, engine::Size(panelW, kTableHeight));
  rankTable->setDirection(engine::TableView::Direction::Vertical);
  rankTable->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
  rankTable->setDelegate(this);
  // The table spans 248 to 248 + 844 = 1092 in the panel. On a 1280-high screen, where the panel
  // is 1232 high, that leaves 140 above it for the title, the dates and the upper buttons.
  rankTable->setPosition(0, kTableBottom);
  panel->addChild(rankTable, kChildZ);

  // This panel's top edge is at 16 + 258 = 274, while the table starts at 248, so the two overlap
  // by 26. A change to either height or position shifts that overlap.
  myDataPanel = addPanel(this, "bg_challenge_mydata.png", engine::Size(myDataW, kMyDataHeight),
                         engine::Vec2(visW / 2, 16));
  // A second menu, because these buttons are placed relative to the user panel and not to the
  // ranking panel.
  engine::Menu* myDataMenu = engine::Menu::create();
  addButton(myDataMenu, "bg_challenge_start.png", engine::Vec2(0.5f, 0), engine::Vec2(myDataW / 2, 58),
            [this](engine::Ref*) { onStartChallenge(); });
  addButton(myDataMenu, "btn_view_rules.png", engine::Vec2(0.5f, 0), engine::Vec2(myDataW / 2, 16),
            [this](engine::Ref*) { onViewRules(); });
  myDataMenu->setPosition(0, 0);
  myDataPanel->addChild(myDataMenu, kChildZ);
}

void ChallengeTotalRankScene::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: ChallengeTotalRankScene enters");
  ChallengeManager* manager = ChallengeManager::getInstance();
  // Registered before the request goes out, so that the answer finds its listener. Both steps are
  // repeated on each entry, including the return from a run.
  manager->setDelegateSummary(this);
  manager->getSongChallengeSummary();
}

// The run asked for by a row touch is on screen now: the next touch may push again.
void ChallengeTotalRankScene::onExit() {
  runPending_ = false;
  engine::Layer::onExit();
}

void ChallengeTotalRankScene::onBack() {
  // leaving_ is set only after the pop has succeeded: a refused pop leaves the page working and
  // the user can try again, while a second tap after a successful one does nothing.
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  ChallengeManager* manager = ChallengeManager::getInstance();
  // A summary answer still on its way must not bring a summary back.
  manager->cancelSongChallengeSummary();
  manager->clearDelegateSummary(this);
  // From here on the handlers that test the held summary return early.
  manager->setSummary(nullptr);
  manager->clearDelegateReward(this);
  PlatformUtils::getInstance()->onSongChallengeSummaryEnd();
}

// The buttons read the held summary; before the first answer they do nothing.
void ChallengeTotalRankScene::onViewReward() {
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  if (!summary) return;
  PlatformUtils::getInstance()->onUmengEvent("ChallengeReward", "");
  // Removing the previous dialog by its tag first means that repeated taps leave one dialog and
  // not a stack of them. The rules and song list handlers below do the same.
  removeChildByTag(ChallengeRewardRuleLayer::kTag, true);
  if (ChallengeRewardRuleLayer* rules = ChallengeRewardRuleLayer::createLayer(
          ChallengeRewardRuleLayer::kTitle, ChallengeRewardRuleLayer::kSize, summary->rewardRules)) {
    addChild(rules, ChallengeRewardRuleLayer::kTag, ChallengeRewardRuleLayer::kTag);
  }
}

void ChallengeTotalRankScene::onViewRules() {
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  if (!summary) return;
  removeChildByTag(ChallengeRankRuleLayer::kTag, true);
  if (ChallengeRankRuleLayer* rules = ChallengeRankRuleLayer::createLayer(
          ChallengeRankRuleLayer::kTitle, ChallengeRankRuleLayer::kSize, summary->rankRules)) {
    addChild(rules, ChallengeRankRuleLayer::kTag, ChallengeRankRuleLayer::kTag);
  }
}

void ChallengeTotalRankScene::onStartChallenge() {
  // The summary is only checked here and not passed on; the list gets this layer as its listener.
  if (!ChallengeManager::getInstance()->summary) return;
  PlatformUtils::getInstance()->onUmengEvent("ChallengeEnter", "");
  removeChildByTag(kSongListTag, true);
  if (ChallengeSongListLayer* list = ChallengeSongListLayer::createLayer(this)) addChild(list, kSongListTag, kSongListTag);
}

void ChallengeTotalRankScene::getChallengeSummarySuc() {
  // Counted before the null check, so an answer that left no summary counts as well.
  ++summaryAnswers_;
  DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  if (!summary) return;
  // If the two times give no date text, the label keeps what it showed before.
  if (auto dates = periodDateText(summary->beginTime, summary->endTime)) dateLabel->setString(*dates);
  rankTable->reloadData();
  refreshMyData();

  // Both dialogs read the held summary themselves; the last period's reward
  // stands above the sign-in. A later summary replaces what an earlier one
  // opened, so one sign-in never sends two claims.
  removeChildByTag(ChallengeRewardSignLayer::kTag, true);
  removeChildByTag(ChallengeRewardRankLayer::kTag, true);
  if (!summary->loginReceived) {
    if (ChallengeRewardSignLayer* signIn =
            ChallengeRewardSignLayer::createLayer(ChallengeRewardSignLayer::kTitle, ChallengeRewardSignLayer::kSize, this)) {
      addChild(signIn, ChallengeRewardSignLayer::kTag, ChallengeRewardSignLayer::kTag);
    }
  }
  // A missing list and an empty one are treated alike: there is no reward to show, so no dialog
  // opens.
  if (summary->rewardItems && !summary->rewardItems->empty()) {
    if (ChallengeRewardRankLayer* reward =
            ChallengeRewardRankLayer::createLayer(ChallengeRewardRankLayer::kTitle, ChallengeRewardRankLayer::kSize)) {
      addChild(reward, ChallengeRewardRankLayer::kTag, ChallengeRewardRankLayer::kTag);
    }
  }
}

// A failure while a run covers the home changes nothing: the home asks again
// when it comes back.
void ChallengeTotalRankScene::getChallengeSummaryFailed() {
  ++summaryAnswers_;
  // The leaving_ test also covers a failure that arrives after onBack has popped the scene: there
  // is no toast and no second pop.
  if (leaving_ || !isSceneOnTop(this)) {
    engine::log("ChallengeTotalRankScene: no period summary while covered, asked again on return");
    return;
  }
  PlatformUtils::getInstance()->showToast(kSummaryFailedToast);
  // On top, a failure closes the page even if an earlier summary is still on display.
  onBack();
}

// However the sign-in dialog closed, the reward is claimed.
void ChallengeTotalRankScene::onChallengeRewardSignLayerClose() {
  ChallengeManager* manager = ChallengeManager::getInstance();
  // The delegate is set before the claim is posted, so the result can reach
  // postChallengeRewardSuc. loginReceived stays as it is until then, so closing the dialog does
  // not by itself count as a claim.
  manager->setDelegateReward(this);
  manager->postSongChallengeReward(kLoginReward);
}

// Only a claim that gave tickets gets here; the count itself is not shown.
void ChallengeTotalRankScene::postChallengeRewardSuc(int rewardTicket) {
  engine::log("ChallengeTotalRankScene: sign-in reward of %d tickets", rewardTicket);
  // Marks the held summary directly, so whoever reads it next sees the sign-in as done without
  // another request. The summary may be null by now, and then only the toast is shown.
  if (DataChallengeSummary* summary = ChallengeManager::getInstance()->summary) summary->loginReceived = true;
  PlatformUtils::getInstance()->showToast(ChallengeRewardSignLayer::kClaimToast);
}

// Nothing to tidy up: the scene keeps no pointer to the list and finds it by kSongListTag when it
// has to replace it.
void ChallengeTotalRankScene::onChallengeSongListClose() {}

// The list stays open under the run and is still there when the run pops.
void ChallengeTotalRankScene::onChallengeSongListSelected(DataSongInfoTemp* song) {
  // A second touch while a push is pending would stack two runs, and a touch after onBack would
  // push one over a scene that is leaving.
  if (!song || runPending_ || leaving_) return;
  // Set before the push and cleared in onExit, when the run takes over the screen.
  runPending_ = true;
  engine::Director::instance().pushScene(
      TanvelPlayPracticeScene::createScene(song->songId, TanvelPlayPracticeScene::kFromChallenge));
}
