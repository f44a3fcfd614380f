#include "app/TanvelAudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "tests/app/ScriptedHostTable.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;

// The host's sound commands, as "name(arg, arg)" with floats to six digits.
std::vector<std::string> soundCalls(const engine::ScriptedJniHost& host) {
  std::vector<std::string> out;
  for (const auto& call : host.calls()) {
    std::string line = call.name + "(";
    for (size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + call.args[i].describe();
    out.push_back(line + ")");
  }
  return out;
}

class TanvelAudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { freshEngine(); }
  // A new host with the whole table and a new engine: ids count from 1 again.
  void freshEngine() {
    if (host_) take();
    host_ = &tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    engine_ = TanvelAudioEngine::getInstance();
  }
  void TearDown() override {
    take();
    TanvelAudioEngine::resetForTests();
    // Nothing the engine sent may be a value the host cannot use.
    for (const auto& call : everyCall_) {
      for (const auto& arg : call.args) {
        if (arg.kind() == engine::JniArg::Kind::Float) {
          EXPECT_TRUE(std::isfinite(arg.asFloat())) << call.name;
        }
      }
      if (call.name == "setSoundVolume") {
        EXPECT_GE(call.args[1].asFloat(), 0.0f);
        EXPECT_LE(call.args[1].asFloat(), 1.0f);
      }
      if (call.name == "setSoundPitch" || call.name == "playSimple") {
        EXPECT_GT(call.args[1].asFloat(), 0.0f) << call.name;
      }
      if (call.name == "playSimple") {
        EXPECT_GE(call.args[0].asInt(), 0);
        EXPECT_LT(call.args[0].asInt(), 42);
      }
    }
  }

  // The calls since the last take, kept for the checks at the end.
  std::vector<std::string> take() {
    std::vector<std::string> lines = soundCalls(*host_);
    everyCall_.insert(everyCall_.end(), host_->calls().begin(), host_->calls().end());
    host_->clearCalls();
    return lines;
  }
  std::vector<engine::ScriptedJniHost::Call> takeCalls() {
    std::vector<engine::ScriptedJniHost::Call> calls = host_->calls();
    take();
    return calls;
  }
  void step(int frames = 1, float dt = 1.0f / 60) { harness_.step(frames, dt); }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost* host_ = nullptr;
  TanvelAudioEngine* engine_ = nullptr;
  std::vector<engine::ScriptedJniHost::Call> everyCall_;
};

using Calls = std::vector<std::string>;

