/*
 * Plays scripted touches and calls against a practice strings layer standing alone in a scene, and
 * checks where its nodes lie, how it tunes and prepares strings, and what it sends to the sound
 * host and reports to its delegate. The fixture is itself the delegate. Its callbacks and the
 * host's sound commands go into one log, which a test empties with take() to compare order as well
 * as content. Tuning and prepared slides are kept in static tables shared between layers, so
 * build() clears these before making a layer. Fades, wobbles and slides advance with harness
 * steps, while the length of a shake is read from the wall clock.
 */
#include "music/TanvelStringsLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "music/XianPitch.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// About 479.9995, just under 480: the bounds test probes 0.01 on either side of this value.
constexpr float kBridgeX = 720 * 0.666666f;

// The note is autoreleased, so a test can pass it straight into a call without releasing it.
// Numbers outside 0 to 20 are accepted on purpose, since some tests hand the layer a string that
// does not exist. The volume of 0.9 tells a song note from a finger's pluck in the log, because
// plucks are sent at 1.
SongBook* makeNote(int xian, int pitch, const char* skill = "", float seconds = 0.5f) {
  auto* note = new SongBook();
  note->autorelease();
  note->xian = static_cast<int8_t>(xian);
  note->note = static_cast<uint8_t>(pitch);
  note->skill = skill;
  note->durationTime = seconds;
  note->volume = 0.9f;
  return note;
}

// The practice strings alone in a scene on the 720 x 1280 design surface.
// The delegate writes its calls into the same log as the host's sound
// commands, so a test sees them in the order they happened.
class TanvelStringsLayerTest : public ::testing::Test, public TanvelStringsLayerDelegate {
 protected:
  // Each test starts with the wide layout, 21 strings from 0 without an inset. Those that need
  // another layout call build() again.
  void SetUp() override { build(21, 0, 0); }
  void TearDown() override { TanvelAudioEngine::resetForTests(); }

  // Can be called several times in one test. Each call replaces the scene, the host and the layer,
  // so node pointers taken before it must not be used after it, and voice numbers in the log start
  // from 1 again.
  void build(int count, int first, float inset) {
    harness_.reset();
    addStringPictureFolders();
    host_ = &tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    TanvelAudioEngine::getInstance();
    // Key ratios, presses and slides outlive a layer. Without this reset, a string prepared in one
    // table row would still be bent in the next.
    TanvelStringsLayer::resetSharedTablesForTests();
    // Set ahead of create(), because the spacing and the height of the lines are worked out from
    // the inset.
    PlatformUtils::getInstance()->setEdgeTB(inset);
    engine::Scene* scene = engine::Scene::create();
    layer_ = TanvelStringsLayer::create(count, first);
    layer_->setDelegate(this);
    scene->addChild(layer_);
    harness_.director().runWithScene(scene);
    harness_.step();
    log_.clear();
    shakeAnswer_ = 0;
  }

  // Delegate: each call after the sound commands that came before it.
  void onTapLeftArea() override { note("onTapLeftArea()"); }
  // Receives the report of a pluck. In the log it follows the sound, so the last line after a tap
  // is this one.
  float tapStr(int string) override {
    note("tapStr(" + std::to_string(string) + ")");
    return 0;
  }
  // The answer is the length of the shake in seconds. With 0 the tremolo lasts as long as the
  // finger shakes; a positive length hands it to a timed fade.
  float stringShakeStart(int string) override {
    note("stringShakeStart(" + std::to_string(string) + ")");
    return shakeAnswer_;
  }
  bool stringShakeEnd(int string) override {
    note("stringShakeEnd(" + std::to_string(string) + ")");
    return false;
  }
  // Host commands are collected before the line is added. Without that, a sound sent ahead of a
  // callback would appear after it and the order checks would mean nothing.
  void note(const std::string& line) {
    flushHost();
    log_.push_back(line);
  }
  void flushHost() {
    for (std::string& line : tanvel::testing::takeCallLines(*host_)) log_.push_back(std::move(line));
  }
  // Hands over what has gathered since the last take() and leaves the log empty, so each
  // expectation covers just the steps in between.
  Calls take() {
    flushHost();
    Calls out;
    out.swap(log_);
    return out;
  }

  float lineY(int string) const { return layer_->stringLineY(string); }
  // Gives null when the layer has no child with the tag, which the tests use to show that a
  // string, tip or mark is absent.
  engine::Node* child(int tag) const { return layer_->getChildByTag(tag); }
  engine::Node* part(int string) const { return child(TanvelStringsLayer::kTagRightPart + string); }
  engine::Node* slider(int string) const { return child(TanvelStringsLayer::kTagSlider + string); }
  // Note pictures are tagged by their place in the layout, while the other parts are tagged by
  // string number. With 16 strings from 5, string 5 has offset 0 and string 20 has offset 15.
  std::string notePicture(int string) const {
    return pictureOf(child(TanvelStringsLayer::kTagNotePicture + string - layer_->getFirstString()));
  }
  // Counts by z order where tags cannot tell nodes apart. The comparison binds tighter than +=, so
  // each match adds one.
  long childrenAtZ(int z) const {
    long n = 0;
    for (engine::Node* c : layer_->getChildren()) n += c->getLocalZOrder() == z;
    return n;
  }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost* host_ = nullptr;
  TanvelStringsLayer* layer_ = nullptr;
  Calls log_;
  // Zero stands for a sustained shake. build() puts it back to zero, so a test sets it after
  // building.
  float shakeAnswer_ = 0;
};

// ---- layout

