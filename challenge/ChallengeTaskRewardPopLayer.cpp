/*
 * Lays out a pop-up whose height follows the number of lines it lists. createLayer counts the
 * caller's two arrays, sizes the panel from those counts, then copies the arrays and draws from
 * the copies. linesShown decides how many lines of each list fit, and both the sizing and the
 * drawing go through it, so they have to keep using the same counts. Lines are placed downwards
 * from the top edge and the two buttons upwards from the bottom.
 */
#include "challenge/ChallengeTaskRewardPopLayer.h"

#include <algorithm>

#include "engine/base/Log.h"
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

// The result is never null and carries the one reference made by new, which the destructor
// releases. A null source gives an empty array, so addContents can read sizes without a null
// check.
engine::RefArray* ownCopy(const engine::RefArray* source) {
  return source ? new engine::RefArray(source->items()) : new engine::RefArray;
}

}  // namespace

// Splits kMaxLines (17) between the lists, holding back up to 8 lines for rewards before tasks
// take theirs. With 30 tasks and 3 rewards, tasks get 17 - 3 = 14 and rewards 3; with 30 of each
// the split is 9 and 8; with 2 tasks and 30 rewards it is 2 and 15. Negative counts are treated as
// zero.
ChallengeTaskRewardPopLayer::ShownLines ChallengeTaskRewardPopLayer::linesShown(long tasks, long rewards) {
  tasks = std::max(tasks, 0L);
  rewards = std::max(rewards, 0L);
  // An answer may list thousands of lines; a line per element would freeze
  // the engine thread for seconds and run far off the window anyway.
  const long shownTasks = std::min(tasks, kMaxLines - std::min(rewards, kMaxLines / 2));
  return {shownTasks, std::min(rewards, kMaxLines - shownTasks)};
}

engine::Size ChallengeTaskRewardPopLayer::panelSizeFor(long tasks, long rewards) {
  const ShownLines shown = linesShown(tasks, rewards);
  // Two tasks and one reward give 418 + 48 * 3 = 562.
  return {kWidth, kBaseHeight + kLineHeight * static_cast<float>(shown.tasks + shown.rewards)};
}

ChallengeTaskRewardPopLayer* ChallengeTaskRewardPopLayer::createLayer(engine::RefArray* tasks,
                                                                      engine::RefArray* rewards) {
  // Counted on the caller's arrays, because the frame needs its size before the copies are made.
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
  // The arrays are set only while the dialog is being filled, so a dialog destroyed before that
  // still has null here.
  if (taskArr) taskArr->release();
  if (rewardArr) rewardArr->release();
}

void ChallengeTaskRewardPopLayer::addContents() {
  const float height = panelSize.height;
  const ShownLines shown = linesShown(taskArr->size(), rewardArr->size());
  if (shown.tasks < taskArr->size() || shown.rewards < rewardArr->size()) {
    engine::log("ChallengeTaskRewardPopLayer: %ld tasks and %ld rewards, %ld and %ld shown", taskArr->size(),
                rewardArr->size(), shown.tasks, shown.rewards);
  }
  const long tasks = shown.tasks;
  const engine::Vec2 leftMiddle(0, 0.5f);

  for (long i = 0; i < tasks; ++i) {
    // In a panel 562 high the first task sits at 562 - 126 = 436 and the second at 388.
    const float y = height - kTaskDrop - kLineHeight * static_cast<float>(i);
    if (engine::Sprite* tick = engine::Sprite::create(kTickPicture)) {
      tick->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      tick->setPosition(kTickX, y);
      panel->addChild(tick);
    }
    addText(panel, textAt(taskArr, i), kLineFontSize, leftMiddle, engine::Vec2(kTaskX, y));
  }
  // The header moves down one line height per task shown: after two tasks in a 562-high panel it
  // is at 562 - 136 - 96 = 330.
  addText(panel, kRewardsHeader, kHeaderFontSize, leftMiddle,
          engine::Vec2(kTextX, height - kHeaderDrop - kLineHeight * static_cast<float>(tasks)));
  for (long i = 0; i < shown.rewards; ++i) {
    // Rewards continue the line count after the tasks, hence tasks + i; in the same panel the
    // first one is at 562 - 190 - 96 = 276.
    addText(panel, textAt(rewardArr, i), kLineFontSize, leftMiddle,
            engine::Vec2(kTextX, height - kRewardDrop - kLineHeight * static_cast<float>(tasks + i)));
  }

  engine::Menu* buttons = engine::Menu::create();
  // With the menu at the panel's origin, the button positions below are plain panel coordinates.
  buttons->setPosition(0, 0);
  panel->addChild(buttons);
  const float centreX = panelSize.width / 2;
  addButton(buttons, kConfirmButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kConfirmY),
            [this](engine::Ref* sender) { onPopClose(sender); });
  addButton(buttons, kMoreTasksButton, engine::Vec2(0.5f, 0), engine::Vec2(centreX, kMoreTasksY),
            [this](engine::Ref* sender) { onPopMoreTask(sender); });
}

void ChallengeTaskRewardPopLayer::onPopMoreTask(engine::Ref*) { openTasksPage(); }
