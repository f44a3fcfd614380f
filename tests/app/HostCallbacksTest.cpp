// The host's callbacks as their plain C++ targets: what the song-selection
// callbacks write into the selection of each kind of home, and where each
// callback goes (or does not go) by the kind of home registered.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/LoadingLayer2.h"
#include "app/ServiceSettings.h"
#include "app/SongSelection.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCentre.h"
#include "engine/testing/FakeHttpTransport.h"
#include "home/TanvelHomeShell.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/TanvelScene_Magic.h"
#include "tests/app/AppTestBed.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using engine::testing::FakeHttpTransport;

// The traces print these as numbers: 0 for Classic, 1 for New, 2 for Magic.
enum class Home { Classic, New, Magic };

// Every argument its own value, so a field filled from the wrong one shows.
SongPartPick partPick() {
  // The ids lie above 4294967296, so passing one through 32 bits would show: 5000000001 would
  // become 705032705.
  SongPartPick p;
  p.mode = 2;
  p.part = 5000000001;
  p.partText1 = "一";
  p.partText2 = "二";
  p.partText3 = "三";
  p.digitalAudio = "7101";
  p.puId = 5000000002;
  p.boutiqueCourseId = 5000000003;
  p.name = "名";
  p.segment = "seg";
  p.versionCode = 11;
  return p;
}

// The ids and texts differ from those of partPick(), so a value left over from the other callback
// cannot pass for a fresh one. The unused members get values too, which would show up if one were
// written into a checked field.
SongLibPick libPick() {
  SongLibPick p;
  p.idSong = 6000000001;
  p.digitalAudio = "7202";
  p.puId = 6000000002;
  p.boutiqueCourseId = 6000000003;
  p.unusedFloat = 9.5f;
  p.favorite = 1;
  p.unused1 = 91;
  p.unused2 = 92;
  p.unused3 = 93;
  p.unused4 = 94;
  p.name = "渔舟唱晚";
  p.subName = "古曲";
  p.videoLink = "http://video";
  p.segment = "__private_score_segment__";
  p.unusedText = "unread";
  p.groupingTags = "tags";
  p.versionCode = 12;
  p.challenge = 1;
  p.difficulty = 4;
  return p;
}

class HostCallbacksTest : public ::testing::Test {
 protected:
  // bed_ is declared before fake_, so its harness is running when the installed transport is
  // looked up.
  HostCallbacksTest() : fake_(*FakeHttpTransport::installed()) { ChallengeManager::resetForTests(); }
  ~HostCallbacksTest() override { ChallengeManager::resetForTests(); }

  // The home of that kind as the running scene, on a fresh stack.
  engine::Layer* show(Home kind) {
    // Without the purge, homes from earlier rounds would stay on the stack, and the stack size
    // checked at the end of the second test would be wrong.
    engine::Director::instance().purge();
    if (kind == Home::Classic) return tanvel::testing::runHome<TanvelScene_iPhone>(bed_);
    if (kind == Home::New) return tanvel::testing::runHome<TanvelScene_New>(bed_);
    return tanvel::testing::runHome<TanvelScene_Magic>(bed_);
  }
  // The casts are unchecked, so kind must be the one that show() was given for this layer. The
  // reference points into the home and is valid only as long as that home lives.
  static SongSelection& selectionOf(Home kind, engine::Layer* home) {
    return kind == Home::Magic ? static_cast<TanvelScene_Magic*>(home)->getSongSelection()
                               : static_cast<TanvelHomeShell*>(home)->getSongSelection();
  }
  // The attachment URLs asked for since the test began.
  std::vector<std::string> downloads() const {
    std::vector<std::string> urls;
    for (size_t i = 0; i < fake_.requestCount(); ++i) urls.push_back(fake_.request(i).url);
    return urls;
  }
  static std::string attachment(const std::string& id) { return ServiceSettings::baseAddress() + "/attachment?id=" + id; }

  tanvel::testing::AppTestBed bed_;
  FakeHttpTransport& fake_;
};