TEST_F(TanvelStringsLayerTest, StringsFillTheHeightBetweenTheInsetsFromTheTop) {
  // The spacing is (1180 - 2 * inset) / count. For 16 strings with an inset of 40 that is 1100 /
  // 16 = 68.75. The first line lies at 1180 - 40 = 1140, and the last is 15 spacings lower at 1140
  // - 1031.25 = 108.75, one spacing above the lower inset.
  const struct {
    int count;
    int first;
    float inset;
    float spacing;
    float firstY;
    float lastY;
  } layouts[] = {
      {21, 0, 0, 1180.0f / 21, 1180, 1180.0f / 21},
      {16, 5, 0, 73.75f, 1180, 73.75f},
      {16, 5, 40, 68.75f, 1140, 108.75f},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.count << " from " << l.first << ", inset " << l.inset);
    build(l.count, l.first, l.inset);
    EXPECT_FLOAT_EQ(layer_->getStringSpacing(), l.spacing);
    EXPECT_FLOAT_EQ(lineY(l.first), l.firstY);
    EXPECT_NEAR(lineY(20), l.lastY, 1e-3);
    // Two backgrounds, and eight nodes for each string: the bridge, the left and right parts of
    // the line, the slider, the note picture and three pitch marks.
    EXPECT_EQ(layer_->getChildrenCount(), 2 + 8 * l.count);
    EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagPitchMark), 3 * l.count);

    // Runs over the full 0 to 20 even in the narrow layout, so that strings 0 to 4 are checked to
    // have no nodes there.
    for (int s = 0; s <= 20; ++s) {
      SCOPED_TRACE(s);
      const bool shown = s >= l.first;
      for (int base : {100, 200, 300, 500}) EXPECT_EQ(child(base + s) != nullptr, shown) << base;
      if (!shown) continue;
      const float y = lineY(s);
      // Strings 3, 8, 13 and 18 are green, one in each group of five, wherever the layout starts.
      const char* stringPicture = s % 5 == 3 ? "string_green.png" : "string_grey.png";
      EXPECT_EQ(child(100 + s)->getPosition(), (engine::Vec2{kBridgeX, y}));
      EXPECT_EQ(pictureOf(child(100 + s)), "icon_yanzhu.png");
      EXPECT_EQ(child(200 + s)->getPosition(), (engine::Vec2{kBridgeX, y}));
      // The left part is anchored at its right end and the right part at its left end. Both
      // therefore sit at the bridge position and together cover the full width of 720.
      EXPECT_EQ(child(200 + s)->getAnchorPoint(), (engine::Vec2{1, 0.5f}));
      EXPECT_EQ(child(200 + s)->getContentSize(), (engine::Size{kBridgeX, 8}));
      EXPECT_EQ(pictureOf(child(200 + s)), stringPicture);
      EXPECT_EQ(part(s)->getAnchorPoint(), (engine::Vec2{0, 0.5f}));
      EXPECT_EQ(part(s)->getContentSize(), (engine::Size{720 - kBridgeX, 8}));
      EXPECT_EQ(pictureOf(part(s)), stringPicture);
      const auto* bar = dynamic_cast<engine::NineSliceSprite*>(slider(s));
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->getPosition(), (engine::Vec2{96, y}));
      // Anchored at its right end, the slider's position is that of its right edge. At rest on 96
      // with a width of 315, the rest of it lies beyond the left side of the screen.
      EXPECT_EQ(bar->getAnchorPoint(), (engine::Vec2{1, 0.5f}));
      EXPECT_EQ(bar->getContentSize(), (engine::Size{315, 48}));
      EXPECT_EQ(bar->getCapInsets(), (engine::Rect{40, 4, 40, 40}));
      engine::Node* picture = child(800 + s - l.first);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->getPosition(), (engine::Vec2{0, y}));
      EXPECT_EQ(picture->getAnchorPoint(), (engine::Vec2{0, 0.5f}));
    }
    // Picture tags run without a gap from 800 to 800 + count - 1, so the next one must be free.
    EXPECT_EQ(child(800 + l.count), nullptr);
    // The three marks of every string at 166, 240 and 314.
    for (engine::Node* c : layer_->getChildren()) {
      // The marks of different strings share the tags 400 to 402, so a lookup by tag could not
      // reach each of them. They are picked out by z order, and the tag then gives the column: 402
      // is at 166 + 2 * 74 = 314.
      if (c->getLocalZOrder() != TanvelStringsLayer::kTagPitchMark) continue;
      EXPECT_EQ(c->getPositionX(), 166.0f + 74.0f * static_cast<float>(c->getTag() - 400));
    }
    EXPECT_EQ(pictureOf(child(10)), "bg_wood.jpg");
    EXPECT_EQ(child(10)->getPosition(), (engine::Vec2{360, 640}));
    EXPECT_EQ(pictureOf(child(20)), "bg_right.png");
    EXPECT_EQ(child(20)->getPosition(), (engine::Vec2{720, 1280}));
    EXPECT_EQ(child(20)->getAnchorPoint(), (engine::Vec2{1, 1}));
  }
}

TEST_F(TanvelStringsLayerTest, RebuildingLeavesNothingOfTheOldLayout) {
  // Puts up a hint and a wrong mark first, so that the rebuild has tips to clear away as well as
  // strings.
  layer_->showTapTip(makeNote(2, 42));
  layer_->showIsCorrectTip(9, false, 1.0f);
  layer_->resetStrs(16, 5);
  EXPECT_EQ(layer_->getChildrenCount(), 2 + 8 * 16);
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagNotePicture), 16);
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagTip), 0);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(part(s), nullptr) << s;
  EXPECT_EQ(notePicture(5), "num_note_1-.png");
  EXPECT_FLOAT_EQ(lineY(5), 1180);

  layer_->resetStrs(21, 0);
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagNotePicture), 21);
  EXPECT_EQ(notePicture(0), "num_note_1--.png");
  layer_->resetStrs(0, 0);  // refused: the layout stays
  EXPECT_EQ(layer_->getStringCount(), 21);
}

// ---- keys and pictures

