// The road of a chosen song from the host's callback to the next scene, frame
// by frame, on the scripted host with the fake HTTP transport: the loading
// box, the MusicXML download, the wait for the technique samples, the check
// of the file, and the scene that opens; and the failure paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/HostCallbacks.h"
#include "app/LoadingLayer2.h"
#include "app/ServiceSettings.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/FakeHttpTransport.h"
#include "home/TanvelHomeShell.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"
#include "tests/app/AppTestBed.h"
#include "tests/home/HomeTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::FakeHttpTransport;

const std::string kScore = std::string(TANVEL_TEST_FIXTURES) + "/musicxml/single_staff.xml";  // 9 notes and rests
constexpr const char* kEmptyScore =
    "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
    "<part id=\"P1\"><measure number=\"1\"/></part></score-partwise>";

SongLibPick libraryPick(const std::string& audio, const std::string& name, int64_t courseId = 0,
                        const std::string& segment = "", int challenge = 0) {
  SongLibPick pick;
  pick.idSong = 42;
  pick.digitalAudio = audio;
  pick.puId = 7;
  pick.boutiqueCourseId = courseId;
  pick.favorite = 1;
  pick.name = name;
  pick.subName = "sub";
  pick.videoLink = "http://video";
  pick.segment = segment;
  pick.versionCode = 3;
  pick.challenge = challenge;
  pick.difficulty = challenge ? 5 : 0;
  return pick;
}

class HomeSongHandOverTest : public ::testing::Test {
 protected:
  HomeSongHandOverTest() : fake_(*FakeHttpTransport::installed()) {
    ChallengeManager::resetForTests();
    bed_.hostSays("getAdTipsLoading", engine::JniArg("小贴士"));
    samples(100);
  }
  ~HomeSongHandOverTest() override { ChallengeManager::resetForTests(); }

  // A classic (or new) home as the running scene, registered, on a fresh stack.
  TanvelHomeShell* runHome(bool classic = true) {
    engine::Director::instance().purge();
    home_ = classic ? static_cast<TanvelHomeShell*>(tanvel::testing::runHome<TanvelScene_iPhone>(bed_))
                    : tanvel::testing::runHome<TanvelScene_New>(bed_);
    return home_;
  }
  void samples(int percent) { bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(percent)); }
  LoadingLayer2* box() const {
    return dynamic_cast<LoadingLayer2*>(home_->getChildByTag(TanvelHomeShell::kLoadingBoxTag));
  }
  template <class T>
  static T* top() {
    return tanvel::testing::runningHome<T>();
  }
  std::string written(const std::string& name) const { return bed_.harness.writablePath() + name; }
  // The score view's back key opens its exit dialog; its confirm leaves.
  static void leaveScoreView() {
    if (auto* staff = top<TanvelStaffScene>()) staff->onExitConfirm();
  }
  void cache(const std::string& name, const std::string& body) {
    engine::Files::instance().writeStringToFile(body, written(name));
  }
  std::string scoreText() const { return engine::Files::instance().getStringFromFile(kScore); }
  std::vector<std::string> toastsAndNotices() const {
    return bed_.calls({"showToast", "onSongLibPlayEnd", "onBoutiqueCourseEnd"});
  }

  tanvel::testing::AppTestBed bed_;
  FakeHttpTransport& fake_;
  TanvelHomeShell* home_ = nullptr;
};

