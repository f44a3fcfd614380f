// The magic instrument on a test scene, wired to the magic player the way
// the magic practice scene wires them: the player's hints become tips and
// arrows, the layer's reports go to MagicStavePlayer::onKeyDown, and every
// sound reaches the scripted host. Touches come from the harness.
//
// player_magic.xml in C: 0 C5 on string 14 and 1 A5 on 18 (a linked chord),
// 2 a bass note, 3 D5 on 15, 4-9 a glissando over strings 14 to 19, 10 a
// finger shake on 16 of 1 s, 11 a bass note, 12 G5 on 17, then rests.
// The layer shows 16 bands from string 5 on a 720 x 1280 screen without an
// inset: band i at y = 1180 - 73.75 i.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/events/Touch.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/render/GridNode.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicTanvelLayer.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/music/PlayerFixture.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using engine::Vec2;
using Trace = std::vector<std::string>;
using Lines = std::vector<std::string>;

// What the magic practice scene does with each report.
class MagicRelay : public MagicRecorder, public MagicTanvelLayerDelegate {
 public:
  MagicTanvelLayer* layer = nullptr;

  void hintOn(SongBook* note, bool chord) override {
    MagicRecorder::hintOn(note, chord);
    if (layer) layer->showTapTip(note, chord);
  }
  void hintOnGliss(const engine::RefVector<SongBook>& notes) override {
    MagicRecorder::hintOnGliss(notes);
    if (layer) layer->showGlissTip(notes);
  }
  void hintOff(SongBook* note) override {
    MagicRecorder::hintOff(note);
    if (layer) layer->hideTapTip(note);
  }
  void playNote(SongBook* note, bool flag) override {
    MagicRecorder::playNote(note, flag);
    if (layer) layer->playNoteWith(note);
  }
  void magicTapNote(SongBook* note) override {
    record("magicTapNote", note, 0, 0);
    MagicStavePlayer::getInstance()->onKeyDown(note);
  }
  int taps() const { return count("magicTapNote"); }
};

int nodesUnder(const engine::Node* node) {
  int n = 1;
  for (const engine::Node* child : node->getChildren()) n += nodesUnder(child);
  return n;
}

