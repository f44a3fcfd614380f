// The magic home frame by frame on the scripted host: free play on its bands
// in several keys, the painting, ripples and poems, the menu column and the
// back key, the answer to the host's settings page for each home type, and a
// picked song handed to magic practice or the magic score view.
//
// The window is 720 x 1280; with the inset at 40 the bands are 54.5 high and
// string s lies around y = 40 + (20.5 - s) x 54.5. The menu column stands at
// x = 72 from y = 104 to 539, so free-play touches keep right of it or above.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/HostCallbacks.h"
#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/Random.h"
#include "engine/base/RefVector.h"
#include "engine/base/WallClock.h"
#include "engine/events/Touch.h"
#include "engine/render/GridNode.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Sprite.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"
#include "engine/testing/FakeHttpTransport.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/MagicHomeBands.h"
#include "magic/MagicPlayPracticeScene.h"
#include "magic/MagicStaffScene.h"
#include "magic/TanvelScene_Magic.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/home/HomeTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::FakeHttpTransport;
using Lines = std::vector<std::string>;
using tanvel::testing::runHome;
using tanvel::testing::runningHome;

// Plays the magic home against a scripted host, a fake network and a scriptable random source, and
// judges it by the host calls it makes and the nodes it shows. A test sets the host's answers
// first, then show() builds a fresh home that reads them. Touches, notifications and song picks go
// in, and step() runs the frames in which scene changes and downloads take effect. The audio
// engine, attachment engine, parser and scene manager are reached as shared objects that outlive a
// home, so the tests also check what a home leaves registered there.
constexpr float kEdge = 40;
const std::string kScore = std::string(TANVEL_TEST_FIXTURES) + "/musicxml/single_staff.xml";  // 9 notes and rests

// The middle of string s's band.
float stringY(int s) { return kEdge + (20.5f - static_cast<float>(s)) * (1280 - 2 * kEdge) / 22; }

// The text the fake host records for one plain pluck. The ratio is compared as printed, so
// 2^(2/12) has to be written 1.12246.
std::string pluck(int string, const char* ratio) {
  return "playSimple(" + std::to_string(string) + ", " + ratio + ", 1, false)";
}

// Counts instead of finding, because several streaks or bursts can carry one tag while
// getChildByTag yields a single node.
int childrenTagged(const engine::Node* node, int tag) {
  int n = 0;
  for (const engine::Node* child : node->getChildren()) n += child->getTag() == tag;
  return n;
}

// A course id of 0 means a song from the library and any other a course lesson, which decides the
// notice the host gets when the song cannot be opened. The fixed fields are the same for every
// pick; puId is looked for again in the opened song.
SongLibPick pick(const std::string& audio, const std::string& name, int64_t courseId = 0,
                 const std::string& segment = "") {
  SongLibPick p;
  p.idSong = 42;
  p.digitalAudio = audio;
  p.puId = 7;
  p.boutiqueCourseId = courseId;
  p.favorite = 1;
  p.name = name;
  p.segment = segment;
  p.versionCode = 3;
  return p;
}

class MagicHomeTest : public tanvel::testing::HomeTest {
 protected:
  // The inset is set before a home is built, so that its bands match stringY(). The samples count
  // as loaded unless a test says otherwise, which lets a picked song open without waiting.
  MagicHomeTest() : fake_(*FakeHttpTransport::installed()) {
    PlatformUtils::getInstance()->setEdgeTB(kEdge);
    bed().hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  }
  // PlatformUtils is shared with other tests, so the inset must not outlive this one.
  ~MagicHomeTest() override { PlatformUtils::getInstance()->setEdgeTB(0); }

  // Purging first empties the scene stack, so a loop can call this once per case and still expect
  // a stack of one scene.
  TanvelScene_Magic* show() {
    engine::Director::instance().purge();
    home_ = runHome<TanvelScene_Magic>(bed());
    return home_;
  }
  Lines sounds() { return bed().calls({"playSimple"}); }
  Lines toastsAndNotices() { return bed().calls({"showToast", "onSongLibPlayEnd", "onBoutiqueCourseEnd"}); }
  std::string written(const std::string& name) { return bed().harness.writablePath() + name; }
  // Puts a valid score where a download of that name would land, so a later pick opens without any
  // answer from the network.
  void cache(const std::string& name) {
    engine::Files::instance().writeStringToFile(engine::Files::instance().getStringFromFile(kScore), written(name));
  }
  // Null once the box has been taken off, which is how the tests see that a load has ended.
  LoadingLayer2* box() const {
    return dynamic_cast<LoadingLayer2*>(home_->getChildByTag(TanvelScene_Magic::kTagLoadingBox));
  }
  // Null when the menu is missing as well as when it has no such item, so callers assert on it
  // before use.
  engine::Node* menuItem(int tag) const {
    engine::Node* menu = home_->getChildByTag(TanvelScene_Magic::kTagMenu);
    return menu ? menu->getChildByTag(tag) : nullptr;
  }
  // Plays the host's part when its settings page closes. The home then asks for the home type and
  // the tuning, so both answers must be set before this call.
  static void closeSettings() {
    engine::NotificationCentre::instance().postNotification(TanvelScene_Magic::kSettingEndNotification);
  }