TEST_F(HomeSongHandOverTest, ALibrarySongDownloadsWaitsForTheSamplesAndOpensTheScoreView) {
  runHome();
  samples(40);
  HostCallbacks::onSongLibSelected(libraryPick("9001", "渔舟唱晚"));

  // At once: the box with the host's hint, the download, the home as listener.
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->getLocalZOrder(), 4001);
  EXPECT_EQ(box()->getTitle()->getString(), "歌曲加载中\n请稍候...");
  ASSERT_EQ(fake_.requestCount(), 1u);
  EXPECT_EQ(fake_.request(0).url, ServiceSettings::baseAddress() + "/attachment?id=9001");
  EXPECT_EQ(home_->getXmlFileName(), "tanvel_9001.xml");
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), home_);

  // The file arrives; the samples are not loaded yet, so the box counts.
  fake_.respond(0, 200, scoreText());
  bed_.step(1);
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  EXPECT_EQ(home_->getXmlPath(), "tanvel_9001.xml");
  bed_.step(1);
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 40%");
  samples(99);
  bed_.step(1);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 99%");
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);

  // Loaded: the box goes and the score view opens with the chosen song.
  samples(100);
  bed_.step(1);
  EXPECT_EQ(box(), nullptr);
  auto* staff = top<TanvelStaffScene>();
  ASSERT_NE(staff, nullptr);
  const CategorySong& song = *staff->getSong();
  EXPECT_EQ(song.name, "渔舟唱晚");
  EXPECT_EQ(song.digital_audio, "9001");
  EXPECT_EQ(song.video_link, "http://video");
  EXPECT_EQ(song.pu_id, "7");
  EXPECT_EQ(song.idSong, "42");
  EXPECT_EQ(song.boutiqueCourseId, "0");
  EXPECT_EQ(std::vector<int>({song.favorite, song.version_code, song.challenge, song.difficulty}),
            std::vector<int>({1, 3, 0, 0}));
  // The reader holds the chosen song for the view.
  EXPECT_EQ(MusicXMLParser::getInstance()->notes.size(), 9);
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  EXPECT_TRUE(toastsAndNotices().empty());

  // Back from the score view: the home shows and takes callbacks again.
  leaveScoreView();
  bed_.step(1);
  EXPECT_EQ(top<TanvelHomeShell>(), home_);
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeClassic);
  EXPECT_EQ(toastsAndNotices(), std::vector<std::string>{"onSongLibPlayEnd()"});
}

TEST_F(HomeSongHandOverTest, TheHostDefaultOrTheSongsMarkerChoosesPracticeAndTheCourseChoosesFrom) {
  struct Case {
    const char* songConfDefault;
    const char* segment;
    int64_t courseId;
    bool practice;
    int from;
  };
  const Case cases[] = {
      {"segment", "", 0, true, 0},
      {"segment", "", 15, true, 1},
      {"", "__private_score_segment__", 15, true, 1},
      {"", "__private_score_segment__ ", 0, false, 0},  // one blank too many
      {"Segment", "", 0, false, 0},
      {"", "", 15, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.songConfDefault) + " / " + c.segment + " / " + std::to_string(c.courseId));
    runHome();
    bed_.hostSays("getSongConfDefault", engine::JniArg(c.songConfDefault));
    cache("tanvel_5.xml", scoreText());  // a cached file is reported at once
    HostCallbacks::onSongLibSelected(libraryPick("5", "song", c.courseId, c.segment));
    bed_.step(1);  // samples loaded already: the song opens on the first frame
    if (c.practice) {
      auto* practice = top<TanvelPlayPracticeScene>();
      ASSERT_NE(practice, nullptr);
      EXPECT_EQ(practice->getFrom(), c.from);
      EXPECT_EQ(practice->getXmlPath(), "tanvel_5.xml");
      EXPECT_EQ(practice->getNoteCount(), 9);
    } else {
      EXPECT_NE(top<TanvelStaffScene>(), nullptr);
    }
    EXPECT_EQ(fake_.requestCount(), 0u);
  }
  EXPECT_EQ(TanvelHomeShell::practiceFrom("0"), 0);
  EXPECT_EQ(TanvelHomeShell::practiceFrom("15"), 1);
}

TEST_F(HomeSongHandOverTest, AFailedDownloadOrAnUnreadableFileToastsRemovesTheBoxAndTellsTheHost) {
  struct Case {
    const char* what;
    long status;
    const char* body;
    int64_t courseId;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"not found", 404, "", 0, {"showToast(\"歌曲加载失败\")", "onSongLibPlayEnd()"}},
      {"not found, course", 404, "", 15, {"showToast(\"歌曲加载失败\")", "onBoutiqueCourseEnd()"}},
      {"not XML", 200, "<html>oops", 0, {"showToast(\"歌曲加载失败，请尝试其他曲目\")", "onSongLibPlayEnd()"}},
      {"no notes", 200, kEmptyScore, 15, {"showToast(\"歌曲加载失败，请尝试其他曲目\")", "onBoutiqueCourseEnd()"}},
  };
  runHome();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bed_.clearCalls();
    HostCallbacks::onSongLibSelected(libraryPick("77", "song", c.courseId));
    fake_.respond(fake_.requestCount() - 1, c.status, c.body);
    bed_.step(2);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
    EXPECT_EQ(toastsAndNotices(), c.seen);
    EXPECT_FALSE(fs::exists(written("tanvel_77.xml")));  // the next try downloads again
    EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  }
}

