#pragma once

#include "challenge/ChallengePopUpLayer.h"

namespace engine {
class RefArray;
}

// Which challenge tasks were just completed and what they earned: a ticked
// line per task, the header "获得以下奖励", a line per reward, then a button
// to the tasks page and a confirm button. Its height grows with the lines.
class ChallengeTaskRewardPopLayer : public ChallengePopUpLayer {
 public:
  static constexpr const char* kTitle = "icon_popup_title_task.png";
  static constexpr float kWidth = 560;
  static constexpr float kBaseHeight = 418;
  static constexpr float kLineHeight = 48;
  static constexpr const char* kRewardsHeader = "获得以下奖励";
  static constexpr int kTag = 3018;  // also its z-order on the play scene
  // The lines the play scene shows after a share reward.
  static constexpr const char* kShareTask = "向好友炫耀1次（1/1）";
  static constexpr const char* kShareRewardFormat = "曲目挑战券 +%d";

  // Both of engine::RefString; copied, so the caller's arrays are not kept.
  // Null counts as empty.
  static ChallengeTaskRewardPopLayer* createLayer(engine::RefArray* tasks, engine::RefArray* rewards);
  ~ChallengeTaskRewardPopLayer() override;

  // The panel grows with its lines, up to the lines a 1280-high window holds;
  // of longer lists each keeps at least half of them, and the rest is left out.
  static constexpr long kMaxLines = 17;  // (1280 - kBaseHeight) / kLineHeight
  struct ShownLines {
    long tasks;
    long rewards;
  };
  static ShownLines linesShown(long tasks, long rewards);
  // The size for the lines shown of these counts.
  static engine::Size panelSizeFor(long tasks, long rewards);

  void onPopMoreTask(engine::Ref* sender);

  engine::RefArray* getTaskArr() const { return taskArr; }
  engine::RefArray* getRewardArr() const { return rewardArr; }

 private:
  ChallengeTaskRewardPopLayer() = default;
  void addContents();

  engine::RefArray* taskArr = nullptr;  // owned copies
  engine::RefArray* rewardArr = nullptr;
};
