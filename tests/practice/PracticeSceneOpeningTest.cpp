// How a song reaches the play scene (a home's path, the staff scene's empty
// path, a song id looked up with the service), the song-record and favourite
// requests, and leaving: frame by frame on the scripted host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "challenge/ChallengeManager.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayer.h"
#include "practice/SongDetailLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "tests/practice/PracticeSceneSupport.h"

namespace {

using tanvel::testing::PracticeSceneTest;
using Scene = TanvelPlayPracticeScene;

// The numeric fields come as text here, so the test that opens by id also covers their conversion:
// favorite "1" must arrive in the song as the int 1 and version_code "3" as 3.
constexpr const char* kSongRecord =
    R"({"errorCode":0,"song":{"name":"江上晨曲","digital_audio":"9001","video_link":"","segment":"",)"
    R"("pu_id":"7","id":"42","favorite":"1","version_code":"3","difficulty":"2"}})";

// Adds the route by song id to the shared fixture. Here the opening depends on answers the test
// gives, so nothing moves past the look-up until a test calls answer() or fail() with what
// lookUp() returns.
class PracticeSceneOpeningTest : public PracticeSceneTest {
 protected:
  // The scene opened by id as the challenge home opens it, its look-up sent.
  Scene* openById(int songId = 42) { return push(Scene::createScene(songId, Scene::kFromChallenge)); }
  // The earliest look-up since the last clearCalls(). at(0) throws when none was sent, so a
  // missing request fails the test at once instead of yielding a bad call to answer.
  engine::ScriptedJniHost::Call lookUp() const { return sent("startGetRequest", Scene::kTagSongInit).at(0); }
};

// With a path given, the song file is already on disk and the samples count as loaded, so one
// frame is enough to reach the selector. No loading box may be left over.
TEST_F(PracticeSceneOpeningTest, AHomesSongIsReadAndTheSelectorsTurnComes) {
  Scene* scene = openWithPath(Scene::kFromCourse);
  EXPECT_EQ(scene->getFrom(), Scene::kFromCourse);
  EXPECT_EQ(scene->getPlayMode(), ModePlayPractice);
  EXPECT_EQ(scene->getParagraphCount(), 3);  // two segments and the whole song
  EXPECT_EQ(scene->getNoteCount(), 32);      // 16 notes, 16 rests
  EXPECT_EQ(box(), nullptr);
  // The player and the strings report to the scene through these delegates. If either were unset,
  // a run would start but its hints and judgements would go nowhere.
  EXPECT_EQ(StavePlayer::getInstance()->getDelegate(), scene);
  ASSERT_NE(scene->getStrings(), nullptr);
  EXPECT_EQ(scene->getStrings()->getTag(), Scene::kStringsTag);
  EXPECT_EQ(scene->getStrings()->getDelegate(), scene);
  ASSERT_NE(scene->getPauseButton(), nullptr);
  EXPECT_FALSE(scene->getPauseButton()->isVisible());
  // Logged out: no refresh of the song record.
  EXPECT_TRUE(sent("startGetRequest", Scene::kTagSong).empty());
}

TEST_F(PracticeSceneOpeningTest, TheStaffScenesEmptyPathPlaysTheSongTheReaderHolds) {
  cacheSong("held.xml");
  // The song has to be in the shared reader before the scene is made, because the scene is given
  // no file of its own to read.
  ASSERT_TRUE(MusicXMLParser::getInstance()->parseNotesFromMusicXML("held.xml", 1));
  CategorySong* song = tanvel::testing::makePracticeSong();
  Scene* scene = push(Scene::createScene(song, "", Scene::kFromStaff));
  song->release();
  EXPECT_EQ(scene->getParagraphCount(), 3);
  EXPECT_EQ(box(), nullptr);
  EXPECT_TRUE(toasts().empty());
  // The plain scene the fixture runs at the bottom, plus this one. A scene that had failed to open
  // would have popped itself and left 1.
  EXPECT_EQ(stack(), 2);
}

// Walks the whole chain: look-up, record, download, file, sample wait, song page. Each stage is
// held by withholding its answer, so what the scene shows in between can be checked.
TEST_F(PracticeSceneOpeningTest, ASongIdIsLookedUpDownloadedAndOpensOnceTheSamplesAreLoaded) {
  bed_.hostSays("getAdTipsLoading", engine::JniArg("小贴士"));
  // Anything under 100 keeps the scene waiting for the samples after the file has arrived; the
  // test raises it to 100 further down to let the opening finish.
  bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(99));
  Scene* scene = openById();
  ASSERT_NE(box(), nullptr);
  const auto request = lookUp();
  // Argument 1 of the host call is the address; argument 2 is the tag that sent() selects by.
  EXPECT_EQ(request.args.at(1).asText(), ServiceSettings::baseAddress() + "/song?id=42");