TEST(TanvelStringsRulesTest, SemitoneTableAndOpenPitchesFollowTheKey) {
  const auto& ratios = TanvelStringsLayer::semitoneRatios();
  // Index 12 is the unchanged pitch, and each step is a semitone, up to an octave either way.
  // Index 13 gives about 1.0595 and index 24 gives 2.
  for (int k = 0; k < 25; ++k) EXPECT_FLOAT_EQ(ratios[static_cast<size_t>(k)], std::pow(2.0f, (k - 12) / 12.0f)) << k;

  // Within -3..5 the retuned strings play exactly the song's own tuning.
  for (int fifths = -3; fifths <= 5; ++fifths) {
    // Compares with noteOfXian, the song's own tuning. If the two drifted apart within these keys,
    // a hinted note would be pressed by the wrong number of semitones.
    for (int s = 0; s <= 20; ++s) {
      EXPECT_EQ(TanvelStringsLayer::openPitch(fifths, s), noteOfXian(ModeTypeMajor, fifths, static_cast<int8_t>(s)))
          << fifths << " " << s;
    }
  }
  // Other keys keep the base tuning D E F# A B.
  for (int fifths : {-7, -4, 6, 7}) {
    // Key value 0 is also that of two sharps. Outside -3 to 5 the open pitch is just the base note
    // plus octaves: string 18 is 3 * 5 + 3, so it takes base note 45 three octaves up, which is
    // 81.
    EXPECT_EQ(TanvelStringsLayer::keyValueFor(fifths), 0);
    EXPECT_EQ(TanvelStringsLayer::openPitch(fifths, 2), 42);
    EXPECT_EQ(TanvelStringsLayer::openPitch(fifths, 18), 12 * 3 + 45);
  }
  // 21 and -1 lie just outside the strings 0 to 20, and -1 is the answer for no such string.
  EXPECT_EQ(TanvelStringsLayer::openPitch(2, 21), -1);
  EXPECT_EQ(TanvelStringsLayer::openPitch(2, -1), -1);
}

TEST_F(TanvelStringsLayerTest, RetuningSetsTheHostKeyTheRatiosAndTheNotePictures) {
  const float up = 1.0594631f;
  const float down = 1 / up;
  // The five ratios belong to the places in the group D, E, F#, A, B, and string s uses the one at
  // s % 5. With three sharps only D moves, down to C#. With none, F# rises to G and B to C.
  const struct {
    int fifths;
    int count;
    int first;
    int keyValue;
    std::array<float, 5> roleRatios;
    int pictured;  // a shown string and its plain picture
    const char* picture;
  } keys[] = {
      {2, 21, 0, 0, {1, 1, 1, 1, 1}, 0, "num_note_1--.png"},
      {2, 21, 0, 0, {1, 1, 1, 1, 1}, 20, "num_note_1++.png"},
      {3, 21, 0, 6, {down, 1, 1, 1, 1}, 0, "num_note_3--.png"},
      {-3, 21, 0, 5, {up, up, up, up, up}, 0, "num_note_1--.png"},
      {0, 21, 0, 2, {1, 1, up, 1, up}, 2, "num_note_5--.png"},
      {5, 16, 5, 8, {down, down, 1, down, 1}, 5, "num_note_2-.png"},
      {1, 16, 5, 1, {1, 1, up, 1, 1}, 5, "num_note_5--.png"},
      {2, 16, 5, 0, {1, 1, 1, 1, 1}, 5, "num_note_1-.png"},
      // Outside -3..5 the strings stay in the base tuning; the pictures
      // still name degrees of the song's key.
      {6, 21, 0, 0, {1, 1, 1, 1, 1}, 0, "num_note_5---.png"},
      {-5, 16, 5, 0, {1, 1, 1, 1, 1}, 20, "num_note_1++.png"},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "fifths " << k.fifths << ", " << k.count << " from " << k.first);
    build(k.count, k.first, 0);
    // Puts another key into the sound engine first, so that the check below sees what resetKeyWith
    // writes and not a value left from the start.
    TanvelAudioEngine::getInstance()->setKeySig(TanvelKeySigE);
    layer_->resetKeyWith(k.fifths);
    EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), k.keyValue);
    // Includes strings that the layout does not show: the ratio table covers 0 to 20 in the narrow
    // layout too.
    for (int s = 0; s <= 20; ++s) {
      EXPECT_FLOAT_EQ(layer_->getPitchRatio(s), k.roleRatios[static_cast<size_t>(s % 5)]) << s;
    }
    EXPECT_EQ(layer_->noteOnStr(k.pictured), TanvelStringsLayer::openPitch(k.fifths, k.pictured));
    EXPECT_EQ(notePicture(k.pictured), k.picture);
    EXPECT_EQ(layer_->noteIconStringWith(static_cast<char>(k.pictured), false), k.picture);
    std::string highlighted = k.picture;
    // The highlighted picture has the same name with _ipad ahead of the extension, so the four
    // characters of .png are replaced.
    highlighted.replace(highlighted.size() - 4, 4, "_ipad.png");
    EXPECT_EQ(layer_->noteIconStringWith(static_cast<char>(k.pictured), true), highlighted);
    // A pluck sounds at the key's ratio.
    harness_.tap(600, lineY(k.pictured));
    // The ratio is formatted by the host's own argument type, so it is rounded the same way as in
    // the log. The first line is the sound; the pluck report follows it.
    EXPECT_EQ(take().front(), "playSimple(" + std::to_string(k.pictured) + ", " +
                                  engine::JniArg(layer_->getPitchRatio(k.pictured)).describe() + ", 1, false)");
  }
}

// Tries 15 keys, 21 strings and both picture variants. A name without a picture would make
// Sprite::create give null.
TEST_F(TanvelStringsLayerTest, EveryKeyAndStringNamesPicturesThatExist) {
  for (int fifths = -7; fifths <= 7; ++fifths) {
    layer_->resetKeyWith(fifths);
    for (int s = 0; s <= 20; ++s) {
      for (bool highlighted : {false, true}) {
        const std::string name = layer_->noteIconStringWith(static_cast<char>(s), highlighted);
        EXPECT_NE(engine::Sprite::create(name), nullptr) << fifths << " " << s << " " << name;
      }
    }
  }
}

