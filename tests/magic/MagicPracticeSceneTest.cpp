// The magic practice scene frame by frame: a song handed over by path opens
// on the selector, a segment is struck tip by tip to its stars, pause and
// the result card answer their buttons, the score view opened from the
// selector and back, the song refresh, and every way in that cannot open
// the song: each leaves once, with the host's notice by where it came from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenge/ChallengeCountDownLayer.h"
#include "challenge/ChallengeManager.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "magic/MagicNotationLayer.h"
#include "magic/MagicPlayPracticeScene.h"
#include "magic/MagicStaffScene.h"
#include "magic/MagicTanvelLayer.h"
#include "music/CategorySong.h"
#include "music/MagicStavePlayer.h"
#include "music/MusicXMLParser.h"
#include "practice/TipsPause.h"
#include "score/StaffTipsLayer.h"
#include "tests/music/ScoreBuilder.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/practice/PracticeSceneSupport.h"
#include "tests/score/StaffTestSupport.h"

namespace {

using Scene = MagicPlayPracticeScene;
using Lines = std::vector<std::string>;

// Each test works on the scene kept in magic_, which lies on a base scene: a stack of 1 means the
// practice has been left, 2 that it is still open. Buttons and dialogs are answered by calling the
// scene's handlers directly, while tips and the back key go through the harness.
class MagicPracticeSceneTest : public tanvel::testing::PracticeSceneTest {
 protected:
  // The player is one shared instance, so it is reset on both sides of each test. The constructor
  // runs after the base's and the destructor before it, so both resets fall within the life of the
  // base fixture.
  MagicPracticeSceneTest() { MagicStavePlayer::getInstance()->resetForTests(); }
  ~MagicPracticeSceneTest() override { MagicStavePlayer::getInstance()->resetForTests(); }

  static MagicStavePlayer* player() { return MagicStavePlayer::getInstance(); }

  // The practice layer is the scene's first child, and the one frame lets the director's push take
  // effect. magic_ holds no reference, so after the scene has been left it must not be used until
  // the next push.
  Scene* pushMagic(engine::Scene* scene) {
    magic_ = dynamic_cast<Scene*>(scene->getChildren().at(0));
    engine::Director::instance().pushScene(scene);
    bed_.step(1);
    return magic_;
  }
  // The text has to be written under the path before createScene is called with that path. The
  // test's own reference to the song is released afterwards, and the song is later read only
  // through the scene.
  Scene* open(int from = Scene::kFromSongLib, const std::string& text = tanvel::testing::practiceSongText(),
              int challenge = 0) {
    cacheSong("tanvel_9001.xml", text);
    CategorySong* song = tanvel::testing::makePracticeSong(challenge);
    engine::Scene* scene = Scene::createScene(song, "tanvel_9001.xml", from);
    song->release();
    return pushMagic(scene);
  }
  static Scene* top() {
    engine::Scene* running = engine::Director::instance().getRunningScene();
    return running && running->getChildrenCount() > 0 ? dynamic_cast<Scene*>(running->getChildren().at(0)) : nullptr;
  }
  bool hasChild(int tag) const { return magic_->getChildByTag(tag) != nullptr; }
  int liveTips() const { return static_cast<int>(magic_->getInstrument()->getTipsLayer()->getChildrenCount()); }
  // Frames until the player waits for a note with its tip shown; false when none comes.
  bool untilANoteIsDue(int frameLimit = 600) {
    // The tips are looked at before the first step, so a tip already shown costs no frame and its
    // strike can still be on time.
    for (int i = 0; i < frameLimit && liveTips() == 0; ++i) bed_.step(1);
    return liveTips() > 0;
  }
  void strikeEveryTip() {
    // A struck tip leaves the layer, so the loop runs over a snapshot, whose references also keep
    // the nodes alive. The taps need world coordinates, while a tip's position is relative to its
    // parent.
    const engine::RefVector<engine::Node> tips = magic_->getInstrument()->getTipsLayer()->getChildren().snapshot();
    for (engine::Node* tip : tips) {
      const engine::Vec2 at = tip->getParent()->convertToWorldSpace(tip->getPosition());
      bed_.harness.tap(at.x, at.y);
    }
  }
  // The segment chosen and its start countdown run out, not a frame later:
  // a first note due at once is then struck on time.
  void startSegment(int index) {
    magic_->onParagraphSelected(index);
    for (int i = 0; i < 400 && hasChild(ChallengeCountDownLayer::kStartTag); ++i) bed_.step(1);
  }
  // Strikes every tip of the segment, each `lateBy` frames after it shows;
  // the number of strikes. The panel's Perfects are kept after each strike,
  // since the end clears the panel.
  int playThrough(int lateBy = 0) {
    int struck = 0;
    // The end of the segment shows as 600 frames without a new tip, so by the return the scene has
    // had time to put up the result card.
    while (untilANoteIsDue()) {
      bed_.step(lateBy);
      strikeEveryTip();
      perfectsSoFar = magic_->getPanel()->perfect;
      ++struck;
    }
    return struck;
  }
  int counted() const {
    const MagicNotationLayer* panel = magic_->getPanel();
    return panel->perfect + panel->great + panel->good + panel->miss;
  }

