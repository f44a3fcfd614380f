// The score view as a screen: what an entry builds, the guide, every way out,
// the song record and favourite requests, and the return from practice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"
#include "tests/challenge/DialogTestSupport.h"
#include "tests/practice/PracticeSceneSupport.h"
#include "tests/score/StaffTestSupport.h"

namespace {

using stafftest::ReaderSong;
using stafftest::SentRequest;
using stafftest::StaffSceneTest;

class StaffScreenTest : public StaffSceneTest {
 protected:
  // Three notes back to back, 0.5 long each, so the song ends at 1.5 and tests can wait for its
  // end. The second value of each note is the first argument expected in playSimple(): 5, 6, then
  // 7.
  StaffScreenTest() : song({{50, 5, 0.0f, 0.5f}, {52, 6, 0.5f, 1.0f}, {54, 7, 1.0f, 1.5f}}) {}

  // Null means either that no exit dialog is showing or that there is no score view, so the
  // lambdas that wait for a dialog can call this freely.
  ExitDialog* dialog() const {
    return staff() ? dynamic_cast<ExitDialog*>(staff()->getChildByTag(ExitDialog::kTag)) : nullptr;
  }
  // Searches the children by type and returns the first guide found, or null when there is no
  // guide or no score view.
  StaffTipsLayer* guide() const {
    if (!staff()) return nullptr;
    for (engine::Node* child : staff()->getChildren()) {
      if (auto* tips = dynamic_cast<StaffTipsLayer*>(child)) return tips;
    }
    return nullptr;
  }
  // Taps a row of the exit dialog through its cell's first child. Row 0 restarts the song and row
  // 1 confirms the exit. The dialog must be showing, and the ticks afterwards let the choice take
  // effect.
  void choose(int row) {
    ExitDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    const engine::Vec2 at = dialogtest::worldPoint(shown->getTable()->cellAtIndex(row)->getChildren().at(0));
    bed.harness.tap(at.x, at.y);
    tick(3);
  }
  // Keeps just the host calls that tell where a song ended, so other calls made while leaving do
  // not disturb the comparison.
  std::vector<std::string> notices() const {
    return bed.calls({"cancelSimpleRecommendPW", "onSongLibPlayEnd", "onBoutiqueCourseEnd"});
  }
  // Matches by the start of the URL, in sending order. "/song?" finds the song record alone,
  // "/song/favorite" does not match "/song/unfavorite", and "/song/" covers both of those and the
  // staff pages.
  std::vector<SentRequest> sentTo(const std::string& path) const {
    std::vector<SentRequest> found;
    for (const SentRequest& request : sent()) {
      if (request.url.rfind(ServiceSettings::baseAddress() + path, 0) == 0) found.push_back(request);
    }
    return found;
  }
  engine::MenuItemToggle* toggle() const { return staff()->getStaffView()->getFavoriteToggle(); }
  // Goes through a real touch, so the toggle flips its own look first, as it does for a user,
  // before the score view reacts.
  void tapToggle() {
    const engine::Vec2 at = dialogtest::worldPoint(toggle());
    bed.harness.tap(at.x, at.y);
    tick();
  }
  // The depth is 1 once the score view has been popped, so a second pop by mistake or a view left
  // behind would show here.
  long stack() const { return engine::Director::instance().getSceneStackSize(); }

