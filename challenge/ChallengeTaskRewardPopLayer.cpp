#include "challenge/ChallengeTaskRewardPopLayer.h"

#include "engine/base/RefArray.h"
#include "engine/render/Menu.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kTickPicture = "icon_task_complete.png";
constexpr const char* kMoreTasksButton = "btn_popup_moretask.png";
constexpr const char* kConfirmButton = "btn_popup_confirm.png";
constexpr float kTickX = 63;
constexpr float kTaskX = 88;
constexpr float kTextX = 48;
constexpr float kTaskDrop = 126;    // first task line below the panel's top edge
constexpr float kHeaderDrop = 136;  // the header, below the top, after the tasks
constexpr float kRewardDrop = 190;  // first reward line, likewise
constexpr float kLineFontSize = 28;
constexpr float kHeaderFontSize = 24;
constexpr float kMoreTasksY = 132;
constexpr float kConfirmY = 36;

engine::RefArray* ownCopy(const engine::RefArray* source) {
  return source ? new engine::RefArray(source->items()) : new engine::RefArray;
}

}  // namespace

engine::Size ChallengeTaskRewardPopLayer::panelSizeFor(long tasks, long rewards) {
  return {kWidth, kBaseHeight + kLineHeight * static_cast<float>(tasks + rewards)};
}

ChallengeTaskRewardPopLayer* ChallengeTaskRewardPopLayer::createLayer(engine::RefArray* tasks,
                                                                      engine::RefArray* rewards) {
  const long taskCount = tasks ? tasks->size() : 0;
  const long rewardCount = rewards ? rewards->size() : 0;
  return createWithFrame(new ChallengeTaskRewardPopLayer, kTitle, panelSizeFor(taskCount, rewardCount),
                         [tasks, rewards](ChallengeTaskRewardPopLayer* built) {
                           built->taskArr = ownCopy(tasks);
                           built->rewardArr = ownCopy(rewards);
                           built->addContents();
                         });
}

ChallengeTaskRewardPopLayer::~ChallengeTaskRewardPopLayer() {
  if (taskArr) taskArr->release();
  if (rewardArr) rewardArr->release();
}

void ChallengeTaskRewardPopLayer::addContents() {
  const float height = panelSize.height;
  const long tasks = taskArr->size();
  const engine::Vec2 leftMiddle(0, 0.5f);

  for (long i = 0; i < tasks; ++i) {
    const float y = height - kTaskDrop - kLineHeight * static_cast<float>(i);
    if (engine::Sprite* tick = engine::Sprite::create(kTickPicture)) {
      tick->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      tick->setPosition(kTickX, y);
      panel->addChild(tick);
    }
    addText(panel, textAt(taskArr, i), kLineFontSize, leftMiddle, engine::Vec2(kTaskX, y));
  }
  addText(panel, kRewardsHeader, kHeaderFontSize, leftMiddle,
          engine::Vec2(kTextX, height - kHeaderDrop - kLineHeight * static_cast<float>(tasks)));
  for (long i = 0; i < rewardArr->size(); ++i) {
    addText(panel, textAt(rewardArr, i), kLineFontSize, leftMiddle,
            engine::Vec2(kTextX, height - kRewardDrop - kLineHeight * static_cast<float>(tasks + i)));
  }

  engine::Menu* buttons = engine::Menu::create();
  buttons->setPosition(0, 0);
  panel->addChild(buttons);
  const float centreX = panelSize.width / 2;
  addButton(buttons, kConfirmButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kConfirmY),
            [this](engine::Ref* sender) { onPopClose(sender); });
  addButton(buttons, kMoreTasksButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kMoreTasksY),
            [this](engine::Ref* sender) { onPopMoreTask(sender); });
}

void ChallengeTaskRewardPopLayer::onPopMoreTask(engine::Ref*) { openTasksPage(); }
