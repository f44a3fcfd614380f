// The app's start-up through the engine's own entry points: the app-init
// hook, the surface, the edge inset, the search paths, the first scene, and
// the order of the background and foreground steps.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/LoadingScene.h"
#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "engine/platform/Entry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"
#include "engine/services/SystemAudio.h"
#include "tests/app/AppTestBed.h"

namespace {

using tanvel::testing::AppTestBed;

// Runs the engine's real start and stop around a test bed that supplies the scripted host, the
// asset root and the writable path. Nothing starts until a test calls start(), which leaves room
// to script or remove host methods that are read during launch.
class TanvelAppTest : public ::testing::Test {
 protected:
  // The destructor body runs before bed_ is destroyed, so the engine shuts down while the host and
  // the harness still exist.
  ~TanvelAppTest() override { engine::entry::stop(); }

  void start(int frameWidth = 1080, int frameHeight = 1920) {
    engine::entry::start(frameWidth, frameHeight, bed_.harness.assetRoot(), bed_.harness.writablePath());
  }

  AppTestBed bed_;
};

TEST_F(TanvelAppTest, EdgeInsetScalesTheUnsafeHeightByTheFrameWidth) {
  struct Case {
    float unsafe;
    float frameWidth;
    float inset;
  };
  // The rows with a width fit unsafe x 576 / frameWidth: 100 x 576 / 1080 = 53.33 and 96 x 576 /
  // 1440 = 38.4.
  const Case cases[] = {
      {100, 1080, 53.333332f},  // by the width, although the fit is by height
      {0, 1080, 0},
      {96, 1440, 38.4f},
      {120, 0, 0},  // a frame without width gives no inset rather than infinity
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(TanvelApp::edgeInsetFor(c.unsafe, c.frameWidth), c.inset) << c.unsafe << " / " << c.frameWidth;
  }
}

TEST_F(TanvelAppTest, LaunchFixesTheSurfaceInsetAndSearchPathsThenRunsTheLoadingScene) {
  // Has to come before start(), because the launch itself asks the host for this height.
  bed_.hostSays("getEdgeTB", engine::JniArg(100));
  start();

  ASSERT_NE(TanvelAppHolder::get(), nullptr);
  EXPECT_EQ(engine::Application::instance(), TanvelAppHolder::get());
  const engine::SurfaceAttributes surface = engine::Director::instance().getView().getSurfaceAttributes();
  EXPECT_EQ(std::vector<int>({surface.red, surface.green, surface.blue, surface.alpha, surface.depth,
                              surface.stencil, surface.samples}),
            std::vector<int>({8, 8, 8, 8, 24, 8, 0}));
  EXPECT_FLOAT_EQ(PlatformUtils::getInstance()->getEdgeTB(), 53.333332f);
  // The 1080 x 1920 frame divided by 1.5 on both axes.
  EXPECT_EQ(engine::Director::instance().getWinSize(), engine::Size(720, 1280));

  // The asset root, then the twenty folders in their order, each once.
  std::vector<std::string> paths = engine::Files::instance().getSearchPaths();
  ASSERT_FALSE(paths.empty());
  const std::string root = paths.front();
  const char* const folders[] = {
      "Audio", "Audio/mp3", "Audio/mp3/a", "Audio/mp3/forte", "Audio/mp3/yaozhi", "Pic", "Pic/LoadingScenePic",
      "Pic/TanvelScenePic", "Pic/TanvelScenePic/play", "Pic/TanvelScenePic/skill", "Pic/TanvelScenePic/staff_xian",
      "Pic/TanvelScenePic/yinfu", "Pic/TanvelScenePic/tanvel", "Pic/TanvelScenePic/PlayNew", "Pic/Other",
      "Pic/MagicTanvel", "Pic/MagicTanvel/GuoHua", "Pic/MagicTanvel/Interface", "Pic/MagicTanvel/Poem",
      "Pic/MagicTanvel/Texture"};
  std::vector<std::string> expected{root};
  for (const char* path : folders) expected.push_back(root + path + "/");
  // More than 21 entries are needed: the root, the twenty to be erased, and something left to
  // compare. This also keeps the erase below within the vector.
  ASSERT_GT(paths.size(), 1 + std::size(folders));
  // Removes indexes 1 to 20 and keeps the root, so the comparison covers the entries that follow
  // the test bed's copy.
  paths.erase(paths.begin() + 1, paths.begin() + 1 + static_cast<long>(std::size(folders)));
  EXPECT_EQ(paths, expected) << "the test bed's own copy of the paths comes first";

  bed_.step(1);
  ASSERT_NE(loadingSceneInstance, nullptr);
  // The loading scene is a child of the running scene, not the running scene itself.
  EXPECT_EQ(loadingSceneInstance->getParent(), static_cast<engine::Node*>(engine::Director::instance().getRunningScene()));
  EXPECT_EQ(bed_.calls({"getEdgeTB", "hideLoadingHolder", "handleAgreement", "onUmengEvent"}),
            std::vector<std::string>({"getEdgeTB()", "hideLoadingHolder()", "handleAgreement(true)",
                                      "onUmengEvent(\"HomeLoading\", \"\")"}));
}

TEST_F(TanvelAppTest, AHostWithoutTheUnsafeHeightLeavesTheFullHeight) {
  // Removing the method, rather than scripting 0, exercises the failed lookup during launch.
  bed_.host.remove(PlatformUtils::kHostClass, "getEdgeTB");
  start();
  EXPECT_EQ(PlatformUtils::getInstance()->getEdgeTB(), 0.0f);
}

TEST_F(TanvelAppTest, BackgroundPausesSoundThenTheDirectorAndForegroundUndoesItInReverse) {
  start();
  bed_.step(1);
  engine::SystemAudio& audio = engine::SystemAudio::instance();
  engine::Director& director = engine::Director::instance();

  engine::entry::background();
  EXPECT_EQ(audio.pauseAllCount(), 1);
  EXPECT_TRUE(director.isPaused());
  EXPECT_EQ(bed_.calls({"pauseSoundAll", "resumeSoundAll"}), std::vector<std::string>({"pauseSoundAll()"}));

  // The notification comes after the director resumes and before the sound.
  struct Seen {
    // Both starting values fail the checks below, so a notification that never arrives cannot pass
    // unnoticed.
    bool paused = true;
    int resumes = -1;
  } seen;
  engine::Ref observer;
  // The callback captures locals by reference and the observer lives on the stack, so it is
  // removed again before the test returns.
  engine::NotificationCentre::instance().addObserver(
      &observer,
      [&](engine::Ref*) {
        seen.paused = director.isPaused();
        seen.resumes = audio.resumeAllCount();
      },
      "applicationWillEnterForeground");
  engine::entry::foreground();
  EXPECT_FALSE(seen.paused);
  // No resume had been counted when the notification ran, and one has been counted after
  // foreground() returned, which places the sound last.
  EXPECT_EQ(seen.resumes, 0);
  EXPECT_EQ(audio.resumeAllCount(), 1);
  // Coming back resumes the system audio only; unlike the pause, it sends no matching command to
  // the host.
  EXPECT_EQ(bed_.calls({"resumeSoundAll"}), std::vector<std::string>());
  engine::NotificationCentre::instance().removeAllObservers(&observer);
}

TEST_F(TanvelAppTest, TheHolderOwnsOneAppAndForgetsOneTheEngineDeletes) {
  start();
  engine::SystemAudio& audio = engine::SystemAudio::instance();
  // Each deleted app adds one to this count, which makes deletion visible without touching a freed
  // object. The test compares differences because the counter belongs to a shared instance.
  const int endsBefore = audio.endCount();

  auto* second = new TanvelApp();
  // The holder takes ownership of the new app, so the test must not delete it.
  TanvelAppHolder::reset(second);  // the first one is deleted
  EXPECT_EQ(audio.endCount(), endsBefore + 1);
  EXPECT_EQ(TanvelAppHolder::get(), second);
  EXPECT_EQ(engine::Application::instance(), second);

  engine::entry::stop();  // the engine deletes the app it runs
  EXPECT_EQ(audio.endCount(), endsBefore + 2);
  // The holder has to be empty here, or it would keep a pointer to the deleted app. The fixture's
  // destructor calls stop() once more after this, with no app left.
  EXPECT_EQ(TanvelAppHolder::get(), nullptr);
}

}  // namespace