  ReaderSong song;
};

TEST_F(StaffScreenTest, AnEntryBuildsTheInstrumentThePaneAndTheBar) {
  // The empty first argument means no staff pages; 42 is the song id that the host call below must
  // carry.
  open(makeSong("", "42"));
  EXPECT_EQ(bed.calls({"handleSimpleRecommendPW"}), std::vector<std::string>{"handleSimpleRecommendPW(\"SONG\", 42)"});
  engine::Node* instrument = staff()->getInstrument();
  ASSERT_NE(instrument, nullptr);
  // The window is 720 wide: the bridges move right by 40.
  EXPECT_FLOAT_EQ(TanvelStaffScene::bridgeX(0), 253);
  for (int s : {0, 20}) {
    // A part's tag is its base plus the string number, so adding s finds the bridge, both string
    // halves and the press marker of one string.
    for (int base : {TanvelStaffScene::kBridgeTag, TanvelStaffScene::kLeftHalfTag, TanvelStaffScene::kRightHalfTag,
                     TanvelStaffScene::kPressMarkerTag}) {
      ASSERT_NE(instrument->getChildByTag(base + s), nullptr) << base + s;
    }
    // stringY() measures down from the top of the 1280-high screen while node positions count up
    // from the bottom. A string at 300 would therefore be expected at 980.
    EXPECT_FLOAT_EQ(instrument->getChildByTag(TanvelStaffScene::kBridgeTag + s)->getPositionY(),
                    1280 - TanvelStaffScene::stringY(s));
  }
  EXPECT_NE(staff()->getChildByTag(StaffViewLayer::kTag), nullptr);
  engine::Node* bar = staff()->getChildByTag(TanvelStaffScene::kBarTag);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getChildByTag(TanvelStaffScene::kMenuTag)->getChildrenCount(), 6);
  EXPECT_TRUE(toggle()->isVisible());
  EXPECT_EQ(guide(), nullptr);
  EXPECT_TRUE(staff()->isPlaying());
}

TEST_F(StaffScreenTest, TheGuideShowsOnceAndTheDemonstrationWaitsForIt) {
  // Clearing the key before open() makes this a first visit. Tests that leave the key alone see no
  // guide.
  engine::KeyValueStore::instance().setBool(StaffTipsLayer::kShownKey, false);
  open();
  ASSERT_NE(guide(), nullptr);
  EXPECT_EQ(guide()->getLocalZOrder(), StaffTipsLayer::kZOrder);
  tick(30);
  bed.harness.tap(360, 640);  // too early: nothing
  tick();
  EXPECT_NE(guide(), nullptr);
  EXPECT_TRUE(takeVoices().empty());
  EXPECT_FALSE(staff()->isPlaying());

  // The guide ignored a tap after 30 ticks. By the next tap 71 have passed, and that one closes
  // it.
  tick(40);
  bed.harness.tap(360, 640);
  tick(2);
  EXPECT_EQ(guide(), nullptr);
  // The key is written once the guide has been closed, which is why the second open() below goes
  // straight to the song.
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool(StaffTipsLayer::kShownKey));
  EXPECT_TRUE(staff()->isPlaying());
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  EXPECT_TRUE(staff()->getStaffView()->isListEnabled());

  // The next score view starts at once.
  staff()->onExitConfirm();
  tick();
  open();
  EXPECT_EQ(guide(), nullptr);
  EXPECT_TRUE(staff()->isPlaying());
}

TEST_F(StaffScreenTest, TheSongWaitsWhileTheExitDialogShowsUnderTheGuideOrOverAPause) {
  // The back key under the guide: closing the guide leaves the song still
  // under the exit dialog; closing that starts it from the first note.
  engine::KeyValueStore::instance().setBool(StaffTipsLayer::kShownKey, false);
  open();
  bed.harness.backKey();
  tick(70);
  ASSERT_NE(dialog(), nullptr);
  // The guide lies above the dialog, so this tap closes the guide and leaves the dialog standing.
  bed.harness.tap(360, 640);
  // Forty ticks are enough to pass the second note's start when the clock runs, so silence here
  // shows that the song is held.
  tick(40);
  ASSERT_EQ(guide(), nullptr);
  EXPECT_TRUE(takeVoices().empty());
  EXPECT_FLOAT_EQ(staff()->getPlayTime(), 0);
  const engine::Vec2 close = dialogtest::worldPoint(dialog()->getCloseButton());
  bed.harness.tap(close.x, close.y);
  tick(2);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  staff()->onExitConfirm();
  tick();

  // A song record that answers while the exit dialog shows over a pause
  // leaves the song still until the dialog closes.
  logIn(7);
  open(makeSong("", "42", "0", 0));
  staff()->onPlayButton();
  bed.harness.backKey();
  tick();
  // A record's answer normally restarts a paused demonstration. Here the dialog must hold that
  // restart back until it is closed.
  answer(sentTo("/song?").at(0), R"({"errorCode":0,"song":{"favorite":"0"}})");
  takeVoices();
  tick(40);
  EXPECT_TRUE(takeVoices().empty());
  EXPECT_FLOAT_EQ(staff()->getPlayTime(), 0);
  const engine::Vec2 close2 = dialogtest::worldPoint(dialog()->getCloseButton());
  bed.harness.tap(close2.x, close2.y);
  tick(2);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
}