  // A flagged answer is not the one: the scene goes on waiting.
  answer(request, kSongRecord, true);
  // Look-ups go through the host, while attachments go through the fake HTTP transport, so zero
  // here means that no download has begun.
  EXPECT_EQ(fake_.requestCount(), 0u);
  ASSERT_NE(box(), nullptr);

  // The same request is answered a second time, now without the flag. This works only if the
  // flagged answer did not use the request up.
  answer(request, kSongRecord);
  ASSERT_EQ(fake_.requestCount(), 1u);
  EXPECT_EQ(fake_.request(0).url, ServiceSettings::baseAddress() + "/attachment?id=9001");
  EXPECT_EQ(scene->getAttachmentName(), "tanvel_9001.xml");
  // The engine is shared, so the scene registers itself for the length of the download and must be
  // gone from it afterwards, as checked once the file has arrived.
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), scene);
  const CategorySong& song = *scene->getSong();
  EXPECT_EQ(song.name, "江上晨曲");
  EXPECT_EQ(song.idSong, "42");
  EXPECT_EQ(song.boutiqueCourseId, "0");
  // challenge is not in the record, yet must be 1: a song opened by id from the challenge home
  // becomes a challenge song. The other three are the record's "1", "3" and "2" as numbers.
  EXPECT_EQ(std::vector<int>({song.favorite, song.version_code, song.challenge, song.difficulty}),
            std::vector<int>({1, 3, 1, 2}));

  // The download is answered by its index in the transport's log. After two frames the file has
  // been dealt with, but the box stays up because the samples stand at 99.
  fake_.respond(0, 200, tanvel::testing::practiceSongText());
  bed_.step(2);
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 99%");

  // Loaded: a challenge song, so the song page's turn, with the challenge
  // information asked for under the song's id.
  bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  // One frame is enough, since the wait reads the host's progress again as frames pass instead of
  // being told when loading ends.
  bed_.step(1);
  EXPECT_EQ(scene->getXmlPath(), "tanvel_9001.xml");
  EXPECT_EQ(scene->getPlayMode(), ModePlayChallenge);
  EXPECT_EQ(scene->getParagraphCount(), 3);
  EXPECT_EQ(ChallengeManager::getInstance()->songId, 42);
  EXPECT_EQ(ChallengeManager::getInstance()->delegate, scene);
  ASSERT_NE(scene->getSongPage(), nullptr);
  EXPECT_EQ(scene->getChildByTag(Scene::kSongPageTag), scene->getSongPage());
  EXPECT_EQ(scene->getSongPage()->getDelegate(), scene);
  EXPECT_FALSE(scene->getPauseButton()->isVisible());
  EXPECT_EQ(box(), nullptr);

  const auto info = sent("startGetRequest", "challengeInfo");
  ASSERT_EQ(info.size(), 1u);
  // ticket is text and ticketTotal a number in the same answer; both kinds must be accepted, and
  // the label shows the plain "2".
  answer(info[0], R"({"errorCode":0,"ticket":"2","ticketTotal":3,"rank":[{"rank":1}]})");
  EXPECT_EQ(scene->getSongPage()->getTicketLabel()->getString(), "2");
  EXPECT_TRUE(toasts().empty());
}