  FakeHttpTransport& fake_;
  // The fixture does not own the home. After a switch to another home this still points at the old
  // one and must not be used until show() sets it again.
  TanvelScene_Magic* home_ = nullptr;
};

TEST(MagicHomeBandsTest, BandsCountFromTheBottomAndTheBridgeLineSlants) {
  struct Row {
    float y;
    float edge;
    int string;
  };
  // With an inset of 40 a band is 1200 / 22 = 54.5 high and the string is 20 less the band: y 1130
  // gives 1090 / 54.5 = 19.98, so band 19 and string 1. With an inset of 100, y 10 lies more than
  // a band below the lowest one and has to be held at string 20.
  const Row rows[] = {
      {60, 40, 20},  {100, 40, 19}, {1230, 40, 0}, {1180, 40, 0},  // bands 20 and 21 are string 0
      {1130, 40, 1}, {2000, 40, 0},
      {10, 40, 20},  // band 0 reaches one band down into the inset
      {10, 100, 20},  // and anything further down plays its string too
      {600, 0, 10},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(magicHomeStringAt(row.y, 1280, row.edge), row.string) << row.y << " with inset " << row.edge;
  }

  const engine::Size screen{720, 1280};
  // The line runs from (480, 0) to (180, 1280), and a point on it counts as open. At y 511 it
  // stands at x 360.2, just right of 360, and at y 513 at 359.8, just left of it.
  EXPECT_FALSE(magicHomeIsPressed({480, 0}, screen));
  EXPECT_FALSE(magicHomeIsPressed({700, 10}, screen));
  EXPECT_TRUE(magicHomeIsPressed({180, 1279}, screen));
  EXPECT_TRUE(magicHomeIsPressed({0, 1279}, screen));
  // At W/2 the line stands at 0.4 H.
  EXPECT_TRUE(magicHomeIsPressed({360, 511}, screen));
  EXPECT_FALSE(magicHomeIsPressed({360, 513}, screen));
}

TEST_F(MagicHomeTest, EveryTouchStrikesTheBandUnderItInTheHostsKey) {
  // The ratio is 2^(semitones / 12): 1.05946 for one up, 1.12246 for two, 0.943874 for one down. A
  // press adds to the tuning's own shift, so at tuning 6 string 0 goes from one below back to the
  // sample's own pitch, ratio 1.
  struct Strike {
    int tuning;
    float x;
    int string;
    const char* ratio;
  };
  // x 150 lies left of the bridge line (pressed) on every string from 10 up,
  // x 600 right of it (open).
  const Strike strikes[] = {
      {0, 150, 4, "1.12246"},  // pressed two semitones
      {0, 150, 3, "1.05946"},  {0, 600, 4, "1"}, {0, 600, 2, "1"},
      {9, 600, 2, "1.05946"},  // tuning 9 raises string 2 alone
      {9, 600, 7, "1"},        {9, 150, 4, "1.12246"},
      {6, 600, 0, "0.943874"},  // a semitone below the sample
      {6, 150, 2, "1.12246"},  {6, 150, 0, "1"},
      {12, 600, 2, "1"},  // beyond the tunings: as tuning 0
      {12, 150, 4, "1.12246"},
  };
  show();
  for (const Strike& s : strikes) {
    SCOPED_TRACE(std::to_string(s.tuning) + " at " + std::to_string(s.x) + " on " + std::to_string(s.string));
    bed().hostSays("getCurrentTuning", engine::JniArg(s.tuning));
    // Type 1 is the magic home itself, so the close re-reads the tuning and leaves home_ valid for
    // the next row.
    bed().hostSays("homePageType", engine::JniArg(1));
    closeSettings();  // stays, and re-tunes
    EXPECT_EQ(runningHome<TanvelScene_Magic>(), home_);
    // The engine keeps the host's number as it is, even 12; the fall-back to tuning 0 shows in the
    // ratios instead.
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), s.tuning);
    bed().clearCalls();
    bed().harness.tap(s.x, stringY(s.string));
    EXPECT_EQ(sounds(), Lines{pluck(s.string, s.ratio)});
  }

  // The bottom and the top of the screen, and two fingers at once.
  bed().clearCalls();
  bed().harness.tap(600, 60);
  bed().harness.tap(600, 1230);
  // The strike comes on touching down, so the fingers need not be lifted to be heard.
  bed().harness.touchDown(1, 600, stringY(8));
  bed().harness.touchDown(2, 600, stringY(9));
  EXPECT_EQ(sounds(), (Lines{pluck(20, "1"), pluck(0, "1"), pluck(8, "1"), pluck(9, "1")}));
}