TEST_F(StaffScreenTest, TheBackKeyStopsTheClockAndTheExitDialogDecidesWhatFollows) {
  open();
  tick(40);  // past the second note's start
  const float stoppedAt = staff()->getPlayTime();
  // Throws away the sounds of the first two notes, so that the list read after resuming holds just
  // what came later.
  takeVoices();
  bed.harness.backKey();
  tick(10);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(dialog()->getCloseButton(), nullptr);
  EXPECT_FLOAT_EQ(staff()->getPlayTime(), stoppedAt);
  // Again: a new dialog in its place, the clock still stopped.
  bed.harness.backKey();
  tick();
  EXPECT_EQ(staff()->getChildrenCount(), 4);  // instrument, pane, bar and one dialog
  EXPECT_FLOAT_EQ(staff()->getPlayTime(), stoppedAt);

  // Closed while playing: on from where it stopped.
  const engine::Vec2 close = dialogtest::worldPoint(dialog()->getCloseButton());
  bed.harness.tap(close.x, close.y);
  tick();
  EXPECT_EQ(dialog(), nullptr);
  // The index passes 2 once the third note has sounded. Hearing 7 alone shows that resuming
  // neither repeats the first two notes nor skips the last.
  ASSERT_TRUE(tickUntil([&] { return staff()->getNoteIndex() > 2; }));
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(7, 1, 1, false)"});

  // Closed while paused: still paused.
  staff()->onRestartButton();
  staff()->onPlayButton();
  bed.harness.backKey();
  tick();
  const engine::Vec2 close2 = dialogtest::worldPoint(dialog()->getCloseButton());
  bed.harness.tap(close2.x, close2.y);
  tick(100);
  EXPECT_FALSE(staff()->isPlaying());
  EXPECT_TRUE(takeVoices().empty());

  // "重新开始" from a dialog opened while paused runs under the play picture;
  // the next tap on that button starts (it does not pause).
  bed.harness.backKey();
  tick();
  choose(0);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(takeVoices(), std::vector<std::string>{"playSimple(5, 1, 1, false)"});
  EXPECT_EQ(staff()->getPlayButton()->getName(), "btn_play.png");
  staff()->onPlayButton();
  EXPECT_TRUE(staff()->isPlaying());
  EXPECT_EQ(staff()->getPlayButton()->getName(), "btn_pause.png");
}

TEST_F(StaffScreenTest, ConfirmingTheExitLeavesOnceWithTheNoticeOfWhereTheSongCameFrom) {
  struct Case {
    const char* courseId;
    const char* songConfDefault;
    std::vector<std::string> notices;
  };
  // Course id 0 brings the song library notice and 15 the course notice. Under the "segment"
  // default neither is sent, and just the cancel call remains.
  const Case cases[] = {
      {"0", "", {"cancelSimpleRecommendPW()", "onSongLibPlayEnd()"}},
      {"15", "", {"cancelSimpleRecommendPW()", "onBoutiqueCourseEnd()"}},
      {"15", "segment", {"cancelSimpleRecommendPW()"}},
  };
  for (const Case& c : cases) {
    // Set in every round, the empty value included, so that one case's answer does not carry over
    // into the next.
    bed.hostSays("getSongConfDefault", engine::JniArg(c.songConfDefault));
    open(makeSong("", "42", c.courseId));
    // Drops the calls made while opening, which leaves the notices sent on the way out.
    bed.clearCalls();
    bed.harness.backKey();
    tick();
    // Two fingers on "确认退出": one pop, one notice.
    const engine::Vec2 at = dialogtest::worldPoint(dialog()->getTable()->cellAtIndex(1)->getChildren().at(0));
    // Both touches arrive before the next tick. If the second were handled like the first, it
    // would pop once more or repeat the notice.
    bed.harness.tap(at.x, at.y, 0);
    bed.harness.tap(at.x, at.y, 1);
    tick(3);
    EXPECT_EQ(stack(), 1) << c.courseId;
    EXPECT_EQ(notices(), c.notices) << c.courseId << " " << c.songConfDefault;
  }
}