// The second argument of openWithPath marks the song as a challenge song, which is what brings up
// the song page in place of the selector.
TEST_F(PracticeSceneOpeningTest, AChallengeSongsPageLeadsToPracticeAndBackAndAFailedLookUpLeaves) {
  Scene* scene = openWithPath(Scene::kFromChallenge, 1);
  ASSERT_NE(scene->getSongPage(), nullptr);
  answer(sent("startGetRequest", "challengeInfo").back(), R"({"errorCode":0,"ticket":1})");

  // The page's practice button: the selector's turn, in practice mode.
  scene->onSongDetailExercise();
  EXPECT_EQ(scene->getPlayMode(), ModePlayPractice);
  // The page is hidden, not removed, so that the selector's exit can bring the same page back.
  EXPECT_FALSE(scene->getSongPage()->isVisible());
  // The selector's exit comes back to the page, which asks again.
  scene->onParagraphExit();
  EXPECT_EQ(scene->getPlayMode(), ModePlayChallenge);
  EXPECT_TRUE(scene->getSongPage()->isVisible());
  // The call log has not been cleared, so this counts the request made on opening and the one made
  // on coming back.
  ASSERT_EQ(sent("startGetRequest", "challengeInfo").size(), 2u);
  // Leaving takes effect in a frame, so one has to run before the count can show that an
  // unanswered request keeps the scene open.
  bed_.step(1);
  EXPECT_EQ(stack(), 2);

  // back() is the second request, the first having been answered. Without challenge information
  // the page has nothing to offer, so the scene leaves with a single toast.
  fail(sent("startGetRequest", "challengeInfo").back());
  bed_.step(1);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(toasts(), std::vector<std::string>{"挑战信息获取失败"});
  EXPECT_TRUE(notices().empty());
}

// Each row breaks the opening at one stage, and all of them must end alike: one toast, one pop and
// no delegate left behind. The toast tells the stage: one text for a bad look-up, another for a
// song file that cannot be had.
TEST_F(PracticeSceneOpeningTest, ASongThatCannotBeHadToastsAndLeavesOnce) {
  // The null pointers choose the route. With audioId set, a good record is built around it and
  // fileBody, if any, answers the download; otherwise recordBody answers the look-up; with both
  // null the look-up itself fails.
  struct Case {
    const char* what;
    const char* recordBody;  // null: the look-up fails in transport
    const char* audioId;     // the song record's "digital_audio"
    long status;             // the download's answer
    const char* fileBody;
    const char* toast;
  };
  const std::string good = tanvel::testing::practiceSongText();
  // 200 arrays nested in each other: valid JSON, but deep enough to try a parser's nesting limit.
  // The table keeps only the pointer from c_str(), so this string has to outlive it.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const Case cases[] = {
      {"an array", "[]", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"null", "null", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"a text", R"("x")", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"a number", "0", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"true", "true", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"a deep array", deep.c_str(), nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"no audio id", R"({"errorCode":0,"song":{"id":"42"}})", nullptr, 0, nullptr, "歌曲加载失败，请检查网络"},
      {"errorCode 3", R"({"errorCode":3,"song":{"id":"42"}})", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"no song", R"({"errorCode":0})", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"song of another kind", R"({"errorCode":0,"song":"42"})", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"errorCode of another kind", R"({"errorCode":"0x","song":{}})", nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"transport", nullptr, nullptr, 0, nullptr, "请求失败，请检查网络"},
      {"unsafe audio id", nullptr, "../x", 0, nullptr, "歌曲加载失败，请检查网络"},
      {"download failed", nullptr, "9001", 404, "", "歌曲加载失败，请检查网络"},
      {"corrupt file", nullptr, "9001", 200, "<score-partwise><part", "歌曲加载失败，请检查网络"},
      {"no notes", nullptr, "9001", 200,
       "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure number=\"1\"/>"
       "</part></score-partwise>",
       "歌曲加载失败，请检查网络"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bed_.clearCalls();
    // The transport numbers its requests over the whole test, so the count before opening is the
    // index this row's download will have.
    const size_t downloads = fake_.requestCount();
    openById();
    if (c.audioId) {
      answer(lookUp(), std::string(R"({"errorCode":0,"song":{"id":"42","digital_audio":")") + c.audioId + "\"}}");
      // The row with "../x" has no file body because its audio id must be refused before anything
      // is downloaded; there is no request to answer.
      if (c.fileBody) fake_.respond(downloads, c.status, c.fileBody);
    } else if (c.recordBody) {
      answer(lookUp(), c.recordBody);
    } else {
      fail(lookUp());
    }
    bed_.step(3);
    // The whole list is compared, so a second toast from a later stage of the same failure would
    // fail the row.
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(stack(), 1);
    EXPECT_TRUE(notices().empty());  // from 2 tells the host nothing
    // Both are singletons that outlive the scene. A pointer left in either would be called after
    // the scene is gone.
    EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
    EXPECT_EQ(ChallengeManager::getInstance()->delegate, nullptr);
  }
}

