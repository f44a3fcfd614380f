// The scenes a home pushes, as far as they are built: each keeps what it was
// given, pops itself once on the back key while it is on top, and tells the
// host what its opener needs to hear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRewardRankLayer.h"
#include "challenge/ChallengeRewardSignLayer.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/scene/Director.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "music/CategorySong.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/app/SentRequests.h"
#include "tests/score/StaffTestSupport.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;

// Only the course id varies between tests; the last argument, 4, is read back as the difficulty.
// The caller owns the new reference and must release it once a scene has taken the song.
CategorySong* makeSong(const std::string& courseId) {
  return new CategorySong("渔舟唱晚", "9001", "", "", "3", "42", courseId, 1, 2, 0, 4);
}

// Runs a single empty base scene at the bottom of the stack. A stack size of 1 therefore means
// that what a test pushed is gone and that nothing popped too much.
class PushedScenesTest : public ::testing::Test {
 protected:
  PushedScenesTest() : host_(tanvel::testing::freshHostWithTable()) {
    // The manager is a singleton holding the summary and the delegates, so it is cleared before
    // and after each test; otherwise a pointer to a scene of an earlier test could remain.
    ChallengeManager::resetForTests();
    TanvelApp::addSearchPaths();  // the dialogs' pictures
    engine::Director::instance().runWithScene(engine::Scene::create());
    harness_.step(1);
  }
  ~PushedScenesTest() override { ChallengeManager::resetForTests(); }

  // The step gives the director a frame to take up the new scene, so that work done on entry, such
  // as the challenge home's request, has happened when the test looks.
  void push(engine::Scene* scene) {
    engine::Director::instance().pushScene(scene);
    harness_.step(1);
  }
  long stack() const { return engine::Director::instance().getSceneStackSize(); }
  // The host's end-of-flow notices, in order.
  std::vector<std::string> notices() const {
    // Only the four notices are picked out, because the host also records getters and network
    // requests, which would clutter the comparison. Order and repeats are kept, so a notice sent
    // twice makes a test fail.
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

  // The requests of one tag the library handed the host, in order.
  std::vector<engine::ScriptedJniHost::Call> sent(const char* method, const std::string& tag) const {
    // Argument 2 is the tag in both startGetRequest and startPostRequest; a POST carries its body
    // after it, as argument 3.
    std::vector<engine::ScriptedJniHost::Call> found;
    for (const auto& call : host_.callsTo(kHost, method)) {
      if (call.args.at(2).asText() == tag) found.push_back(call);
    }
    return found;
  }
  // Plays the server: rebuilds the request from the recorded call, sets its tag and delivers the
  // body as the answer. The same call can be answered more than once, which the summary test
  // relies on.
  static void answer(const engine::ScriptedJniHost::Call& request, const std::string& tag, const std::string& body) {
    tanvel::testing::SentRequest sent = tanvel::testing::sentRequest(request);
    sent.tag = tag;
    tanvel::testing::answerRequest(sent, body);
  }
  std::vector<std::string> toasts() const {
    std::vector<std::string> texts;
    for (const auto& call : host_.callsTo(kHost, "showToast")) texts.push_back(call.args.at(0).asText());
    return texts;
  }

  // A readable song file in the writable folder.
  void cacheSong(const std::string& name) const {
    // Copies the single-staff fixture under the name that the practice scene is given. Its nine
    // notes are what the note count in the practice test refers to.
    const std::string score = std::string(TANVEL_TEST_FIXTURES) + "/musicxml/single_staff.xml";
    engine::Files::instance().writeStringToFile(engine::Files::instance().getStringFromFile(score),
                                                harness_.writablePath() + name);
  }

  // Declared before host_ because members are built in this order: the harness exists before the
  // scripted host is installed and bound.
  engine::testing::Harness harness_;
  engine::ScriptedJniHost& host_;
};

// The origin passed at creation decides which notice the host gets when the scene ends, and some
// origins end silently.
TEST_F(PushedScenesTest, ThePracticeSceneKeepsItsSongAndGivesTheEndNoticeOfWhereItCameFrom) {
  struct Case {
    int from;
    std::vector<std::string> notices;
  };
  // Challenge and staff origins expect no notice. The value 7 matches none of the named origins
  // and shows the fallback, which is the song library's notice.
  const Case cases[] = {
      {TanvelPlayPracticeScene::kFromSongLib, {"onSongLibPlayEnd"}},
      {TanvelPlayPracticeScene::kFromCourse, {"onBoutiqueCourseEnd"}},
      {TanvelPlayPracticeScene::kFromChallenge, {}},
      {TanvelPlayPracticeScene::kFromStaff, {}},
      {7, {"onSongLibPlayEnd"}},
  };
  for (const Case& c : cases) {
    host_.clearCalls();
    // The file is in place before the scene that names it is created, since the scene's notes are
    // counted from it.
    cacheSong("tanvel_9001.xml");
    CategorySong* song = makeSong("0");
    engine::Scene* scene = TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml", c.from);
    song->release();  // handed over: the scene keeps its own reference
    push(scene);
    // The layer under test is the scene's first child. The static_cast is unchecked, so a scene
    // that added another child first would break it.
    auto* layer = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));
    EXPECT_EQ(layer->getSong()->name, "渔舟唱晚");
    EXPECT_EQ(layer->getXmlPath(), "tanvel_9001.xml");
    EXPECT_EQ(layer->getFrom(), c.from);
    EXPECT_EQ(layer->getNoteCount(), 9);

