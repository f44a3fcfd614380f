/*
 * Checks that particle emitters read their property-list files, refuse files that are not
 * definitions, and end on time. Each test loads from a fixture directory and steps a running scene
 * frame by frame, because an emitter's clock moves only on stage. The end has two stages: emission
 * stops when the duration is over, and the emitter finishes once the longest-lived particle could
 * be gone.
 */
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using engine::ParticleEmitter;

namespace {

class ParticleEmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = engine::Scene::create();
    harness.director().runWithScene(scene);
    harness.step();
  }

  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/particles"};
  engine::Scene* scene = nullptr;
};

TEST_F(ParticleEmitterTest, ReadsTheDefinitionsProperties) {
  ParticleEmitter* burst = ParticleEmitter::create("burst.plist");
  ASSERT_NE(burst, nullptr);
  const engine::ParticleDefinition& d = burst->getDefinition();
  EXPECT_EQ(burst->getDuration(), -1);
  EXPECT_DOUBLE_EQ(d.lifespan, 0.5);  // white space around the number is fine
  EXPECT_DOUBLE_EQ(d.lifespanVariance, 0.2);
  EXPECT_EQ(d.maxParticles, 50);
  // 50 particles / 0.5 s keeps the emitter at its maximum.
  EXPECT_DOUBLE_EQ(d.emissionRate, 100);  // not given: maxParticles / lifespan
  EXPECT_EQ(d.textureFileName, "dot.png");
  ASSERT_NE(burst->getTexture(), nullptr);
  EXPECT_EQ(burst->getTexture()->getPixelsWide(), 5);

  ParticleEmitter* rate = ParticleEmitter::create("rate.plist");
  ASSERT_NE(rate, nullptr);
  // This file gives its own rate, which must win over the computed one, and it names no texture,
  // which is no error.
  EXPECT_EQ(rate->getDuration(), 2.5f);
  EXPECT_EQ(rate->getDefinition().maxParticles, 80);
  EXPECT_DOUBLE_EQ(rate->getDefinition().emissionRate, 30);
  EXPECT_EQ(rate->getTexture(), nullptr);
}

TEST_F(ParticleEmitterTest, FilesThatAreNotDefinitionsGiveNull) {
  enginetest::LogCapture log;
  for (const char* name : {"missing.plist", "empty.plist", "html.plist", "array.plist", "bad_number.plist",
                           "no_max.plist", "truncated.plist", "dot.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ParticleEmitter::create(name), nullptr);
  }
  // At least one logged line per bad file; the wording and any extra lines are left open.
  EXPECT_GE(log.lines().size(), 8u);
}

TEST_F(ParticleEmitterTest, ABurstRemovesItselfWhenItsLastParticleDies) {
  // Duration 0.3 with lifespan 0.5 + 0.2: emitting for 0.3 s, gone at 1.0 s.
  ParticleEmitter* emitter = ParticleEmitter::create("burst.plist");
  ASSERT_NE(emitter, nullptr);
  // Replaces the file's -1, which means endless. The retain below keeps the emitter readable after
  // it removes itself from the scene.
  emitter->setDuration(0.3f);
  emitter->setAutoRemoveOnFinish(true);
  emitter->retain();
  harness.step(5);  // off stage its clock stands still
  EXPECT_EQ(emitter->getElapsed(), 0);
  scene->addChild(emitter, 20001);

  // At 60 frames a second, frame 17 is just short of 0.3 s and frame 18 reaches it.
  harness.step(17);
  EXPECT_TRUE(emitter->isActive());
  harness.step(1);  // 0.3 s
  EXPECT_FALSE(emitter->isActive());
  EXPECT_FALSE(emitter->isFinished());
  // Brings the total to 59 frames, one short of the full second; the next frame must both finish
  // and remove the emitter.
  harness.step(59 - 18);
  EXPECT_EQ(emitter->getParent(), scene);
  harness.step(1);
  EXPECT_TRUE(emitter->isFinished());
  EXPECT_EQ(emitter->getParent(), nullptr);
  emitter->release();
}

TEST_F(ParticleEmitterTest, AnEndlessEmitterNeverFinishes) {
  ParticleEmitter* emitter = ParticleEmitter::create("burst.plist");
  ASSERT_NE(emitter, nullptr);
  emitter->setAutoRemoveOnFinish(true);
  scene->addChild(emitter);
  // Ten seconds, far beyond a particle's life: auto-remove must not act while the duration is
  // endless.
  harness.step(600);
  EXPECT_TRUE(emitter->isActive());
  EXPECT_FALSE(emitter->isFinished());
  EXPECT_EQ(emitter->getParent(), scene);

  // Without auto-remove a finished emitter stays where it is.
  ParticleEmitter* kept = ParticleEmitter::create("rate.plist");
  scene->addChild(kept);
  // Four seconds, comfortably past the 3.3 s after which this emitter is done.
  harness.step(4 * 60);  // 2.5 + 0.8 s
  EXPECT_TRUE(kept->isFinished());
  EXPECT_EQ(kept->getParent(), scene);
}

}  // namespace