// A finger is followed by the band it is in: moves inside that band throw particles, and a move
// into another band strikes there.
TEST_F(MagicHomeTest, AStrikeLeavesAStreakAndAGlowAndASlideThrowsParticlesUntilItCrossesABand) {
  show();
  engine::Random::resetForTests();
  bed().harness.touchDown(0, 600, stringY(10));
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagStreak), 1);
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagGlow), 1);
  auto* streak = dynamic_cast<engine::Sprite*>(home_->getChildByTag(TanvelScene_Magic::kTagStreak));
  ASSERT_NE(streak, nullptr);
  EXPECT_FLOAT_EQ(streak->getPosition().x, 588);
  EXPECT_EQ(streak->getOpacity(), 50);
  auto* glow = home_->getChildByTag(TanvelScene_Magic::kTagGlow);
  EXPECT_FLOAT_EQ(glow->getScale(), 0.05f);

  // Along the band: bursts, no sound.
  bed().clearCalls();
  // A band reaches about 27 to either side of its middle, so 10 up or down is still string 10.
  bed().harness.touchMove(0, 620, stringY(10) + 10);
  bed().harness.touchMove(0, 640, stringY(10) - 10);
  EXPECT_EQ(sounds(), Lines{});
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagParticles), 2);
  auto* burst = dynamic_cast<engine::ParticleEmitter*>(home_->getChildByTag(TanvelScene_Magic::kTagParticles));
  ASSERT_NE(burst, nullptr);
  EXPECT_FLOAT_EQ(burst->getDuration(), 0.3f);

  // Into the next band, then a jump over three: each move strikes once.
  bed().harness.touchMove(0, 640, stringY(9));
  // From string 9 straight to 5 sounds 5 alone; strings 8, 7 and 6 are not filled in.
  bed().harness.touchMove(0, 640, stringY(5));
  bed().harness.touchUp(0, 640, stringY(5));
  EXPECT_EQ(sounds(), (Lines{pluck(9, "1"), pluck(5, "1")}));
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagStreak), 3);

  // Everything thrown removes itself; an open streak lasts 1.5 s.
  bed().step(100);
  for (int tag : {TanvelScene_Magic::kTagStreak, TanvelScene_Magic::kTagGlow, TanvelScene_Magic::kTagParticles}) {
    EXPECT_EQ(childrenTagged(home_, tag), 0) << tag;
  }
}

TEST_F(MagicHomeTest, SeveralTouchesInOneEventStrikeEachAndRippleOnceAtTheFirst) {
  show();
  bed().clearCalls();
  engine::RefVector<engine::Touch> fingers;
  std::vector<engine::Touch*> touches;
  for (int s : {3, 8, 12}) {
    // The touch takes its point twice, the second time with y counted from the top of the window.
    auto* touch = new engine::Touch(s, {600, stringY(s)}, {600, 1280 - stringY(s)});
    // The vector retains the touch, so the reference from new can be released at once. From then
    // on fingers keeps the objects alive, and it must outlive the plain pointers in touches.
    fingers.pushBack(touch);
    touch->release();
    touches.push_back(touch);
  }
  // Called directly because touchDown takes one finger per call, while this case needs three in a
  // single event.
  home_->onTouchesBegan(touches, nullptr);
  EXPECT_EQ(sounds(), (Lines{pluck(3, "1"), pluck(8, "1"), pluck(12, "1")}));
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagStreak), 3);
  EXPECT_EQ(home_->getPainting()->getOpacity(), 15) << "one ripple brightens once";
  ASSERT_NE(home_->getGridNode()->getGrid(), nullptr);
  EXPECT_EQ(home_->getGridNode()->getGrid()->getRipple().centre, engine::Vec2(600, stringY(3)));
}

