// A challenge run of the play scene on a fixture song, against answers fed
// through the scripted host: start, a run won or lost, the revive, the cards
// and their buttons, the finish that cannot be sent, and the share reward.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "challenge/ChallengeCountDownLayer.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeRequests.h"
#include "challenge/ChallengeResultRankLayer.h"
#include "challenge/ChallengeStartTipsLayer.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "engine/render/Label.h"
#include "engine/services/NotificationCentre.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayer.h"
#include "practice/ChallengeRunRules.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "practice/TipsChallengeFail.h"
#include "practice/TipsScoreChallenge.h"
#include "tests/challenge/DialogTestSupport.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/practice/PracticeSceneSupport.h"

namespace {

using tanvel::testing::PracticeSceneTest;
using Scene = TanvelPlayPracticeScene;

constexpr int kUser = 1001;
// Two tickets, an entry cost of 30 and two props at 10 each, the first owned once and the second
// not at all. The tests use the first as the life shield and the second as the prop that slows the
// run.
constexpr const char* kInfo =
    R"({"errorCode":0,"ticket":2,"ticketTotal":3,"cost":30,"props":[{"id":11,"key":"key1","price":10,"count":1},)"
    R"({"id":12,"key":"key4","price":10,"count":0}]})";
// The id comes back as challengeId in the finish and revive posts and as the tag of a queued
// upload; 20 is the price of the first revive.
constexpr const char* kEnter = R"({"errorCode":0,"id":77,"resurgenceCost":20})";
// curRank says 9 while the row of user 1001 says 2, so a card showing 2 proves that the row wins.
constexpr const char* kFinish =
    R"({"errorCode":0,"curRank":9,"improveRank":2,"newRecord":true,)"
    R"("rank":[{"rank":1,"score":9000,"user":{"id":2001}},{"rank":2,"score":800,"user":{"id":1001}}],)"
    R"("rewardTips":{"tasks":["完成1次挑战（1/1）"],"rewards":["曲目挑战券 +1"]}})";
// The next place to reach has 500 points, so a run that plucked nothing is told that it lacks 500
// for rank 3.
constexpr const char* kFail =
    R"({"errorCode":0,"closeToRank":{"rank":3,"score":500,"user":{"id":2003,"nickname":"青禾"}}})";

// Drives the scene through whole challenge runs. openPage answers the information request,
// startRun answers the enter request and lets the countdown pass, then playWell or playNothing
// steps frames until the run has ended. The test itself answers or fails the post made at the end,
// and the waiting box stands until it does. Requests are looked up among the host's recorded
// calls, so the tests that open the page repeatedly clear the record between rounds and count from
// zero.
class PracticeSceneChallengeTest : public PracticeSceneTest {
 protected:
  // The manager is a singleton, so tickets and props of an earlier test would still be set without
  // the reset. Results that could not be sent outlive a reset, which the restart test below relies
  // on.
  PracticeSceneChallengeTest() {
    ChallengeManager::resetForTests();
    loggedInAs(kUser);
    coins(100);
  }
  ~PracticeSceneChallengeTest() override { ChallengeManager::resetForTests(); }

  static StavePlayer* player() { return StavePlayer::getInstance(); }
  static ChallengeManager* manager() { return ChallengeManager::getInstance(); }
  void coins(int n) { bed_.hostSays("getUserCoin", engine::JniArg(n)); }
  std::vector<engine::ScriptedJniHost::Call> posts(const char* tag) const { return sent("startPostRequest", tag); }
  TanvelMoveNotationLayer* lane() const { return scene_->getLane(); }
  engine::Node* child(int tag) const { return scene_->getChildByTag(tag); }
  // Both result cards live under one tag and the cast tells them apart: the accessor gives null
  // when the other card, or none, is up.
  TipsScoreChallenge* successCard() const { return dynamic_cast<TipsScoreChallenge*>(child(Scene::kChallengeResultTag)); }
  TipsChallengeFail* failureCard() const { return dynamic_cast<TipsChallengeFail*>(child(Scene::kChallengeResultTag)); }