  Scene* magic_ = nullptr;
  int perfectsSoFar = 0;
};

TEST_F(MagicPracticeSceneTest, EverySongOpensOnTheSelectorAndLeavingTellsTheHostByWhereItCameFrom) {
  struct Case {
    int from;
    int challenge;
    Lines notices;
  };
  // A source of 7 gets the song library's notice, while the challenge and the score view as
  // sources get none. A song made with challenge 1 still follows its source.
  const Case cases[] = {
      {Scene::kFromSongLib, 0, {"onSongLibPlayEnd"}}, {Scene::kFromCourse, 0, {"onBoutiqueCourseEnd"}},
      {Scene::kFromChallenge, 0, {}},                 {Scene::kFromStaff, 0, {}},
      {7, 0, {"onSongLibPlayEnd"}},                   {Scene::kFromSongLib, 1, {"onSongLibPlayEnd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 10 + c.challenge);
    bed_.clearCalls();
    open(c.from, tanvel::testing::practiceSongText(), c.challenge);
    ASSERT_NE(magic_, nullptr);
    ASSERT_NE(magic_->getSelector(), nullptr);
    EXPECT_TRUE(magic_->getSelector()->isVisible());
    EXPECT_EQ(magic_->getParagraphCount(), 3);
    EXPECT_FALSE(magic_->getPanel()->isVisible());
    EXPECT_FALSE(magic_->getPauseButton()->isVisible());
    EXPECT_FALSE(hasChild(Scene::kLoadingTag));
    EXPECT_EQ(player()->getDelegate(), magic_);
    EXPECT_EQ(magic_->getInstrument()->getDelegate(), magic_);

    // The back key is the selector's, and it leaves; a second one finds the base scene.
    bed_.harness.backKey();
    bed_.step(1);
    bed_.harness.backKey();
    bed_.step(1);
    EXPECT_EQ(stack(), 1);
    EXPECT_EQ(notices(), c.notices);
    // The player outlives the scene, so a delegate left behind would point to a scene that is
    // gone.
    EXPECT_EQ(player()->getDelegate(), nullptr);
  }
}

TEST_F(MagicPracticeSceneTest, ASegmentGetsTheBandsItsWaitedNotesNeedTheKeyAndThePreDetectBeat) {
  struct Case {
    const char* what;
    std::string score;
    int count;
    int first;
    int key;
  };
  // Each range ends at string 20: 16 strings from 5 cover 5 to 20, enough for 10 to 13, while a
  // waited note on string 4 or 2 lies below 5 and brings all 21 from 0.
  const Case cases[] = {
      {"melody on strings 10 to 13", tanvel::testing::practiceSongText(), 16, 5, 2},
      {"melody down to string 4",
       score::song({score::attributes(1, -1) + score::note("D", 4, 1) + score::note("B", 2, 1)}), 21, 0, -1},
      {"a waited left hand down to string 2", score::fixture("piano_two_staves.xml"), 21, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(Scene::kFromSongLib, c.score);
    ASSERT_NE(magic_->getSelector(), nullptr);
    magic_->onParagraphSelected(0);
    EXPECT_FALSE(magic_->getSelector()->isVisible());
    EXPECT_TRUE(magic_->getPanel()->isVisible());
    EXPECT_TRUE(magic_->getPauseButton()->isVisible());
    EXPECT_EQ(magic_->getInstrument()->getStringCount(), c.count);
    EXPECT_EQ(magic_->getInstrument()->getStringOffset(), c.first);
    EXPECT_EQ(magic_->getInstrument()->getKey(), c.key);
    EXPECT_FLOAT_EQ(magic_->getPanel()->getPreDetectBeat(), 256);
    ASSERT_TRUE(hasChild(ChallengeCountDownLayer::kStartTag));
    EXPECT_FALSE(player()->isPlaying());
    bed_.step(200);
    EXPECT_FALSE(hasChild(ChallengeCountDownLayer::kStartTag));
    // Either state passes: a first note due at once may already have the player waiting for its
    // strike.
    EXPECT_TRUE(player()->isPlaying() || !player()->pendingNotes().empty());
    magic_->onParagraphExit();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
  }
}

TEST_F(MagicPracticeSceneTest, ASegmentStruckTipByTipEndsOnTheResultCardAndStoresOnlyBetterStars) {
  struct Case {
    const char* what;
    int stored;
    int lateBy;
    int bestAfter;
  };
  const Case cases[] = {
      {"on time, first run", 0, 0, 3},
      {"late, after a better run", 3, 60, 3},
      {"late, first run", 0, 60, 1},
  };
  ChallengeManager* manager = ChallengeManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    // The best result is written directly, which can also lower it: the third case takes the 3
    // left by the second down to 0, so that the 1 from its late run counts as better.
    manager->setPracticeStarWith("42", 0, c.stored);
    startSegment(0);
    int melody = 0;
    for (const SongBook* note : player()->getNotesSong()) melody += note->note > 0 ? 1 : 0;

    ASSERT_TRUE(untilANoteIsDue());
    const float clock = player()->getCurTime();
    bed_.step(c.lateBy);
    EXPECT_FLOAT_EQ(player()->getCurTime(), clock);  // the clock waits for the strike
    EXPECT_EQ(counted(), 0);
    strikeEveryTip();
    EXPECT_EQ(counted(), 1);
    EXPECT_EQ(liveTips(), 0);

    // The first note was struck above, before playThrough, so it is added here. The Perfects kept
    // by playThrough already include it, since they are read from the panel.
    const int struck = 1 + playThrough(c.lateBy);
    EXPECT_GE(melody, 8);
    EXPECT_EQ(struck, melody);
    // Every strike on time is a Perfect; every late one is not.
    EXPECT_EQ(perfectsSoFar, c.lateBy == 0 ? melody : 0);
    TipsScorePractice* card = magic_->getPracticeResult();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(magic_->getChildByTag(Scene::kPracticeResultTag), card);
    EXPECT_EQ(manager->getPracticeStarWith("42", 0), c.bestAfter);
    EXPECT_EQ(counted(), 0);  // the panel is cleared for the next run
    EXPECT_FALSE(player()->isPlaying());
    magic_->onParagraphExit();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
  }
}

TEST_F(MagicPracticeSceneTest, ASongEndingOnAShortNoteEndsOnlyWhenEveryNoteIsStruck) {
  open(Scene::kFromSongLib, tanvel::testing::shortEndingSongText());
  startSegment(magic_->getParagraphCount() - 1);  // the whole song
  const SongBook* last = player()->getNotesSong().back();
  int struck = 0;
  while (untilANoteIsDue()) {
    if (player()->pendingNotes().contains(last)) {
      // Left alone, the last note holds the run: no end, no card.
      bed_.step(300);
      EXPECT_EQ(magic_->getPracticeResult(), nullptr);
      EXPECT_EQ(counted(), struck);
    }
    strikeEveryTip();
    ++struck;
    EXPECT_EQ(counted(), struck);
  }
  EXPECT_EQ(struck, 16);
  ASSERT_NE(magic_->getPracticeResult(), nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", magic_->getParagraphCount() - 1), 3);
}

TEST_F(MagicPracticeSceneTest, ThePauseMenuSilencesAndHoldsTheRunThenResumesRestartsOrReturnsToTheSelector) {
  open();
  startSegment(0);
  ASSERT_TRUE(untilANoteIsDue());
  // The strike and the two frames get the clock running again. Paused while waiting for a note,
  // the player might already report that it is not playing, and the checks below would show
  // nothing.
  strikeEveryTip();
  bed_.step(2);
  ASSERT_TRUE(player()->isPlaying());
  bed_.clearCalls();

  magic_->onParagraphButton(nullptr);
  auto* pause = dynamic_cast<TipsPause*>(magic_->getChildByTag(Scene::kPauseTag));
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->getType(), TipsPauseTypeMenu);
  EXPECT_FALSE(player()->isPlaying());
  EXPECT_EQ(bed_.calls({"pauseSoundAll"}), Lines{"pauseSoundAll()"});
  const float held = player()->getCurTime();
  bed_.step(30);
  EXPECT_FLOAT_EQ(player()->getCurTime(), held);
  bed_.harness.backKey();  // the dialog's and the scene's are nobody's
  bed_.step(1);
  EXPECT_EQ(stack(), 2);
  EXPECT_NE(magic_->getChildByTag(Scene::kPauseTag), nullptr);

  magic_->onTipsPauseResume();
  // Resuming goes through a countdown with a tag of its own, so the run does not go on at once;
  // 200 frames outlast it.
  EXPECT_TRUE(hasChild(ChallengeCountDownLayer::kResumeTag));
  bed_.step(200);
  EXPECT_TRUE(player()->isPlaying() || !player()->pendingNotes().empty());

  // Restart: the same segment from its start, the panel back to nothing.
  magic_->onTipsPauseRestart();
  EXPECT_EQ(counted(), 0);
  EXPECT_EQ(magic_->getCurParagraph(), 0);
  EXPECT_TRUE(hasChild(ChallengeCountDownLayer::kStartTag));

  // Exit: the selector again, the panel and the pause button hidden.
  magic_->onTipsPauseExit();
  EXPECT_TRUE(magic_->getSelector()->isVisible());
  EXPECT_FALSE(magic_->getPanel()->isVisible());
  EXPECT_FALSE(magic_->getPauseButton()->isVisible());
  // The back key during a run is nobody's; on the selector it leaves.
  magic_->onParagraphSelected(1);
  bed_.harness.backKey();
  bed_.step(1);
  EXPECT_EQ(stack(), 2);
  magic_->onTipsPauseExit();
  bed_.harness.backKey();
  bed_.step(1);
  EXPECT_EQ(stack(), 1);
}

TEST_F(MagicPracticeSceneTest, TheResultCardRestartsGoesOnToTheNextSegmentSharesAndReturns) {
  open();
  startSegment(0);
  playThrough();
  ASSERT_NE(magic_->getPracticeResult(), nullptr);
  bed_.harness.backKey();
  bed_.step(1);
  EXPECT_EQ(stack(), 2);

  bed_.clearCalls();
  magic_->onTipsScorePracticeShare();
  const Lines shares = bed_.calls({"transToShareApp"});
  ASSERT_EQ(shares.size(), 1u);
  // Segment indexes start at 0 but the shared text counts from 1, so index 0 is named 第1小段.
  EXPECT_NE(shares[0].find("第1小段"), std::string::npos) << shares[0];
  EXPECT_NE(shares[0].find("/attachment?id=4063833"), std::string::npos) << shares[0];

  // Restart: the card goes, the same segment counts down again from its start.
  magic_->onTipsScorePracticeRestart();
  EXPECT_EQ(magic_->getPracticeResult(), nullptr);
  EXPECT_FALSE(hasChild(Scene::kPracticeResultTag));
  EXPECT_TRUE(hasChild(ChallengeCountDownLayer::kStartTag));
  EXPECT_EQ(liveTips(), 0);
  // A tip that appears during these 200 frames waits for its strike, so none is lost before
  // playThrough begins.
  bed_.step(200);
  playThrough();
  ASSERT_NE(magic_->getPracticeResult(), nullptr);

  // Confirm: on to segment 1, then the whole song, then the selector.
  magic_->onTipsScorePracticeConfirm();
  EXPECT_EQ(magic_->getCurParagraph(), 1);
  EXPECT_FALSE(hasChild(Scene::kPracticeResultTag));
  bed_.step(200);
  playThrough();
  magic_->onTipsScorePracticeConfirm();
  EXPECT_EQ(magic_->getCurParagraph(), 2);
  bed_.step(200);
  EXPECT_GE(playThrough(), 16);
  ASSERT_NE(magic_->getPracticeResult(), nullptr);
  magic_->onTipsScorePracticeConfirm();
  // Restart and the earlier Confirms take the card out of the scene, but after this last one
  // getPracticeResult still gives the object, hidden, so its visibility is what has to be tested.
  EXPECT_FALSE(magic_->getPracticeResult()->isVisible());
  EXPECT_TRUE(magic_->getSelector()->isVisible());
  EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", 2), 3);
}

TEST_F(MagicPracticeSceneTest, SongsThatCannotBeOpenedToastAndLeaveOnceWithTheirNotice) {
  struct Case {
    const char* what;
    const char* text;  // written under the path; null: nothing written
    const char* path;
  };
  // The cases keep only the pointer from c_str(), so this string has to live as long as they do.
  const std::string noNotes = score::song({score::attributes(1, 2) + score::rest(4)});
  const Case cases[] = {
      {"a missing file", nullptr, "tanvel_missing.xml"},
      {"a corrupt file", "<score-partwise><part", "tanvel_9001.xml"},
      {"a song without notes", noNotes.c_str(), "tanvel_9001.xml"},
      {"an unsafe path", nullptr, "../tanvel_9001.xml"},
      {"the empty path with nothing read", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the reader matters most for the empty path, which opens whatever song the reader
    // already holds; a song left from earlier would make that case succeed.
    stafftest::clearReader();
    if (c.text) cacheSong(c.path, c.text);
    bed_.clearCalls();
    CategorySong* song = tanvel::testing::makePracticeSong();
    pushMagic(Scene::createScene(song, c.path, Scene::kFromSongLib));
    song->release();
    bed_.step(2);
    EXPECT_EQ(stack(), 1);
    // Both lists are compared whole, so a second toast or a second notice for the same failure
    // would fail the case.
    EXPECT_EQ(toasts(), Lines{"歌曲加载失败，请检查网络"});
    EXPECT_EQ(notices(), Lines{"onSongLibPlayEnd"});
    EXPECT_EQ(player()->getDelegate(), nullptr);
  }

  // No song at all.
  bed_.clearCalls();
  pushMagic(Scene::createScene(nullptr, "tanvel_9001.xml", Scene::kFromCourse));
  bed_.step(2);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(notices(), Lines{"onBoutiqueCourseEnd"});
}

TEST_F(MagicPracticeSceneTest, ASegmentWithoutNotesToastsAndReturnsToTheSelector) {
  open();
  // The reader loses the song under the scene: the segment loads empty.
  stafftest::clearReader();
  bed_.clearCalls();
  magic_->onParagraphSelected(0);
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), "歌曲加载失败，请检查网络");
  EXPECT_TRUE(magic_->getSelector()->isVisible());
  EXPECT_FALSE(hasChild(ChallengeCountDownLayer::kStartTag));
  // Unlike a song that fails to open, an empty segment must not end the practice: after 300 frames
  // the scene is still on the stack.
  bed_.step(300);
  EXPECT_EQ(stack(), 2);
}

TEST_F(MagicPracticeSceneTest, TheSongRefreshTakesTheFavouriteAndRedrawsTheSelectorAndAFailureOnlyToasts) {
  struct Case {
    const char* what;
    std::string body;  // empty: a transport failure
    int favorite;
    bool redrawn;
    Lines toasts;
  };
  // The error code counts as success both as 0 and as "0". An answer that is an object redraws the
  // selector even when it carries an error or a bad song, with the favourite left at 0, while an
  // array changes nothing and shows no toast.
  const Case cases[] = {
      {"favourite as text", R"({"errorCode":0,"song":{"favorite":"1"}})", 1, true, {}},
      {"favourite as a number", R"({"errorCode":"0","song":{"favorite":1}})", 1, true, {}},
      {"an error code", R"({"errorCode":5,"song":{"favorite":"1"}})", 0, true, {}},
      {"a song that is no object", R"({"errorCode":0,"song":[1]})", 0, true, {}},
      {"no object at all", R"([0])", 0, false, {}},
      {"a transport failure", "", 0, false, {"请求失败，请检查网络"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The login has to come before open(), as the request goes out while the scene opens and only
    // for a logged-in user.
    loggedInAs(7);
    bed_.clearCalls();
    open();
    const auto requests = sent("startGetRequest", Scene::kTagSong);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].args.at(1).asText().find("/song?id=42"), std::string::npos);
    // The name marks the present selector. A redraw builds a new one with an empty name, so a name
    // still there afterwards means the old one was kept.
    magic_->getSelector()->setName("shown before the answer");
    bed_.clearCalls();
    if (c.body.empty()) {
      fail(requests[0]);
    } else {
      answer(requests[0], c.body);
    }
    bed_.step(1);
    EXPECT_EQ(magic_->getSong()->favorite, c.favorite);
    EXPECT_EQ(magic_->getSelector()->getName().empty(), c.redrawn);
    EXPECT_TRUE(magic_->getSelector()->isVisible());
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(stack(), 2);
    magic_->onParagraphExit();
    bed_.step(1);
  }

  // Logged out: nothing is asked. An answer after leaving reaches nobody.
  loggedInAs(0);
  bed_.clearCalls();
  open();
  EXPECT_TRUE(sent("startGetRequest", Scene::kTagSong).empty());
  magic_->onParagraphExit();
  loggedInAs(7);
  open();
  // The request is kept so that it can be answered after its scene has been left; success and
  // failure are then both delivered, and neither may show a toast or change the stack.
  const auto late = sent("startGetRequest", Scene::kTagSong);
  ASSERT_FALSE(late.empty());
  magic_->onParagraphExit();
  bed_.step(1);
  bed_.clearCalls();
  answer(late.back(), R"({"errorCode":0,"song":{"favorite":"1"}})");
  fail(late.back());
  bed_.step(1);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(stack(), 1);
}

// All the scenes here share one player, whose delegate has to follow the practice on top: the
// second practice takes it on opening, and it must be the first one's again when the score view
// has closed.
TEST_F(MagicPracticeSceneTest, TheScoreViewFromTheSelectorAndASecondPracticeFromItLeaveThePlayerToTheFirst) {
  engine::KeyValueStore::instance().setBool(StaffTipsLayer::kShownKey, true);
  Scene* first = open();
  first->onParagraphStave();
  bed_.step(2);
  engine::Scene* running = engine::Director::instance().getRunningScene();
  auto* staff = dynamic_cast<MagicStaffScene*>(running->getChildren().at(0));
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(stack(), 3);

  // The score view's practice button: a second magic practice on the song the reader holds.
  staff->onStaffViewBtn(StaffViewLayer::kPracticeTag);
  bed_.step(2);
  Scene* second = top();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getFrom(), Scene::kFromStaff);
  EXPECT_EQ(second->getXmlPath(), "");
  EXPECT_EQ(second->getParagraphCount(), 3);
  EXPECT_EQ(player()->getDelegate(), second);
  bed_.clearCalls();
  second->onParagraphExit();
  bed_.step(2);
  // A practice with the score view as its source leaves without a notice. The 3 on the stack are
  // the base, the first practice and the score view.
  EXPECT_EQ(notices(), Lines{});
  EXPECT_EQ(stack(), 3);

  // The score view leaves through its exit dialog; the first scene plays on.
  staff->onExitConfirm();
  bed_.step(2);
  ASSERT_EQ(top(), first);
  EXPECT_EQ(player()->getDelegate(), first);
  magic_ = first;
  startSegment(0);
  ASSERT_TRUE(untilANoteIsDue());
  strikeEveryTip();
  EXPECT_EQ(counted(), 1);
}

}  // namespace

// The problems of all three screens are gathered and checked at the end, so one bad screen does
// not keep the others from being drawn.
TEST_F(MagicPracticeSceneTest, TheSelectorARunAndTheResultCardDrawWholeScreens) {
  open();
  bed_.step(5);
  std::vector<std::string> problems = tanvel::testing::drawScreen("magic-practice-selector");
  startSegment(0);
  // The first strike puts a count on the panel, and waiting for the next tip gives a picture with
  // both a score and a tip still to strike.
  ASSERT_TRUE(untilANoteIsDue());
  strikeEveryTip();
  ASSERT_TRUE(untilANoteIsDue());
  bed_.step(4);
  for (const std::string& p : tanvel::testing::drawScreen("magic-practice")) problems.push_back(p);
  strikeEveryTip();
  playThrough();
  ASSERT_NE(magic_->getPracticeResult(), nullptr);
  bed_.step(30);
  for (const std::string& p : tanvel::testing::drawScreen("magic-practice-result")) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