TEST_F(MagicHomeTest, RipplesBrightenThePaintingWhichFadesAFrameAtATime) {
  show();
  engine::Sprite* painting = home_->getPainting();
  ASSERT_NE(painting, nullptr);
  EXPECT_EQ(painting->getTag(), TanvelScene_Magic::kTagPainting);
  EXPECT_EQ(painting->getOpacity(), 0);
  // It covers the window and is never shrunk: 1536 x 1024 at 1.25.
  EXPECT_FLOAT_EQ(painting->getScale(), 1.25f);

  // No frame passes between the taps, so nothing fades: each one adds 15, and the eleventh stays
  // at 150 instead of reaching 165.
  for (int i = 1; i <= 11; ++i) {
    bed().harness.tap(600, stringY(12));
    EXPECT_EQ(painting->getOpacity(), std::min(15 * i, 150)) << i;
  }
  engine::Grid* grid = home_->getGridNode()->getGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->getRipple().centre, engine::Vec2(600, stringY(12)));
  EXPECT_FLOAT_EQ(grid->getRipple().radius, 240);  // a tap's ripple: W / 3
  // The amplitude is drawn at random between 0.4 and 0.8 of the radius, 96 to 192 here, so the
  // test can hold it only to that range; 0.01 allows for float rounding.
  EXPECT_LE(grid->getRipple().amplitude, 0.8f * 240 + 0.01f);
  EXPECT_GE(grid->getRipple().amplitude, 0.4f * 240 - 0.01f);

  bed().harness.touchDown(0, 600, stringY(12));
  // The wider ripple of the move has to take the place of the one the touch down has just started.
  bed().harness.touchMove(0, 610, stringY(12));
  EXPECT_FLOAT_EQ(home_->getGridNode()->getGrid()->getRipple().radius, 360) << "a slide's ripple: W / 2";
  bed().harness.touchUp(0, 610, stringY(12));

  // After two frames the ripple still runs. The next 60 carry it past its 1 s, and then the grid
  // must be gone so that the scene is drawn flat.
  bed().step(2);
  EXPECT_NE(home_->getGridNode()->getGrid(), nullptr);
  bed().step(60);
  EXPECT_EQ(home_->getGridNode()->getGrid(), nullptr) << "flat again after 1 s";
  // The painting started from its cap of 150, and the 162 frames since then are enough even at one
  // step of opacity a frame.
  bed().step(100);
  EXPECT_EQ(painting->getOpacity(), 0);
}

TEST_F(MagicHomeTest, ThePoemsOfTheGroupDrawnAtTheStartRiseOneAfterAnother) {
  // The first draw picks the group (1: three poems), the second the painting.
  engine::Random::instance().script({5, 0});
  show();
  EXPECT_EQ(home_->getPoemPictures(), (Lines{"poem_21.png", "poem_22.png", "poem_23.png"}));
  // Looks for poems by their z-order, since poem tags count up from 3 and can equal the tag of
  // another child.
  const auto poemShown = [this] {
    std::vector<int> tags;
    for (const engine::Node* child : home_->getChildren()) {
      if (child->getLocalZOrder() == TanvelScene_Magic::kZPoem) tags.push_back(child->getTag());
    }
    return tags;
  };
  EXPECT_EQ(poemShown(), std::vector<int>{3});
  const engine::Node* first = home_->getChildByTag(3);
  EXPECT_FLOAT_EQ(first->getPosition().y, 1280 * 0.15f);
  EXPECT_FLOAT_EQ(first->getScale(), 720 * 0.9f / 714);
  // One second lifts the poem from 192 to 243.2 and brings it to full opacity; the tolerance of 1
  // leaves room for the last frame's step.
  bed().step(60);
  EXPECT_EQ(first->getOpacity(), 255);
  EXPECT_NEAR(first->getPosition().y, 1280 * 0.19f, 1);

  std::vector<int> order;
  for (int poem = 0; poem < 4; ++poem) {
    // After the 60 frames above, each look falls one second into a poem, at 6, 11, 16 and 21 s,
    // well away from the change-over.
    bed().step(300);  // 5 s each
    ASSERT_EQ(poemShown().size(), 1u);
    order.push_back(poemShown()[0]);
  }
  // Tag 5 is the last of three, so 3 follows: the home stays in the group it drew at the start and
  // begins it again.
  EXPECT_EQ(order, (std::vector<int>{4, 5, 3, 4}));
}

