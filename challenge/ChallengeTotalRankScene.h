#pragma once

#include <sys/types.h>

#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRewardSignLayer.h"
#include "challenge/ChallengeSongListLayer.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

class DataSongInfoTemp;
class RankChallengeBook;
namespace engine {
class Label;
class NineSliceSprite;
class Scene;
}  // namespace engine

// The challenge home: the current period's dates, its ranking with the
// podium of the first three, the user's own rank, the reward and rank rules,
// and the start of a challenge through the period's song list. Every time it
// comes on screen it asks the challenge client for the period summary; the
// summary fills the screen and offers the sign-in and last-period rewards.
// Everything shown is read from the summary the client holds.
class ChallengeTotalRankScene : public engine::Layer,
                                public ChallengeSummaryDelegate,
                                public ChallengeRewardDelegate,
                                public ChallengeSongListLayerDeleagte,
                                public ChallengeRewardSignLayerDeleagte,
                                public engine::TableViewDataSource,
                                public engine::TableViewDelegate {
 public:
  // The reward the service gives for the daily sign-in.
  static constexpr const char* kLoginReward = "LOGIN";
  static constexpr const char* kSummaryFailedToast = "数据请求失败，请检查网络";
  static constexpr const char* kDefaultDates = "5月6日 至 5月10日";
  static constexpr int kSongListTag = 10;  // also its z-order
  // The user panel's children, replaced at every summary.
  static constexpr int kRankMarkTag = 15;
  static constexpr int kAvatarTag = 16;
  static constexpr int kAvatarFrameTag = 17;
  static constexpr int kNicknameTag = 18;
  static constexpr int kScoreTag = 19;
  static constexpr float kPodiumHeight = 364;
  static constexpr float kRowHeight = 80;

  // A new scene whose one child is the challenge home layer.
  static engine::Scene* createScene();
  static ChallengeTotalRankScene* create();
  ~ChallengeTotalRankScene() override = default;

  bool init() override;
  void onEnter() override;
  void onExit() override;

  virtual void addBaseUI();
  // Leaves once: lets go of the summary, pops the scene and tells the host.
  virtual void onBack();
  virtual void onViewReward();
  virtual void onStartChallenge();
  virtual void onViewRules();
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
  void onChallengeRewardSignLayerClose() override;
  void getChallengeSummarySuc() override;
  void getChallengeSummaryFailed() override;
  void postChallengeRewardSuc(int rewardTicket) override;
  void onChallengeSongListClose() override;
  void onChallengeSongListSelected(DataSongInfoTemp* song) override;

  // The user panel, rebuilt from the held summary and the host's login.
  void refreshMyData();

  // The avatar frame of a rank: frames 1 to 3 for the podium, 4 for the rest
  // and for rows without a rank.
  static int frameNumber(int rank);

  engine::Label* getDateLabel() const { return dateLabel; }
  engine::TableView* getRankTable() const { return rankTable; }
  engine::Node* getMyDataPanel() const { return myDataPanel; }
  // Summary answers heard so far (successes and failures).
  int getSummaryAnswers() const { return summaryAnswers_; }

 private:
  ChallengeTotalRankScene() = default;

  void fillPodium(engine::TableViewCell* cell, float width);
  void fillRow(engine::TableViewCell* cell, const RankChallengeBook& row, float width);
  // The ranking rows of the held summary, or null.
  static engine::RefArray* rankRows();

  engine::Size visibleSize;
  engine::Label* dateLabel = nullptr;
  engine::TableView* rankTable = nullptr;
  engine::Node* myDataPanel = nullptr;
  int summaryAnswers_ = 0;
  bool leaving_ = false;
  // A run is being pushed: a second row touch before the push is applied is ignored.
  bool runPending_ = false;
};