TEST_F(PracticeSceneOpeningTest, AFailureWhileTheSceneIsMadeLeavesOnItsFirstEntryAndNeverPopsTheOpener) {
  // With the host method missing, the look-up fails inside createScene, before the scene is on the
  // stack.
  bed_.host.remove(PlatformUtils::kHostClass, "startGetRequest");
  engine::Director::instance().pushScene(engine::Scene::create());  // the challenge home, say
  bed_.step(1);
  engine::Scene* scene = Scene::createScene(42, Scene::kFromChallenge);
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求失败，请检查网络"});
  // The bottom scene and the opener. A pop made at this moment would take the opener away, so the
  // scene has to put its leaving off until it has been entered.
  EXPECT_EQ(stack(), 2);
  push(scene);
  bed_.step(2);
  EXPECT_EQ(stack(), 2);
  // Only the address is compared; the scene has been popped by now and must not be used through
  // this pointer.
  EXPECT_NE(engine::Director::instance().getRunningScene(), scene);
}

// Runs the same exit for each origin while requests are still open, so the notice to the host, the
// single pop and the release of the shared singletons are checked together.
TEST_F(PracticeSceneOpeningTest, LeavingTellsTheHostByFromAndLetsGoOfEverything) {
  struct Case {
    int from;
    std::vector<std::string> notices;
  };
  // The last row uses a value that is none of the named origins; it is treated like the song
  // library.
  const Case cases[] = {
      {Scene::kFromSongLib, {"onSongLibPlayEnd"}}, {Scene::kFromCourse, {"onBoutiqueCourseEnd"}},
      {Scene::kFromChallenge, {}},                 {Scene::kFromStaff, {}},
      {7, {"onSongLibPlayEnd"}},
  };
  // Without a login neither the refresh nor the favourite request would be sent, and the late
  // answers below would have nothing to answer.
  loggedInAs(1001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    bed_.clearCalls();
    Scene* scene = openWithPath(c.from);
    scene->onSongDetailSubscribe(true);
    // Set by hand so that there is a reward delegate to clear; otherwise the null check after
    // leaving would prove nothing.
    ChallengeManager::getInstance()->setDelegateReward(scene);
    const auto refresh = sent("startGetRequest", Scene::kTagSong).at(0);
    const auto favourite = sent("startPostRequest", "").at(0);

    // Twice in one frame: one pop, one notice.
    scene->onParagraphExit();
    // Both calls come before a frame runs, when the first pop has not happened yet. A second pop
    // would remove the scene underneath.
    scene->onParagraphExit();
    bed_.step(1);
    EXPECT_EQ(stack(), 1);
    EXPECT_EQ(notices(), c.notices);
    EXPECT_EQ(StavePlayer::getInstance()->getDelegate(), nullptr);
    EXPECT_EQ(ChallengeManager::getInstance()->delegate, nullptr);
    EXPECT_EQ(ChallengeManager::getInstance()->delegateReward, nullptr);

    // Answers to what it asked reach nobody.
    answer(refresh, R"({"errorCode":0,"song":{"favorite":"1"}})");
    answer(favourite, R"({"errorCode":0,"song_id":42})");
    EXPECT_TRUE(toasts().empty());
  }
}