TEST_F(MagicHomeTest, APoemTaggedLikeThePaintingLeavesThePaintingToTheRipples) {
  engine::Random::instance().script({0, 0});  // group 0: nineteen poems
  show();
  // Seven poems of 300 frames have passed, so index 7 is showing, and 3 + 7 = 10. The extra 60
  // frames finish its fade-in, which keeps its opacity steady for the comparison below.
  bed().step(7 * 300 + 60);  // the eighth poem, tag 10, fully shown
  engine::Node* poem = nullptr;
  for (engine::Node* child : home_->getChildren()) {
    if (child->getLocalZOrder() == TanvelScene_Magic::kZPoem) poem = child;
  }
  ASSERT_NE(poem, nullptr);
  EXPECT_EQ(poem->getTag(), TanvelScene_Magic::kTagPainting);
  const uint8_t poemOpacity = poem->getOpacity();
  bed().harness.tap(600, stringY(12));
  // A lookup by tag could hand back the poem here, so the home has to hold on to the painting
  // itself. Brightening the wrong node would show in both of these checks.
  EXPECT_EQ(home_->getPainting()->getOpacity(), 15);
  EXPECT_EQ(poem->getOpacity(), poemOpacity);
}

TEST_F(MagicHomeTest, TheMenuColumnOpensTheHostsPagesAndTheBackKeyClosesOnASecondPress) {
  for (bool review : {false, true}) {
    SCOPED_TRACE(review);
    bed().hostSays("getIsInReview", engine::JniArg(review));
    show();
    struct Place {
      int tag;
      float y;
      bool visible;
    };
    // In review mode the shop keeps its item but is hidden, and the switch and the settings each
    // move into the place before theirs, so the column shows no gap.
    const Place places[] = {
        {TanvelScene_Magic::kTagVideo, 104, true},
        {TanvelScene_Magic::kTagSongLib, 224, true},
        {TanvelScene_Magic::kTagShop, 329, !review},
        {TanvelScene_Magic::kTagSwitch, review ? 329.0f : 434.0f, true},
        {TanvelScene_Magic::kTagSettings, review ? 434.0f : 539.0f, true},
    };
    for (const Place& p : places) {
      engine::Node* item = menuItem(p.tag);
      ASSERT_NE(item, nullptr) << p.tag;
      EXPECT_EQ(item->getPosition(), engine::Vec2(72, p.y)) << p.tag;
      EXPECT_EQ(item->isVisible(), p.visible) << p.tag;
    }
    EXPECT_EQ(menuItem(103), nullptr);
  }

  bed().clearCalls();
  for (int tag : {TanvelScene_Magic::kTagVideo, TanvelScene_Magic::kTagSongLib, TanvelScene_Magic::kTagSettings}) {
    tanvel::testing::tapCentre(bed(), menuItem(tag));
  }
  // home_ comes from the loop's last turn, which is review mode. The hidden item cannot be tapped,
  // so its handler is called straight, and its page therefore comes last in the expected lists.
  home_->onMainBtn3(nullptr);  // the shop, hidden in review mode
  EXPECT_EQ(bed().calls({"transToLessonHall", "transToSongLib", "transToSetting", "transToShop"}),
            (Lines{"transToLessonHall(0)", "transToSongLib()", "transToSetting()", "transToShop()"}));
  EXPECT_EQ(bed().events(), (Lines{"HomeVideo/", "HomeLibrary/", "HomeSetting/", "HomeStore/"}));
  EXPECT_EQ(sounds(), Lines{}) << "a button's touch is not a strike";

  // Back: a hint, then within two whole seconds the app closes; later, the hint again.
  engine::WallClock::resetForTests();
  bed().clearCalls();
  bed().harness.backKey();
  // 2999 ms count as two whole seconds and still close the app; after 3000 more the press is late
  // and starts over with the hint. The fake host only records appClose, so the test can go on.
  engine::WallClock::instance().advance(2999);
  bed().harness.backKey();
  engine::WallClock::instance().advance(3000);
  bed().harness.backKey();
  EXPECT_EQ(bed().calls({"showToast", "appClose"}),
            (Lines{"showToast(\"再次点击返回键退出\")", "appClose()", "showToast(\"再次点击返回键退出\")"}));

  // Switching: the new home replaces the magic home and the host remembers it.
  tanvel::testing::tapCentre(bed(), menuItem(TanvelScene_Magic::kTagSwitch));
  // The swap takes effect on the next frame. A stack of one shows that the magic home was replaced
  // and not just covered.
  bed().step(1);
  EXPECT_NE(runningHome<TanvelScene_New>(), nullptr);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  EXPECT_EQ(bed().calls({"setHomePageType"}), Lines{"setHomePageType(2)"});
}