TEST_F(TanvelStringsLayerTest, TuningAndPreparedSlidesOutliveTheLayer) {
  layer_->resetKeyWith(-3);
  layer_->changeStrNote(makeNote(7, 55 + 1, "Slide Up", 0.8f));
  // In this key string 7 is open at 55, one above its base note 54. The note 56 therefore presses
  // it by one semitone.
  ASSERT_EQ(TanvelStringsLayer::getSlideDirection(7), 1);

  TanvelStringsLayer* next = TanvelStringsLayer::create(16, 5);
  ASSERT_NE(next, nullptr);
  // The new layer was never given a key, yet string 0 sounds a semitone up: the ratio comes from
  // the shared table, where index 13 is 12 + 1. Its own fifths start at 2, as the last check
  // shows, so the two can differ until resetKeyWith is called.
  EXPECT_FLOAT_EQ(next->getPitchRatio(0), 1.0594631f);
  EXPECT_EQ(TanvelStringsLayer::getKeySemitoneIndex(0), 13);
  EXPECT_EQ(TanvelStringsLayer::getSlideDirection(7), 1);
  EXPECT_EQ(TanvelStringsLayer::getPressOffset(7), 1);
  EXPECT_FLOAT_EQ(TanvelStringsLayer::getSlideDuration(7), 0.8f);
  EXPECT_EQ(next->getKeyFifths(), 2);
}

// ---- preparing strings and sounding song notes

TEST_F(TanvelStringsLayerTest, ANotePreparesItsStringForEveryLaterPluck) {
  const float up = 1.0594631f;
  // String 7 is F#3 (54) in D.
  const struct {
    int pitch;
    const char* skill;
    int offset;
    int direction;
    Calls pluck;
  } notes[] = {
      {54, "", 0, 0, {"playSimple(7, 1, 1, false)"}},
      {55, "", 1, 0, {"playSimple(7, 1.05946, 1, false)"}},
      {56, "", 2, 0, {"playSimple(7, 1.12246, 1, false)"}},
      // Beyond two semitones, and below the open pitch, only the key counts.
      {57, "", 3, 0, {"playSimple(7, 1, 1, false)"}},
      {53, "", -1, 0, {"playSimple(7, 1, 1, false)"}},
      // A slide starts on its own string's pitch and bends from there.
      {55, "Slide Up", 1, 1, {"playSimple(7, 1.05946, 1, false)", "setSoundPitch(1, 1.05946)"}},
      // Slide down starts pressed by what the string's press leaves over.
      {56, "Slide Down", 2, -1, {"playSimple(7, 1.12246, 1, false)", "setSoundPitch(1, 1.18921)"}},
  };
  for (const auto& n : notes) {
    SCOPED_TRACE(n.pitch);
    SCOPED_TRACE(n.skill);
    build(21, 0, 0);
    // The return value is the string's open pitch, 54 in each row whatever the note's own pitch
    // is.
    EXPECT_EQ(layer_->changeStrNote(makeNote(7, n.pitch, n.skill, 0.6f)), 54);
    EXPECT_EQ(TanvelStringsLayer::getPressOffset(7), n.offset);
    EXPECT_EQ(TanvelStringsLayer::getSlideDirection(7), n.direction);
    EXPECT_FLOAT_EQ(TanvelStringsLayer::getSlideDuration(7), 0.6f);
    harness_.tap(600, lineY(7));
    Calls calls = take();
    EXPECT_EQ(calls.back(), "tapStr(7)");
    // Removes the pluck report, which was checked above, so that just the host commands are left
    // to compare.
    calls.pop_back();
    EXPECT_EQ(calls, n.pluck);
    // The string keeps its state for the plucks after.
    harness_.tap(600, lineY(7));
    EXPECT_EQ(take().front(), n.pluck.front());
  }
  // The next note on the string on its open pitch takes the press away.
  layer_->changeStrNote(makeNote(7, 55));
  // The press is multiplied into the string's ratio, so a note one semitone up gives 1.0594631
  // until another note is prepared.
  EXPECT_FLOAT_EQ(layer_->getPitchRatio(7), up);
  layer_->changeStrNote(makeNote(7, 54));
  EXPECT_FLOAT_EQ(layer_->getPitchRatio(7), 1);
  // A missing string or a null note gives -1, the same answer as openPitch has for a string
  // outside 0 to 20.
  EXPECT_EQ(layer_->changeStrNote(makeNote(21, 54)), -1);
  EXPECT_EQ(layer_->changeStrNote(nullptr), -1);
}

TEST_F(TanvelStringsLayerTest, SongNotesSoundByTheirTechniqueWithoutPreparingTheString) {
  // The finger shake is a sound of its own, numbered string + 21 and looped, so string 7 plays 28.
  // The slide down bends by 1.25992, four semitones for a press of one, where the prepared press
  // of two bent by three. The two add up to five either way.
  const struct {
    const char* skill;
    Calls calls;
  } notes[] = {
      {"", {"playSimple(7, 1.05946, 0.9, false)"}},
      {"SKILL_SLASH", {"playSimple(7, 1.05946, 0.9, false)"}},
      {"Finger shake", {"playSimple(28, 1.05946, 0.9, true)"}},
      {"Slide Up", {"playSimple(7, 1.05946, 0.9, false)", "setSoundPitch(1, 1.05946)"}},
      {"Slide Down", {"playSimple(7, 1.05946, 0.9, false)", "setSoundPitch(1, 1.25992)"}},
  };
  for (const auto& n : notes) {
    SCOPED_TRACE(n.skill);
    build(21, 0, 0);
    layer_->playNoteWith(makeNote(7, 55, n.skill, 0.5f));
    EXPECT_EQ(take(), n.calls);
    // The song sounds its notes on strings the player may be about to pluck. A changed press or
    // slide here would alter the pitch of that next pluck.
    EXPECT_EQ(TanvelStringsLayer::getPressOffset(7), 0);
    EXPECT_EQ(TanvelStringsLayer::getSlideDirection(7), 0);
    EXPECT_FLOAT_EQ(layer_->getPitchRatio(7), 1);
  }
  // The finger shake rings for the note's length, then fades.
  build(21, 0, 0);
  layer_->playNoteWith(makeNote(7, 55, "Finger shake", 0.5f));
  take();
  // The 28 here goes with the length of 0.5 s and is not the sound number: the 1.5 s shake on
  // string 5, whose sound is 26, passes 88, which is 60 more for one second more.
  expectFadeAfter(harness_, 28, 1, [this] { return take(); });
}

// ---- tips

