// The home shell of the classic and the new home: the host's settings at
// start and when the settings page closes, registration while on screen,
// the menus' host calls and events, and the double back press.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/WallClock.h"
#include "engine/render/MenuItem.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/TanvelScene_Magic.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::runHome;
using tanvel::testing::runningHome;

// Drives the classic, new and magic homes through what the host does to them: answers given at
// start, the settings page closing, scenes covering them, menu taps and back presses. A test
// starts one variant on a fresh bed, scripts the host's answers, fires a HostCallbacks function or
// a tap, and steps frames, because scene changes take effect only on a later frame. Results are
// then read from the ordered call log, the director's scene stack, the kind registered in
// TanvelSceneManager and the key and tone of the shared audio engine.
enum class Variant { Classic, New, Magic };

const char* nameOf(Variant variant) {
  switch (variant) {
    case Variant::Classic: return "classic";
    case Variant::New: return "new";
    case Variant::Magic: return "magic";
  }
  // Reached only by a value outside the enum; the switch has no default, yet a path to the end
  // must return something.
  return "?";
}

// The registry's kind of each home.
int kindOf(Variant variant) {
  // These kinds are not the host's homePageType numbers. Type 0 leads to kind 1 (classic), type 1
  // to kind 3 (magic) and type 2 to kind 2 (new), so the two must not be compared directly.
  switch (variant) {
    case Variant::Classic: return 1;
    case Variant::New: return 2;
    case Variant::Magic: return 3;
  }
  return 0;
}

class HomeShellTest : public tanvel::testing::HomeTest {
 protected:
  // The scene pointers have different types, so none is returned; tests fetch the home afterwards
  // through runningHome.
  void run(Variant variant) {
    switch (variant) {
      case Variant::Classic: runHome<TanvelScene_iPhone>(bed()); return;
      case Variant::New: runHome<TanvelScene_New>(bed()); return;
      case Variant::Magic: runHome<TanvelScene_Magic>(bed()); return;
    }
  }
  // A menu button of the running home.
  static engine::MenuItem* button(int tag) {
    TanvelHomeShell* home = runningHome();
    engine::Node* base = home ? home->getChildByTag(TanvelHomeShell::kBaseLayerTag) : nullptr;
    // Null is passed on at each missing stage, so a caller can assert on the result before it
    // taps.
    if (!base) return nullptr;
    engine::Node* holder = base;
    if (engine::Node* panel = base->getChildByTag(TanvelHomeShell::kMenuPanelTag)) holder = panel;
    engine::Node* menu = holder->getChildByTag(TanvelHomeShell::kMenuTag);
    return menu ? static_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
  }
  void tap(engine::Node* item) { tanvel::testing::tapCentre(bed(), item); }
};

TEST_F(HomeShellTest, StartingAHomeAppliesTheHostSettingsInOrder) {
  struct Case {
    Variant variant;
    std::vector<std::string> calls;
  };
  // The calls are compared in order. The first four are shared; after them the classic home asks
  // isNoviceNo, while the new home reads the timbre a second time.
  const Case cases[] = {
      {Variant::Classic,
       {"onUmengEvent(\"HomeEnter\", \"\")", "getCurrentTuning()", "getCurrentTimbre()", "isSkillOn()",
        "isNoviceNo()"}},
      {Variant::New,
       {"onUmengEvent(\"HomeEnter\", \"\")", "getCurrentTuning()", "getCurrentTimbre()", "isSkillOn()",
        "getCurrentTimbre()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.variant));
    tanvel::testing::AppTestBed& bed = freshBed();
    // Tuning and timbre get different values, so that mixing them up would show in the checks
    // below.
    bed.hostSays("getCurrentTuning", engine::JniArg(3));
    bed.hostSays("getCurrentTimbre", engine::JniArg(5));
    bed.hostSays("isSkillOn", engine::JniArg(false));
    bed.hostSays("isNoviceNo", engine::JniArg(true));
    // Preset to true so that the check further down proves that starting a home clears it.
    engine::KeyValueStore::instance().setBool(TanvelHomeShell::kIsPushKey, true);
    run(c.variant);

    EXPECT_EQ(bed.calls({"onUmengEvent", "getCurrentTuning", "getCurrentTimbre", "isSkillOn", "isNoviceNo"}),
              c.calls);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 3);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getToneType(), 5);
    TanvelHomeShell* home = runningHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getTuning(), 3);
    EXPECT_FALSE(home->isSkillOn());
    if (c.variant == Variant::Classic) {
      EXPECT_TRUE(runningHome<TanvelScene_iPhone>()->isNoviceOn());
    } else {
      EXPECT_EQ(runningHome<TanvelScene_New>()->getTimbre(), 5);
    }
    // With true as the fallback, this passes only if false was really stored; a merely missing key
    // would fail.
    EXPECT_FALSE(engine::KeyValueStore::instance().getBool(TanvelHomeShell::kIsPushKey, true));
    EXPECT_TRUE(engine::NotificationCentre::instance().hasObserver(home, TanvelHomeShell::kSettingEndNotification));
  }
}