TEST_F(PracticeSceneOpeningTest, LeavingDuringTheDownloadLetsGoOfTheDownloadAndTheSampleWait) {
  // 40 keeps the sample wait going for the whole test, so both halves leave in the middle of an
  // opening.
  bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(40));
  Scene* scene = openById();
  answer(lookUp(), kSongRecord);
  ASSERT_EQ(AttachmentEngine::getInstance()->getDelegate(), scene);
  scene->onSongDetailBack();
  bed_.step(1);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  // The file arrives after the scene has gone. It must raise no toast, yet still be stored, since
  // the second half answers its look-up without serving a download.
  fake_.respond(0, 200, tanvel::testing::practiceSongText());
  bed_.step(3);
  EXPECT_TRUE(toasts().empty());

  // Left while waiting for the samples: the wait stops with it.
  bed_.clearCalls();
  scene = openById();
  answer(sent("startGetRequest", Scene::kTagSongInit).at(0), kSongRecord);  // the file is cached now
  bed_.step(2);
  // Shows that the wait was really polling; otherwise the empty log at the end would prove
  // nothing.
  ASSERT_FALSE(bed_.calls({"getSoundLoadingProgressAll"}).empty());
  scene->onSongDetailBack();
  bed_.step(2);
  // Drops the polls made up to and including the leaving, so that only calls made afterwards can
  // show in the last check.
  bed_.clearCalls();
  bed_.step(3);
  EXPECT_TRUE(bed_.calls({"getSoundLoadingProgressAll"}).empty());
}

TEST_F(PracticeSceneOpeningTest, WithoutItsPicturesTheSceneStillOpensPlaysAndLeaves) {
  // With no search paths the images cannot be found, so the pause button is never built and every
  // use of it in the scene has to allow for null.
  engine::Files::instance().setSearchPaths({});
  Scene* scene = openWithPath();
  EXPECT_EQ(scene->getPauseButton(), nullptr);
  ASSERT_NE(scene->getSelector(), nullptr);
  scene->onParagraphSelected(0);
  bed_.step(240);
  // Stands in for a tap on the button that does not exist; the handler must work without a sender.
  scene->onParagraphButton(nullptr);
  EXPECT_NE(scene->getChildByTag(Scene::kPauseTag), nullptr);
  scene->onTipsPauseExit();
  scene->onParagraphExit();
  bed_.step(1);
  EXPECT_EQ(stack(), 1);
}

TEST_F(PracticeSceneOpeningTest, ACoveredSceneDoesNotLeaveAndRetakesThePlayerWhenItComesBack) {
  Scene* below = openWithPath();
  // A second practice scene over it (through the staff scene) takes the
  // player and lets it go when it leaves.
  Scene* over = openWithPath(Scene::kFromStaff);
  // below is covered at this point. A pop always takes the top scene, so acting on this call would
  // remove over instead.
  below->onSongDetailBack();
  bed_.step(1);
  EXPECT_EQ(stack(), 3);
  over->onSongDetailBack();
  bed_.step(1);
  // Also shows that the earlier call on below was dropped, not kept and carried out as over left.
  EXPECT_EQ(stack(), 2);
  EXPECT_EQ(StavePlayer::getInstance()->getDelegate(), below);
}

