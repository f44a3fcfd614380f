/*
 * Calls the entry functions the way a host program does and checks their effect on the
 * application, the director and the view. A hook installed by the test creates a JournalApp during
 * start(), which then launches it; the app writes its lifecycle calls into the fixture's journal.
 * Frames are stepped and drawn once a launch has succeeded, and calls from another thread wait for
 * the next frame. The fixture stops the engine after each test, since the application is reached
 * through a global instance.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/platform/Entry.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "tests/engine/AppInitHook.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {

// Journals the hooks the entry points call.
class JournalApp : public Application {
 public:
  JournalApp(std::vector<std::string>* journal, bool launches) : journal_(journal), launches_(launches) {}
  ~JournalApp() override { journal_->push_back("destroyed"); }
  bool launch() override {
    journal_->push_back("launch");
    if (launches_) Director::instance().runWithScene(Scene::create());
    return launches_;
  }
  void enterBackground() override {
    journal_->push_back("background");
    // The base class does the actual pausing, so an override that leaves out this call would let
    // the director run on.
    Application::enterBackground();
  }
  void enterForeground() override {
    journal_->push_back("foreground");
    Application::enterForeground();
  }
  SurfaceAttributes surfaceAttributes() const override {
    SurfaceAttributes attributes;
    // A recognisable value, which the start test looks up in the view to see that start() passed
    // the attributes on.
    attributes.depth = 16;
    return attributes;
  }

 private:
  std::vector<std::string>* journal_;
  bool launches_;
};

class EntryTest : public ::testing::Test {
 protected:
  // Stops the engine while the journal still exists, as the app's destructor writes to it. The
  // hook holds a pointer to this fixture and must not outlast it.
  ~EntryTest() override {
    entry::stop();
    enginetest::appInitAction() = nullptr;
  }
  void useApp(bool launches) {
    // The new object is not stored here: tests find it through Application::instance(), and
    // entry::stop() destroys it.
    enginetest::appInitAction() = [this, launches] { new JournalApp(&journal, launches); };
  }
  std::vector<std::string> journal;
  engine::testing::Harness h;
};

TEST_F(EntryTest, StartMakesTheAppSetsTheFrameAndPathsThenLaunches) {
  useApp(true);
  // The counter runs on across tests, so the difference is checked, not the total.
  const int callsBefore = enginetest::appInitCalls();
  entry::start(1080, 2340, h.assetRoot().empty() ? "/tmp" : h.assetRoot(), h.writablePath());
  EXPECT_EQ(enginetest::appInitCalls(), callsBefore + 1);
  ASSERT_NE(Application::instance(), nullptr);
  EXPECT_EQ(journal, std::vector<std::string>{"launch"});
  EXPECT_EQ(h.director().getView().getSurfaceAttributes().depth, 16);
  EXPECT_NEAR(h.director().getWinSize().width, 590.77f, 0.01f);
  EXPECT_EQ(Files::instance().getWritablePath(), h.writablePath());

  // launch() merely requested the scene; the first frame makes it the running one.
  entry::step(1.0f / 60);
  EXPECT_NE(h.director().getRunningScene(), nullptr);

  // Background: touches are cancelled first, then the app pauses the director.
  auto* listener = TouchAllAtOnceListener::create();
  listener->onTouchesCancelled = [this](const std::vector<Touch*>&, Event*) { journal.push_back("cancelled"); };
  EventDispatcher::instance().addListener(listener, h.director().getRunningScene());
  entry::touches(0, {7}, {540}, {1170});
  // Two ids and two x values but one y. Since the call is dropped whole, finger 7 is still down
  // when the background entry comes, and gets cancelled there.
  entry::touches(1, {7, 8}, {1, 2}, {3});  // mismatched arrays: ignored
  entry::background();
  EXPECT_TRUE(h.director().isPaused());
  entry::foreground();
  EXPECT_FALSE(h.director().isPaused());
  entry::stop();
  EXPECT_EQ(Application::instance(), nullptr);
  EXPECT_EQ(h.director().getRunningScene(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"launch", "cancelled", "background", "foreground", "destroyed"}));
}

TEST_F(EntryTest, FailedLaunchLeavesTheEngineIdle) {
  useApp(false);
  enginetest::LogCapture logs;
  entry::start(1080, 1920, "", "");
  EXPECT_FALSE(entry::isLaunched());
  EXPECT_TRUE(logs.contains("launch failed"));
  const long frames = h.director().getTotalFrames();
  // After a failed launch a step must do nothing, so the frame count stands still.
  entry::step(1.0f / 60);
  EXPECT_EQ(h.director().getTotalFrames(), frames);
}

TEST_F(EntryTest, EntriesFromAnotherThreadRunOnTheEngineThreadAtTheNextFrame) {
  useApp(true);
  entry::start(1080, 1920, "", h.writablePath());
  entry::step(1.0f / 60);
  int keys = 0;
  auto* listener = KeyListener::create();
  listener->onKeyReleased = [&](KeyCode code, Event*) {
    EXPECT_TRUE(h.director().isEngineThread());
    // Summing the codes checks value and number of calls together: a second delivery would give
    // 12.
    keys += static_cast<int>(code);
  };
  EventDispatcher::instance().addListener(listener, h.director().getRunningScene());

  std::thread host([] {
    entry::key(6, false);
    entry::background();
  });
  // Both calls have returned by now, yet nothing has changed: they are queued, and the next step
  // runs the key first and then the pause.
  host.join();
  EXPECT_EQ(keys, 0);
  EXPECT_FALSE(h.director().isPaused());
  h.step();
  EXPECT_EQ(keys, 6);
  EXPECT_TRUE(h.director().isPaused());
}

}  // namespace

namespace {

TEST_F(EntryTest, AFrameShowsTheRunningSceneOnlyOnceStartedAndOnlyOnTheEngineThread) {
  // A pattern no drawing here would produce, so an untouched buffer can be told from a drawn one.
  std::vector<uint32_t> argb(720u * 1280u, 0x12345678u);
  EXPECT_FALSE(entry::drawFrame(argb.data(), 720, 1280));  // idle
  EXPECT_EQ(argb[0], 0x12345678u);

  useApp(true);
  // The frame has the size of the design area, 720 x 1280, so one unit is one pixel and the
  // corners can be checked exactly.
  entry::start(720, 1280, "", "");
  entry::step(1.0f / 60);
  ColorLayer* red = ColorLayer::create(Color4B(255, 0, 0, 255), 100, 100);
  Director::instance().getRunningScene()->addChild(red);
  ASSERT_TRUE(entry::drawFrame(argb.data(), 720, 1280));
  // World y points up while rows run down, so the square at the origin lands in the last row,
  // which starts at index 1279 * 720. Alpha is in the top byte.
  EXPECT_EQ(argb[1279u * 720u], 0xFFFF0000u);  // the lower-left corner, rows top to bottom
  EXPECT_EQ(argb[0], 0xFF000000u);             // opaque black where nothing is
  EXPECT_FALSE(entry::drawFrame(argb.data(), 0, 1280));

  // Another thread gets no frame and leaves the array as it was.
  std::vector<uint32_t> other(720u * 1280u, 7u);
  bool drawn = true;
  std::thread([&] { drawn = entry::drawFrame(other.data(), 720, 1280); }).join();
  EXPECT_FALSE(drawn);
  EXPECT_EQ(other[0], 7u);
}

}  // namespace