TEST_F(HomeShellTest, ClosingTheSettingsPageSwitchesHomesOrReTunesInPlace) {
  struct Case {
    Variant variant;
    int homePageType;
    int registered;  // TanvelSceneManager kind afterwards
    bool sameHome;
  };
  // Types 0, 1 and 2 choose the classic, magic and new home; a type outside these, such as 5 or 7,
  // keeps the current one. Choosing the home that already runs keeps the same object and only
  // re-tunes it.
  const Case cases[] = {
      {Variant::Classic, 0, 1, true},  {Variant::Classic, 1, 3, false}, {Variant::Classic, 2, 2, false},
      {Variant::Classic, 5, 1, true},  {Variant::New, 0, 1, false},     {Variant::New, 1, 3, false},
      {Variant::New, 2, 2, true},      {Variant::New, 5, 2, true},      {Variant::Magic, 0, 1, false},
      {Variant::Magic, 1, 3, true},    {Variant::Magic, 2, 2, false},   {Variant::Magic, 7, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.variant)) + " with type " + std::to_string(c.homePageType));
    tanvel::testing::AppTestBed& bed = freshBed();
    run(c.variant);
    // Kept for comparing addresses only: after a switch the old home may be gone, so it must not
    // be dereferenced.
    engine::Node* before = runningHome<engine::Node>();
    bed.hostSays("homePageType", engine::JniArg(c.homePageType));
    bed.hostSays("getCurrentTuning", engine::JniArg(4));
    bed.hostSays("getCurrentTimbre", engine::JniArg(2));

    HostCallbacks::onSettingEnd();
    // The switch needs this frame; before it the old home is still the running scene.
    bed.step(1);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), c.registered);
    EXPECT_EQ(runningHome<engine::Node>() == before, c.sameHome);
    // One scene on the stack shows that the old home was replaced and not left beneath the new
    // one.
    EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
    // Either way the voice engine plays in the key just read.
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 4);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getToneType(), 2);
    if (TanvelHomeShell* home = runningHome()) {
      EXPECT_EQ(home->getTuning(), 4);
    }
  }
}