TEST_F(HostCallbacksTest, TheSelectionCallbacksFillTheSelectionOfEveryKindOfHomeAndFetchTheSong) {
  for (Home kind : {Home::Classic, Home::New, Home::Magic}) {
    SCOPED_TRACE(static_cast<int>(kind));
    engine::Layer* home = show(kind);
    // The fake keeps its requests across the three homes, so the downloads of this round are found
    // relative to this count.
    const size_t before = fake_.requestCount();

    HostCallbacks::onSongLibSelected(libPick());
    // Held by reference, so the checks after the second callback read the updated selection
    // without fetching it again.
    const SongSelection& s = selectionOf(kind, home);
    // libPick() sets neither mode nor part, so the expected 1 and 0 must come from the callback.
    // Comparing whole vectors prints all the values at once when one is wrong.
    EXPECT_EQ(std::vector<int64_t>({s.mode, s.part, s.idSong, s.pu_id, s.boutiqueCourseId}),
              std::vector<int64_t>({1, 0, 6000000001, 6000000002, 6000000003}));
    EXPECT_EQ(std::vector<int>({s.favorite, s.version_code, s.challenge, s.difficulty}),
              std::vector<int>({1, 12, 1, 4}));
    EXPECT_EQ(std::vector<std::string>({s.partText1, s.partText2, s.partText3, s.digital_audio, s.name, s.sub_name,
                                        s.video_link, s.segment, s.grouping_tags}),
              std::vector<std::string>({"", "", "", "7202", "渔舟唱晚", "古曲", "http://video",
                                        "__private_score_segment__", "tags"}));

    // A part picked after a challenge song is not a challenge.
    HostCallbacks::onSongPartSelected(partPick());
    // Values that a part pick does not carry must be cleared, not kept from the song before:
    // idSong goes from 6000000001 to 0, favorite from 1 to 0 and difficulty from 4 to 0. The same
    // goes for the sub-name, video link and tags below.
    EXPECT_EQ(std::vector<int64_t>({s.mode, s.part, s.idSong, s.pu_id, s.boutiqueCourseId}),
              std::vector<int64_t>({2, 5000000001, 0, 5000000002, 5000000003}));
    EXPECT_EQ(std::vector<int>({s.favorite, s.version_code, s.challenge, s.difficulty}),
              std::vector<int>({0, 11, 0, 0}));
    EXPECT_EQ(std::vector<std::string>({s.partText1, s.partText2, s.partText3, s.digital_audio, s.name, s.sub_name,
                                        s.video_link, s.segment, s.grouping_tags}),
              std::vector<std::string>({"一", "二", "三", "7101", "名", "", "", "seg", ""}));

    // Each selection set the home's own download going.
    const std::vector<std::string> urls = downloads();
    // Exactly two downloads are allowed, one per callback in call order, each with the digital
    // audio value as its id.
    ASSERT_EQ(urls.size(), before + 2);
    EXPECT_EQ(urls[before], attachment("7202"));
    EXPECT_EQ(urls[before + 1], attachment("7101"));
  }
}

