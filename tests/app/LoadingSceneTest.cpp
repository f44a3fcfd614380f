// The loading scene: frame-by-frame label texts over the host's preload, the
// half-second floor, the privacy agreement, and the home the host's setting
// names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/LoadingScene.h"
#include "app/PlatformUtils.h"
#include "app/TanvelSceneManager.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "home/TanvelScene_iPhone.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/app/AppTestBed.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::AppTestBed;

constexpr const char* kHost = PlatformUtils::kHostClass;
// Exact in binary, so 4 frames make exactly 0.5 s.
constexpr float kFrame = 0.125f;

// Helpers for one run of the loading scene. The stored agreement and the scripted percents have to
// be in place before run(), because the scene asks about the agreement as it enters and starts
// polling on the next tick.
class LoadingSceneTest : public tanvel::testing::HomeTest {
 protected:
  // Sets the same flag that a confirmed agreement stores, so the scene starts without asking and
  // nothing but the preload and the time floor holds the switch.
  void acceptedBefore() { engine::KeyValueStore::instance().setBool(LoadingScene::kPrivateShowedKey, true); }
  // Queues one answer per poll. When the queue is used up, the standing answer set by hostSays or
  // returns takes over.
  void progressInOrder(const std::vector<int>& percents) {
    std::vector<engine::JniArg> values(percents.begin(), percents.end());
    bed().host.find(kHost, "getSoundLoadingProgressNecessary")->returnsInOrder(values);
  }
  void run() {
    engine::Director::instance().runWithScene(LoadingScene::createScene());
    bed().step(1, 0.0f);  // the scene enters; its poll starts with the next tick
  }
  // Reads through the global scene pointer, which is null once the home has replaced the scene, so
  // "(gone)" doubles as the sign that the switch happened.
  std::string label() const {
    if (!loadingSceneInstance) return "(gone)";
    auto* text = static_cast<engine::Label*>(loadingSceneInstance->getChildByTag(LoadingScene::kProgressLabelTag));
    return text ? text->getString() : "(no label)";
  }
};

TEST_F(LoadingSceneTest, LabelFollowsThePreloadAndTheHomeFollowsAtHalfASecond) {
  acceptedBefore();
  // One row per frame of 0.125 s: the host's percent, then what the frame shows.
  struct Frame {
    int percent;
    const char* label;
  };
  // The third frame ends at 0.375 s, so its 100 percent shows as 99 and the scene stays. The
  // fourth reaches 0.5 s with the preload still full, and the scene is gone.
  const Frame frames[] = {
      {0, "加载中 0%"}, {57, "加载中 57%"}, {100, "加载中 99%"}, {100, "(gone)"},
  };
  std::vector<int> percents;
  for (const Frame& f : frames) percents.push_back(f.percent);
  progressInOrder(percents);
  run();
  EXPECT_EQ(label(), "加载中 0%") << "before the first poll";

  for (const Frame& f : frames) {
    bed().step(1, kFrame);
    EXPECT_EQ(label(), f.label) << "at " << f.percent << "%";
  }
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeClassic);
  EXPECT_EQ(bed().calls({"handleAgreement"}), std::vector<std::string>({"handleAgreement(false)"}));
}

TEST_F(LoadingSceneTest, TheCoverFillsTheScreenAndTheLabelSitsAboveTheBottom) {
  // The visible height is fixed at 1280, so the visible width is frameWidth * 1280 / frameHeight:
  // 1536 x 2048 gives 960, and 1080 x 2340 gives about 591.
  struct Case {
    int frameWidth, frameHeight;
    float visibleWidth;
  };
  // The 750 x 1334 cover scaled by the larger ratio, so no edge shows.
  const Case cases[] = {{1080, 1920, 720}, {1080, 2340, 1080 * 1280.0f / 2340}, {1536, 2048, 960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameWidth);
    AppTestBed& bed = freshBed();
    bed.harness.director().getView().setFrameSize(static_cast<float>(c.frameWidth), static_cast<float>(c.frameHeight));
    run();
    ASSERT_NE(loadingSceneInstance, nullptr);
    auto* cover = dynamic_cast<engine::Sprite*>(loadingSceneInstance->getChildren().at(0));
    ASSERT_NE(cover, nullptr);
    // At 720 wide, 720 / 750 = 0.96 just beats 1280 / 1334, about 0.9595. At 591 wide the height
    // ratio wins over 0.79, and at 960 the width ratio wins with 1.28.
    EXPECT_FLOAT_EQ(cover->getScale(), std::max(c.visibleWidth / 750, 1280.0f / 1334));
    EXPECT_EQ(cover->getPosition(), engine::Vec2(c.visibleWidth / 2, 640));
    engine::Node* text = loadingSceneInstance->getChildByTag(LoadingScene::kProgressLabelTag);
    ASSERT_NE(text, nullptr);
    // The tag constant serves as the z order too, so changing it also moves the label in the
    // drawing order.
    EXPECT_EQ(text->getLocalZOrder(), LoadingScene::kProgressLabelTag);
    EXPECT_EQ(text->getPosition(), engine::Vec2(c.visibleWidth / 2, 200));
  }
}