TEST_F(HomeShellTest, ACoveredHomeAnswersTheSettingsCloseOnlyOnceItIsOnTopAgain) {
  struct Case {
    Variant variant;
    int homePageType;  // the host's choice on the settings page
    int registered;    // after the pushed scene has gone
    bool pushInSameFrame;  // the close comes while the push is still waiting
  };
  // Each home meets both a switch and a choice that keeps it, except that the classic one keeps
  // its place with type 0 in the third row. The flag adds one case per home in which the close
  // arrives before the push has taken effect.
  const Case cases[] = {
      {Variant::Classic, 2, 2, false}, {Variant::Classic, 1, 3, true}, {Variant::Classic, 0, 1, false},
      {Variant::New, 0, 1, false},     {Variant::New, 1, 3, true},     {Variant::New, 2, 2, false},
      {Variant::Magic, 2, 2, false},   {Variant::Magic, 0, 1, true},   {Variant::Magic, 1, 3, false},
  };
  engine::Director& director = engine::Director::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.variant)) + " with type " + std::to_string(c.homePageType) +
                 (c.pushInSameFrame ? ", push waiting" : ""));
    tanvel::testing::AppTestBed& bed = freshBed();
    // The home starts in key 1 and the settings page later answers 4, so the key tells whether the
    // close has been acted on yet.
    bed.hostSays("getCurrentTuning", engine::JniArg(1));
    run(c.variant);
    engine::Node* home = runningHome<engine::Node>();
    engine::Scene* cover = engine::Scene::create();
    director.pushScene(cover);
    // Without this step the home is still the running scene when the close arrives, and it must
    // nevertheless hold its answer back.
    if (!c.pushInSameFrame) bed.step(1);

    bed.hostSays("homePageType", engine::JniArg(c.homePageType));
    bed.hostSays("getCurrentTuning", engine::JniArg(4));
    // Two closes while covered: the covered home keeps one answer.
    HostCallbacks::onSettingEnd();
    HostCallbacks::onSettingEnd();
    bed.step(2);
    EXPECT_EQ(director.getRunningScene(), cover) << "the pushed scene stays on top";
    EXPECT_EQ(director.getSceneStackSize(), 2);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 1) << "nothing re-tuned under the pushed scene";

    director.popScene();
    // Two frames, so that the pop can bring the home back first and a replacement can follow it.
    bed.step(2);
    EXPECT_EQ(director.getSceneStackSize(), 1) << "one home, no stale one beneath";
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), c.registered);
    // The home survives exactly when the registered kind is its own. Classic with type 2 ends at
    // kind 2 against its own 1, a new object; New with type 2 ends at 2 against 2, the same one.
    EXPECT_EQ(runningHome<engine::Node>() == home, c.registered == kindOf(c.variant));
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 4);

    // Answered once: a later frame changes nothing more.
    engine::Node* now = runningHome<engine::Node>();
    bed.step(2);
    EXPECT_EQ(runningHome<engine::Node>(), now);
    EXPECT_EQ(director.getSceneStackSize(), 1);
  }
}

TEST_F(HomeShellTest, ACoveredHomeIsNotRegisteredAndHearsNoCallback) {
  // The magic home is left out of the loop since the loop counts guide requests; it gets its own
  // check at the end.
  for (Variant variant : {Variant::Classic, Variant::New}) {
    SCOPED_TRACE(nameOf(variant));
    tanvel::testing::AppTestBed& bed = freshBed();
    run(variant);
    const int kind = TanvelSceneManager::activeHomeType();
    EXPECT_NE(kind, TanvelSceneManager::kHomeNone);

    engine::Director::instance().pushScene(engine::Scene::create());
    bed.step(1);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
    // Starting the home has already asked for the guide, so those calls are dropped before
    // counting.
    bed.clearCalls();
    HostCallbacks::onSystemConfigLoaded();
    EXPECT_EQ(bed.calls({"getConfigGuide"}).size(), 0u);

    engine::Director::instance().popScene();
    bed.step(1);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), kind);
    HostCallbacks::onSystemConfigLoaded();
    // The log was not cleared again, so the single request also shows that neither the covered
    // callback nor the return to the top asked for the guide.
    EXPECT_EQ(bed.calls({"getConfigGuide"}).size(), 1u);
  }

  // The magic home takes no guide.
  tanvel::testing::AppTestBed& bed = freshBed();
  run(Variant::Magic);
  HostCallbacks::onSystemConfigLoaded();
  // Here the log is not cleared after the start, so 0 covers the start as well as the callback.
  EXPECT_EQ(bed.calls({"getConfigGuide"}).size(), 0u);
}