  // The challenge song's page with its information answered.
  Scene* openPage(const char* info = kInfo) {
    openWithPath(Scene::kFromChallenge, 1);
    answer(sent("startGetRequest", challenge::kTagInfo).back(), info);
    return scene_;
  }
  Scene* openPageFor(const std::string& text) {
    openWithPath(Scene::kFromChallenge, 1, text);
    answer(sent("startGetRequest", challenge::kTagInfo).back(), kInfo);
    return scene_;
  }
  // The page's start accepted by the service, the countdown run out.
  void startRun() {
    scene_->onSongDetailStartChallenge();
    // Needs a start that the page lets through: a refused one leaves no enter post, and back() on
    // an empty vector is undefined. Tests of refused starts call the page's handler directly.
    answer(posts(challenge::kTagEnter).back(), kEnter);
    bed_.step(200);
  }
  // A pluck as a finger makes it: down and up right of the bridges.
  void pluck(int string) {
    TanvelStringsLayer* strings = scene_->getStrings();
    // The string is hit at 85% of the layer's width, on its own line. The point is turned into
    // world coordinates because the harness touches the screen, not the layer.
    const engine::Vec2 at = strings->convertToWorldSpace(
        {strings->getContentSize().width * 0.85f, strings->stringLineY(string)});
    bed_.harness.touchDown(1, at.x, at.y);
    bed_.harness.touchUp(1, at.x, at.y);
  }
  // True once the run has ended either way: the box stands while the finish or fail post is open,
  // the card after its answer, or at once for a score of zero.
  bool waiting() const { return child(Scene::kChallengeResultTag) || box(); }
  // Every note plucked the frame it falls due, until the run has ended.
  void playWell() {
    // The frame limit ends the loop for a run that never finishes, so the test fails at a later
    // check instead of hanging.
    for (int i = 0; i < 3000 && !waiting(); ++i) {
      bed_.step(1);
      // The player's time includes the lead-in, which is taken off before the comparison with
      // startTime: with a lead-in of 1 s, a note at 0.5 s is plucked from a player time of 1.5 s
      // on.
      const float t = player()->getCurTime() - player()->getPreTimeS();
      const auto& pending = player()->pendingNotes();
      // One pluck a frame at most; a second note that is due waits for the next frame.
      if (!pending.empty() && pending.at(0)->startTime <= t) pluck(pending.at(0)->xian);
    }
  }
  // No string touched: the notes pass until health runs out.
  void playNothing() {
    // Waits for one post more than there were, so it also serves the second death after a revive,
    // when the first fail post is still on record.
    const size_t before = posts(challenge::kTagFail).size();
    for (int i = 0; i < 3000 && posts(challenge::kTagFail).size() == before; ++i) bed_.step(1);
  }
  static std::string body(const engine::ScriptedJniHost::Call& post) { return post.args.at(3).asText(); }
};

TEST_F(PracticeSceneChallengeTest, AWonRunPlaysTheWholeSongPostsItsScoreAndShowsTheCardTheRankingAndTheRewards) {
  openPage();
  // A segment practised first: the run is the whole song all the same.
  scene_->onSongDetailExercise();
  scene_->onParagraphSelected(0);
  // Long enough to get past the countdown, so lane and player have worked on a segment's notes
  // before the challenge needs the whole song.
  bed_.step(260);
  scene_->onTipsPauseExit();
  scene_->onParagraphExit();
  ASSERT_TRUE(scene_->getSongPage()->isVisible());
  answer(sent("startGetRequest", challenge::kTagInfo).back(), kInfo);

  startRun();
  EXPECT_FALSE(scene_->getSongPage()->isVisible());
  EXPECT_TRUE(lane()->isVisible());
  // Segments are numbered from 0, so the index equal to their count stands for the whole song.
  EXPECT_EQ(scene_->getCurParagraph(), scene_->getParagraphCount());
  EXPECT_EQ(player()->getNotesSong().size(), static_cast<long>(scene_->getNoteCount()));
  EXPECT_EQ(manager()->ticket, 1);
  ASSERT_TRUE(player()->isPlaying());

  playWell();
  ASSERT_EQ(posts(challenge::kTagFinish).size(), 1u);
  EXPECT_GT(lane()->perfectCount, 0);
  EXPECT_EQ(lane()->missCount, 0);
  EXPECT_EQ(body(posts(challenge::kTagFinish).at(0)),
            R"({"userId":1001,"challengeId":77,"score":)" + std::to_string(lane()->score) + "}");
  // The box covers the time between the post and its answer; the answer takes it away and brings
  // the card.
  EXPECT_NE(box(), nullptr);
  answer(posts(challenge::kTagFinish).at(0), kFinish);
  EXPECT_EQ(box(), nullptr);

  TipsScoreChallenge* card = successCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->getStars(), 3);
  EXPECT_EQ(card->getRank(), 2);  // the user's own row, not curRank
  EXPECT_EQ(card->getImproveRank(), 2);
  EXPECT_TRUE(card->isNewRecord());
  EXPECT_NE(dialogtest::labelWithText(card, "100%"), nullptr);
  auto* ranking = dynamic_cast<ChallengeResultRankLayer*>(child(ChallengeResultRankLayer::kTag));
  ASSERT_NE(ranking, nullptr);
  EXPECT_EQ(ranking->getRankArr()->size(), 2);
  EXPECT_NE(dynamic_cast<ChallengeTaskRewardPopLayer*>(child(Scene::kTaskRewardTag)), nullptr);
  const std::vector<std::string> events = bed_.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "ChallengeSuccessRankingup/true"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "ChallengeSuccessPerfect/"), 1);

  // Confirm: back on the page, which asks for the information again.
  const size_t asked = sent("startGetRequest", challenge::kTagInfo).size();
  // Turned on by hand, so that the check below can tell that the return to the page switched it
  // off.
  manager()->lifeShieldOn = true;
  card->onTipsScoreChallengeConfirm(nullptr);
  EXPECT_EQ(child(Scene::kChallengeResultTag), nullptr);
  EXPECT_TRUE(scene_->getSongPage()->isVisible());
  EXPECT_FALSE(lane()->isVisible());
  EXPECT_FALSE(manager()->lifeShieldOn);
  EXPECT_EQ(sent("startGetRequest", challenge::kTagInfo).size(), asked + 1);
  EXPECT_EQ(stack(), 2);
}