class MagicTanvelLayerTest : public PlayerFixture<MagicStavePlayer, MagicRelay> {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    for (const char* folder :
         {"Pic/MagicTanvel", "Pic/MagicTanvel/GuoHua", "Pic/MagicTanvel/Poem", "Pic/MagicTanvel/Texture"}) {
      engine::Files::instance().addSearchPath(folder);
    }
    host = &tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    TanvelAudioEngine::getInstance();
    PlatformUtils::getInstance()->setEdgeTB(0);
    engine::Scene* scene = engine::Scene::create();
    layer = MagicTanvelLayer::create(16, 5);
    ASSERT_NE(layer, nullptr);
    layer->resetKeyWith(2);
    scene->addChild(layer);
    harness.director().runWithScene(scene);
    harness.step();
    layer->setDelegate(&recorder);
    recorder.layer = layer;
  }
  void TearDown() override {
    recorder.layer = nullptr;
    PlayerFixture::TearDown();
    TanvelAudioEngine::resetForTests();
  }

  void load(const std::string& xml) {
    ASSERT_TRUE(readScore(folder, xml));
    player->setPara(MusicXMLParser::kWholeSong);
    player->setPreDetectBeat(256);
  }
  // Loads a song the way the scene does before a segment, without starting it.
  void loadSong(const std::string& xml) {
    load(xml);
    layer->resetStrs(16, 5);
    layer->resetKeyWith(noteAt(0)->measure->fifths);
    recorder.clear();
    tanvel::testing::takeCallLines(*host);
  }
  void startSong(const std::string& xml) {
    loadSong(xml);
    player->start();
  }

  // The host's "playSimple" calls since the last look, as (sample, ratio).
  Lines sounds() {
    Lines lines;
    for (const std::string& line : tanvel::testing::takeCallLines(*host)) {
      if (line.rfind("playSimple(", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  static std::string pluck(int string, const char* ratio, const char* volume = "1") {
    return std::string("playSimple(") + std::to_string(string) + ", " + ratio + ", " + volume + ", false)";
  }

  engine::Node* tip(int index) const { return layer->getTipsLayer()->getChildByTag(index); }
  engine::Node* fading(int tag) const { return layer->getFadingLayer()->getChildByTag(tag); }
  int liveTips() const { return static_cast<int>(layer->getTipsLayer()->getChildrenCount()); }
  Vec2 worldOf(const engine::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  void tapOn(const engine::Node* node) {
    const Vec2 p = worldOf(node);
    harness.tap(p.x, p.y);
  }
  // player_magic.xml struck up to its glissando, whose two tips (notes 4 and 9) then show.
  void playUpToTheRun() {
    startSong(score::fixture("player_magic.xml"));
    untilPending();
    strikeBand(14 - 5);
    strikeBand(18 - 5);
    untilPending();
    strikeBand(15 - 5);
    untilPending();
  }
  // Right of every tip's reach, so only the band is struck.
  void strikeBand(int band) { harness.tap(719, layer->bandY(band)); }
  bool rippling() const { return layer->getGridNode()->getNumberOfRunningActions() > 0; }

  engine::ScriptedJniHost* host = nullptr;
  MagicTanvelLayer* layer = nullptr;
};

TEST_F(MagicTanvelLayerTest, SurfaceIsBuiltWithItsPicturesInPlace) {
  const auto child = [&](int tag) { return layer->getChildByTag(tag); };
  ASSERT_NE(child(1), nullptr);
  EXPECT_EQ(pictureOf(child(1)), "magic_bg0_ipad.jpg");
  EXPECT_FLOAT_EQ(child(1)->getScaleX(), 0.75f);  // 720 / 960
  EXPECT_FLOAT_EQ(child(1)->getScaleY(), 1.0f);
  ASSERT_EQ(layer->getGridNode()->getChildrenCount(), 1);
  EXPECT_EQ(pictureOf(layer->getGridNode()->getChildren().front()), "magic_bg0_ipad.jpg");
  EXPECT_EQ(layer->getGridNode()->getGrid(), nullptr);

  engine::Sprite* painting = layer->getPainting();
  ASSERT_NE(painting, nullptr);
  EXPECT_EQ(painting->getLocalZOrder(), 10);
  EXPECT_EQ(painting->getOpacity(), 0);
  EXPECT_FLOAT_EQ(painting->getScale(), 1.25f);  // 1536 x 1024 covering 720 x 1280
  EXPECT_NE(std::find(magicPaintings.begin(), magicPaintings.end(), pictureOf(painting)), magicPaintings.end());

  for (int tag : {101, 102}) {
    ASSERT_NE(child(tag), nullptr);
    EXPECT_EQ(child(tag)->getLocalZOrder(), tag);
    EXPECT_FLOAT_EQ(child(tag)->getScaleX(), 0.75f);
  }
  EXPECT_EQ(child(101)->getAnchorPoint(), Vec2(0.5f, 1));
  EXPECT_EQ(child(101)->getPosition(), Vec2(360, 1280));
  EXPECT_EQ(child(102)->getPosition(), Vec2(360, 0));

  // The first poem is the first of its group.
  const engine::Node* poem = child(3);
  ASSERT_NE(poem, nullptr);
  EXPECT_EQ(poem->getLocalZOrder(), 3);
  EXPECT_EQ(pictureOf(poem), layer->getPoemNames().front());
  EXPECT_FLOAT_EQ(poem->getScale(), 720 * 0.9f / 714);

  EXPECT_EQ(layer->getTipsLayer()->getLocalZOrder(), 104);
  EXPECT_EQ(liveTips(), 0);
  EXPECT_FLOAT_EQ(layer->getBandHeight(), 73.75f);
  EXPECT_EQ(layer->getKey(), 2);
  EXPECT_EQ(layer->getTipColour(), -1);
}

TEST_F(MagicTanvelLayerTest, PoemsCycleAndThePaintingPansWithoutGrowth) {
  const int nodes = nodesUnder(layer);
  // Held, so that a new poem is never mistaken for the old one at its address.
  engine::RefVector<engine::Node> poem{layer->getChildByTag(3)};
  ASSERT_EQ(poem.size(), 1);
  int poemsSeen = 1;
  float minX = 1e9f;
  float maxX = -1e9f;
  // 1920 x 1280 scaled: it pans between x 960 and x -240 (y stays 640).
  for (int frame = 0; frame < 14970; ++frame) {
    harness.step();
    ASSERT_EQ(nodesUnder(layer), nodes) << "frame " << frame;
    minX = std::min(minX, layer->getPainting()->getPositionX());
    maxX = std::max(maxX, layer->getPainting()->getPositionX());
    engine::Node* now = nullptr;
    for (engine::Node* c : layer->getChildren()) {
      if (c->getLocalZOrder() == MagicTanvelLayer::kZPoem) now = c;
    }
    ASSERT_NE(now, nullptr);
    if (now == poem.front()) continue;
    // Each poem goes on from the index of the one before, in its own group.
    const std::vector<std::string>& group = layer->getPoemNames();
    const int expected = (poem.front()->getTag() - 2) % static_cast<int>(group.size());
    EXPECT_EQ(now->getTag(), expected + 3);
    EXPECT_EQ(pictureOf(now), group[static_cast<size_t>(expected)]);
    poem = engine::RefVector<engine::Node>{now};
    ++poemsSeen;
  }
  // 249.5 s of poems of 5 s each.
  EXPECT_EQ(poemsSeen, 50);
  EXPECT_NEAR(minX, -240, 1.0f);
  EXPECT_NEAR(maxX, 960, 1.0f);
  EXPECT_EQ(layer->getPainting()->getOpacity(), 0);
}

TEST_F(MagicTanvelLayerTest, WithoutATipTouchesPlayAndRippleNothing) {
  loadSong(score::fixture("player_magic.xml"));
  const int nodes = nodesUnder(layer);
  for (int band = 0; band < 16; ++band) strikeBand(band);
  harness.touchDown(1, 360, 700);
  harness.touchMove(1, 360, 500);
  harness.touchUp(1, 360, 500);
  EXPECT_EQ(sounds(), Lines{});
  EXPECT_FALSE(rippling());
  EXPECT_EQ(recorder.taps(), 0);
  EXPECT_EQ(nodesUnder(layer), nodes);
  EXPECT_TRUE(layer->getSwapRecords().empty());
}

TEST_F(MagicTanvelLayerTest, EachBandSoundsItsStringInEveryKey) {
  loadSong(score::fixture("player_magic.xml"));
  SongBook* d5 = noteAt(3);  // string 15, band 10
  struct Key {
    int fifths;
    int voiceKey;
    const char* d5Ratio;  // D5 against the open string 15
  };
  const Key keys[] = {
      {-3, 5, "1.05946"},  // open E flat: D5 lies below it and sounds the open pitch
      {-2, 4, "1"}, {-1, 3, "1"}, {0, 2, "1"}, {1, 1, "1"}, {2, 0, "1"},
      {3, 6, "1"},  // open C sharp, a semitone up: 11 + 1
      {4, 7, "1"}, {5, 8, "1"},
      {7, 0, "1"}, {-7, 0, "1"},  // keys past the table play the base tuning
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(key.fifths);
    layer->resetKeyWith(key.fifths);
    EXPECT_EQ(layer->getKey(), key.fifths);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), key.voiceKey);
    const int taps = recorder.taps();
    Lines expected;
    for (int band = 0; band < 16; ++band) {
      if (liveTips() == 0) layer->showTapTip(d5, false);
      strikeBand(band);
      // An untipped band sounds its open string unbent, whatever the key.
      expected.push_back(band == 10 ? pluck(15, key.d5Ratio) : pluck(5 + band, "1"));
    }
    EXPECT_EQ(sounds(), expected);
    EXPECT_EQ(recorder.taps(), taps + 1);
    EXPECT_TRUE(rippling());
    // Every strike brightens the painting: 50 at once, then 15 a strike up
    // to 150 and past it no more.
    EXPECT_EQ(layer->getPainting()->getOpacity(), 155);
    harness.step(200);
    EXPECT_EQ(layer->getPainting()->getOpacity(), 0);
    EXPECT_EQ(layer->getGridNode()->getGrid(), nullptr) << "the ripple has ended";
  }

  // All 21 strings shown: band i is string i.
  layer->resetKeyWith(2);
  layer->resetStrs(21, 0);
  EXPECT_EQ(liveTips(), 0);
  Lines expected;
  for (int band = 0; band < 21; ++band) {
    if (liveTips() == 0) layer->showTapTip(d5, false);
    strikeBand(band);
    expected.push_back(pluck(band, "1"));
  }
  EXPECT_EQ(sounds(), expected);
}

TEST_F(MagicTanvelLayerTest, NotesSoundAtTheirStringsPitchInTheKey) {
  struct Case {
    const char* why;
    int fifths, string, pitch;
    const char* skill;
    Lines heard;
  };
  const Case cases[] = {
      {"C: string 2 is raised to G", 0, 2, 43, "", {pluck(2, "1.05946", "0.9")}},
      {"two above the open string", 0, 2, 45, "", {pluck(2, "1.18921", "0.9")}},
      {"three above sounds the open pitch", 0, 2, 46, "", {pluck(2, "1.05946", "0.9")}},
      {"below sounds the open pitch", 0, 2, 42, "", {pluck(2, "1.05946", "0.9")}},
      {"a key past the table is unshifted on the D row", 7, 2, 42, "", {pluck(2, "1", "0.9")}},
      {"A: string 0 is lowered", 3, 0, 37, "", {pluck(0, "0.943874", "0.9")}},
      {"the top string in D", 2, 20, 86, "", {pluck(20, "1", "0.9")}},
      {"a finger shake uses the tremolo bank", 2, 7, 50, "Finger shake",
       {"playSimple(28, 1, 0.9, true)"}},
      {"a string above the top is not sounded", 2, 21, 90, "", {}},
      {"nor a negative one", 2, -1, 30, "", {}},
  };
  for (const Case& c : cases) {
    layer->resetKeyWith(c.fifths);
    sounds();
    SongBook note;
    note.xian = static_cast<int8_t>(c.string);
    note.note = static_cast<uint8_t>(c.pitch);
    note.volume = 0.9f;
    note.durationTime = 0.5f;
    note.skill = c.skill;
    layer->playNoteWith(&note);
    EXPECT_EQ(sounds(), c.heard) << c.why;
  }
  struct Open {
    int fifths, string, pitch;
  };
  for (const Open& o : {Open{0, 2, 43}, Open{7, 2, 42}, Open{-3, 0, 39}, Open{5, 19, 83}, Open{2, -1, -1},
                        Open{2, 21, -1}}) {
    layer->resetKeyWith(o.fifths);
    EXPECT_EQ(layer->noteOnStr(o.string), o.pitch) << o.fifths << " " << o.string;
  }
  layer->resetKeyWith(0);
  EXPECT_EQ(MagicTanvelLayer::semitoneIndexOf(2), 13);
  EXPECT_EQ(MagicTanvelLayer::semitoneIndexOf(7), 13);
  EXPECT_EQ(MagicTanvelLayer::semitoneIndexOf(5), 12);
}

TEST_F(MagicTanvelLayerTest, AStruckTipIsJudgedOnceAndSoundsItsLinkedNote) {
  startSong(score::fixture("player_magic.xml"));
  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 0 chord", "hintOn 1 chord"}));
  ASSERT_NE(tip(0), nullptr);
  ASSERT_NE(tip(1), nullptr);
  EXPECT_EQ(pictureOf(tip(0)), pictureOf(tip(1))) << "a chord shares one colour";
  EXPECT_NE(pictureOf(tip(0)), "yellow.png");
  const Vec2 at = worldOf(tip(0));

  // The tip of C5: it sounds with its linked A5 and is judged.
  tapOn(tip(0));
  EXPECT_EQ(sounds(), (Lines{pluck(14, "1.05946"), pluck(18, "1")}));
  EXPECT_EQ(recorder.take(), (Trace{"magicTapNote 0", "hintOff 0", "onNoteResult 0 Perfect"}));
  EXPECT_EQ(tip(0), nullptr);
  ASSERT_NE(fading(0), nullptr) << "it fades where it stood";
  EXPECT_TRUE(rippling());

  // Struck again 0.1 s later while it fades: nothing is judged twice.
  harness.step(6);
  harness.tap(at.x, at.y);
  EXPECT_EQ(recorder.taps(), 1);

  // A5 by its band; then the clock goes on to D5, a single note.
  strikeBand(18 - 5);
  EXPECT_EQ(recorder.take(), (Trace{"magicTapNote 1", "hintOff 1", "onNoteResult 1 Perfect", "onPracticePlay"}));
  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 3"}));
  EXPECT_EQ(layer->getTipColour(), -1) << "a single note keeps no colour for the next";
  harness.step(60);
  EXPECT_EQ(fading(0), nullptr);
  EXPECT_EQ(fading(1), nullptr);
}

TEST_F(MagicTanvelLayerTest, ARepeatedNoteOnOneStringReportsTheNewNote) {
  using score::attributes;
  using score::note;
  // A quarter is 0.125 s, so the first tip still fades when the second comes.
  startSong(score::song({attributes(1, 0) + score::tempo(480) + note("D", 5, 1) + note("D", 5, 1) +
                         note("E", 5, 2)}));
  untilPending();
  const int string = stringOf(0);
  ASSERT_EQ(stringOf(1), string);
  strikeBand(string - 5);
  untilPending();
  ASSERT_NE(tip(1), nullptr);
  ASSERT_NE(fading(0), nullptr) << "the first still fades";
  recorder.take();
  strikeBand(string - 5);
  EXPECT_EQ(recorder.take(), (Trace{"magicTapNote 1", "hintOff 1", "onNoteResult 1 Perfect", "onPracticePlay"}));
}

TEST_F(MagicTanvelLayerTest, ASwipeAlongTheRunPlaysItInOrder) {
  playUpToTheRun();
  EXPECT_EQ(recorder.take().back(), "hintOnGliss 4-9");
  sounds();
  const int taps = recorder.taps();

  // Two tips in the middle on 21 bands of 1180 / 21, and ten steps between
  // them: nine arrows pointing down.
  ASSERT_EQ(liveTips(), 2);
  const float h21 = 1180.0f / 21;
  const Vec2 first{360, 1180 - h21 * 9};
  const Vec2 last{360, 1180 - h21 * 14};
  EXPECT_EQ(tip(4)->getPosition(), first);
  EXPECT_NEAR(tip(9)->getPositionY(), last.y, 1e-3f);
  EXPECT_EQ(pictureOf(tip(4)), pictureOf(tip(9)));
  for (int i = 1; i <= 9; ++i) {
    const engine::Node* arrow = layer->getChildByTag(4000 + 2 * 4 + i);
    ASSERT_NE(arrow, nullptr) << i;
    EXPECT_EQ(arrow->getRotation(), 180.0f);
    EXPECT_NEAR(arrow->getPositionY(), first.y + (last.y - first.y) / 10 * static_cast<float>(i), 1e-3f);
  }
  EXPECT_EQ(layer->getChildByTag(4000 + 8 + 10), nullptr);

  // A tap on a run's tip ripples but plays and reports nothing.
  tapOn(tip(9));
  EXPECT_EQ(sounds(), Lines{});
  EXPECT_EQ(recorder.taps(), taps);

  // Against the run's direction: no count, however far.
  harness.touchDown(1, last.x, last.y);
  harness.touchMove(1, last.x, last.y + 100);
  harness.touchUp(1, last.x, last.y + 100);
  EXPECT_EQ(recorder.taps(), taps);
  EXPECT_TRUE(layer->getSwapRecords().empty());

  // Along it: the record follows the finger, is forgotten outside the area,
  // and a new one starts on re-entry. The finger lands on band 7, whose
  // open string 12 sounds.
  harness.touchDown(2, 360, first.y - 20);
  EXPECT_EQ(sounds(), Lines{pluck(12, "1")});
  harness.touchMove(2, 360, first.y - 60);
  ASSERT_EQ(layer->getSwapRecords().size(), 1);
  EXPECT_EQ(layer->getSwapRecords().front()->currentPoint.y, first.y - 60);
  harness.touchMove(2, 500, first.y - 70);
  EXPECT_TRUE(layer->getSwapRecords().empty());
  harness.touchMove(2, 360, first.y - 80);
  ASSERT_EQ(layer->getSwapRecords().size(), 1);
  EXPECT_EQ(layer->getSwapRecords().front()->startPoint.y, first.y - 80);
  harness.touchMove(2, 360, first.y - 150);  // 70 along
  EXPECT_EQ(recorder.taps(), taps);
  harness.touchMove(2, 360, first.y - 161);  // 81 along: it counts
  EXPECT_EQ(recorder.taps(), taps + 1);
  EXPECT_TRUE(layer->getSwapRecords().empty());
  EXPECT_EQ(sounds(), Lines{pluck(14, "1.05946", "0.9")});
  EXPECT_EQ(liveTips(), 0);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(layer->getChildByTag(4008 + i), nullptr) << "arrow " << i << " fades";
  harness.touchMove(2, 360, first.y - 300);
  harness.touchUp(2, 360, first.y - 300);
  EXPECT_EQ(recorder.taps(), taps + 1);

  // The rest of the run plays by itself, one note a tick, in order.
  harness.step(8);
  EXPECT_EQ(sounds(), (Lines{pluck(15, "1", "0.9"), pluck(16, "1", "0.9"), pluck(17, "1.05946", "0.9"),
                             pluck(18, "1", "0.9"), pluck(19, "1.05946", "0.9")}));
  harness.step(60);
  EXPECT_EQ(layer->getFadingLayer()->getChildrenCount(), 0);
}

TEST_F(MagicTanvelLayerTest, ARunTipEndsAnEventOfSeveralTouches) {
  playUpToTheRun();
  ASSERT_EQ(recorder.take().back(), "hintOnGliss 4-9");
  sounds();
  const int taps = recorder.taps();

  // One finger on the run's tip, one on band 7 (open string 12), in one event.
  const Vec2 onRun = worldOf(tip(9));
  const Vec2 onBand{719, layer->bandY(7)};
  engine::RefVector<engine::Touch> fingers;
  const auto event = [&](const Vec2& first, const Vec2& second) {
    std::vector<engine::Touch*> touches;
    for (const Vec2& at : {first, second}) {
      auto* touch = new engine::Touch(static_cast<int>(fingers.size()), at, {at.x, 1280 - at.y});
      fingers.pushBack(touch);
      touch->release();
      touches.push_back(touch);
    }
    layer->onTouchesBegan(touches, nullptr);
  };
  event(onRun, onBand);
  EXPECT_EQ(sounds(), Lines{}) << "the run's tip ends the call: the band is not struck";
  EXPECT_EQ(recorder.taps(), taps);
  EXPECT_TRUE(rippling());
  event(onBand, onRun);
  EXPECT_EQ(sounds(), Lines{pluck(12, "1")});
  EXPECT_EQ(recorder.taps(), taps);
}

TEST_F(MagicTanvelLayerTest, RunsDrawTheirArrowsAndHideOnlyThroughARunNote) {
  loadSong(score::fixture("player_magic.xml"));
  const auto run = [&](int from, int to) {
    engine::RefVector<SongBook> notes;
    for (int i = from; i <= to; ++i) notes.pushBack(noteAt(i));
    return notes;
  };
  const auto arrows = [&] {
    int n = 0;
    for (const engine::Node* c : layer->getChildren()) n += c->getTag() > 4000 ? 1 : 0;
    return n;
  };
  struct Case {
    int from, to, arrows;
  };
  for (const Case& c : {Case{4, 6, 3}, Case{4, 8, 7}, Case{4, 5, 3}, Case{4, 9, 9}}) {
    layer->removeAllTapTip();
    layer->showGlissTip(run(c.from, c.to));
    EXPECT_EQ(arrows(), c.arrows) << c.from << "-" << c.to;
  }
  layer->showGlissTip(engine::RefVector<SongBook>());
  EXPECT_EQ(liveTips(), 2);

  // Only a run note hides a run.
  layer->hideTapTip(noteAt(3));
  layer->hideTapTip(nullptr);
  EXPECT_EQ(liveTips(), 2);
  layer->hideTapTip(noteAt(4));
  EXPECT_EQ(liveTips(), 0);
  EXPECT_EQ(arrows(), 0);

  // A restart clears the arrows with the tips.
  layer->showGlissTip(run(4, 9));
  layer->removeAllTapTip();
  EXPECT_EQ(arrows(), 0);
  EXPECT_EQ(liveTips(), 0);
}

TEST_F(MagicTanvelLayerTest, AStruckShakePulsesWhileItsRingFills) {
  loadSong(score::fixture("player_magic.xml"));
  SongBook* shake = noteAt(10);  // 1 s on string 16
  layer->showTapTip(shake, false);
  tapOn(tip(10));
  EXPECT_EQ(sounds(), Lines{"playSimple(37, 1, 1, true)"});
  EXPECT_EQ(recorder.taps(), 1);
  auto* ring = dynamic_cast<engine::ProgressSprite*>(fading(5010));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->getOpacity(), 60);
  EXPECT_FLOAT_EQ(ring->getScale(), 0.2f);
  ASSERT_NE(fading(10), nullptr);
  harness.step(30);
  EXPECT_NEAR(ring->getPercentage(), 50, 2);
  // Seven pulses of 0.12 s, then a 0.1 s fade; the ring fills for 1 s.
  harness.step(24);
  ASSERT_NE(fading(10), nullptr);
  EXPECT_GE(fading(10)->getScale(), 0.5f);
  harness.step(14);
  EXPECT_EQ(fading(10), nullptr);
  EXPECT_EQ(fading(5010), nullptr);

  // A length beyond any count still pulses, without overflow.
  shake->durationTime = 1e12f;
  layer->showTapTip(shake, false);
  tapOn(tip(10));
  harness.step(600);
  EXPECT_NE(fading(10), nullptr);
  EXPECT_NE(fading(5010), nullptr);
}

TEST_F(MagicTanvelLayerTest, TipColoursAreTheFirstFiveEquallyOften) {
  loadSong(score::fixture("player_magic.xml"));
  std::map<std::string, int> shown;
  for (int i = 0; i < 2000; ++i) {
    layer->showTapTip(noteAt(3), false);
    ASSERT_EQ(liveTips(), 1);
    ++shown[pictureOf(tip(3))];
  }
  EXPECT_EQ(shown.count("yellow.png"), 0u);
  ASSERT_EQ(shown.size(), 5u);
  for (const auto& [name, times] : shown) EXPECT_NEAR(times, 400, 80) << name;

  // A tip lies right of the tip diagonal and within half a band of its line.
  for (int i = 0; i < 200; ++i) {
    layer->showTapTip(noteAt(3), false);
    const Vec2 p = tip(3)->getPosition();
    const float line = 1180 - 73.75f * 10;
    EXPECT_GE(p.x, 180 + 360 * line / 1180 - 1e-3f);
    EXPECT_LE(p.x, 720 - 24 + 1e-3f);
    EXPECT_LE(std::abs(p.y - line), 73.75f / 2 + 1e-3f);
  }
}

TEST_F(MagicTanvelLayerTest, NotesOffTheStringsAndStaleTipsAreHarmless) {
  loadSong(score::fixture("player_magic.xml"));
  const int nodes = nodesUnder(layer);
  noteAt(3)->xian = 25;
  layer->showTapTip(noteAt(3), false);
  layer->playNoteWith(noteAt(3));
  noteAt(9)->xian = -2;
  engine::RefVector<SongBook> run;
  for (int i = 4; i <= 9; ++i) run.pushBack(noteAt(i));
  layer->showGlissTip(run);
  EXPECT_EQ(liveTips(), 0);
  EXPECT_EQ(nodesUnder(layer), nodes);
  EXPECT_EQ(sounds(), Lines{});

  // A note the player does not hold gets no tip.
  SongBook stranger;
  stranger.xian = 10;
  layer->showTapTip(&stranger, false);
  EXPECT_EQ(liveTips(), 0);

  // Tips left from a longer song: their notes are not looked up.
  layer->showTapTip(noteAt(12), false);
  layer->showTapTip(noteAt(0), false);
  using score::attributes;
  using score::note;
  load(score::song({attributes(1, 0) + note("D", 5, 1)}));
  ASSERT_EQ(liveTips(), 2);
  tapOn(tip(12));
  harness.touchDown(3, 360, 700);
  harness.touchMove(3, 360, 600);
  harness.touchCancel(3, 360, 600);
  EXPECT_EQ(recorder.taps(), 0);
  strikeBand(15 - 5);
  EXPECT_EQ(recorder.taps(), 1) << "tip 0 is note 0 of the new song, on string 15";
  layer->removeAllTapTip();
  EXPECT_EQ(liveTips(), 0);
}

TEST_F(MagicTanvelLayerTest, TenThousandFramesOfTouchesStayBounded) {
  startSong(score::fixture("player_magic.xml"));
  const int start = nodesUnder(layer);
  int most = start;
  int restarts = 0;
  for (int frame = 0; frame < 10000; ++frame) {
    if (!player->isPlaying() && player->pendingNotes().empty()) {
      layer->removeAllTapTip();
      player->reset();
      player->start();
      ++restarts;
    }
    const float band = layer->bandY(frame % 16);
    switch (frame % 7) {
      case 0:
        harness.tap(719, band);
        break;
      case 1:
        // Three fingers at once, one off every band.
        harness.touchDown(1, 600, band);
        harness.touchDown(2, 360, 600);
        harness.touchDown(3, 10, 10);
        break;
      case 2:
        harness.touchMove(1, 600, band - 30);
        harness.touchMove(2, 360, 500);
        harness.touchMove(3, 10, 10);  // a finger that does not move
        break;
      case 3:
        harness.touchUp(1, 600, band - 30);
        harness.touchUp(2, 360, 500);
        harness.touchCancel(3, 10, 10);
        break;
      case 4:
        if (engine::Node* t = layer->getTipsLayer()->getChildren().empty()
                                  ? nullptr
                                  : layer->getTipsLayer()->getChildren().front()) {
          tapOn(t);
        }
        break;
      case 5:
        // A swipe down the middle, where runs lie.
        harness.touchDown(4, 360, 700);
        harness.touchMove(4, 360, 610);
        harness.touchMove(4, 360, 400);
        harness.touchUp(4, 360, 400);
        break;
      default:
        break;
    }
    harness.step();
    most = std::max(most, nodesUnder(layer));
    ASSERT_LE(layer->getSwapRecords().size(), 4);
  }
  EXPECT_GT(restarts, 3) << "the song was played through again and again";
  EXPECT_GT(recorder.taps(), 50);
  EXPECT_LT(most, start + 40);
  // Once play stops, everything that faded has gone.
  player->pause();
  layer->removeAllTapTip();
  harness.step(120);
  EXPECT_EQ(nodesUnder(layer), start);
}

TEST_F(MagicTanvelLayerTest, StoppingSilencesEveryVoice) {
  tanvel::testing::takeCallLines(*host);
  MagicTanvelLayer::stopAllStrAudio();
  const Lines calls = tanvel::testing::takeCallLines(*host);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "pauseSoundAll()"), calls.end());
}

TEST(MagicTanvelLayerBareTest, MissingPicturesAndBadLayoutsDoNotCrash) {
  engine::testing::Harness harness;  // no search paths: no picture loads
  EXPECT_EQ(MagicTanvelLayer::create(0, 0), nullptr);
  EXPECT_EQ(MagicTanvelLayer::create(16, 6), nullptr);
  MagicTanvelLayer* layer = MagicTanvelLayer::create(21, 0);
  ASSERT_NE(layer, nullptr);
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  harness.director().runWithScene(scene);
  const int nodes = nodesUnder(layer);
  harness.step(600);  // poems that fail to load keep their turn
  layer->waterRippleWithPoint({100, 100});
  layer->waveStringsWithPoint({100, 100});
  harness.tap(600, 600);
  harness.step(120);
  EXPECT_EQ(nodesUnder(layer), nodes);
  layer->resetStrs(30, 0);
  EXPECT_EQ(layer->getStringCount(), 21);
}

}  // namespace