TEST_F(MagicHomeTest, TheSettingsCloseSwitchesHomesOnlyFromTheTopAndOtherwiseRetunes) {
  struct Case {
    int homeType;
    const char* home;
  };
  // 1 is the magic home and 5 matches none of the homes; both leave the magic home running, with
  // only the key renewed.
  const Case cases[] = {{0, "classic"}, {2, "new"}, {1, "magic"}, {5, "magic"}};
  const auto running = [] {
    if (runningHome<TanvelScene_iPhone>()) return "classic";
    if (runningHome<TanvelScene_New>()) return "new";
    if (runningHome<TanvelScene_Magic>()) return "magic";
    return "other";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.homeType);
    // The home starts in tuning 0, so a 4 found afterwards was read later, on the close or by the
    // home that took over.
    bed().hostSays("getCurrentTuning", engine::JniArg(0));
    show();
    bed().hostSays("homePageType", engine::JniArg(c.homeType));
    bed().hostSays("getCurrentTuning", engine::JniArg(4));
    closeSettings();
    bed().step(1);
    EXPECT_STREQ(running(), c.home);
    EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 4);
    if (std::string(c.home) == "magic") {
      EXPECT_EQ(TanvelScene_Magic::tuningTables().pitchIndex[1], 13);
    }
  }

  // Covered by magic practice: nothing changes until the home shows again.
  bed().hostSays("getCurrentTuning", engine::JniArg(0));
  show();
  cache("tanvel_5.xml");
  bed().hostSays("getSongConfDefault", engine::JniArg("segment"));
  HostCallbacks::onSongLibSelected(pick("5", "song"));
  bed().step(1);
  auto* practice = runningHome<MagicPlayPracticeScene>();
  ASSERT_NE(practice, nullptr);
  // The host's tuning is 0 here, so a close applied at once would pull the key away from the song
  // being practised.
  TanvelAudioEngine::getInstance()->setKeySig(static_cast<TanvelKeySig>(7));  // the song's key
  bed().hostSays("homePageType", engine::JniArg(2));
  closeSettings();
  bed().step(1);
  EXPECT_EQ(runningHome<MagicPlayPracticeScene>(), practice);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 7);
  // While covered, the home only notes that the settings were closed; the note is acted on when it
  // comes back to the top.
  EXPECT_TRUE(home_->isSettingsEndPending());
  practice->onSongDetailBack();
  // The two frames cover the return to the magic home and the switch it then makes. The new home
  // ends up alone on the stack, so the old one was replaced and not left underneath.
  bed().step(2);
  EXPECT_NE(runningHome<TanvelScene_New>(), nullptr);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNew);
}