TEST_F(TanvelAudioEngineTest, PlayAsksTheHostForTheStringsSampleAndKeepsTheVoice) {
  struct Case {
    int type;
    Calls calls;
  };
  // String 2 in key D presses by three semitones; the first voice gets id 1.
  const Case cases[] = {
      {TanvelAudioEngine::kPlayPluck, {"playSimple(2, 1.5, 0.8, false)"}},
      {TanvelAudioEngine::kPlayTremolo, {"playSimple(23, 1.5, 0.8, true)"}},
      {TanvelAudioEngine::kPlayBendUp, {"playSimple(2, 1.5, 0.8, false)", "setSoundPitch(1, 1.5)"}},
      {TanvelAudioEngine::kPlayPressRelease, {"playSimple(2, 1.5, 0.8, false)", "setSoundPitch(1, 1.78381)"}},
      {7, {"playSimple(2, 1.5, 0.8, false)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    freshEngine();
    EXPECT_EQ(engine_->playTanvelNote(2, 1.5f, 0.8f, 0.5f, 0, c.type), 1);
    EXPECT_EQ(take(), c.calls);
    EXPECT_EQ(engine_->getXianSoundId(2), 1);
    EXPECT_EQ(engine_->getXianVolume(2), 0.8f);
  }

  // A second pluck replaces the live id; the old voice is neither stopped nor faded.
  EXPECT_EQ(engine_->playTanvelNote(2, 1.0f, 1.0f, 0, 0, 0), 2);
  step(60);
  EXPECT_EQ(take(), Calls({"playSimple(2, 1, 1, false)"}));

  engine_->setPitchForXianInt(2, 1.25f);
  engine_->stopXian(2);
  engine_->setPitch(9, 0.5f);
  engine_->stop(9);
  BaseAudioEngine::pauseAll();
  EXPECT_EQ(take(), Calls({"setSoundPitch(2, 1.25)", "stopSound(2)", "setSoundPitch(9, 0.5)", "stopSound(9)",
                           "pauseSoundAll()"}));
  EXPECT_EQ(engine_->getXianSoundId(2), 2) << "a stopped string still counts as live";
}

TEST_F(TanvelAudioEngineTest, BendUpRisesAlongTheCubicAfterItsDelayAndEndsOnThePressedPitch) {
  // Key D, string 2: pressed by 3 semitones. d = 0.5 gives a delay of 0.2 s
  // and a glide of 0.5 / 6 s.
  engine_->playTanvelNote(2, 1.5f, 1.0f, 0.5f, 0, TanvelAudioEngine::kPlayBendUp);
  take();
  const float glide = 0.5f / 6.0f;
  const auto rise = [&](float x) { return 1.5f * (1.0f + 0.1892f * std::pow(x / glide, 3.0f)); };

  std::vector<float> pitches;
  for (int frame = 1; frame <= 12; ++frame) {
    step(1, 0.03f);
    for (const auto& call : takeCalls()) {
      ASSERT_EQ(call.name, "setSoundPitch");
      EXPECT_EQ(call.args[0].asInt(), 1);
      pitches.push_back(call.args[1].asFloat());
      EXPECT_GE(frame, 7) << "nothing is sent before the bend's delay";
    }
  }
  // Frames at 0.21, 0.24 and 0.27 s glide; 0.30 s is past the end.
  ASSERT_EQ(pitches.size(), 4u);
  EXPECT_NEAR(pitches[0], rise(0.01f), 1e-5f);
  EXPECT_NEAR(pitches[1], rise(0.04f), 1e-5f);
  EXPECT_NEAR(pitches[2], rise(0.07f), 1e-5f);
  EXPECT_EQ(pitches[3], 1.5f * 1.1892f);
}

TEST_F(TanvelAudioEngineTest, PressReleaseStartsHighAndFallsBackToTheOpenPitch) {
  // Key D, string 4: pressed by 3, offset 1 leaves 2 semitones. d = 1 gives a
  // delay of 0.45 s and a fall over 0.1 s.
  engine_->playTanvelNote(4, 1.0f, 1.0f, 1.0f, 1, TanvelAudioEngine::kPlayPressRelease);
  const auto start = takeCalls();
  ASSERT_EQ(start.size(), 2u);
  EXPECT_NEAR(start[1].args[1].asFloat(), 1.12246f, 1e-5f);

  const auto fall = [](float x) { return 1.0f + 0.12246f * std::pow(x / 0.1f, 3.0f); };
  std::vector<float> pitches;
  for (int frame = 1; frame <= 16; ++frame) {
    step(1, 0.04f);
    for (const auto& call : takeCalls()) pitches.push_back(call.args[1].asFloat());
  }
  // Frames at 0.48 and 0.52 s fall; 0.56 s is past the end.
  ASSERT_EQ(pitches.size(), 3u);
  EXPECT_NEAR(pitches[0], fall(0.07f), 1e-5f);
  EXPECT_NEAR(pitches[1], fall(0.03f), 1e-5f);
  EXPECT_EQ(pitches[2], 1.0f);
}

TEST_F(TanvelAudioEngineTest, FadeFallsFrameByFrameAndStopsTheVoiceWhenSilent) {
  engine_->playTanvelNote(3, 1.0f, 1.0f, 0, 0, 0);
  engine_->fadeOutTanvelNote(3);
  take();
  EXPECT_EQ(engine_->getXianSoundId(3), -1);
  EXPECT_EQ(engine_->getXianVolume(3), 0.0f);

  float previous = 1.0f;
  for (int frame = 1; frame <= 39; ++frame) {
    step();
    const auto calls = takeCalls();
    ASSERT_EQ(calls.size(), frame == 39 ? 2u : 1u) << frame;
    EXPECT_EQ(calls[0].name, "setSoundVolume");
    EXPECT_EQ(calls[0].args[0].asInt(), 1);
    const float level = calls[0].args[1].asFloat();
    EXPECT_NEAR(level, std::exp2(-frame / 4.0f), 1e-6f);
    EXPECT_LT(level, previous);
    previous = level;
  }
  EXPECT_NEAR(previous, 0.00116f, 0.00001f);
  step(30);
  EXPECT_EQ(take(), Calls{});
}

TEST_F(TanvelAudioEngineTest, DelayedFadeHoldsItsVolumeUntilTheDelayIsUsedUp) {
  engine_->playTanvelNote(0, 1.0f, 0.5f, 0, 0, 0);
  engine_->fadeOutTanvelNote(0, 0.125f);
  take();
  const float dt = 1.0f / 64;
  step(8, dt);
  EXPECT_EQ(take(), Calls{});
  step(1, dt);
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].args[1].asFloat(), 0.5f * std::exp2(-15.0f * dt), 1e-6f);
}