TEST_F(PracticeSceneChallengeTest, TheFinishAnswerPicksTheCardsRankAndAFailedFinishStaysQueuedAcrossARestart) {
  struct Case {
    const char* what;
    const char* answer;  // null: a transport failure
    int rank;
    bool newRecord;
    bool ranking;
  };
  // Rank and record are taken only from an object with errorCode 0. A ranking list without the
  // user's row gives rank 0 although curRank is 9; curRank counts only when there is no list.
  const Case cases[] = {
      {"rows without the user", R"({"errorCode":0,"curRank":9,"rank":[{"rank":1,"user":{"id":2001}}]})", 0, false,
       true},
      {"no rows", R"({"errorCode":0,"curRank":9,"newRecord":true})", 9, true, false},
      {"another code", R"({"errorCode":3,"curRank":9})", 0, false, false},
      {"wrong shape", R"(["errorCode",0])", 0, false, false},
      {"transport", nullptr, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openPage();
    startRun();
    playWell();
    ASSERT_EQ(posts(challenge::kTagFinish).size(), 1u);
    const int score = scoreForService(lane()->score);
    if (c.answer) {
      answer(posts(challenge::kTagFinish).at(0), c.answer);
    } else {
      fail(posts(challenge::kTagFinish).at(0));
    }
    ASSERT_NE(successCard(), nullptr);
    EXPECT_EQ(successCard()->getRank(), c.rank);
    EXPECT_EQ(successCard()->isNewRecord(), c.newRecord);
    EXPECT_EQ(child(ChallengeResultRankLayer::kTag) != nullptr, c.ranking);
    EXPECT_EQ(box(), nullptr);

    // In the array answer errorCode is followed by a comma, not a colon, so the search misses it
    // and the case counts as queued, like code 3 and the transport failure.
    const bool queued = !c.answer || std::string(c.answer).find("\"errorCode\":0") == std::string::npos;
    // The app starts again: an unsent result goes out with the first upload.
    bed_.clearCalls();
    // Dropping the singleton plays the end of the app. The queue has to come back from storage,
    // and the bare manager() call below builds the new instance, which sends it.
    ChallengeManager::resetForTests();
    manager();
    // A queued upload goes out under the challenge id as its tag, 77 from kEnter, not under
    // kTagFinish.
    const auto uploads = posts("77");
    ASSERT_EQ(uploads.size(), queued ? 1u : 0u);
    if (queued) {
      EXPECT_EQ(body(uploads.at(0)), R"({"userId":1001,"challengeId":77,"score":)" + std::to_string(score) + "}");
      answer(uploads.at(0), R"({"errorCode":0})");
    }
    successCard()->onTipsScoreChallengeConfirm(nullptr);
    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
    bed_.clearCalls();
  }
}

TEST_F(PracticeSceneChallengeTest, ANoteLeftOnTheLaneWhenTheSongEndsCountsItsMissBeforeTheRunIsRated) {
  struct Case {
    const char* what;
    bool lowHealth;  // health 30 when the last note falls due
    bool shield;     // one life shield charge then
    bool finished;   // the run is posted as finished (else as failed)
  };
  // One Miss costs 30 health: 100 falls to 70 and the run is finished, 30 falls to 0 and the run
  // is lost.
  const Case cases[] = {
      {"full health: a Miss, then the finish", false, false, true},
      {"health 30: the last note ends the run", true, false, false},
      {"health 30 and a shield: back to the last note, played the second time", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openPageFor(tanvel::testing::shortEndingSongText());
    startRun();
    const SongBook* last = nullptr;
    // Ends on the last entry whose note is above 0 and passes over the entries at or below it.
    for (const SongBook* note : player()->getNotesSong()) last = note->note > 0 ? note : last;
    ASSERT_NE(last, nullptr);
    // Every note plucked when due but the last, which is left alone until a
    // shield brings it back.
    bool lastSeen = false;
    // Latched, because the shield's countdown is gone again by the time the last note comes back.
    bool shielded = false;
    for (int i = 0; i < 4000 && !waiting(); ++i) {
      bed_.step(1);
      shielded = shielded || child(ChallengeCountDownLayer::kHintTag) != nullptr;
      const float t = player()->getCurTime() - player()->getPreTimeS();
      const auto& pending = player()->pendingNotes();
      if (pending.empty()) continue;
      const SongBook* due = pending.at(0);
      // Done once only: after the rewind the last note is pending a second time, and another
      // charge or another 30 health would blur what the first pass did.
      if (due == last && !lastSeen) {
        lastSeen = true;
        if (c.lowHealth) lane()->health = 30;
        if (c.shield) manager()->lifeShieldCount = 1;
      }
      // The last note is held back until the shield has shown, so its first pass is a Miss and its
      // second a hit.
      if (due->startTime <= t && (due != last || shielded)) pluck(due->xian);
    }
    ASSERT_TRUE(lastSeen);
    EXPECT_EQ(shielded, c.shield);
    EXPECT_EQ(lane()->missCount, 1);
    // The song has 16 judged notes; the shield adds one judgement, as the last note is judged
    // twice.
    EXPECT_EQ(lane()->perfectCount + lane()->greatCount + lane()->goodCount + lane()->missCount,
              16 + (c.shield ? 1 : 0));
    EXPECT_EQ(posts(challenge::kTagFinish).size(), c.finished ? 1u : 0u);
    EXPECT_EQ(posts(challenge::kTagFail).size(), c.finished ? 0u : 1u);
    if (c.finished) {
      answer(posts(challenge::kTagFinish).at(0), R"({"errorCode":0,"curRank":60})");
      ASSERT_NE(successCard(), nullptr);
      EXPECT_TRUE(dialogtest::labelsWithText(successCard(), "100%").empty());
      // 15 hits of 16 are 93.75, shown as 93%; with the shield 16 of 17 are 94.1, shown as 94%.
      // The percentage is rounded down.
      EXPECT_EQ(dialogtest::labelsWithText(successCard(), c.shield ? "94%" : "93%").size(), 1u);
      // The shield takes the Miss without loss of health, so 30 stays 30; unshielded, the Miss
      // leaves 70 of 100.
      EXPECT_EQ(lane()->health, c.lowHealth ? 30 : 70);
      successCard()->onTipsScoreChallengeConfirm(nullptr);
    } else {
      EXPECT_EQ(lane()->health, 0);
      answer(posts(challenge::kTagFail).at(0), R"({"errorCode":0})");
      ASSERT_NE(failureCard(), nullptr);
      EXPECT_GE(failureCard()->getProgress(), 90);  // it died at the end, not at the start
      failureCard()->onTipsChallengeFailExit(nullptr);
    }
    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
    bed_.clearCalls();
  }
}

TEST_F(PracticeSceneChallengeTest, AScoreOfZeroShowsTheCardAtOnceAndAScoreBeyondTheIntRangeIsSentAsTheLargestInt) {
  openPage();
  startRun();
  // A run with nothing left to judge on its lane.
  lane()->resetMeaseAndNotes(engine::RefVector<SongBook>(), 0, 0);
  lane()->score = 0;
  scene_->onChallengePlayEnd();
  // A score of zero is not posted, so there is no answer to wait for and the rank stays 0.
  EXPECT_TRUE(posts(challenge::kTagFinish).empty());
  ASSERT_NE(successCard(), nullptr);
  EXPECT_EQ(successCard()->getRank(), 0);

  // More judgements than an int holds: the stars come from the true count.
  lane()->perfectCount = std::numeric_limits<int>::max();
  lane()->missCount = 1;
  scene_->showChallengeSucPop(false, 0, 0);
  ASSERT_NE(successCard(), nullptr);
  // The count is 2147483647 + 1 = 2147483648, which a sum taken in int could not hold; a score of
  // 0 over it rates one star.
  EXPECT_EQ(successCard()->getStars(), 1);

  // The lane keeps 5,000,000,000 whole; it is cut to 2147483647 on the way into the two posts and
  // onto the failure card.
  lane()->score = 5'000'000'000LL;
  scene_->onChallengePlayEnd();
  ASSERT_EQ(posts(challenge::kTagFinish).size(), 1u);
  EXPECT_NE(body(posts(challenge::kTagFinish).at(0)).find(R"("score":2147483647})"), std::string::npos);
  scene_->challengeEnd(static_cast<long>(lane()->score));
  ASSERT_EQ(posts(challenge::kTagFail).size(), 1u);
  EXPECT_NE(body(posts(challenge::kTagFail).at(0)).find(R"("score":2147483647})"), std::string::npos);
  answer(posts(challenge::kTagFail).at(0), kFail);
  ASSERT_NE(failureCard(), nullptr);
  EXPECT_EQ(failureCard()->getScore(), 2147483647);
}

TEST_F(PracticeSceneChallengeTest, ALostRunPostsOnceShowsTheNextPlaceAndItsCardsLeadBackToThePage) {
  struct Case {
    const char* what;
    const char* answer;  // null: a transport failure
    bool nextPlace;
    void (TipsChallengeFail::*button)(engine::Ref*);
  };
  const Case cases[] = {
      {"next place, exit", kFail, true, &TipsChallengeFail::onTipsChallengeFailExit},
      {"fail request failed, close", nullptr, false, &TipsChallengeFail::onTipsChallengeFailClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openPage();
    startRun();
    playNothing();
    ASSERT_EQ(posts(challenge::kTagFail).size(), 1u);
    EXPECT_EQ(lane()->health, 0);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_NE(box(), nullptr);
    bed_.step(120);  // the lane stays paused: no second report
    EXPECT_EQ(posts(challenge::kTagFail).size(), 1u);
    EXPECT_TRUE(posts(challenge::kTagFinish).empty());

    if (c.answer) {
      answer(posts(challenge::kTagFail).at(0), c.answer);
    } else {
      fail(posts(challenge::kTagFail).at(0));
    }
    TipsChallengeFail* card = failureCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(card->getCardHeight(), c.nextPlace ? 672 : 532);
    // Comes from resurgenceCost in the enter answer, so it is known even when the fail request
    // itself fails.
    EXPECT_EQ(card->getReviveCost(), 20);
    EXPECT_GT(card->getProgress(), 0);
    EXPECT_LT(card->getProgress(), 100);
    if (c.nextPlace) {
      EXPECT_NE(dialogtest::labelWithText(card, "还差500分排名即可上升至第3名"), nullptr);
    }

    manager()->comboShieldCount = 3;
    (card->*c.button)(nullptr);
    EXPECT_EQ(child(Scene::kChallengeResultTag), nullptr);
    EXPECT_TRUE(scene_->getSongPage()->isVisible());
    EXPECT_FALSE(lane()->isVisible());
    EXPECT_EQ(scene_->getPlayMode(), ModePlayChallenge);
    EXPECT_EQ(manager()->comboShieldCount, 0);  // the page switched every prop off
    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
    bed_.clearCalls();
  }
}

TEST_F(PracticeSceneChallengeTest, AReviveNeedsTheCoinsRewindsToTheDeathAndTheRunCanEndAgain) {
  openPage();
  startRun();
  playNothing();
  answer(posts(challenge::kTagFail).at(0), kFail);
  TipsChallengeFail* card = failureCard();
  ASSERT_NE(card, nullptr);
  const int deathNote = lane()->deathNoteIndex;

  // One coin short: refused without a word, the card stays.
  const size_t toastsBefore = toasts().size();
  coins(19);
  // The revive costs 20, so 19 is the largest amount refused and 20 the smallest that gets a
  // request sent.
  scene_->onTipsChallengeFailRevival();
  EXPECT_TRUE(posts(challenge::kTagResurgence).empty());
  EXPECT_EQ(failureCard(), card);
  EXPECT_EQ(box(), nullptr);
  EXPECT_EQ(toasts().size(), toastsBefore);

  // Enough, but the service says no.
  coins(20);
  scene_->onTipsChallengeFailRevival();
  ASSERT_EQ(posts(challenge::kTagResurgence).size(), 1u);
  EXPECT_EQ(body(posts(challenge::kTagResurgence).at(0)), R"({"userId":1001,"challengeId":77,"cost":20})");
  fail(posts(challenge::kTagResurgence).at(0));
  EXPECT_EQ(toasts().size(), toastsBefore + 1);
  EXPECT_EQ(toasts().back(), "复活失败");
  // The same card must still stand with the box gone, or the player could not try the revive
  // again.
  EXPECT_EQ(failureCard(), card);
  EXPECT_EQ(box(), nullptr);

  scene_->onTipsChallengeFailRevival();
  // enable lets the run go on, and nextCost takes the place of the 20 for the next death.
  answer(posts(challenge::kTagResurgence).at(1), R"({"errorCode":0,"enable":true,"nextCost":40})");
  EXPECT_EQ(child(Scene::kChallengeResultTag), nullptr);
  EXPECT_EQ(lane()->health, 100);
  EXPECT_NE(child(ChallengeCountDownLayer::kReviveTag), nullptr);
  EXPECT_EQ(player()->getCurNoteIndex(), deathNote);
  EXPECT_FALSE(player()->isPlaying());
  bed_.step(200);
  EXPECT_TRUE(player()->isPlaying());
  const std::vector<std::string> events = bed_.events();
  // Logged for each tap: the one refused for coins, the one the service failed and the one that
  // went through.
  EXPECT_EQ(std::count(events.begin(), events.end(), "ChallengeRevive/"), 3);

  // The revived run dies again and is reported again, with the next cost.
  playNothing();
  ASSERT_EQ(posts(challenge::kTagFail).size(), 2u);
  answer(posts(challenge::kTagFail).at(1), R"({"errorCode":0})");
  ASSERT_NE(failureCard(), nullptr);
  EXPECT_EQ(failureCard()->getReviveCost(), 40);
  EXPECT_EQ(failureCard()->getCardHeight(), 532);
}

TEST_F(PracticeSceneChallengeTest, StartsNeedALoginTheCurrentUsersInformationAndOneEnterRequestAtATime) {
  openPage();
  loggedInAs(-1);
  scene_->onSongDetailStartChallenge();
  EXPECT_EQ(bed_.calls({"transToLogin"}).size(), 1u);
  EXPECT_TRUE(posts(challenge::kTagEnter).empty());

  // Someone else logged in meanwhile: the page's tickets were not theirs.
  loggedInAs(2002);
  const size_t asked = sent("startGetRequest", challenge::kTagInfo).size();
  scene_->onSongDetailStartChallenge();
  EXPECT_TRUE(posts(challenge::kTagEnter).empty());
  // The start turns into a new information request, because tickets and props belong to the user
  // they were asked for.
  EXPECT_EQ(sent("startGetRequest", challenge::kTagInfo).size(), asked + 1);
  answer(sent("startGetRequest", challenge::kTagInfo).back(), kInfo);

  // Two taps before the answer: one enter request.
  scene_->onSongDetailStartChallenge();
  scene_->onSongDetailStartChallenge();
  EXPECT_EQ(posts(challenge::kTagEnter).size(), 1u);
  EXPECT_TRUE(scene_->isStartPending());
  // A refused entry has to clear the pending flag, or the next start would be swallowed and the
  // second enter post below would not appear.
  answer(posts(challenge::kTagEnter).at(0), R"({"errorCode":4})");
  EXPECT_EQ(toasts(), std::vector<std::string>{"发起挑战失败"});
  EXPECT_TRUE(scene_->getSongPage()->isVisible());
  EXPECT_FALSE(scene_->isStartPending());
  scene_->onSongDetailStartChallenge();
  EXPECT_EQ(posts(challenge::kTagEnter).size(), 2u);

  // The back key while the request is on its way leaves; its answer finds nobody.
  bed_.harness.backKey();
  bed_.step(1);
  EXPECT_EQ(stack(), 1);
  // The scene has been left when this answer arrives. It must be dropped; the frames after it give
  // a late callback or a returning scene the chance to show.
  answer(posts(challenge::kTagEnter).at(1), kEnter);
  bed_.step(5);
  EXPECT_EQ(stack(), 1);
}

TEST_F(PracticeSceneChallengeTest, TheTimePropSlowsPlayerAndLaneAndARestartReArmsTheShields) {
  openPage();
  ChallengePropData* life = static_cast<ChallengePropData*>(manager()->props->at(0));
  ChallengePropData* time = static_cast<ChallengePropData*>(manager()->props->at(1));
  manager()->turnOnProp(life);
  manager()->turnOnProp(time);
  startRun();
  // Both take the same ratio: with only the player slowed, the notes would reach the judge line
  // before their tap is due.
  EXPECT_FLOAT_EQ(player()->getRatioSpeed(), 0.75f);
  EXPECT_FLOAT_EQ(lane()->getRatioSpeed(), 0.75f);
  playWell();
  answer(posts(challenge::kTagFinish).at(0), R"({"errorCode":0,"curRank":60,"improveRank":0})");
  manager()->lifeShieldCount = 1;  // a charge spent in the run

  struct Case {
    const char* what;
    int tickets;
    // 30 for the entry without a ticket and 10 for each prop: the one life
    // shield owned was used up by the first run.
    int coins;
    bool sent;
  };
  const Case cases[] = {
      {"no ticket, one coin short", 0, 49, false},
      {"no ticket, enough coins", 0, 50, true},
  };
  TipsScoreChallenge* card = successCard();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->getRestartButton()->isVisible());  // rank 60 without a climb
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager()->ticket = c.tickets;
    coins(c.coins);
    const size_t before = posts(challenge::kTagEnter).size();
    card->onTipsScoreChallengeRestart(nullptr);  // opens the no-ticket dialog
    ASSERT_NE(card->getChildByTag(ChallengeStartTipsLayer::kSuccessDialogTag), nullptr);
    card->onChallengeStartTipsLayerStart();
    card->onChallengeStartTipsLayerStart();  // the second while the first is on its way
    EXPECT_EQ(posts(challenge::kTagEnter).size(), before + (c.sent ? 1 : 0));
  }
  const std::vector<std::string> events = bed_.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "ChallengeSuccessRestart/Lanbei"), 1);
  answer(posts(challenge::kTagEnter).back(), kEnter);
  EXPECT_EQ(child(Scene::kChallengeResultTag), nullptr);
  // The restart arms both charges again instead of going on with the one that was left.
  EXPECT_EQ(manager()->lifeShieldCount, 2);
  EXPECT_FLOAT_EQ(player()->getRatioSpeed(), 0.75f);
  bed_.step(200);
  EXPECT_TRUE(player()->isPlaying());
}