TEST_F(HomeShellTest, TheChallengeSummaryOpensOneChallengeHomeFromTheHomeOnTopOnly) {
  engine::Director& director = engine::Director::instance();
  for (Variant variant : {Variant::Classic, Variant::New, Variant::Magic}) {
    SCOPED_TRACE(nameOf(variant));
    tanvel::testing::AppTestBed& bed = freshBed();
    run(variant);
    // A double tap in the host: two summaries in one frame.
    HostCallbacks::onSongChallengeSummary();
    HostCallbacks::onSongChallengeSummary();
    bed.step(2);
    // The home plus one challenge scene; had both summaries been answered, the stack would hold 3.
    EXPECT_EQ(director.getSceneStackSize(), 2);
    EXPECT_NE(runningHome<ChallengeTotalRankScene>(), nullptr);
    director.popScene();
    // The home has to be back on top before the second half, which needs it running.
    bed.step(1);

    // Nor while another scene is about to cover the home.
    engine::Scene* cover = engine::Scene::create();
    // No step follows the push, so the home is still the running scene and can be found below
    // while its cover is already waiting.
    director.pushScene(cover);
    if (variant == Variant::Magic) {
      runningHome<TanvelScene_Magic>()->onSongChallengeSummary(nullptr);
    } else {
      runningHome()->onSongChallengeSummary(nullptr);
    }
    bed.step(2);
    EXPECT_EQ(director.getRunningScene(), cover);
    // Home and cover only: the handler saw the waiting push and added no challenge scene.
    EXPECT_EQ(director.getSceneStackSize(), 2);
  }
}

TEST_F(HomeShellTest, MenuButtonsOpenTheHostPagesWithTheirEvents) {
  struct Case {
    Variant variant;
    int tag;
    std::vector<std::string> calls;
    int registered;  // afterwards
  };
  // Only these calls are compared, in the order made: the page opens first, then its event is
  // reported.
  const std::vector<std::string> pages = {"transToLessonHall", "transToSongLib", "transToShop", "transToSetting",
                                          "setHomePageType", "onUmengEvent"};
  // Tags 500 to 520 mean the same in both homes, but 540 switches and 550 opens the settings in
  // the classic home, the other way round in the new one. setHomePageType takes the host's type
  // and the last column the registry's kind, so type 1 stands beside kind 3 and type 0 beside kind
  // 1.
  const Case cases[] = {
      {Variant::Classic, 500, {"transToLessonHall(0)", "onUmengEvent(\"HomeVideo\", \"\")"}, 1},
      {Variant::Classic, 510, {"transToSongLib()", "onUmengEvent(\"HomeLibrary\", \"\")"}, 1},
      {Variant::Classic, 520, {"transToShop()", "onUmengEvent(\"HomeStore\", \"\")"}, 1},
      {Variant::Classic, 550, {"transToSetting()", "onUmengEvent(\"HomeSetting\", \"\")"}, 1},
      {Variant::Classic, 540, {"setHomePageType(1)"}, 3},
      {Variant::New, 500, {"transToLessonHall(0)", "onUmengEvent(\"HomeVideo\", \"\")"}, 2},
      {Variant::New, 510, {"transToSongLib()", "onUmengEvent(\"HomeLibrary\", \"\")"}, 2},
      {Variant::New, 520, {"transToShop()", "onUmengEvent(\"HomeStore\", \"\")"}, 2},
      {Variant::New, 540, {"transToSetting()", "onUmengEvent(\"HomeSetting\", \"\")"}, 2},
      {Variant::New, 550, {"setHomePageType(0)", "onUmengEvent(\"HomeEnter\", \"\")"}, 1},  // the new classic home
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.variant)) + " button " + std::to_string(c.tag));
    tanvel::testing::AppTestBed& bed = freshBed();
    run(c.variant);
    engine::MenuItem* item = button(c.tag);
    ASSERT_NE(item, nullptr);
    // Drops the calls of the start, whose HomeEnter event would otherwise be counted as the
    // button's.
    bed.clearCalls();
    tap(item);
    EXPECT_EQ(bed.calls(pages), c.calls);
    EXPECT_EQ(TanvelSceneManager::activeHomeType(), c.registered);
  }
}