TEST_F(LoadingSceneTest, TheSwitchWaitsForTheFullPreloadAndNeverLeavesWithoutIt) {
  acceptedBefore();
  struct Case {
    const char* name;
    std::vector<int> percents;  // per frame of 0.125 s, the last one held
    int homeAfterFrames;        // 0: never within 12 frames
  };
  // Both conditions must hold in the same frame. "Loaded late" is past the floor and leaves on its
  // first 100, in frame 6. "Back below 100" reads 80 when the floor is reached in frame 4, so it
  // leaves in frame 5: an earlier 100 is not remembered.
  const Case cases[] = {
      {"loaded from the start", {100}, 4},
      {"loaded late", {10, 50, 90, 99, 99, 100}, 6},
      {"back below 100", {100, 100, 100, 80, 100}, 5},
      {"stuck at 99", {99}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppTestBed& bed = freshBed();
    // Set again after freshBed, so the flag holds for this case whatever the new bed resets.
    acceptedBefore();
    std::vector<engine::JniArg> values(c.percents.begin(), c.percents.end());
    bed.host.find(kHost, "getSoundLoadingProgressNecessary")->returnsInOrder(values);
    // Keeps the last percent as the standing answer, so the frames after the listed ones do not
    // run out of values.
    bed.host.find(kHost, "getSoundLoadingProgressNecessary")->returns(engine::JniArg(c.percents.back()));
    engine::Director::instance().runWithScene(LoadingScene::createScene());
    bed.step(1, 0.0f);
    int frames = 0;
    // The limit of 12 frames, 1.5 s, ends the case that never switches; the check below maps a
    // scene that is still there to 0.
    while (loadingSceneInstance && frames < 12) {
      bed.step(1, kFrame);
      ++frames;
    }
    EXPECT_EQ(loadingSceneInstance ? 0 : frames, c.homeAfterFrames);
  }
}

TEST_F(LoadingSceneTest, AHostWithoutTheProgressMethodKeepsTheLoadingScreen) {
  acceptedBefore();
  bed().host.remove(kHost, "getSoundLoadingProgressNecessary");
  run();
  bed().step(60);
  // Without an answer the progress counts as 0, not as done, so even 60 frames open no home.
  EXPECT_EQ(label(), "加载中 0%");
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
}

TEST_F(LoadingSceneTest, TheAgreementIsAskedForUntilAcceptedAndHoldsTheSwitch) {
  // The polls read 40, 70 and then 100 for good, so the agreement is confirmed after the first
  // frame, in the middle of the preload.
  progressInOrder({40, 70});
  bed().hostSays("getSoundLoadingProgressNecessary", engine::JniArg(100));
  run();
  // The argument tells the host whether to ask: true here because nothing is stored yet, false
  // once the flag is set.
  EXPECT_EQ(bed().calls({"hideLoadingHolder", "handleAgreement"}),
            std::vector<std::string>({"hideLoadingHolder()", "handleAgreement(true)"}));

  // Accepted while the samples still load: the label keeps counting.
  bed().step(1, kFrame);
  HostCallbacks::onAgreementConfirm();
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool(LoadingScene::kPrivateShowedKey));
  bed().step(1, kFrame);
  EXPECT_EQ(label(), "加载中 70%");
  bed().step(1, kFrame);
  EXPECT_EQ(label(), "加载中 99%");
  // The fourth frame reaches 0.5 s with the agreement confirmed and the preload full, so all three
  // conditions for the switch are met.
  bed().step(1, kFrame);
  EXPECT_EQ(loadingSceneInstance, nullptr);

  // The next start does not ask again.
  bed().clearCalls();
  engine::Director::instance().replaceScene(LoadingScene::createScene());
  bed().step(1, 0.0f);
  EXPECT_EQ(bed().calls({"handleAgreement"}), std::vector<std::string>({"handleAgreement(false)"}));
}