TEST_F(StaffScreenTest, TheEndOfTheSongAndABackKeyOverItsDialog) {
  open();
  ASSERT_TRUE(tickUntil([&] { return dialog() != nullptr; }, 200));
  // At the end of the song there is nothing to resume, so this dialog offers its rows without a
  // close button.
  EXPECT_EQ(dialog()->getCloseButton(), nullptr);
  takeVoices();
  // The back key brings the dialog with a close button; closing it lets the
  // clock run from 0 without a sound up to the last note's end.
  bed.harness.backKey();
  tick();
  const engine::Vec2 close = dialogtest::worldPoint(dialog()->getCloseButton());
  bed.harness.tap(close.x, close.y);
  tick();
  EXPECT_EQ(dialog(), nullptr);
  // The previous dialog is gone by now, so this waits for a new one, brought up by the clock
  // reaching the end again.
  ASSERT_TRUE(tickUntil([&] { return dialog() != nullptr; }, 200));
  EXPECT_GE(staff()->getNoteIndex(), 3);
  EXPECT_TRUE(takeVoices().empty());
  EXPECT_EQ(dialog()->getCloseButton(), nullptr);
}

TEST_F(StaffScreenTest, ASongWithoutNotesToastsAndLeaves) {
  // Empties the reader that the fixture had filled with three notes, before the view reads it.
  stafftest::clearReader();
  open(makeSong("", "42", "0"));
  tick(2);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(toasts(), std::vector<std::string>{TanvelStaffScene::kOpenFailedToast});
  // The way out after a failed opening sends the same two notices as a confirmed exit from a
  // library song.
  EXPECT_EQ(notices(), (std::vector<std::string>{"cancelSimpleRecommendPW()", "onSongLibPlayEnd()"}));
  EXPECT_TRUE(takeVoices().empty());
}

TEST_F(StaffScreenTest, ALoggedInUsersSongRecordSetsTheToggleAndRestartsAPausedDemonstration) {
  struct Case {
    const char* what;
    std::string body;  // "" : a transport failure
    int favoriteShown;
  };
  // The error code and the favourite are each accepted as text or as a number, but true does not
  // count as a favourite. The failing rows expect the value the song was opened with, 0.
  const Case cases[] = {
      {"favourite as text", R"({"errorCode":0,"song":{"favorite":"1"}})", 1},
      {"favourite as a number", R"({"errorCode":"0","song":{"favorite":1}})", 1},
      {"an error", R"({"errorCode":3,"song":{"favorite":"1"}})", 0},
      {"a song that is no object", R"({"errorCode":0,"song":"x"})", 0},
      {"a favourite of another kind", R"({"errorCode":0,"song":{"favorite":true}})", 0},
      {"no object at all", R"([1,2])", 0},
      {"transport failure", "", 0},
  };
  logIn(7);
  for (const Case& c : cases) {
    bed.clearCalls();
    // The song starts as no favourite, so a 1 on the toggle can come from the record's answer
    // alone.
    open(makeSong("", "42", "0", 0));
    const std::vector<SentRequest> records = sentTo("/song?");
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].url, ServiceSettings::baseAddress() + "/song?id=42");
    EXPECT_EQ(records[0].tag, TanvelStaffScene::kSongTag);
    // The page list stays disabled while the record is awaited and is enabled by its answer, even
    // a failed one, so an error cannot leave it locked.
    EXPECT_FALSE(staff()->getStaffView()->isListEnabled()) << c.what;
    staff()->onPlayButton();  // paused before the answer
    if (c.body.empty()) {
      failTransport(records[0]);
    } else {
      answer(records[0], c.body);
    }
    EXPECT_TRUE(staff()->isPlaying()) << c.what;
    EXPECT_TRUE(staff()->getStaffView()->isListEnabled()) << c.what;
    EXPECT_EQ(toggle()->getSelectedIndex(), c.favoriteShown) << c.what;
    // The song's own field and the toggle have to agree, since the field is what a later failed
    // change falls back to.
    EXPECT_EQ(staff()->getSong()->favorite, c.favoriteShown) << c.what;
    staff()->onExitConfirm();
    tick();
  }
}