TEST_F(HomeShellTest, StoreReviewHidesTheShopAndMovesTheButtonsBelowIt) {
  PlatformUtils::getInstance()->setEdgeTB(40);
  struct Case {
    Variant variant;
    bool inReview;
    int tag;
    bool visible;
    engine::Vec2 position;
  };
  // Classic: the column from the bottom edge; new: in the 128 x 560 panel,
  // with steps of 560 / 5.25 or, in review, 560 / 4.25.
  const float open = 560.0f / 5.25f;
  // Hiding the shop leaves one slot fewer, so the step grows from about 106.67 to about 131.76.
  const float review = 560.0f / 4.25f;
  // In the classic column each button above the shop drops by one step of 104: 540 from 376 to
  // 272, 550 from 480 to 376. In the new panel the next button takes the shop's 1.55 slot: 500
  // goes from 560 - 2.55 * 106.67 = 288 to 560 - 1.55 * 131.76, about 355.8. The hidden shop keeps
  // its own position, shared with the button that moved in.
  const Case cases[] = {
      {Variant::Classic, false, 520, true, {8, 272}},   {Variant::Classic, false, 540, true, {0, 376}},
      {Variant::Classic, false, 550, true, {0, 480}},   {Variant::Classic, true, 520, false, {8, 272}},
      {Variant::Classic, true, 540, true, {0, 272}},    {Variant::Classic, true, 550, true, {0, 376}},
      {Variant::New, false, 520, true, {69, 560 - 1.55f * open}},
      {Variant::New, false, 500, true, {69, 560 - 2.55f * open}},
      {Variant::New, false, 550, true, {128, 560 - 4.55f * open}},
      {Variant::New, true, 520, false, {69, 560 - 1.55f * review}},
      {Variant::New, true, 500, true, {69, 560 - 1.55f * review}},
      {Variant::New, true, 540, true, {69, 560 - 2.55f * review}},
      {Variant::New, true, 550, true, {128, 560 - 3.55f * review}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.variant)) + (c.inReview ? " in review, " : ", ") + std::to_string(c.tag));
    tanvel::testing::AppTestBed& bed = freshBed();
    // The inset has to be in place before run() lays out the menu, since the expected heights
    // depend on it.
    PlatformUtils::getInstance()->setEdgeTB(40);
    bed.hostSays("getIsInReview", engine::JniArg(c.inReview));
    run(c.variant);
    engine::MenuItem* item = button(c.tag);
    // A hidden shop button is still in the menu, so the lookup succeeds in review too.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isVisible(), c.visible);
    // Compared with a tolerance, because steps such as 560 / 5.25 have no exact float value.
    EXPECT_NEAR(item->getPositionX(), c.position.x, 1e-3);
    EXPECT_NEAR(item->getPositionY(), c.position.y, 1e-3);
  }
}

TEST_F(HomeShellTest, ASecondBackPressWithinTwoWholeSecondsClosesTheApp) {
  // 22:13:20.000 and on, in milliseconds after it.
  constexpr int64_t kStart = engine::WallClock::kTestStartMillis;
  struct Case {
    std::vector<int64_t> pressesAfterMs;
    std::vector<std::string> calls;
  };
  const std::string toast = "showToast(\"再次点击返回键退出\")";
  // Both times are cut to whole seconds before they are subtracted. 0.900 and 2.100 give 2 - 0 = 2
  // and close the app, and so do 0 and 2.999, while 0.999 and 3.000 give 3 - 0 = 3 and show the
  // toast again. In the last row the press at 2.900 closes once more; had the close cleared the
  // stored press, it would show a toast.
  const Case cases[] = {
      {{900, 2100}, {toast, "appClose()"}},
      {{900, 3000}, {toast, toast}},
      {{0, 2999}, {toast, "appClose()"}},
      {{999, 3000}, {toast, toast}},  // 2.001 s apart, but three whole seconds
      {{900, 2100, 2900}, {toast, "appClose()", "appClose()"}},  // closing keeps the first press
  };
  for (Variant variant : {Variant::Classic, Variant::New}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(nameOf(variant)) + " after " + std::to_string(c.pressesAfterMs.back()));
      tanvel::testing::AppTestBed& bed = freshBed();
      run(variant);
      bed.clearCalls();
      for (int64_t after : c.pressesAfterMs) {
        // The clock is set before each press, so the gap depends on these values alone and not on
        // how long the test runs.
        engine::WallClock::instance().setManual(kStart + after);
        bed.harness.backKey();
      }
      // Another key is not the back key.
      engine::Director::instance().getView().keyReleased(4);
      // Compared after the other key as well, so a reaction to it would appear as an extra toast
      // or close.
      EXPECT_EQ(bed.calls({"showToast", "appClose"}), c.calls);
    }
  }
}

}  // namespace