TEST_F(TanvelAudioEngineTest, OnlyTheOldestFadeIsStoppedAndNeverMoreThanSixteenRemain) {
  // The oldest fade still sounds; a short note behind it is silent after its
  // first step but waits, unstopped, until the oldest has gone.
  engine_->playTanvelNote(0, 1.0f, 1.0f, 0, 0, 0);  // id 1
  engine_->fadeOutTanvelNote(0);
  engine_->playTanvelNoteShort(5, 1.0f, 1.0f, 1.0f, 0);  // id 2
  EXPECT_EQ(engine_->getXianSoundId(5), -1) << "a short note leaves the live voice alone";
  take();
  step();
  EXPECT_EQ(take().size(), 2u);
  step(37);
  for (const auto& line : take()) EXPECT_EQ(line.rfind("setSoundVolume(1,", 0), 0u) << line;
  step();
  const Calls last = take();
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[1], "stopSound(1)");
  EXPECT_EQ(last[2], "stopSound(2)");

  // Seventeen loud fades: the oldest is stopped in the next frame.
  for (int s = 0; s < 17; ++s) {
    engine_->playTanvelNote(s, 1.0f, 1.0f, 0, 0, 0);  // ids 3 to 19
    engine_->fadeOutTanvelNote(s);
  }
  take();
  step();
  Calls stops;
  for (const auto& line : take()) {
    if (line.rfind("stopSound", 0) == 0) stops.push_back(line);
  }
  EXPECT_EQ(stops, Calls({"stopSound(3)"}));
}

TEST_F(TanvelAudioEngineTest, FadingAStringWithoutAVoiceSendsNoVolumeAndStopsIdMinusOne) {
  engine_->fadeOutTanvelNote(7);
  step();
  EXPECT_EQ(take(), Calls({"stopSound(-1)"}));
}

TEST_F(TanvelAudioEngineTest, RampsStandStillWhileTheDirectorIsPausedAndGoOnAfterwards) {
  engine_->playTanvelNote(1, 1.0f, 1.0f, 0, 0, 0);
  engine_->fadeOutTanvelNote(1);
  engine_->slideEffect(1, 7, 1.0f, 2, 0.0f, 1.0f);
  step(6);
  const auto before = takeCalls();
  const float levelBefore = before[before.size() - 2].args[1].asFloat();
  const float pitchBefore = before.back().args[1].asFloat();

  // Going to the background: every voice paused, then the director.
  BaseAudioEngine::pauseAll();
  harness_.director().pause();
  step(300);
  EXPECT_EQ(take(), Calls({"pauseSoundAll()"}));

  // The first frame back passes no time; the next goes on from there.
  harness_.director().resume();
  step();
  const auto first = takeCalls();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].args[1].asFloat(), levelBefore);
  EXPECT_EQ(first[1].args[1].asFloat(), pitchBefore);
  step();
  const auto next = takeCalls();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_NEAR(next[0].args[1].asFloat(), std::exp2(-7.0f / 4.0f), 1e-6f);
  EXPECT_NEAR(next[1].args[1].asFloat(), 1.0f + 0.12246f * std::pow(7.0f / 60.0f, 3.0f), 1e-6f);
}