TEST_F(StaffScreenTest, ACourseSongOrOneWithoutASongIdHidesTheFavouriteToggle) {
  // The pairs are song id and course id: one song from course 3, then two without a usable song
  // id. Each is opened as a favourite, which must not make the toggle visible.
  for (const auto& ids : std::vector<std::pair<const char*, const char*>>{{"42", "3"}, {"", "0"}, {"0", "0"}}) {
    open(makeSong("", ids.first, ids.second, 1));
    EXPECT_FALSE(toggle()->isVisible()) << ids.first << " " << ids.second;
    staff()->onExitConfirm();
    tick();
  }
}

TEST_F(StaffScreenTest, ALoggedOutFavouriteTapOpensTheLoginPageAndSendsNothing) {
  open();
  tapToggle();
  EXPECT_FALSE(staff()->isPlaying());
  // The tap has already flipped the toggle by itself, so the view must turn it back when nobody is
  // logged in.
  EXPECT_EQ(toggle()->getSelectedIndex(), 0);
  EXPECT_EQ(bed.calls({"pauseSoundAll", "transToLogin"}),
            (std::vector<std::string>{"pauseSoundAll()", "transToLogin()"}));
  // The "/song/" prefix covers both favourite requests, so neither kind was sent.
  EXPECT_TRUE(sentTo("/song/").empty());
}

TEST_F(StaffScreenTest, FavouriteChangesGoToTheServiceAndTheToggleShowsWhatItRecorded) {
  logIn(7);
  open(makeSong("", "42", "0", 0));
  // The record is answered first, so that the state is settled as no favourite and the next tap
  // asks to add one.
  answer(sentTo("/song?").at(0), R"({"errorCode":0,"song":{"favorite":"0"}})");

  tapToggle();
  std::vector<SentRequest> changes = sentTo("/song/favorite");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].method, "POST");
  // Both ids go out as JSON numbers, although the song was made with its id as the text "42".
  EXPECT_EQ(changes[0].body, R"({"userId":7,"songId":42})");
  // Unlike the staff pages and song record requests, a favourite change carries no tag, so it has
  // to be found by its URL.
  EXPECT_EQ(changes[0].tag, "");
  EXPECT_EQ(bed.events().back(), "SongsSubscribe/42.江上晨曲");
  answer(changes[0], R"({"errorCode":0,"song_id":42})");
  EXPECT_EQ(staff()->getSong()->favorite, 1);
  EXPECT_EQ(toggle()->getSelectedIndex(), 1);
  EXPECT_EQ(toasts().back(), TanvelStaffScene::kFavoriteOnToast);

  // An unfavourite that fails keeps what the service has: favourite.
  tapToggle();
  EXPECT_EQ(toggle()->getSelectedIndex(), 0);  // the tap's own look
  // Earlier requests stay in the list, so the index counts the attempts: 0 fails in transport, 1
  // is refused by the service and 2 succeeds.
  failTransport(sentTo("/song/unfavorite").at(0));
  EXPECT_EQ(toasts().back(), TanvelStaffScene::kFavoriteFailedToast);
  EXPECT_EQ(toggle()->getSelectedIndex(), 1);
  EXPECT_EQ(staff()->getSong()->favorite, 1);

  tapToggle();
  // An answer that arrives but carries an error code is handled like a failed transport: a toast,
  // and the toggle back at the recorded state.
  answer(sentTo("/song/unfavorite").at(1), R"({"errorCode":500})");
  EXPECT_EQ(toasts().back(), TanvelStaffScene::kFavoriteFailedToast);
  EXPECT_EQ(toggle()->getSelectedIndex(), 1);

  tapToggle();
  answer(sentTo("/song/unfavorite").at(2), R"({"errorCode":0,"song_id":42})");
  EXPECT_EQ(staff()->getSong()->favorite, 0);
  EXPECT_EQ(toggle()->getSelectedIndex(), 0);
  EXPECT_EQ(toasts().back(), TanvelStaffScene::kFavoriteOffToast);
}