    // The selector's exit, for a song that is not a challenge song.
    layer->onParagraphExit();
    harness_.step(1);
    // Back to the base scene, which also gives the next case the same starting stack.
    EXPECT_EQ(stack(), 1) << c.from;
    EXPECT_EQ(notices(), c.notices) << c.from;
  }
}

// Unlike the practice scene, the score view holds a copy of the song. Its end notice depends on
// the song's course id and on the host's getSongConfDefault.
TEST_F(PushedScenesTest, TheScoreViewCopiesItsSongAndTellsTheHostByCourseAndDefault) {
  struct Case {
    const char* courseId;
    const char* songConfDefault;
    std::vector<std::string> notices;
  };
  // Id 15 counts as a course, while 0 and -3 lead to the song library notice. Only the exact text
  // "segment" drops the end notice; "segments" does not. cancelSimpleRecommendPW is sent in all
  // four cases.
  const Case cases[] = {
      {"0", "", {"cancelSimpleRecommendPW", "onSongLibPlayEnd"}},
      {"15", "", {"cancelSimpleRecommendPW", "onBoutiqueCourseEnd"}},
      {"-3", "segments", {"cancelSimpleRecommendPW", "onSongLibPlayEnd"}},
      {"15", "segment", {"cancelSimpleRecommendPW"}},
  };
  for (const Case& c : cases) {
    host_.clearCalls();
    host_.find(kHost, "getSongConfDefault")->returns(engine::JniArg(c.songConfDefault));
    stafftest::ReaderSong notes({{62, 5, 0, 1}});
    CategorySong* song = makeSong(c.courseId);
    engine::Scene* scene = TanvelStaffScene::createScene(song);
    auto* layer = static_cast<TanvelStaffScene*>(scene->getChildren().at(0));
    // The pointers are compared while the test still holds its own song, so a different address
    // really means a second object.
    EXPECT_NE(layer->getSong(), song);
    EXPECT_EQ(layer->getSong()->boutiqueCourseId, c.courseId);
    EXPECT_EQ(layer->getSong()->difficulty, 4);
    song->release();
    push(scene);

    // The score view leaves through its exit dialog's confirm, once.
    layer->onExitConfirm();
    // If the second confirm popped again, the base scene would go too and the stack would not be
    // 1. A repeated notice would show in the list below.
    layer->onExitConfirm();
    harness_.step(1);
    EXPECT_EQ(stack(), 1) << c.courseId;
    EXPECT_EQ(notices(), c.notices) << c.courseId << " " << c.songConfDefault;
  }
}

// Leaving pops the top of the stack, so a covered score view that obeyed its confirm would remove
// the scene above it instead of itself.
TEST_F(PushedScenesTest, ACoveredSceneDoesNotLeave) {
  stafftest::ReaderSong notes({{62, 5, 0, 1}});
  CategorySong* song = makeSong("0");
  engine::Scene* staff = TanvelStaffScene::createScene(song);
  song->release();
  push(staff);
  push(engine::Scene::create());
  static_cast<TanvelStaffScene*>(staff->getChildren().at(0))->onExitConfirm();
  harness_.step(1);
  // Base, score view and cover are all still there, and the host has not been told of an end that
  // did not happen.
  EXPECT_EQ(stack(), 3);
  EXPECT_TRUE(notices().empty());
}