TEST_F(HomeSongHandOverTest, AnUnsafeAudioIdTakesTheFailurePathWithoutNetworkOrDisk) {
  runHome();
  fs::create_directory(written("sub"));
  cache("sub/tanvel_x.xml", scoreText());
  const std::vector<std::string> ids = {"../sub/x", "a/b", "a\\b", "", std::string("x\0y", 3), "1&x=y", "1?x",
                                        "\xC3\xA9", std::string(300, '7')};
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    bed_.clearCalls();
    HostCallbacks::onSongLibSelected(libraryPick(id, "song"));
    EXPECT_EQ(toastsAndNotices(), (std::vector<std::string>{"showToast(\"歌曲加载失败\")", "onSongLibPlayEnd()"}));
    EXPECT_EQ(box(), nullptr);
  }
  bed_.step(2);
  EXPECT_EQ(fake_.requestCount(), 0u);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  EXPECT_TRUE(fs::exists(written("sub/tanvel_x.xml")));
}

TEST_F(HomeSongHandOverTest, TheLatestSelectionWins) {
  runHome();
  HostCallbacks::onSongLibSelected(libraryPick("1", "A"));
  HostCallbacks::onSongLibSelected(libraryPick("2", "B"));
  ASSERT_EQ(fake_.requestCount(), 2u);
  int boxes = 0;
  for (engine::Node* child : home_->getChildren()) boxes += child->getTag() == TanvelHomeShell::kLoadingBoxTag;
  EXPECT_EQ(boxes, 1);
  fake_.respond(0, 200, scoreText());  // A's file: not what B asked for
  bed_.step(3);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  EXPECT_NE(box(), nullptr);
  fake_.respond(1, 200, scoreText());
  bed_.step(2);
  auto* staff = top<TanvelStaffScene>();
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(staff->getSong()->name, "B");
  EXPECT_EQ(staff->getSong()->digital_audio, "2");
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 2);

  // A file already waiting for the samples gives way to a newer selection.
  leaveScoreView();
  bed_.step(1);
  samples(50);
  cache("tanvel_3.xml", scoreText());
  HostCallbacks::onSongLibSelected(libraryPick("3", "C"));
  bed_.step(1);
  HostCallbacks::onSongLibSelected(libraryPick("4", "D"));
  samples(100);
  bed_.step(3);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  fake_.respond(fake_.requestCount() - 1, 200, scoreText());
  bed_.step(2);
  ASSERT_NE(top<TanvelStaffScene>(), nullptr);
  EXPECT_EQ(top<TanvelStaffScene>()->getSong()->name, "D");
}

TEST_F(HomeSongHandOverTest, ADownloadEndingUnderTheChallengeHomeOpensTheSongOnReturn) {
  runHome(false);
  HostCallbacks::onSongLibSelected(libraryPick("9", "song"));
  HostCallbacks::onSongChallengeSummary();
  bed_.step(1);
  ASSERT_NE(top<ChallengeTotalRankScene>(), nullptr);
  fake_.respond(0, 200, scoreText());
  bed_.step(3);
  EXPECT_NE(top<ChallengeTotalRankScene>(), nullptr);

  top<ChallengeTotalRankScene>()->onBack();  // its back button; the home's wait resumes
  bed_.step(3);
  ASSERT_NE(top<TanvelStaffScene>(), nullptr);
  EXPECT_EQ(bed_.calls({"onSongChallengeSummaryEnd"}), std::vector<std::string>{"onSongChallengeSummaryEnd()"});
}