TEST_F(TanvelStringsLayerTest, HintBreathesOnTheStringAndTheWrongMarkFades) {
  const float y = lineY(7);
  layer_->showTapTip(makeNote(7, 54));
  layer_->showTapTip(makeNote(7, 54));  // one hint per string
  // A second hint on the same string must not add a node. Two under one tag would leave one behind
  // when the tip is hidden.
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagTip), 1);
  auto* hint = dynamic_cast<engine::NineSliceSprite*>(child(1107));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(pictureOf(hint), "play_green_line.png");
  EXPECT_EQ(hint->getPosition(), (engine::Vec2{kBridgeX, y}));
  EXPECT_EQ(hint->getAnchorPoint(), (engine::Vec2{0, 0.5f}));
  EXPECT_EQ(hint->getContentSize(), (engine::Size{720 * 0.3333f, 14}));
  // Half a breath takes 30 steps. The hint dims to 51, a fifth of 255, at normal size, then comes
  // back to full at 1.8 times the size after 30 more.
  harness_.step(30);
  EXPECT_EQ(hint->getOpacity(), 51);
  EXPECT_NEAR(hint->getScale(), 1.0f, 0.01f);
  harness_.step(30);
  EXPECT_EQ(hint->getOpacity(), 255);
  EXPECT_NEAR(hint->getScale(), 1.8f, 0.01f);
  // Ten more full breaths: the hint does not run out by itself but stays until it is hidden,
  // played or cleared.
  harness_.step(600);
  EXPECT_EQ(child(1107), hint);
  EXPECT_EQ(notePicture(7), "num_note_3-.png");

  // Hidden: the note lights up for 0.2 s.
  layer_->hideTapTip(7);
  EXPECT_EQ(child(1107), nullptr);
  EXPECT_EQ(notePicture(7), "num_note_3-_ipad.png");
  // 0.2 s is 12 steps at 60 to the second, so the 13th is past the end.
  harness_.step(13);
  EXPECT_EQ(notePicture(7), "num_note_3-.png");

  // A correct result puts up no mark. The wrong one below takes the same tag as a hint, 1100 +
  // string.
  layer_->showIsCorrectTip(7, true, 0.5f);
  EXPECT_EQ(child(1107), nullptr);
  layer_->showIsCorrectTip(7, false, 0.5f);
  engine::Node* mark = child(1107);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(pictureOf(mark), "play_red_line.png");
  EXPECT_EQ(mark->getPosition(), (engine::Vec2{720 * 0.6666f, y}));
  EXPECT_FLOAT_EQ(mark->getScale(), 1.3f);
  // The mark lasts for the 0.5 s it was given, 30 steps. It is still opaque after 23, fades in
  // what remains and is gone by step 31. From then on the mark pointer is stale, so the last check
  // looks up the tag instead.
  harness_.step(23);
  EXPECT_EQ(mark->getOpacity(), 255);
  harness_.step(8);
  EXPECT_EQ(child(1107), nullptr);

  // All at once: every tip goes, every note shows its plain picture.
  layer_->showTapTip(makeNote(0, 38));
  layer_->showTapTip(makeNote(20, 86));
  layer_->showIsCorrectTip(3, false, 5);
  layer_->hideTapTip(9);
  layer_->removeAllTapTip();
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kTagTip), 0);
  // hideTapTip had just lit string 9, and no step has run since. The plain picture therefore comes
  // from removeAllTapTip itself, not from the 0.2 s running out.
  EXPECT_EQ(notePicture(9), "num_note_6-.png");
}

TEST_F(TanvelStringsLayerTest, TipsOnStringsNotShownChangeNoPicture) {
  build(16, 5, 0);
  // String 2 exists but is not shown here, and its picture offset would be 2 - 5 = -3. Strings 21
  // and -1 do not exist at all. None of them may light the picture of a string that is shown.
  layer_->showTapTip(makeNote(2, 42));
  layer_->hideTapTip(2);
  layer_->hideTapTip(21);
  layer_->showIsCorrectTip(-1, false, 1);
  for (int s = 5; s <= 20; ++s) EXPECT_EQ(notePicture(s).find("_ipad"), std::string::npos) << s;
}

TEST_F(TanvelStringsLayerTest, HintedSlidesShowOnTheSlider) {
  // Slide down from two semitones: the slider waits on the second mark and
  // glides home over the note as it sounds.
  layer_->changeStrNote(makeNote(7, 56, "Slide Down", 0.5f));
  // The slider moves only for a string that has both a prepared slide and a hint, so each case
  // calls changeStrNote and then showTapTip.
  layer_->showTapTip(makeNote(7, 56, "Slide Down", 0.5f));
  harness_.step();
  // A press of n semitones has its mark at 166 + 74 * n, so two semitones put the slider at 314.
  EXPECT_EQ(slider(7)->getPositionX(), 314.0f);
  harness_.tap(600, lineY(7));
  harness_.step(15);
  // 15 steps are half of the 0.5 s slide, so the slider is halfway from 314 to 96, at 205.
  EXPECT_NEAR(slider(7)->getPositionX(), 314 - (314 - 96) * 0.5f, 1);
  harness_.step(15);
  EXPECT_EQ(slider(7)->getPositionX(), 96.0f);

  // Slide up one semitone: to the first mark at once, a moment there, then home.
  layer_->changeStrNote(makeNote(7, 55, "Slide Up", 0.5f));
  layer_->showTapTip(makeNote(7, 55, "Slide Up", 0.5f));
  harness_.step();
  EXPECT_EQ(slider(7)->getPositionX(), 96.0f) << "a slide up waits for the pluck";
  harness_.tap(600, lineY(7));
  harness_.step();
  // Unlike the slide down, this one does not glide out to the mark: one step after the pluck it is
  // already on 240.
  EXPECT_EQ(slider(7)->getPositionX(), 240.0f);
  harness_.step(30);
  EXPECT_EQ(slider(7)->getPositionX(), 96.0f);
  EXPECT_EQ(slider(7)->getPositionY(), lineY(7));

  // Without a hint on the string the slider stays at rest; so it does for a
  // slide with no mark, five semitones up.
  layer_->removeAllTapTip();
  // The string is still prepared for the slide up from before, so it is the missing hint alone
  // that keeps the slider at rest.
  harness_.tap(600, lineY(7));
  harness_.step();
  EXPECT_EQ(slider(7)->getPositionX(), 96.0f);
  layer_->changeStrNote(makeNote(7, 59, "Slide Up", 0.5f));
  layer_->showTapTip(makeNote(7, 59, "Slide Up", 0.5f));
  // Empties the log, so that calls[0] below is the sound of the next tap.
  take();
  harness_.tap(600, lineY(7));
  harness_.step();
  EXPECT_EQ(slider(7)->getPositionX(), 96.0f);
  const Calls calls = take();
  ASSERT_GE(calls.size(), 2u);
  // A press of five semitones is outside the 1 and 2 that count, so the pluck sounds at the open
  // ratio.
  EXPECT_EQ(calls[0], "playSimple(7, 1, 1, false)");
}