TEST_F(StaffScreenTest, AnswersArrivingAfterTheScoreViewLeftReachNobody) {
  logIn(7);
  // Staff pages id 7 and the login leave the pages request and the song record open together,
  // besides the favourite changes.
  open(makeSong("7", "42", "0", 0));
  tapToggle();
  tapToggle();  // replaces the first change, which is detached
  // Copied before the exit and before clearCalls(), so the requests can still be answered once the
  // view has gone.
  const std::vector<SentRequest> all = sent();
  staff()->onExitConfirm();
  tick(2);
  bed.clearCalls();
  // A callback still tied to the closed view would act on it here, with a toast or a change of
  // scene as the visible sign.
  for (const SentRequest& request : all) answer(request, R"({"errorCode":0,"song_id":42})");
  tick();
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(stack(), 1);
}

TEST_F(StaffScreenTest, BackFromPracticeTheScreenIsBuiltAgainAndTheDemonstrationRestarts) {
  // A real song, cut into segments, so that the practice scene stays until
  // the user leaves it (a song without segments would leave by itself).
  stafftest::clearReader();
  // The file goes into the writable directory under the bare name that the parser is given below.
  engine::Files::instance().writeStringToFile(tanvel::testing::practiceSongText(),
                                              bed.harness.writablePath() + "tanvel_9001.xml");
  MusicXMLParser* reader = MusicXMLParser::getInstance();
  ASSERT_TRUE(reader->parseNotesFromMusicXML("tanvel_9001.xml", 1));
  // The practice scene leaves by itself when the song has no segments, so without this condition
  // the checks on it would mean nothing.
  ASSERT_GT(reader->paragraphs.size(), 0u);
  open(makeSong("7", "42", "0"));
  EXPECT_EQ(sentTo("/song/pu").size(), 1u);
  // Marks this pane. A pane built anew has an empty name, which tells a rebuilt screen from one
  // that was kept.
  staff()->getStaffView()->setName("built at the first entry");
  tick();
  // The notes come from a real song, so what sounds first is recorded here and compared after the
  // return instead of being written into the test.
  const std::vector<std::string> firstGroup = takeVoices();
  ASSERT_EQ(firstGroup.size(), 1u);
  tick(70);  // past the second measure's note
  EXPECT_GT(staff()->getNoteIndex(), 2);

  staff()->onStaffViewBtn(StaffViewLayer::kPracticeTag);
  tick(5);
  auto* practice = dynamic_cast<TanvelPlayPracticeScene*>(
      engine::Director::instance().getRunningScene()->getChildren().at(0));
  ASSERT_NE(practice, nullptr) << "the practice scene stays open on a song with segments";
  EXPECT_EQ(practice->getXmlPath(), "");
  EXPECT_EQ(practice->getFrom(), 3);
  EXPECT_EQ(bed.events().back(), "SongsExercise/");
  // The score view stays on the stack beneath practice: the base scene, the score view and the
  // practice scene make 3.
  EXPECT_EQ(stack(), 3);
  takeVoices();

  practice->onSongDetailBack();
  // The zero passed here keeps the song at its start while the screens change, so the note index
  // can still be checked as 0. The plain tick() further down then sounds the first group.
  tick(1, 0);
  tick(1, 0);
  ASSERT_NE(staff(), nullptr);
  EXPECT_EQ(staff()->getStaffView()->getName(), "");
  EXPECT_EQ(staff()->getChildrenCount(), 3);  // instrument, pane, bar: nothing twice
  // The list still holds the request of the first entry, so 2 means that the rebuilt view asked
  // for its pages once more.
  EXPECT_EQ(sentTo("/song/pu").size(), 2u);
  EXPECT_EQ(staff()->getNoteIndex(), 0);
  EXPECT_EQ(guide(), nullptr);
  EXPECT_FLOAT_EQ(TanvelStaffScene::bridgeX(0), 253);  // the tables moved once only
  tick();
  EXPECT_EQ(takeVoices(), firstGroup) << "the demonstration starts again from the first note";
}

}  // namespace