TEST_F(MagicHomeTest, APickedSongWaitsForTheSamplesAndOpensInMagicPracticeOrTheMagicScoreView) {
  show();
  bed().hostSays("getAdTipsLoading", engine::JniArg("小贴士"));
  // At 37 the samples are not ready, so the home has to keep the finished download and ask the
  // host again on later frames until the answer is 100.
  bed().hostSays("getSoundLoadingProgressAll", engine::JniArg(37));
  HostCallbacks::onSongLibSelected(pick("9001", "渔舟唱晚", 12));
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->getLocalZOrder(), 65520);
  EXPECT_EQ(home_->getRequestedFile(), "tanvel_9001.xml");
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), home_);
  bed().harness.tap(600, stringY(10));
  EXPECT_EQ(sounds(), Lines{}) << "the box swallows touches";

  // respond() takes the index of a request, and this pick made the first one.
  fake_.respond(0, 200, engine::Files::instance().getStringFromFile(kScore));
  bed().step(2);
  // The file has come, so the home gives up its place as delegate, although the box stays up for
  // the samples.
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 37%");
  bed().hostSays("getSoundLoadingProgressAll", engine::JniArg(99));
  bed().step(1);
  EXPECT_EQ(box()->getTitle()->getString(), "请稍后，高级技法加载中 99%");
  bed().hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  bed().step(1);
  EXPECT_EQ(box(), nullptr);
  // No "segment" default and no marker: the score view, reading the song first.
  auto* staff = runningHome<MagicStaffScene>();
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(staff->getSong()->name, "渔舟唱晚");
  // The pick's numbers 12 and 7 reach the song as strings.
  EXPECT_EQ(staff->getSong()->boutiqueCourseId, "12");
  EXPECT_EQ(staff->getSong()->pu_id, "7");
  EXPECT_EQ(MusicXMLParser::getInstance()->notes.size(), 9);
  // A covered home is not registered as active. Leaving the score view registers it again, and it
  // is the same object, not a new one.
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  staff->onExitConfirm();
  bed().step(1);
  EXPECT_EQ(TanvelSceneManager::activeMagicHome(), home_);

  struct Case {
    const char* songConfDefault;
    const char* segment;
    int64_t courseId;
    int from;
  };
  // Either the host's default or the marker is enough to open practice. getFrom() gives 1 for the
  // marker with a course, here 12, and 0 without one.
  const Case cases[] = {
      {"segment", "", 0, 0},
      {"", "__private_score_segment__", 0, 0},
      {"", "__private_score_segment__", 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.songConfDefault) + c.segment + std::to_string(c.courseId));
    show();
    // Set anew for every row, or the first row's answer would lead the others into practice
    // whatever their marker.
    bed().hostSays("getSongConfDefault", engine::JniArg(c.songConfDefault));
    cache("tanvel_5.xml");
    HostCallbacks::onSongLibSelected(pick("5", "song", c.courseId, c.segment));
    bed().step(1);
    auto* practice = runningHome<MagicPlayPracticeScene>();
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->getFrom(), c.from);
    EXPECT_EQ(practice->getXmlPath(), "tanvel_5.xml");
    EXPECT_EQ(practice->getSong()->name, "song");
  }
}

TEST_F(MagicHomeTest, ASongThatCannotBeHadToastsAndTellsTheHostAndTheHomeStaysUsable) {
  struct Case {
    const char* what;
    long status;
    const char* body;
    int64_t courseId;
    Lines seen;
  };
  // The course id decides which notice the host gets, and the kind of failure decides the toast: a
  // 404 has one text, a body that is no score another.
  const Case cases[] = {
      {"not found", 404, "", 0, {"showToast(\"歌曲加载失败\")", "onSongLibPlayEnd()"}},
      {"not found, course", 404, "", 3, {"showToast(\"歌曲加载失败\")", "onBoutiqueCourseEnd()"}},
      {"not XML", 200, "<html>", 3, {"showToast(\"歌曲加载失败，请尝试其他曲目\")", "onBoutiqueCourseEnd()"}},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bed().clearCalls();
    HostCallbacks::onSongLibSelected(pick("77", "song", c.courseId));
    // Each pick adds a request, so the newest one is at the count less 1.
    fake_.respond(fake_.requestCount() - 1, c.status, c.body);
    bed().step(2);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(toastsAndNotices(), c.seen);
    // The rejected body must not stay behind. The rows share id 77, and a leftover file would be
    // taken for a finished download by the next pick.
    EXPECT_FALSE(fs::exists(written("tanvel_77.xml")));
    EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  }
  bed().clearCalls();
  bed().harness.tap(600, stringY(3));
  EXPECT_EQ(sounds(), Lines{pluck(3, "1")});

  // An unsafe id fails at once, with no network.
  const size_t requests = fake_.requestCount();
  bed().clearCalls();
  HostCallbacks::onSongLibSelected(pick("../x", "song"));
  // No frame is stepped in between: the toast and the notice come within the call itself.
  EXPECT_EQ(toastsAndNotices(), (Lines{"showToast(\"歌曲加载失败\")", "onSongLibPlayEnd()"}));
  EXPECT_EQ(fake_.requestCount(), requests);
  EXPECT_EQ(box(), nullptr);
}