TEST_F(PracticeSceneChallengeTest, ThePracticeAfterASlowedRunGoesAtTheNormalSpeed) {
  openPage();
  manager()->turnOnProp(static_cast<ChallengePropData*>(manager()->props->at(1)));
  startRun();
  ASSERT_FLOAT_EQ(player()->getRatioSpeed(), 0.75f);
  // Leaves in the middle of the run, so neither a finish nor a result card has had the chance to
  // restore the speed.
  scene_->onTipsPauseExit();
  ASSERT_TRUE(scene_->getSongPage()->isVisible());

  // Practice from the page, and after it a selector's second segment.
  scene_->onSongDetailExercise();
  // The second segment is chosen from the selector without a return to the page, so the normal
  // speed must not hang on the page being shown.
  for (int segment : {0, 1}) {
    SCOPED_TRACE(segment);
    scene_->onParagraphSelected(segment);
    EXPECT_FLOAT_EQ(player()->getRatioSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(lane()->getRatioSpeed(), 1.0f);
    bed_.step(200);
    EXPECT_FLOAT_EQ(player()->getRatioSpeed(), 1.0f);
    scene_->onTipsPauseExit();
  }
}

TEST_F(PracticeSceneChallengeTest, TheComboBonusRaisesAWonRunsScoreAndTheLifeShieldHoldsOffTheEndTwice) {
  // The same run played well, without props and with the combo bonus.
  int64_t scores[2] = {0, 0};
  // Both passes pluck the notes by the same rule, so the higher score of the second comes from the
  // prop.
  for (int bonus = 0; bonus < 2; ++bonus) {
    SCOPED_TRACE(bonus);
    openPage(R"({"errorCode":0,"ticket":3,"props":[{"id":13,"key":"key3","price":0,"count":5}]})");
    if (bonus) manager()->turnOnProp(static_cast<ChallengePropData*>(manager()->props->at(0)));
    startRun();
    playWell();
    ASSERT_EQ(posts(challenge::kTagFinish).size(), 1u);
    scores[bonus] = lane()->score;
    answer(posts(challenge::kTagFinish).at(0), R"({"errorCode":0})");
    successCard()->onTipsScoreChallengeConfirm(nullptr);
    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
    bed_.clearCalls();
  }
  EXPECT_GT(scores[0], 0);
  EXPECT_GT(scores[1], scores[0]);

  // Nothing plucked with the life shield on: each of its two charges takes a
  // fatal Miss, holds the run under the shield's countdown and rewinds it.
  openPage(R"({"errorCode":0,"ticket":3,"props":[{"id":11,"key":"key1","price":0,"count":5}]})");
  manager()->turnOnProp(static_cast<ChallengePropData*>(manager()->props->at(0)));
  startRun();
  int shieldCountdowns = 0;
  bool wasShown = false;
  // Twice the frame limit of the other runs, since this one is rewound twice before it can end.
  for (int i = 0; i < 6000 && posts(challenge::kTagFail).empty(); ++i) {
    bed_.step(1);
    const bool shown = child(ChallengeCountDownLayer::kHintTag) != nullptr;
    // Counts the moment a countdown appears and not the frames it stays; wasShown holds the state
    // of the frame before.
    if (shown && !wasShown) {
      ++shieldCountdowns;
      EXPECT_FALSE(player()->isPlaying());
    }
    wasShown = shown;
  }
  ASSERT_EQ(posts(challenge::kTagFail).size(), 1u);
  // Two charges take two fatal Misses; the third finds none left and ends the run.
  EXPECT_EQ(shieldCountdowns, 2);
  EXPECT_EQ(manager()->lifeShieldCount, 0);
  EXPECT_EQ(lane()->health, 0);
}

TEST_F(PracticeSceneChallengeTest, ShareTextsFollowRankAndClimbAndAShareEarnsItsRewardOnce) {
  struct Case {
    int stars;
    int rank;
    int improveRank;
    const char* text;  // "": no share
  };
  // Ranks 1 to 50 are named themselves. Past 50 a climb is named if there is one, and rank 0
  // shares nothing even with a climb of 5. Three stars give the words 满星通过, fewer give 挑战成功.
  const Case cases[] = {
      {3, 50, 0, "我在Tanvel App 《江上晨曲》 曲目挑战中满星通过, 排名第50，快来超越我吧！"},
      {2, 1, 0, "我在Tanvel App 《江上晨曲》 曲目挑战中挑战成功, 排名第1，快来超越我吧！"},
      {3, 51, 4, "我在Tanvel App 《江上晨曲》 曲目挑战中满星通过, 排名上升4位，你也来试试吧！"},
      {1, 80, 1, "我在Tanvel App 《江上晨曲》 曲目挑战中挑战成功, 排名上升1位，你也来试试吧！"},
      {3, 51, 0, ""},
      {3, 0, 5, ""},
  };
  openPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    bed_.clearCalls();
    scene_->onTipsScoreChallengeShare(c.stars, c.rank, c.improveRank);
    const auto shares = bed_.host.callsTo(PlatformUtils::kHostClass, "transToShareApp");
    EXPECT_EQ(bed_.events(), std::vector<std::string>{"ChallengeSuccessShare/"});
    ASSERT_EQ(shares.size(), std::string(c.text).empty() ? 0u : 1u);
    if (shares.empty()) continue;
    EXPECT_EQ(shares[0].args.at(2).asText(), c.text);
    EXPECT_EQ(shares[0].args.at(3).asText(), "十分钟上手古筝演奏就在Tanvel APP");
    EXPECT_EQ(shares[0].args.at(4).asText(), ServiceSettings::baseAddress() + "/attachment?id=4063833");
  }

  HostCallbacks::onShareSuccess();
  const auto rewards = posts(challenge::kTagReward);
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(body(rewards.at(0)), R"({"type":"SHARE"})");
  answer(rewards.at(0), R"({"errorCode":0,"rewardTicket":1})");
  auto* dialog = child(Scene::kTaskRewardTag);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialogtest::labelWithText(dialog, "曲目挑战券 +1"), nullptr);
  EXPECT_NE(dialogtest::labelWithText(dialog, "向好友炫耀1次（1/1）"), nullptr);
}