// Follows the challenge home from entry to exit: it registers itself as the summary's delegate,
// asks again whenever it comes back to the top, and clears the manager's state on leaving.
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
  // The answer travels through the manager, which stores the summary and informs the home. Both
  // ends are checked: one answer counted, and id 7 kept.
  tanvel::testing::answerRequest(tanvel::testing::sentRequest(get), R"({"errorCode":0,"summary":{"id":7}})");
  EXPECT_EQ(home->getSummaryAnswers(), 1);
  ASSERT_NE(ChallengeManager::getInstance()->summary, nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->summary->id, 7);

  // A run pushed over it and popped again: the summary is asked for anew.
  push(engine::Scene::create());
  engine::Director::instance().popScene();
  harness_.step(1);
  // The count goes from 1 to 2 because popping the cover enters the home again, not because it was
  // created again.
  EXPECT_EQ(summaryRequests().size(), 2u);

  // It hears no back key of its own: its back button leaves.
  harness_.backKey();
  harness_.step(1);
  EXPECT_EQ(stack(), 2);
  home->onBack();
  // A second press before the next frame must neither pop the base scene nor repeat the notice.
  home->onBack();
  harness_.step(1);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(notices(), std::vector<std::string>{"onSongChallengeSummaryEnd"});
  // Both pointers are dropped on leaving, so the manager keeps neither an old summary nor a
  // delegate that is no longer on the stack.
  EXPECT_EQ(ChallengeManager::getInstance()->summary, nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateSummary, nullptr);
}

// Follows a share from the host's callback to the claim, the answer and the dialog, then checks
// which scene receives it when two practice scenes are stacked and when none is left.
TEST_F(PushedScenesTest, AShareSeenByThePracticeSceneClaimsTheShareRewardAndShowsWhatItGave) {
  cacheSong("tanvel_9001.xml");
  cacheSong("tanvel_9002.xml");
  CategorySong* song = makeSong("0");
  engine::Scene* scene = TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml", 0);
  song->release();
  push(scene);
  auto* layer = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));

  // No home is registered while the scene covers it; the share still arrives.
  HostCallbacks::onShareSuccess();
  const auto claims = sent("startPostRequest", "challengeReward");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].args.at(3).asText(), R"({"type":"SHARE"})");
  // The claiming layer is registered as the reward delegate, which is how the answer below finds
  // its way to this layer's dialog.
  EXPECT_EQ(ChallengeManager::getInstance()->delegateReward, layer);

  answer(claims[0], "challengeReward", R"({"errorCode":0,"rewardTicket":3})");
  auto* dialog = dynamic_cast<ChallengeTaskRewardPopLayer*>(layer->getChildByTag(ChallengeTaskRewardPopLayer::kTag));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getLocalZOrder(), ChallengeTaskRewardPopLayer::kTag);
  std::vector<std::string> texts;
  // The task lines come first and the reward lines after them, so one comparison covers both
  // lists. The 3 in the answer's rewardTicket reappears as +3 in the last text.
  for (const engine::RefArray* lines : {dialog->getTaskArr(), dialog->getRewardArr()}) {
    for (engine::Ref* line : *lines) texts.push_back(static_cast<engine::RefString*>(line)->getString());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"向好友炫耀1次（1/1）", "曲目挑战券 +3"}));

  // A practice scene pushed over it takes the share over: one share, one claim.
  CategorySong* next = makeSong("0");
  engine::Scene* over = TanvelPlayPracticeScene::createScene(next, "tanvel_9002.xml", TanvelPlayPracticeScene::kFromStaff);
  next->release();
  push(over);
  HostCallbacks::onShareSuccess();
  // The total rises from 1 to 2, not 3: the covered scene makes no claim of its own for the second
  // share.
  EXPECT_EQ(sent("startPostRequest", "challengeReward").size(), 2u);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateReward,
            static_cast<TanvelPlayPracticeScene*>(over->getChildren().at(0)));

  // Once left, a share asks for nothing and the client no longer knows the scenes.
  static_cast<TanvelPlayPracticeScene*>(over->getChildren().at(0))->onParagraphExit();
  harness_.step(1);
  layer->onParagraphExit();
  harness_.step(1);
  EXPECT_EQ(stack(), 1);
  HostCallbacks::onShareSuccess();
  // Still 2, so the share after both exits produced no request.
  EXPECT_EQ(sent("startPostRequest", "challengeReward").size(), 2u);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateReward, nullptr);
}

