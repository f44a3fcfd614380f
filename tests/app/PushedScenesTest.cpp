// The scenes a home pushes, as far as they are built: each keeps what it was
// given, pops itself once on the back key while it is on top, and tells the
// host what its opener needs to hear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "music/CategorySong.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"
#include "tests/app/ScriptedHostTable.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;

CategorySong* makeSong(const std::string& courseId) {
  return new CategorySong("渔舟唱晚", "9001", "", "", "3", "42", courseId, 1, 2, 0, 4);
}

class PushedScenesTest : public ::testing::Test {
 protected:
  PushedScenesTest() : host_(tanvel::testing::freshHostWithTable()) {
    ChallengeManager::resetForTests();
    engine::Director::instance().runWithScene(engine::Scene::create());
    harness_.step(1);
  }
  ~PushedScenesTest() override { ChallengeManager::resetForTests(); }

  void push(engine::Scene* scene) {
    engine::Director::instance().pushScene(scene);
    harness_.step(1);
  }
  long stack() const { return engine::Director::instance().getSceneStackSize(); }
  // The host's end-of-flow notices, in order.
  std::vector<std::string> notices() const {
    std::vector<std::string> names;
    for (const auto& call : host_.calls()) {
      if (call.name == "onSongLibPlayEnd" || call.name == "onBoutiqueCourseEnd" ||
          call.name == "cancelSimpleRecommendPW" || call.name == "onSongChallengeSummaryEnd") {
        names.push_back(call.name);
      }
    }
    return names;
  }
  void backTwice() {
    harness_.backKey();
    harness_.step(1);
    harness_.backKey();  // the base scene hears nothing of it
    harness_.step(1);
  }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost& host_;
};

TEST_F(PushedScenesTest, ThePracticeSceneKeepsItsSongAndGivesTheEndNoticeOfWhereItCameFrom) {
  struct Case {
    int from;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {TanvelPlayPracticeScene::kFromSongLib, {"onSongLibPlayEnd"}},
      {TanvelPlayPracticeScene::kFromCourse, {"onBoutiqueCourseEnd"}},
      {TanvelPlayPracticeScene::kFromChallenge, {}},
      {TanvelPlayPracticeScene::kFromStaff, {}},
      {7, {"onSongLibPlayEnd"}},
  };
  for (const Case& c : cases) {
    host_.clearCalls();
    CategorySong* song = makeSong("0");
    engine::Scene* scene = TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml", c.from);
    song->release();  // handed over: the scene keeps its own reference
    push(scene);
    auto* layer = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));
    EXPECT_EQ(layer->getSong()->name, "渔舟唱晚");
    EXPECT_EQ(layer->getXmlPath(), "tanvel_9001.xml");
    EXPECT_EQ(layer->getFrom(), c.from);
    EXPECT_EQ(layer->getNoteCount(), 0);  // no such file: nothing read

    backTwice();
    EXPECT_EQ(stack(), 1) << c.from;
    EXPECT_EQ(notices(), c.notices) << c.from;
  }
}

TEST_F(PushedScenesTest, TheScoreViewCopiesItsSongAndTellsTheHostByCourseAndDefault) {
  struct Case {
    const char* courseId;
    const char* songConfDefault;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"0", "", {"cancelSimpleRecommendPW", "onSongLibPlayEnd"}},
      {"15", "", {"cancelSimpleRecommendPW", "onBoutiqueCourseEnd"}},
      {"-3", "segments", {"cancelSimpleRecommendPW", "onSongLibPlayEnd"}},
      {"15", "segment", {"cancelSimpleRecommendPW"}},
  };
  for (const Case& c : cases) {
    host_.clearCalls();
    host_.find(kHost, "getSongConfDefault")->returns(engine::JniArg(c.songConfDefault));
    CategorySong* song = makeSong(c.courseId);
    engine::Scene* scene = TanvelStaffScene::createScene(song);
    auto* layer = static_cast<TanvelStaffScene*>(scene->getChildren().at(0));
    EXPECT_NE(layer->getSong(), song);
    EXPECT_EQ(layer->getSong()->boutiqueCourseId, c.courseId);
    EXPECT_EQ(layer->getSong()->difficulty, 4);
    song->release();
    push(scene);

    backTwice();
    EXPECT_EQ(stack(), 1) << c.courseId;
    EXPECT_EQ(notices(), c.notices) << c.courseId << " " << c.songConfDefault;
  }
}

TEST_F(PushedScenesTest, ACoveredSceneDoesNotLeave) {
  CategorySong* song = makeSong("0");
  engine::Scene* staff = TanvelStaffScene::createScene(song);
  song->release();
  push(staff);
  push(engine::Scene::create());
  static_cast<TanvelStaffScene*>(staff->getChildren().at(0))->onExitConfirm();
  harness_.step(1);
  EXPECT_EQ(stack(), 3);
  EXPECT_TRUE(notices().empty());
}

TEST_F(PushedScenesTest, TheChallengeHomeAsksForTheSummaryOnEveryEntryAndLetsItGoWhenLeft) {
  auto summaryRequests = [this] {
    std::vector<engine::ScriptedJniHost::Call> gets;
    for (const auto& call : host_.callsTo(kHost, "startGetRequest")) {
      if (call.args.at(2).asText() == "challengeSummary") gets.push_back(call);
    }
    return gets;
  };
  engine::Scene* scene = ChallengeTotalRankScene::createScene();
  auto* home = static_cast<ChallengeTotalRankScene*>(scene->getChildren().at(0));
  push(scene);
  ASSERT_EQ(summaryRequests().size(), 1u);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateSummary, home);

  const auto get = summaryRequests().back();
  HostCallbacks::onRequestSuccess({get.args.at(0).asLong(), get.result->asLong(), get.args.at(1).asText(),
                                   "challengeSummary", R"({"errorCode":0,"summary":{"id":7}})", false});
  EXPECT_EQ(home->getSummaryAnswers(), 1);
  ASSERT_NE(ChallengeManager::getInstance()->summary, nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->summary->id, 7);

  // A run pushed over it and popped again: the summary is asked for anew.
  push(engine::Scene::create());
  engine::Director::instance().popScene();
  harness_.step(1);
  EXPECT_EQ(summaryRequests().size(), 2u);

  backTwice();
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(notices(), std::vector<std::string>{"onSongChallengeSummaryEnd"});
  EXPECT_EQ(ChallengeManager::getInstance()->summary, nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateSummary, nullptr);
}

}  // namespace