// ---- where a finger is

TEST_F(TanvelStringsLayerTest, EachStringOwnsABandRightOfTheBridges) {
  const float sp = layer_->getStringSpacing();
  // A band reaches half a spacing either side of a line lowered by 4.
  const struct {
    float x;
    int string;
    float dy;
    int found;
  } points[] = {
      {600, 0, 0, 0},
      {600, 20, 0, 20},
      {719.99f, 0, 0, 0},
      {kBridgeX + 0.01f, 9, 0, 9},
      {kBridgeX - 0.01f, 9, 0, -1},
      {300, 9, 0, -1},
      {600, 0, -4 + sp / 2 - 0.01f, 0},
      {600, 0, -4 + sp / 2 + 0.01f, -1},  // above the top string
      {600, 9, -4 - sp / 2 + 0.01f, 9},
      {600, 9, -4 - sp / 2 - 0.01f, 10},
      {600, 9, sp / 2, 8},  // midway between two lines: the upper string's band
      {600, 20, -4 - sp / 2 + 0.01f, 20},
      {600, 20, -4 - sp / 2 - 0.01f, -1},  // below the bottom string
  };
  for (const auto& p : points) {
    // The point is given by the line of p.string and a distance from it, which is why the expected
    // string can be a neighbour or -1.
    EXPECT_EQ(layer_->xianAtPoint({p.x, lineY(p.string) + p.dy}), p.found) << p.x << " " << p.string << " " << p.dy;
  }
  // Sixteen strings from 5: where strings 0 to 4 would lie there is none.
  build(16, 5, 0);
  // One spacing above the top line is where string 4 would be. The answer has to be -1, not a
  // string number below the first one.
  EXPECT_EQ(layer_->xianAtPoint({600, lineY(5) + layer_->getStringSpacing()}), -1);
  EXPECT_EQ(layer_->xianAtPoint({600, lineY(5)}), 5);
}

// ---- gestures

// One step of a touch script: a finger at x on a string's line moved by dy,
// or a wait on the wall clock.
struct Op {
  // Wait touches nothing: it moves the wall clock on, by which the length of a shake is measured.
  enum Kind { Down, Move, Up, Cancel, Wait } kind;
  float x;
  int string;
  // Distance above the string's line; for a Wait, the milliseconds to let pass.
  float dy;
  Calls calls;  // what this step sends and reports, in order
  // Names the finger. It comes last with a default so that just the scripts with a second finger
  // have to give it.
  int id = 1;
};

// What one pluck leaves in the log in the base tuning: the sound first, then the report. A
// prepared string or another key would change the ratio of 1.
Calls pluck(int s) {
  return {"playSimple(" + std::to_string(s) + ", 1, 1, false)", "tapStr(" + std::to_string(s) + ")"};
}