TEST_F(MagicHomeTest, TheLatestSelectionWinsAndAHomeGoneWhileItWaitsHearsNothing) {
  show();
  HostCallbacks::onSongLibSelected(pick("1", "A"));
  HostCallbacks::onSongLibSelected(pick("2", "B"));
  EXPECT_EQ(childrenTagged(home_, TanvelScene_Magic::kTagLoadingBox), 1);
  // This answers the pick that was overtaken. Song 1 arrives, but nothing waits for it any more,
  // so after three frames the home is still alone on the stack.
  fake_.respond(0, 200, engine::Files::instance().getStringFromFile(kScore));
  bed().step(3);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  fake_.respond(1, 200, engine::Files::instance().getStringFromFile(kScore));
  bed().step(2);
  ASSERT_NE(runningHome<MagicStaffScene>(), nullptr);
  EXPECT_EQ(runningHome<MagicStaffScene>()->getSong()->digital_audio, "2");
  runningHome<MagicStaffScene>()->onExitConfirm();
  bed().step(1);

  // Covered by the challenge home while its file comes: it opens on return.
  HostCallbacks::onSongLibSelected(pick("3", "C"));
  HostCallbacks::onSongChallengeSummary();
  bed().step(1);
  ASSERT_NE(runningHome<ChallengeTotalRankScene>(), nullptr);
  // Clearing the delegate makes the home claim it again on its return; without that claim the
  // answer for song 3 would reach nobody.
  AttachmentEngine::getInstance()->setDelegate(nullptr);  // taken by a scene above meanwhile
  runningHome<ChallengeTotalRankScene>()->onBack();
  bed().step(1);
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), home_) << "asked again on entry";
  fake_.respond(fake_.requestCount() - 1, 200, engine::Files::instance().getStringFromFile(kScore));
  bed().step(2);
  ASSERT_NE(runningHome<MagicStaffScene>(), nullptr);
  EXPECT_EQ(runningHome<MagicStaffScene>()->getSong()->name, "C");
  runningHome<MagicStaffScene>()->onExitConfirm();
  bed().step(1);

  // Replaced while a download is pending: the answer reaches nobody.
  HostCallbacks::onSongLibSelected(pick("4", "D"));
  bed().hostSays("homePageType", engine::JniArg(0));
  closeSettings();
  bed().step(2);
  ASSERT_NE(runningHome<TanvelScene_iPhone>(), nullptr);
  // The replaced home has to withdraw as delegate, or the late answer would be sent to an object
  // that is gone. home_ still points at it and is not used from here on.
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr);
  fake_.respond(fake_.requestCount() - 1, 200, engine::Files::instance().getStringFromFile(kScore));
  bed().step(2);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
  // Nor does the next settings close reach the magic home that is gone.
  closeSettings();
  bed().step(2);
  EXPECT_NE(runningHome<TanvelScene_iPhone>(), nullptr);
  EXPECT_EQ(engine::Director::instance().getSceneStackSize(), 1);
}

TEST_F(MagicHomeTest, EnteringRegistersAndAppliesTheHostsKeyAndTimbre) {
  // The answers go in before show(), because the home asks for them as it enters.
  bed().hostSays("getCurrentTuning", engine::JniArg(6));
  bed().hostSays("getCurrentTimbre", engine::JniArg(1));
  TanvelScene_Magic* home = show();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(TanvelSceneManager::activeMagicHome(), home);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 6);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getToneType(), 1);
  EXPECT_EQ(TanvelScene_Magic::tuningTables().pitchIndex[0], 11);

  // Covered by the challenge home: not registered until it shows again.
  home->onSongChallengeSummary(nullptr);
  bed().step(1);
  // Registration follows what is on top: while another scene covers the home, no home is active,
  // and popping that scene makes the same one active again.
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  EXPECT_NE(runningHome<ChallengeTotalRankScene>(), nullptr);
  engine::Director::instance().popScene();
  bed().step(1);
  EXPECT_EQ(TanvelSceneManager::activeMagicHome(), home);
}

}  // namespace

// Draws the home while everything a strike throws is alive at once, with the finger still down.
TEST_F(MagicHomeTest, TheHomeMidStrikeDrawsAWholeScreen) {
  show();
  bed().step(30);
  // A sweep across the bands: streaks, glows, particles and a ripple stand.
  bed().harness.touchDown(0, 600, stringY(12));
  bed().harness.touchMove(0, 620, stringY(12) + 10);
  bed().harness.touchMove(0, 640, stringY(9));
  // Six frames are 0.1 s, short of the burst's 0.3 s, the ripple's 1 s and the streak's 1.5 s, so
  // all of them are still there to be drawn.
  bed().step(6);
  const std::vector<std::string> problems = tanvel::testing::drawScreen("magic-home");
  // Lifted before the verdict, so the finger is up again whatever the drawing reported.
  bed().harness.touchUp(0, 640, stringY(9));
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
