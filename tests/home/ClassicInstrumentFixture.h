#pragma once

// A classic instrument on a running scene, driven by touch scripts in view
// coordinates, with the voice commands each step sends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "app/TanvelAudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "home/ClassicInstrument.h"
#include "home/ClassicXianTable.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/home/StringTestSupport.h"

namespace tanvel::testing {


using Calls = std::vector<std::string>;

constexpr float kH = 1280;

// One step of a script: a finger goes down, moves, lifts or is cancelled at a
// point in view coordinates (y down, as the string table measures), and the
// voice commands that step sends. Each step is followed by one frame.
struct Op {
  enum Kind { Down, Move, Up, Cancel } kind;
  int id;
  float x;
  float y;
  Calls calls;
};

// On a 720-wide screen every pluck side holds x 600 and every press side x 200;
// string i's line lies at view y = its table entry (58, 116, ..., 1220).
constexpr float kPluckX = 600;
constexpr float kPressX = 200;
inline float lineOf(int xian) { return ClassicXianTable::kInitialXianY[static_cast<size_t>(xian)]; }

inline std::string pluck(int xian, const char* ratio = "1") {
  return "playSimple(" + std::to_string(xian) + ", " + ratio + ", 1, false)";
}
inline std::string tremolo(int xian, const char* ratio = "1") {
  return "playSimple(" + std::to_string(xian + 21) + ", " + ratio + ", 1, true)";
}

class ClassicInstrumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TanvelApp::addSearchPaths();
    host_ = &freshHostWithTable();
    voices_ = std::make_unique<VoiceCalls>(*host_);
    TanvelAudioEngine::resetForTests();
    TanvelAudioEngine::getInstance();
    ClassicXianTable::resetForTests();
    PlatformUtils::getInstance()->resetForTests();
  }
  void TearDown() override {
    // The scene goes first: its listener still reaches the instrument while
    // the fingers left down are cancelled.
    harness_.reset();
    if (instrument_) instrument_->release();
    instrument_ = nullptr;
    TanvelAudioEngine::resetForTests();
    ClassicXianTable::resetForTests();
    PlatformUtils::getInstance()->resetForTests();
  }

  // A running scene holding a home layer and its base layer, the instrument
  // built on them in the classic home's order.
  void build(int tuning = 0, bool skillOn = true, bool noviceOn = false) {
    engine::Scene* scene = engine::Scene::create();
    home_ = engine::Layer::create();
    scene->addChild(home_);
    base_ = engine::Layer::create();
    base_->setPosition(0, 0);
    home_->addChild(base_, 0, 0);
    instrument_ = ClassicInstrument::create(home_, base_, width(), kH);
    instrument_->retain();
    instrument_->setTuning(tuning);
    instrument_->setSkillOn(skillOn);
    instrument_->setNoviceOn(noviceOn);
    instrument_->resetXians();
    instrument_->addTanvel();
    instrument_->changeUI();
    instrument_->yinjieWithSound();
    instrument_->changeSoundXishu();
    for (int s = 0; s < kTanvelStringCount && noviceOn; ++s) instrument_->initNoviceTips(s);

    listenFor(home_, instrument_);
    if (harness_.director().getRunningScene()) {
      harness_.director().replaceScene(scene);
    } else {
      harness_.director().runWithScene(scene);
    }
    harness_.step();
    voices_->take();
  }
  // Each case of a table on a fresh engine.
  void fresh() {
    TearDown();
    SetUp();
  }
  static float width() { return engine::Director::instance().getVisibleSize().width; }

  // One step, its frame, and the voice commands it sent.
  void run(const Op& op, const std::string& where = "") {
    const float worldY = kH - op.y;
    switch (op.kind) {
      case Op::Down: harness_.touchDown(op.id, op.x, worldY); break;
      case Op::Move: harness_.touchMove(op.id, op.x, worldY); break;
      case Op::Up: harness_.touchUp(op.id, op.x, worldY); break;
      case Op::Cancel: harness_.touchCancel(op.id, op.x, worldY); break;
    }
    harness_.step();
    EXPECT_EQ(voices_->take(), op.calls) << where;
  }
  void runScript(const std::vector<Op>& ops) {
    for (size_t i = 0; i < ops.size(); ++i) run(ops[i], "at step " + std::to_string(i));
  }

  engine::Node* child(int tag) const { return base_->getChildByTag(tag); }
  engine::Node* rightHalf(int xian) const { return child(ClassicInstrument::kTagRightHalf + xian); }
  engine::Node* leftHalf(int xian) const { return child(ClassicInstrument::kTagLeftHalf + xian); }
  std::vector<engine::Node*> childrenAtZ(const engine::Node* parent, int z) const {
    std::vector<engine::Node*> out;
    for (engine::Node* node : parent->getChildren()) {
      if (node->getLocalZOrder() == z) out.push_back(node);
    }
    return out;
  }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost* host_ = nullptr;
  std::unique_ptr<VoiceCalls> voices_;
  engine::Layer* home_ = nullptr;
  engine::Layer* base_ = nullptr;
  ClassicInstrument* instrument_ = nullptr;
};

struct Gesture {
  const char* name;
  std::vector<Op> ops;
};

}  // namespace tanvel::testing