TEST_F(HomeSongHandOverTest, AHomeReturningWhileItsDownloadIsOwedAsksForItAgain) {
  // The challenge home covers the home; a scene opened from it takes the
  // attachment engine for its own download and clears it when it ends.
  const auto coverAndLoseTheDelegate = [this] {
    HostCallbacks::onSongChallengeSummary();
    bed_.step(1);
    ASSERT_NE(top<ChallengeTotalRankScene>(), nullptr);
    AttachmentEngine::getInstance()->setDelegate(nullptr);
  };

  // The file arrives while nobody listens: on return it is found at once.
  runHome();
  HostCallbacks::onSongLibSelected(libraryPick("9", "A"));
  coverAndLoseTheDelegate();
  fake_.respond(0, 200, scoreText());
  bed_.step(3);
  top<ChallengeTotalRankScene>()->onBack();  // the challenge home's back button
  bed_.step(3);
  EXPECT_EQ(fake_.requestCount(), 1u) << "a cached file is not fetched again";
  ASSERT_NE(top<TanvelStaffScene>(), nullptr);
  EXPECT_EQ(top<TanvelStaffScene>()->getSong()->name, "A");

  // Still on its way at the return: asked for again, and opened when it comes.
  runHome(false);
  HostCallbacks::onSongLibSelected(libraryPick("10", "B"));
  coverAndLoseTheDelegate();
  top<ChallengeTotalRankScene>()->onBack();  // the challenge home's back button
  bed_.step(2);
  ASSERT_EQ(fake_.requestCount(), 3u);
  EXPECT_EQ(fake_.request(2).url, fake_.request(1).url);
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), home_);
  fake_.respond(2, 200, scoreText());
  bed_.step(3);
  ASSERT_NE(top<TanvelStaffScene>(), nullptr);
  EXPECT_EQ(top<TanvelStaffScene>()->getSong()->name, "B");
  EXPECT_FALSE(home_->isAwaitingAttachment());
}

TEST_F(HomeSongHandOverTest, AHomeReplacedDuringADownloadIsNotCalledAfterwards) {
  runHome();
  HostCallbacks::onSongLibSelected(libraryPick("9", "song"));
  engine::Director::instance().replaceScene(TanvelScene_New::createScene());
  bed_.step(2);  // the classic home is gone
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  fake_.respond(0, 200, scoreText());
  bed_.step(3);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  EXPECT_TRUE(toastsAndNotices().empty());
}

TEST_F(HomeSongHandOverTest, TheHostsSampleWaitSharesTheBoxAndEndsWithAToast) {
  runHome();
  samples(30);
  HostCallbacks::showSkillLoading();
  ASSERT_NE(box(), nullptr);
  LoadingLayer2* first = box();
  bed_.step(1);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 30%");
  HostCallbacks::showSkillLoading();  // a box is up: nothing changes
  EXPECT_EQ(box(), first);

  samples(100);
  bed_.step(1);
  EXPECT_EQ(box(), nullptr);
  EXPECT_EQ(bed_.calls({"showToast"}), std::vector<std::string>{"showToast(\"高级技法加载完成，请尽情演奏吧~\")"});

  // While a song's box is up the host's wait is not started.
  bed_.clearCalls();
  HostCallbacks::onSongLibSelected(libraryPick("9", "song"));
  LoadingLayer2* songBox = box();
  HostCallbacks::showSkillLoading();
  bed_.step(2);
  EXPECT_EQ(box(), songBox);
  EXPECT_TRUE(bed_.calls({"showToast"}).empty());
}

TEST_F(HomeSongHandOverTest, TheGuideSongOpensUnderTheGuidesTitleAndNeverAsAChallenge) {
  bed_.hostSays("getConfigGuide",
                engine::JniArg(R"({"music":{"title":"新手引导","detail":"d","img_url":"i","v_m3u8":"v"},)"
                               R"("song":{"id":"88","name":"茉莉花","digital_audio":"6001","pu_id":"31"},)"
                               R"("courseId":"4"})"));
  runHome();
  cache("tanvel_6001.xml", scoreText());
  HostCallbacks::onSongLibSelected(libraryPick("404", "challenge song", 0, "", 1));
  fake_.respond(0, 404, "");
  bed_.step(1);

  HostCallbacks::onVideoGuideComplete();
  const SongSelection& s = home_->getSongSelection();
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.idSong, 0);
  EXPECT_EQ(s.digital_audio, "6001");
  EXPECT_EQ(s.pu_id, 31);
  EXPECT_EQ(s.boutiqueCourseId, 0);
  EXPECT_EQ(s.favorite, 0);
  EXPECT_EQ(s.name, "新手引导");
  EXPECT_EQ(s.sub_name + s.video_link + s.segment + s.grouping_tags, "");
  EXPECT_EQ(s.challenge, 0);
  EXPECT_EQ(s.difficulty, 0);
  EXPECT_EQ(s.version_code, 3);  // kept

  bed_.step(2);
  auto* staff = top<TanvelStaffScene>();
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(staff->getSong()->name, "新手引导");
  EXPECT_EQ(staff->getSong()->challenge, 0);
}

}  // namespace
