/*
 * Checks the dialog that lists finished tasks and the rewards gained: how its lines are laid out,
 * how long lists are cut and what its buttons do. Each test turns plain strings into arrays of
 * RefString, opens the dialog from them under tag 3018 and looks up labels by their text and tick
 * sprites by their size. The arrays come from a pool that is drained when a frame is stepped, and
 * showing the dialog steps one, so a test that needs an array afterwards has to retain it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

// Neither the array nor its strings are retained here, so they have to be used before the next
// frame.
engine::RefArray* texts(const std::vector<std::string>& lines) {
  engine::RefArray* array = engine::RefArray::create();
  for (const std::string& line : lines) array->pushBack(engine::RefString::create(line));
  return array;
}

class ChallengeTaskRewardPopLayerTest : public dialogtest::DialogTest {
 protected:
  ChallengeTaskRewardPopLayer* open(engine::RefArray* tasks, engine::RefArray* rewards) {
    ChallengeTaskRewardPopLayer* dialog = ChallengeTaskRewardPopLayer::createLayer(tasks, rewards);
    show(dialog, 3018);
    return dialog;
  }
  // A missing label gives -1, which matches none of the expected heights, so the comparison fails
  // instead of reading a null pointer.
  static float yOf(ChallengeTaskRewardPopLayer* dialog, const std::string& text) {
    engine::Label* label = dialogtest::labelWithText(dialog, text);
    return label ? label->getPositionY() : -1;
  }
  static std::vector<engine::Vec2> ticks(ChallengeTaskRewardPopLayer* dialog) {
    std::vector<engine::Vec2> found;
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      auto* sprite = dynamic_cast<engine::Sprite*>(child);
      // Ticks carry no text, so they are told apart from other sprites by their size of 96 by 40.
      if (sprite && sprite->getContentSize() == engine::Size(96, 40)) found.push_back(sprite->getPosition());
    }
    return found;
  }
  // The confirm button first, then the more-tasks button, in their own menu.
  static engine::MenuItem* button(ChallengeTaskRewardPopLayer* dialog, long i) {
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      auto* menu = dynamic_cast<engine::Menu*>(child);
      // The panel holds two menus, and the close menu is skipped to reach the one with these
      // buttons.
      if (menu && menu != dialog->getCloseMenu()) return static_cast<engine::MenuItem*>(menu->getChildren().at(i));
    }
    return nullptr;
  }
};

TEST_F(ChallengeTaskRewardPopLayerTest, LinesStackFromTheTopAndTheLastRewardStaysAboveTheButtons) {
  struct Case {
    std::vector<std::string> tasks;
    std::vector<std::string> rewards;
    float height;
    std::vector<float> taskYs;
    float headerY;
    std::vector<float> rewardYs;
  };
  // The panel is 418 high plus 48 for each line, so one task and one reward give 418 + 96 = 514.
  // The first task lies 126 below the top (514 - 126 = 388), and the last reward is always at 276.
  // The header stands 54 above the first reward: 276 + 54 = 330 with one reward, 324 + 54 = 378
  // with two. With no rewards it moves down one line to 282.
  const Case cases[] = {
      {{"完成1次挑战"}, {"曲目挑战券 +1"}, 514, {388}, 330, {276}},
      {{}, {"曲目挑战券 +2", "金币 +20"}, 514, {}, 378, {324, 276}},
      {{"任务一", "任务二", "任务三"}, {"奖励一"}, 610, {484, 436, 388}, 330, {276}},
      {{}, {}, 418, {}, 282, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ChallengeTaskRewardPopLayer* dialog = open(texts(c.tasks), texts(c.rewards));
    EXPECT_EQ(dialog->getPanelSize(), engine::Size(560, c.height));
    EXPECT_EQ(dialog->getTitleImage(), "icon_popup_title_task.png");
    std::vector<engine::Vec2> expectedTicks;
    for (size_t i = 0; i < c.tasks.size(); ++i) {
      EXPECT_EQ(yOf(dialog, c.tasks[i]), c.taskYs[i]);
      EXPECT_EQ(dialogtest::labelWithText(dialog, c.tasks[i])->getPositionX(), 88);
      expectedTicks.emplace_back(63, c.taskYs[i]);
    }
    // Comparing whole vectors also catches extra ticks, so the case without tasks must show none.
    EXPECT_EQ(ticks(dialog), expectedTicks);
    engine::Label* header = dialogtest::labelWithText(dialog, "获得以下奖励");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getPosition(), engine::Vec2(48, c.headerY));
    EXPECT_EQ(header->getSystemFontSize(), 24);
    for (size_t i = 0; i < c.rewards.size(); ++i) {
      engine::Label* reward = dialogtest::labelWithText(dialog, c.rewards[i]);
      ASSERT_NE(reward, nullptr);
      EXPECT_EQ(reward->getPosition(), engine::Vec2(48, c.rewardYs[i]));
      EXPECT_EQ(reward->getAnchorPoint(), engine::Vec2(0, 0.5f));
      EXPECT_EQ(reward->getTextColor(), engine::Color4B(74, 27, 27, 255));
    }
    EXPECT_EQ(button(dialog, 0)->getPosition(), engine::Vec2(280, 36));
    EXPECT_EQ(button(dialog, 1)->getPosition(), engine::Vec2(280, 132));
    dialog->removeFromParent();
  }
}

TEST_F(ChallengeTaskRewardPopLayerTest, LongListsKeepThePanelInsideTheWindow) {
  struct Case {
    long tasks, rewards;
    long ticksShown, rewardsShown;
  };
  // At most 17 lines fit. When both lists are too long the tasks get 9 and the rewards 8. A short
  // list is shown whole and the other takes what is left, so 2 rewards leave 15 lines for tasks.
  const Case cases[] = {
      {100000, 100000, 9, 8},  // each list keeps at least half the lines
      {100000, 0, 17, 0},
      {1, 100000, 1, 16},
      {100000, 2, 15, 2},
      {10, 7, 10, 7},  // 17 lines: all of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tasks) + " tasks, " + std::to_string(c.rewards) + " rewards");
    std::vector<std::string> tasks, rewards;
    for (long i = 0; i < c.tasks; ++i) tasks.push_back("t" + std::to_string(i));
    for (long i = 0; i < c.rewards; ++i) rewards.push_back("r" + std::to_string(i));
    ChallengeTaskRewardPopLayer* dialog = open(texts(tasks), texts(rewards));
    // With all 17 lines this is 418 + 816 = 1234.
    EXPECT_EQ(dialog->getPanelSize().height, 418 + 48 * (c.ticksShown + c.rewardsShown));
    EXPECT_EQ(static_cast<long>(ticks(dialog).size()), c.ticksShown);
    long rewardLabels = 0;
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      auto* label = dynamic_cast<engine::Label*>(child);
      // rfind from position 0 can only match at the start, so this counts labels that begin with
      // "r" and leaves out the task lines.
      rewardLabels += label && label->getString().rfind('r', 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(rewardLabels, c.rewardsShown);
    if (c.rewardsShown > 0) {
      // Rewards are cut from the end: with 8 shown, "r7" is the last and lies at 276, where the
      // last line of an uncut list would be.
      EXPECT_EQ(yOf(dialog, "r" + std::to_string(c.rewardsShown - 1)), 276) << "the last line above the buttons";
    }
    dialog->removeFromParent();
  }
}

TEST_F(ChallengeTaskRewardPopLayerTest, MoreTasksOpensThePageAndStaysConfirmCloses) {
  engine::RefArray* tasks = texts({"向好友炫耀1次（1/1）"});
  tasks->retain();  // showing the dialog steps a frame, which drains the pool
  ChallengeTaskRewardPopLayer* dialog = open(tasks, texts({"曲目挑战券 +1"}));
  tasks->pushBack(engine::RefString::create("added later"));  // the dialog holds its own copy
  tasks->release();
  // Still 1 although the caller's array grew to two.
  EXPECT_EQ(dialog->getTaskArr()->size(), 1);

  // The page opens through the host, and the dialog stays until confirm is pressed.
  tap(button(dialog, 1));
  EXPECT_EQ(hostTexts("transToShortLink"),
            std::vector<std::string>{ServiceSettings::webAddress() + "/tasks/challenge"});
  EXPECT_EQ(opener->getChildByTag(3018), dialog);
  tap(button(dialog, 0));
  EXPECT_EQ(opener->getChildByTag(3018), nullptr);
  EXPECT_EQ(touchesBelow, 0);
}

}  // namespace