// The summary's answer decides which dialogs open. Showing the sign-in dialog claims nothing;
// closing it sends the claim.
TEST_F(PushedScenesTest, TheChallengeHomeOffersTheSignInAndLastRewardAndClaimsTheSignInWhenItCloses) {
  struct Case {
    const char* answer;
    bool signIn;
    bool lastReward;
  };
  // A sign-in not yet received opens its dialog, even without a reward listed, as the third case
  // shows. The last reward needs a non-empty reward list: the second case has rank 3 but an empty
  // list, so no dialog opens.
  const Case cases[] = {
      {R"({"errorCode":0,"summary":{"id":7},"loginReward":{"received":false,"reward":{"normal":1}},)"
       R"("reward":{"rank":3,"reward":[{"icon":"","detail":"券"}]}})",
       true, true},
      {R"({"errorCode":0,"summary":{"id":7},"loginReward":{"received":true},"reward":{"rank":3,"reward":[]}})", false,
       false},
      {R"({"errorCode":0,"summary":{"id":7},"loginReward":{"received":false}})", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Drops the calls of the previous case, so the claims and toasts counted below belong to this
    // one.
    host_.clearCalls();
    engine::Scene* scene = ChallengeTotalRankScene::createScene();
    auto* home = static_cast<ChallengeTotalRankScene*>(scene->getChildren().at(0));
    push(scene);
    answer(sent("startGetRequest", "challengeSummary").back(), "challengeSummary", c.answer);
    // The result is null both when no child has the tag and when the child is of another type, so
    // the comparison below covers both.
    auto* signIn = dynamic_cast<ChallengeRewardSignLayer*>(home->getChildByTag(ChallengeRewardSignLayer::kTag));
    auto* reward = dynamic_cast<ChallengeRewardRankLayer*>(home->getChildByTag(ChallengeRewardRankLayer::kTag));
    EXPECT_EQ(signIn != nullptr, c.signIn);
    EXPECT_EQ(reward != nullptr, c.lastReward);
    if (reward) {
      EXPECT_EQ(reward->getLocalZOrder(), ChallengeRewardRankLayer::kTag);
    }
    EXPECT_TRUE(sent("startPostRequest", "challengeReward").empty());

    // A second summary replaces the dialogs instead of stacking more.
    answer(sent("startGetRequest", "challengeSummary").back(), "challengeSummary", c.answer);
    ASSERT_EQ(home->getSummaryAnswers(), 2);
    long dialogs = 0;
    for (engine::Node* child : home->getChildren()) {
      // The condition adds 1 or 0 per child. Two answers must still give 2, 0 and 1 dialogs for
      // the three cases; stacking would double that.
      dialogs += child->getTag() == ChallengeRewardSignLayer::kTag || child->getTag() == ChallengeRewardRankLayer::kTag;
    }
    EXPECT_EQ(dialogs, static_cast<long>(c.signIn) + static_cast<long>(c.lastReward));
    // Looked up again because the second summary replaced the dialog, and the pointer taken
    // earlier may refer to a removed one.
    signIn = dynamic_cast<ChallengeRewardSignLayer*>(home->getChildByTag(ChallengeRewardSignLayer::kTag));
    EXPECT_TRUE(sent("startPostRequest", "challengeReward").empty());

    if (signIn) {
      EXPECT_EQ(signIn->getLocalZOrder(), ChallengeRewardSignLayer::kTag);
      // Closing removes the dialog and sends the claim at once, but the toast waits for the
      // server's answer, so none may be there yet.
      signIn->onPopClose(nullptr);
      const auto claims = sent("startPostRequest", "challengeReward");
      ASSERT_EQ(claims.size(), 1u);
      EXPECT_EQ(claims[0].args.at(3).asText(), R"({"type":"LOGIN"})");
      EXPECT_EQ(home->getChildByTag(ChallengeRewardSignLayer::kTag), nullptr);
      EXPECT_TRUE(toasts().empty());

      answer(claims[0], "challengeReward", R"({"errorCode":0,"rewardTicket":2})");
      EXPECT_EQ(toasts(), std::vector<std::string>{"奖励领取成功"});
      // The stored summary is marked as received as soon as the claim succeeds, without another
      // summary request.
      EXPECT_TRUE(ChallengeManager::getInstance()->summary->loginReceived);
    }

    // In the first case the last-reward dialog is still open here, and leaving must work all the
    // same.
    home->onBack();
    harness_.step(1);
    EXPECT_EQ(stack(), 1);
    EXPECT_EQ(ChallengeManager::getInstance()->delegateReward, nullptr);
  }
}

}  // namespace