TEST_F(LoadingSceneTest, WithoutTheAgreementTheLoadedScreenWaits) {
  bed().hostSays("getSoundLoadingProgressNecessary", engine::JniArg(100));
  run();
  // 30 frames are 3.75 s, far past the floor and fully loaded, so the missing agreement alone
  // holds the screen.
  bed().step(30, kFrame);
  EXPECT_EQ(label(), "加载中 99%");
  engine::Director::instance().pause();  // as the host's agreement page may leave it
  HostCallbacks::onAgreementConfirm();
  // The confirmation has to resume the director, or the poll that makes the switch would not run
  // again.
  EXPECT_FALSE(engine::Director::instance().isPaused());
  bed().step(1, kFrame);
  EXPECT_EQ(loadingSceneInstance, nullptr);
}

TEST_F(LoadingSceneTest, AnAgreementWithNoLoadingSceneDoesNothing) {
  HostCallbacks::onAgreementConfirm();
  // The flag is written only while a loading scene is there to take the confirmation, so a stray
  // callback cannot skip the question at the next start.
  EXPECT_FALSE(engine::KeyValueStore::instance().getBool(LoadingScene::kPrivateShowedKey));
}

TEST_F(LoadingSceneTest, TheHomePageTypeChoosesExactlyOneHome) {
  struct Case {
    int homePageType;
    int registered;
    std::vector<std::string> events;
  };
  // 0 is the classic home, 1 the magic one, and other values such as 7 fall to the new home. The
  // magic home logs no HomeEnter event here.
  const Case cases[] = {
      {0, TanvelSceneManager::kHomeClassic, {"HomeLoading/", "HomeEnter/"}},
      {1, TanvelSceneManager::kHomeMagic, {"HomeLoading/"}},
      {2, TanvelSceneManager::kHomeNew, {"HomeLoading/", "HomeEnter/"}},
      {7, TanvelSceneManager::kHomeNew, {"HomeLoading/", "HomeEnter/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.homePageType);
    AppTestBed& bed = freshBed();
    acceptedBefore();
    bed.hostSays("getSoundLoadingProgressNecessary", engine::JniArg(100));
    bed.hostSays("homePageType", engine::JniArg(c.homePageType));
    engine::Director::instance().runWithScene(LoadingScene::createScene());
    bed.step(10, kFrame);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), c.registered);
    EXPECT_EQ(bed.events(), c.events);
    // The host is asked for the type once, at the switch, and not on every poll.
    EXPECT_EQ(bed.calls({"homePageType"}).size(), 1u);
    // A depth of 1 shows that the home replaced the loading scene and was not pushed on top of it.
    EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  }
}

// The text stops at 99 for 100 and above, so a full preload that still waits for the floor or the
// agreement does not look finished.
TEST_F(LoadingSceneTest, ProgressTextHoldsAtNinetyNine) {
  EXPECT_EQ(LoadingScene::progressText(0), "加载中 0%");
  EXPECT_EQ(LoadingScene::progressText(57), "加载中 57%");
  EXPECT_EQ(LoadingScene::progressText(99), "加载中 99%");
  EXPECT_EQ(LoadingScene::progressText(100), "加载中 99%");
  EXPECT_EQ(LoadingScene::progressText(250), "加载中 99%");
}

}  // namespace

TEST_F(LoadingSceneTest, TheLoadingScreenAndTheClassicHomeDrawWholeScreens) {
  acceptedBefore();
  progressInOrder({40});
  run();
  bed().step(1, kFrame);
  std::vector<std::string> problems = tanvel::testing::drawScreen("loading");
  // Ends the loading scene before the classic home runs in the same bed, so the second drawing
  // holds the home alone.
  engine::Director::instance().purge();
  tanvel::testing::runHome<TanvelScene_iPhone>(bed());
  bed().step(30);
  // Problems of both screens are gathered before the check, so one failing run reports them all.
  for (const std::string& p : tanvel::testing::drawScreen("classic-home")) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