TEST_F(TanvelAudioEngineTest, EveryKeyPressesEachStringByItsIntervalInEveryTimbre) {
  // Press interval of strings 0 to 20 per key; keys outside 0 to 9 press as D.
  struct KeyRow {
    int key;
    const char* intervals;
  };
  const KeyRow rows[] = {
      {0, "223232232322323223232"}, {1, "232232322323223232232"}, {2, "232232322323223232232"},
      {3, "322323223232232322323"}, {4, "322323223232232322323"}, {5, "223232232322323223232"},
      {6, "323223232232322323223"}, {7, "322323223232232322323"}, {8, "223232232322323223232"},
      {9, "222232232322323223232"}, {10, "223232232322323223232"}, {-1, "223232232322323223232"},
  };
  for (int tone : {0, 3}) {
    engine_->setToneType(static_cast<TanvelTone>(tone));
    for (const KeyRow& row : rows) {
      engine_->setKeySig(static_cast<TanvelKeySig>(row.key));
      for (int s = 0; s < 21; ++s) {
        SCOPED_TRACE(testing::Message() << "tone " << tone << " key " << row.key << " string " << s);
        const int interval = row.intervals[s] - '0';
        EXPECT_EQ(engine_->slideUpStepWith(s), interval);

        // A bend up of a note of length 0 jumps to the pressed pitch in the next frame.
        const int id = engine_->playTanvelNote(s, 1.25f, 1.0f, 0, 0, TanvelAudioEngine::kPlayBendUp);
        step();
        const auto calls = takeCalls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].name, "playSimple");
        EXPECT_EQ(calls[0].args, engine::JniArgs({s, 1.25f, 1.0f, false}));
        EXPECT_EQ(calls[1].args, engine::JniArgs({id, 1.25f}));
        // Two semitones up is 1.12246, three 1.1892.
        EXPECT_EQ(calls[2].args, engine::JniArgs({id, 1.25f * (interval == 3 ? 1.1892f : 1.12246f)}));

        engine_->playTanvelNote(s, 1.0f, 1.0f, 0, 0, TanvelAudioEngine::kPlayTremolo);
        const auto tremolo = takeCalls();
        ASSERT_EQ(tremolo.size(), 1u);
        EXPECT_EQ(tremolo[0].args, engine::JniArgs({s + 21, 1.0f, 1.0f, true}));
      }
    }
  }
  EXPECT_EQ(engine_->getToneType(), 3);
}

TEST_F(TanvelAudioEngineTest, BendsOfNoDurationOrBeyondTheTableSendOnlyUsableValues) {
  // No duration: nothing before the delay, then one command with the target.
  engine_->slideEffect(0, 5, 2.0f, 2, 0.2f, 0.0f);
  step(9, 0.02f);  // 0.18 s
  EXPECT_EQ(take(), Calls{});
  step(2, 0.02f);
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, engine::JniArgs({5, 2.0f * 1.12246f}));

  // A negative duration waits for its delay all the same.
  engine_->slideEffect(0, 6, 1.0f, 2, 0.1f, -1.0f);
  step(1, 0.05f);
  EXPECT_EQ(take(), Calls{});
  step(1, 0.05f);
  EXPECT_EQ(take().size(), 1u);

  // Steps beyond the table read its last entry, 0.94387; offsets far from
  // the press interval are kept within twelve semitones as well.
  engine_->slideEffect(0, 7, 1.0f, 15, 0.0f, 0.1f);
  engine_->slideEffect(0, 8, 1.0f, -15, 0.0f, 0.1f);
  engine_->playTanvelNote(3, 1.0f, 1.0f, 1.0f, -40, TanvelAudioEngine::kPlayPressRelease);  // id 1
  engine_->playTanvelNote(4, 1.0f, 1.0f, 1.0f, 40, TanvelAudioEngine::kPlayBendUp);         // id 2
  const auto started = takeCalls();
  ASSERT_EQ(started.size(), 4u);
  EXPECT_NEAR(started[1].args[1].asFloat(), 2.0f, 1e-5f) << "a press of 42 semitones starts an octave up";
  EXPECT_EQ(started[3].args[1].asFloat(), 1.0f);
  step(120);
  std::map<int, float> lastPitch;
  for (const auto& call : takeCalls()) {
    ASSERT_EQ(call.name, "setSoundPitch");
    const float pitch = call.args[1].asFloat();
    EXPECT_GE(pitch, 0.94387f);
    EXPECT_LE(pitch, 1.0f);
    lastPitch[call.args[0].asInt()] = pitch;
  }
  EXPECT_EQ(lastPitch, (std::map<int, float>{{1, 1.0f}, {2, 1.0f}, {7, 0.94387f}, {8, 1.0f}}));

  // A negative sound id starts no bend.
  engine_->slideEffect(0, -1, 1.0f, 2, 0.0f, 0.1f);
  step(20);
  EXPECT_EQ(take(), Calls{});
}