TEST_F(PracticeSceneChallengeTest, AShareRewardDuringARunWaitsForItsCardAndNeverTakesAPluck) {
  openPage();
  startRun();
  HostCallbacks::onShareSuccess();
  answer(posts(challenge::kTagReward).at(0), R"({"errorCode":0,"rewardTicket":2})");
  // A dialog shown now would lie over the strings and take the plucks, so the reward is held back
  // until the run is over.
  EXPECT_EQ(child(Scene::kTaskRewardTag), nullptr);
  EXPECT_TRUE(player()->isPlaying());

  playWell();
  EXPECT_EQ(lane()->missCount, 0);
  EXPECT_EQ(child(Scene::kTaskRewardTag), nullptr);  // the card is not there yet
  answer(posts(challenge::kTagFinish).at(0), kFinish);
  ASSERT_NE(successCard(), nullptr);
  auto* dialog = dynamic_cast<ChallengeTaskRewardPopLayer*>(child(Scene::kTaskRewardTag));
  ASSERT_NE(dialog, nullptr);
  // The run's own task and the share, in one dialog.
  EXPECT_EQ(dialog->getTaskArr()->size(), 2);
  EXPECT_NE(dialogtest::labelWithText(dialog, "完成1次挑战（1/1）"), nullptr);
  EXPECT_NE(dialogtest::labelWithText(dialog, "向好友炫耀1次（1/1）"), nullptr);
  // The two tickets of the share keep a line of their own; added to the run's +1 they would read
  // +3.
  EXPECT_NE(dialogtest::labelWithText(dialog, "曲目挑战券 +2"), nullptr);

  // In a practice run it waits likewise, here for the selector.
  dialog->removeFromParent();
  successCard()->onTipsScoreChallengeConfirm(nullptr);
  scene_->onSongDetailExercise();
  scene_->onParagraphSelected(0);
  bed_.step(220);
  HostCallbacks::onShareSuccess();
  answer(posts(challenge::kTagReward).back(), R"({"errorCode":0,"rewardTicket":1})");
  EXPECT_EQ(child(Scene::kTaskRewardTag), nullptr);
  // Pause and exit take the scene off the lane and back to the selector, the first place where the
  // held reward may show.
  scene_->onParagraphButton(nullptr);
  scene_->onTipsPauseExit();
  EXPECT_NE(child(Scene::kTaskRewardTag), nullptr);

  // Off the lane it shows at once.
  child(Scene::kTaskRewardTag)->removeFromParent();
  HostCallbacks::onShareSuccess();
  answer(posts(challenge::kTagReward).back(), R"({"errorCode":0,"rewardTicket":1})");
  EXPECT_NE(child(Scene::kTaskRewardTag), nullptr);
}