TEST_F(HostCallbacksTest, CallbacksAimedAtAHomeReachOnlyTheKindsThatTakeThem) {
  struct Case {
    const char* callback;
    std::function<void()> call;
    // What each kind of home shows afterwards: a loading box, a download, the challenge home.
    const char* classic;
    const char* magic;
  };
  // The first expectation holds for Classic and New alike, the second for Magic alone. The words
  // must stand in the order in which seen() adds them.
  const Case cases[] = {
      {"showSkillLoading", [] { HostCallbacks::showSkillLoading(); }, "box", "nothing"},
      {"onVideoGuideComplete", [] { HostCallbacks::onVideoGuideComplete(); }, "box download", "nothing"},
      {"onSongChallengeSummary", [] { HostCallbacks::onSongChallengeSummary(); }, "challenge home",
       "challenge home"},
      {"onSystemConfigLoaded", [] { HostCallbacks::onSystemConfigLoaded(); }, "guide read", "nothing"},
  };
  // A guide is only read once the host has its configuration.
  bed_.hostSays("getConfigGuide",
                engine::JniArg(R"({"music":{"title":"t"},"song":{"digital_audio":"6001"},"courseId":"1"})"));
  // Counts the reads since the test began, as the call log is never cleared here; callers compare
  // it with an earlier count.
  auto guideReads = [this] { return bed_.calls({"getConfigGuide"}).size(); };
  // Describes the effects as words in a fixed order, each with a trailing space, and cuts the last
  // one off: "box download " becomes "box download". No effect at all gives "nothing", so an
  // unwanted extra effect fails a row just as a missing one does.
  auto seen = [&](engine::Layer* home, size_t requestsBefore, size_t guideReadsBefore) {
    std::string what;
    // The cast checks the type as well as the tag, and a missing child gives null, which adds no
    // word.
    if (dynamic_cast<LoadingLayer2*>(home->getChildByTag(TanvelHomeShell::kLoadingBoxTag))) what += "box ";
    if (fake_.requestCount() > requestsBefore) what += "download ";
    if (guideReads() > guideReadsBefore) what += "guide read ";
    if (tanvel::testing::runningHome<ChallengeTotalRankScene>()) what += "challenge home ";
    return what.empty() ? std::string("nothing") : what.substr(0, what.size() - 1);
  };
  for (const Case& c : cases) {
    for (Home kind : {Home::Classic, Home::New, Home::Magic}) {
      SCOPED_TRACE(std::string(c.callback) + " on home " + std::to_string(static_cast<int>(kind)));
      engine::Layer* home = show(kind);
      // Both counts are taken after the home is shown, so whatever it does while starting is not
      // credited to the callback.
      const size_t before = fake_.requestCount();
      const size_t readsBefore = guideReads();
      c.call();
      // A frame runs before looking, so a scene change requested by the callback has had its
      // chance to take effect.
      bed_.step(1);
      EXPECT_EQ(seen(home, before, readsBefore), kind == Home::Magic ? c.magic : c.classic);
    }
  }

  // With no home registered (a pushed scene on top) nothing happens at all.
  show(Home::Classic);
  engine::Director::instance().pushScene(engine::Scene::create());
  bed_.step(1);
  // An assertion and not an expectation, since the calls below would prove nothing if a home were
  // still registered.
  ASSERT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  const size_t before = fake_.requestCount();
  HostCallbacks::onSongLibSelected(libPick());
  HostCallbacks::onSongPartSelected(partPick());
  HostCallbacks::showSkillLoading();
  HostCallbacks::onVideoGuideComplete();
  HostCallbacks::onSongChallengeSummary();
  bed_.step(1);
  EXPECT_EQ(fake_.requestCount(), before);
  // The two are the classic home and the plain scene above it; a challenge home pushed on top
  // would make three.
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 2);
}

TEST_F(HostCallbacksTest, NoticesArePostedWhetherOrNotAHomeIsRegistered) {
  engine::Layer* listener = engine::Layer::create();
  std::vector<std::string> heard;
  for (const char* name : {"onSettingTanvelEnd", "onShareSuccess", "onShareFail"}) {
    // The name is captured by value because the loop variable is gone when the notice arrives,
    // while heard is shared by all three observers. A "+" marks a notice that carries an object,
    // so the bare names expected below also prove that none did.
    engine::NotificationCentre::instance().addObserver(
        listener, [&heard, name](engine::Ref* object) { heard.push_back(std::string(name) + (object ? "+" : "")); },
        name);
  }
  ASSERT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  HostCallbacks::onSettingEnd();
  HostCallbacks::onShareSuccess();
  HostCallbacks::onShareFail();
  // No frame has run since the calls, so the observers were called inside them, in the same order.
  EXPECT_EQ(heard, (std::vector<std::string>{"onSettingTanvelEnd", "onShareSuccess", "onShareFail"}));
  // The centre outlives this test, and the observers refer to the local heard, so they must go
  // before it does.
  engine::NotificationCentre::instance().removeAllObservers(listener);
}

}  // namespace