TEST_F(TanvelAudioEngineTest, BadStringsAndValuesNeverReachTheHost) {
  for (int s : {-1, 21, 1000}) {
    EXPECT_EQ(engine_->playTanvelNote(s, 1.0f, 1.0f, 0, 0, 0), -1);
    engine_->playTanvelNoteShort(s, 1.0f, 1.0f, 0.1f, 0);
    engine_->fadeOutTanvelNote(s);
    engine_->fadeOutTanvelNote(s, 0.5f);
    engine_->setPitchForXianInt(s, 1.0f);
    engine_->stopXian(s);
    EXPECT_EQ(engine_->getXianSoundId(s), -1);
  }
  engine_->playTanvelNote(2, NAN, 1.0f, 0, 0, 0);
  engine_->playTanvelNote(2, 1.0f, INFINITY, 0, 0, 0);
  engine_->playTanvelNoteShort(2, -1.0f, 1.0f, 0, 0);
  engine_->setPitch(4, NAN);
  engine_->setPitchForXianInt(2, 0.0f);
  engine_->slideEffect(0, 4, NAN, 2, 0, 0.1f);
  step(60);
  EXPECT_EQ(take(), Calls{});

  // Times that are not numbers count as 0.
  engine_->playTanvelNote(2, 1.0f, 1.0f, NAN, 0, TanvelAudioEngine::kPlayBendUp);
  engine_->fadeOutTanvelNote(2, NAN);
  engine_->playTanvelNoteShort(6, 1.0f, 1.0f, INFINITY, 0);
  engine_->slideEffect(0, 9, 1.0f, 1, NAN, NAN);
  step(60);
  const Calls calls = take();
  EXPECT_EQ(calls.front(), "playSimple(2, 1, 1, false)");
  EXPECT_EQ(calls.back(), "stopSound(2)");
}

TEST_F(TanvelAudioEngineTest, AVolumeAboveFullIsSentAndKeptAsGivenAndItsFadeStaysWithinFull) {
  EXPECT_EQ(engine_->playTanvelNote(3, 1.0f, 1.7f, 0, 0, TanvelAudioEngine::kPlayPluck), 1);
  EXPECT_EQ(take(), Calls{"playSimple(3, 1, 1.7, false)"});
  EXPECT_EQ(engine_->getXianVolume(3), 1.7f);

  // 1.7 x 2^(-15 t) stays above full for 0.051 s: those frames send full.
  engine_->fadeOutTanvelNote(3);
  const float dt = 1.0f / 60;
  std::vector<float> levels;
  for (int frame = 1; frame <= 6; ++frame) {
    step(1, dt);
    for (const auto& call : takeCalls()) levels.push_back(call.args[1].asFloat());
  }
  ASSERT_EQ(levels.size(), 6u);
  EXPECT_EQ(levels[0], 1.0f);
  EXPECT_EQ(levels[2], 1.0f);
  EXPECT_NEAR(levels[3], 1.7f * std::exp2(-15.0f * 4 * dt), 1e-6f);
  EXPECT_NEAR(levels[5], 1.7f * std::exp2(-15.0f * 6 * dt), 1e-6f);
}

TEST_F(TanvelAudioEngineTest, AHostWithoutItsSoundMethodsLeavesTheEngineRunning) {
  host_->remove(kHost, "playSimple");
  host_->remove(kHost, "setSoundVolume");
  host_->remove(kHost, "getSoundLoadingProgressNecessary");
  host_->remove(kHost, "getSoundLoadingProgressAll");
  EXPECT_EQ(engine_->preloadProgressNecessary(), 0);
  EXPECT_EQ(engine_->preloadProgressAll(), 0);

  // Without "playSimple" the string keeps its previous id and no bend starts.
  EXPECT_EQ(engine_->playTanvelNote(2, 1.0f, 1.0f, 0.5f, 0, TanvelAudioEngine::kPlayBendUp), -1);
  engine_->playTanvelNoteShort(3, 1.0f, 1.0f, 0.1f, 0);
  take();
  step(60);
  // The short note's fade still shrinks away: it is stopped as id -1 once silent.
  EXPECT_EQ(take(), Calls({"stopSound(-1)"}));

  tanvel::testing::registerHostTable(*host_);
  host_->find(kHost, "getSoundLoadingProgressNecessary")->returns(100);
  host_->find(kHost, "getSoundLoadingProgressAll")->returns(42);
  EXPECT_EQ(engine_->preloadProgressNecessary(), 100);
  EXPECT_EQ(engine_->preloadProgressAll(), 42);
}

}  // namespace