TEST(ChallengeRunRulesTest, ProgressIsAWholePercentWithinTheSongAndZeroWithoutALength) {
  struct Case {
    float cur;
    float total;
    int percent;
  };
  // Rounded down, so 19.99 of 20 (99.95) gives 99. A time past the end is held at 100 and a
  // negative one at 0. A length that is zero, negative, NaN or infinite gives 0, so no such
  // quotient is turned into an int.
  const Case cases[] = {
      {5, 20, 25}, {0, 20, 0}, {19.99f, 20, 99}, {25, 20, 100}, {-3, 20, 0},
      {5, 0, 0},   {5, -1, 0}, {5, std::numeric_limits<float>::quiet_NaN(), 0},
      {5, std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(runProgressPercent(c.cur, c.total), c.percent) << c.cur << "/" << c.total;
  EXPECT_EQ(scoreForService(2147483648LL), 2147483647);
  EXPECT_EQ(scoreForService(12345), 12345);
}

}  // namespace

// Draws three stages of one visit: the song page, the run 60 frames after its countdown, and the
// failure card. The problems of all three are gathered before the single check, so a bad screen
// does not hide the next one.
TEST_F(PracticeSceneChallengeTest, TheSongPageTheRunAndItsFailureCardDrawWholeScreens) {
  openPage();
  bed_.step(5);
  std::vector<std::string> problems = tanvel::testing::drawScreen("challenge-song-page");
  startRun();
  bed_.step(60);
  for (const std::string& p : tanvel::testing::drawScreen("challenge-run")) problems.push_back(p);
  playNothing();
  answer(posts(challenge::kTagFail).at(0), kFail);
  ASSERT_NE(failureCard(), nullptr);
  bed_.step(30);
  for (const std::string& p : tanvel::testing::drawScreen("challenge-run-card")) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