// A tap without a login leads to the login page and sends nothing. After login each tap sends its
// own request, but only the answer to the newest one may change the song.
TEST_F(PracticeSceneOpeningTest, TheFavouriteNeedsALoginAndOnlyTheLastToggleCounts) {
  Scene* scene = openWithPath();
  scene->onSongDetailSubscribe(true);
  EXPECT_EQ(bed_.calls({"transToLogin"}).size(), 1u);
  EXPECT_TRUE(sent("startPostRequest", "").empty());

  loggedInAs(1001);
  scene->onSongDetailSubscribe(true);
  // Sent before the first toggle is answered, which makes the first one out of date.
  scene->onSongDetailSubscribe(false);
  const auto posts = sent("startPostRequest", "");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].args.at(1).asText(), ServiceSettings::baseAddress() + "/song/favorite");
  EXPECT_EQ(posts[0].args.at(3).asText(), R"({"userId":1001,"songId":42})");
  EXPECT_EQ(posts[1].args.at(1).asText(), ServiceSettings::baseAddress() + "/song/unfavorite");
  // One event for three taps: neither the tap without a login nor the removal is reported. The
  // text is the song's id and name joined by a dot.
  EXPECT_EQ(bed_.events(), std::vector<std::string>{"SongsSubscribe/42.江上晨曲"});

  // Set by hand so that the removal has something to change: the second answer must bring it from
  // 1 to 0.
  scene->getSong()->favorite = 1;
  answer(posts[0], R"({"errorCode":0,"song_id":42})");  // taken back: dropped
  EXPECT_TRUE(toasts().empty());
  // song_id is text here and a number in the answer before; both kinds are taken as the song's id.
  answer(posts[1], R"({"errorCode":0,"song_id":"42"})");
  EXPECT_EQ(scene->getSong()->favorite, 0);
  EXPECT_EQ(toasts(), std::vector<std::string>{"已取消收藏"});

  struct Case {
    const char* answer;  // null: a transport failure
    const char* toast;   // null: nothing shown
    int favourite;
  };
  // A refusal from the service is shown to the user. An answer that is not an object and a
  // transport failure change nothing and stay silent.
  const Case cases[] = {
      {R"({"errorCode":0,"song_id":42})", "收藏成功", 1},
      {R"({"errorCode":5})", "收藏失败，请检查网络...", 0},
      {R"(["errorCode",0])", nullptr, 0},
      {nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    bed_.clearCalls();
    scene->getSong()->favorite = 0;
    scene->onSongDetailSubscribe(true);
    const auto post = sent("startPostRequest", "").at(0);
    if (c.answer) {
      answer(post, c.answer);
    } else {
      fail(post);
    }
    EXPECT_EQ(toasts(), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    EXPECT_EQ(scene->getSong()->favorite, c.favourite);
  }
}

TEST_F(PracticeSceneOpeningTest, ALoggedInUserGetsTheSongRecordRefreshed) {
  loggedInAs(1001);
  Scene* scene = openWithPath();
  const auto refreshes = sent("startGetRequest", Scene::kTagSong);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].args.at(1).asText(), ServiceSettings::baseAddress() + "/song?id=42");
  answer(refreshes[0], R"({"errorCode":0,"song":{"favorite":1}})");
  EXPECT_EQ(scene->getSong()->favorite, 1);
  EXPECT_TRUE(toasts().empty());

  // A favourite of another kind counts as missing: the song keeps its own.
  for (const char* kind : {"null", "[1]", "true", "1.0", "{}", "4294967297"}) {
    SCOPED_TRACE(kind);
    // Makes the scene ask again, so each kind gets a fresh request; back() then picks the newest
    // one.
    scene->onUpdateSongInfo(nullptr);
    answer(sent("startGetRequest", Scene::kTagSong).back(),
           std::string(R"({"errorCode":0,"song":{"favorite":)") + kind + "}}");
    EXPECT_EQ(scene->getSong()->favorite, 1);
  }
  scene->onUpdateSongInfo(nullptr);
  answer(sent("startGetRequest", Scene::kTagSong).back(), R"({"errorCode":0,"song":{"favorite":"0"}})");
  // Text holding a whole number does count, so the favourite goes from 1 to 0.
  EXPECT_EQ(scene->getSong()->favorite, 0);

  // A failed refresh only says so; the scene stays.
  scene->onUpdateSongInfo(nullptr);
  fail(sent("startGetRequest", Scene::kTagSong).back());
  // The log covers the whole test, so this also shows that none of the earlier refreshes, odd
  // values included, raised a toast.
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求失败，请检查网络"});
  bed_.step(1);
  EXPECT_EQ(stack(), 2);
}

}  // namespace