// Strings several expected pieces together in the given order, as a sweep over more than one
// string needs.
Calls joined(std::initializer_list<Calls> parts) {
  Calls out;
  for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(TanvelStringsLayerTest, TouchScriptsPluckSweepAndShakeTheStrings) {
  // The start of a shake is reported before its sound is sent, because the answer decides how long
  // it rings. The tremolo of string 5 is sound 5 + 21 = 26.
  const Calls shake5 = {"stringShakeStart(5)", "playSimple(26, 1, 1, true)"};
  // Ending a sustained shake stops its voice twice. It is voice 1 in each script that uses this,
  // since the shake is the first sound after a fresh build.
  const Calls silence5 = {"stopSound(1)", "stopSound(1)"};
  struct Script {
    const char* name;
    int count;
    int first;
    std::vector<Op> ops;
  };
  // The scripts sit on the edges of the rules. A shake needs more than 8 across and less than 20
  // along the bridge, measured from the touch: from -9 to 10 is 19 and starts one, from -12 to 8
  // is 20 and does not. Ended by a lift after 99 ms it counts as a pluck too, after 100 ms it does
  // not. A sweep plucks the strings it leaves, in rising order in both directions, and the one
  // under the finger sounds on the lift.
  const Script scripts[] = {
      {"a tap plucks once, on the lift", 21, 0, {{Op::Down, 600, 5, 0, {}}, {Op::Up, 600, 5, 0, pluck(5)}}},
      {"the first string", 21, 0, {{Op::Down, 700, 0, 0, {}}, {Op::Up, 700, 0, 0, pluck(0)}}},
      {"the last string", 21, 0, {{Op::Down, 500, 20, 0, {}}, {Op::Up, 500, 20, 0, pluck(20)}}},
      {"a sweep down plucks the strings left behind",
       21,
       0,
       {{Op::Down, 600, 4, 0, {}},
        {Op::Move, 600, 7, 0, joined({pluck(4), pluck(5), pluck(6)})},
        {Op::Up, 600, 7, 0, pluck(7)}}},
      {"a sweep up plucks them lowest first",
       21,
       0,
       {{Op::Down, 600, 7, 0, {}},
        {Op::Move, 600, 4, 0, joined({pluck(5), pluck(6), pluck(7)})},
        {Op::Up, 600, 4, 0, pluck(4)}}},
      {"a touch in the left area is reported once",
       21,
       0,
       {{Op::Down, 300, 5, 0, {"onTapLeftArea()"}}, {Op::Move, 200, 5, 0, {}}, {Op::Up, 200, 5, 0, {}}}},
      {"just left of the bridges is no left area and no string",
       21,
       0,
       {{Op::Down, 450, 5, 0, {}}, {Op::Up, 450, 5, 0, {}}}},
      {"moving into the left area reports nothing",
       21,
       0,
       {{Op::Down, 600, 5, 0, {}}, {Op::Move, 300, 5, 0, {}}, {Op::Up, 300, 5, 0, {}}}},
      {"strings not shown are no strings",
       16,
       5,
       {{Op::Down, 600, 4, 0, {}}, {Op::Move, 600, 5, 0, {}}, {Op::Up, 600, 5, 0, pluck(5)}}},
      {"9 across and 19 along the bridge starts a shake",
       21,
       0,
       {{Op::Down, 600, 5, -9, {}},
        {Op::Move, 609, 5, 10, shake5},
        {Op::Move, 650, 5, 10, {}},
        {Op::Wait, 0, 0, 100, {}},
        {Op::Up, 650, 5, 10, silence5}}},
      {"8 across is no shake", 21, 0, {{Op::Down, 600, 5, 0, {}}, {Op::Move, 608, 5, 0, {}}, {Op::Up, 608, 5, 0, pluck(5)}}},
      {"20 along the bridge is no shake",
       21,
       0,
       {{Op::Down, 600, 5, -12, {}}, {Op::Move, 609, 5, 8, {}}, {Op::Up, 609, 5, 8, pluck(5)}}},
      {"a shake stopped within 99 ms is a pluck",
       21,
       0,
       {{Op::Down, 600, 5, 0, {}},
        {Op::Move, 620, 5, 0, shake5},
        {Op::Wait, 0, 0, 99, {}},
        {Op::Up, 620, 5, 0, joined({silence5, {"playSimple(5, 1, 1, false)", "tapStr(5)"}})}}},
      {"a shake that leaves the string falls silent",
       21,
       0,
       {{Op::Down, 600, 5, 0, {}},
        {Op::Move, 620, 5, 0, shake5},
        {Op::Wait, 0, 0, 500, {}},
        {Op::Move, 620, 7, 0, joined({pluck(6), silence5})},
        {Op::Up, 620, 7, 0, pluck(7)}}},
      {"a shaking string is not swept",
       21,
       0,
       {{Op::Down, 600, 5, 0, {}},
        {Op::Move, 620, 5, 0, shake5},
        {Op::Down, 600, 3, 0, {}, 2},
        {Op::Move, 600, 6, 0, {"playSimple(3, 1, 1, false)", "tapStr(3)", "playSimple(4, 1, 1, false)", "tapStr(4)"},
         2},
        {Op::Wait, 0, 0, 500, {}},
        {Op::Up, 600, 6, 0, {"playSimple(6, 1, 1, false)", "tapStr(6)"}, 2},
        {Op::Up, 620, 5, 0, silence5}}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    build(script.count, script.first, 0);
    for (const Op& op : script.ops) {
      // A Wait has no string, so its dy must not be turned into a height.
      const float y = op.kind == Op::Wait ? 0 : lineY(op.string) + op.dy;
      switch (op.kind) {
        case Op::Down: harness_.touchDown(op.id, op.x, y); break;
        case Op::Move: harness_.touchMove(op.id, op.x, y); break;
        case Op::Up: harness_.touchUp(op.id, op.x, y); break;
        case Op::Cancel: harness_.touchCancel(op.id, op.x, y); break;
        case Op::Wait: engine::WallClock::instance().advance(static_cast<int64_t>(op.dy)); break;
      }
      // Checked after each step and not once at the end, so a sound that comes a step early or
      // late is caught.
      EXPECT_EQ(take(), op.calls) << "after " << op.kind << " at " << op.x << " on " << op.string;
    }
    // Each script lifts the fingers it put down, so no string may still count as held or shaking,
    // hidden ones included.
    for (int s = 0; s <= 20; ++s) {
      EXPECT_FALSE(layer_->isTouched(s)) << s;
      EXPECT_FALSE(layer_->isShaking(s)) << s;
    }
  }
}

TEST_F(TanvelStringsLayerTest, ATimedShakeRingsItsTimeWhateverTheFinger) {
  // 1.5 s from the player: the tremolo is handed to the fades at once, so the
  // finger leaving stops no voice and is no pluck.
  shakeAnswer_ = 1.5f;
  // The finger moves 20 across, well past the 8 that a shake needs.
  harness_.touchDown(1, 600, lineY(5));
  harness_.touchMove(1, 620, lineY(5));
  EXPECT_EQ(take(), Calls({"stringShakeStart(5)", "playSimple(26, 1, 1, true)"}));
  // A timed shake stores no start time, which keeps the rule for short shakes from turning the
  // quick lift below into a pluck.
  EXPECT_EQ(TanvelStringsLayer::getShakeStartMs(5), 0);
  harness_.touchUp(1, 620, lineY(5));
  // The layer no longer holds the voice, so the two stops go out with -1 and the tremolo rings on.
  EXPECT_EQ(take(), Calls({"stopSound(-1)", "stopSound(-1)"}));
  expectFadeAfter(harness_, 88, 1, [this] { return take(); });

  // A sustained shake after it starts its own clock, so its quick stop is a
  // pluck again.
  shakeAnswer_ = 0;
  harness_.touchDown(1, 600, lineY(5));
  harness_.touchMove(1, 620, lineY(5));
  // Equality can be asked for because the test's wall clock stands still between these two calls.
  EXPECT_EQ(TanvelStringsLayer::getShakeStartMs(5), engine::WallClock::instance().nowMillis());
  take();
  // Lifted at once, well within the 99 ms, so the report of a pluck comes last.
  harness_.touchUp(1, 620, lineY(5));
  EXPECT_EQ(take().back(), "tapStr(5)");
}

TEST_F(TanvelStringsLayerTest, ACancelledTouchPlucksItsStringTwiceThenSilencesEveryString) {
  harness_.touchDown(1, 600, lineY(9));
  harness_.touchCancel(1, 600, lineY(9));
  Calls expected = joined({pluck(9), {"playSimple(9, 1, 1, false)", "tapStr(9)"}});
  // The second pluck replaces the voice kept for string 9, so voice 2 is the one stopped. The
  // other strings hold no voice and send -1. The stops go out for strings 0 to 20 in order.
  for (int s = 0; s <= 20; ++s) expected.push_back(s == 9 ? "stopSound(2)" : "stopSound(-1)");
  EXPECT_EQ(take(), expected);

  // A scene change cancels every touch still down.
  harness_.touchDown(3, 600, lineY(2));
  // The layer leaves with its scene, so what follows reads the log alone, which belongs to the
  // fixture.
  harness_.director().replaceScene(engine::Scene::create());
  harness_.step();
  const Calls calls = take();
  ASSERT_GE(calls.size(), 4u);
  // Each pluck is a sound and a report, so the two reports stand at positions 1 and 3.
  EXPECT_EQ(calls[1], "tapStr(2)");
  EXPECT_EQ(calls[3], "tapStr(2)");
}

TEST_F(TanvelStringsLayerTest, TouchedStringsGreyWobbleAndSettle) {
  const engine::Color3B grey{155, 155, 155};
  harness_.touchDown(1, 600, lineY(5));
  harness_.touchDown(2, 600, lineY(7));
  // Two fingers hold two strings, and both are grey at the same time.
  EXPECT_EQ(part(5)->getColor(), grey);
  EXPECT_EQ(part(7)->getColor(), grey);
  EXPECT_TRUE(layer_->isTouched(5));
  // Moving whitens the string left behind and does not grey the one reached.
  harness_.touchMove(1, 600, lineY(6));
  EXPECT_EQ(part(5)->getColor(), engine::Color3B::WHITE);
  EXPECT_EQ(part(6)->getColor(), engine::Color3B::WHITE);
  EXPECT_TRUE(layer_->isTouched(6));
  // A lift whitens its string and greys those still held.
  harness_.touchUp(2, 600, lineY(7));
  EXPECT_EQ(part(7)->getColor(), engine::Color3B::WHITE);
  // String 6 was reached by a move and stayed white until now. Lifting the other finger recolours
  // the strings still held, and so greys it.
  EXPECT_EQ(part(6)->getColor(), grey);

  // The pluck of 7: ten wobbles of half a unit, 0.96 s, then back on the line.
  harness_.step();
  // The wobble stays within half a unit of the line, so the check takes a range and then asks that
  // the part is not exactly on it.
  EXPECT_NEAR(part(7)->getPositionY(), lineY(7), 0.5f);
  EXPECT_NE(part(7)->getPositionY(), lineY(7));
  // Together with the step above this makes 57, or 0.95 s, just short of the end at 0.96 s. Two
  // more make 59 and pass it.
  harness_.step(56);
  EXPECT_NE(part(7)->getActionByTag(TanvelStringsLayer::kWobbleActionTag), nullptr);
  harness_.step(2);
  EXPECT_EQ(part(7)->getActionByTag(TanvelStringsLayer::kWobbleActionTag), nullptr);
  // An exact comparison: the string has to be put back on its line, or small leftovers would add
  // up pluck after pluck.
  EXPECT_EQ(part(7)->getPosition(), (engine::Vec2{kBridgeX, lineY(7)}));
  // The plucked note shows lit until a tip changes it.
  EXPECT_EQ(notePicture(7), "num_note_3-_ipad.png");
  harness_.touchUp(1, 600, lineY(6));
}

TEST_F(TanvelStringsLayerTest, ARubLeavesFadingMarks) {
  harness_.touchDown(1, 600, lineY(5) + 0.5f);
  // Each mark made on the string takes one value and shifts by it less 4. Scripting them makes the
  // heights below exact.
  engine::Random::instance().script({0, 8});  // -4, then +4
  harness_.touchMove(1, 620, lineY(5) + 0.5f);
  harness_.touchMove(1, 640, lineY(5) + 0.5f);
  EXPECT_TRUE(layer_->isShaking(5));
  EXPECT_NE(part(5)->getActionByTag(TanvelStringsLayer::kWobbleActionTag), nullptr);
  // Off the string: a mark on the line it left.
  harness_.touchMove(1, 660, lineY(9));
  std::vector<engine::Vec2> marks;
  for (engine::Node* c : layer_->getChildren()) {
    if (c->getLocalZOrder() != TanvelStringsLayer::kZRubMark) continue;
    EXPECT_EQ(pictureOf(c), "yan_ipad.png");
    EXPECT_FLOAT_EQ(c->getScale(), 0.3f);
    marks.push_back(c->getPosition());
  }
  // The first two heights are 895 and 903, cut to whole numbers after the shift. The third mark
  // keeps the finger's x but lies on the line of string 5 unshifted and uncut, though the finger
  // is already at string 9.
  EXPECT_EQ(marks, (std::vector<engine::Vec2>{{620, std::trunc(lineY(5) + 0.5f - 4)},
                                               {640, std::trunc(lineY(5) + 0.5f + 4)},
                                               {660, lineY(5)}}));
  // Leaving the string ends the shake and puts the line back at once, without waiting for the
  // wobble to run out.
  EXPECT_FALSE(layer_->isShaking(5));
  EXPECT_EQ(part(5)->getPosition(), (engine::Vec2{kBridgeX, lineY(5)}));
  // After 40 steps none of the marks has been removed; by step 67 they have faded and left the
  // layer.
  harness_.step(40);
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kZRubMark), 3);
  harness_.step(27);
  EXPECT_EQ(childrenAtZ(TanvelStringsLayer::kZRubMark), 0);
  harness_.touchUp(1, 660, lineY(9));
}

TEST_F(TanvelStringsLayerTest, WithoutADelegateTheStringsStillSound) {
  // Gestures have to work without a listener: the left touch then logs nothing, the tap still
  // sounds, and the shake starts its tremolo, sound 6 + 21 = 27, with no answer about its length.
  layer_->setDelegate(nullptr);
  harness_.touchDown(1, 300, lineY(5));
  harness_.touchUp(1, 300, lineY(5));
  harness_.tap(600, lineY(5));
  harness_.touchDown(1, 600, lineY(6));
  harness_.touchMove(1, 620, lineY(6));
  EXPECT_EQ(take(), Calls({"playSimple(5, 1, 1, false)", "playSimple(27, 1, 1, true)"}));
  harness_.touchUp(1, 620, lineY(6));
}

}  // namespace
