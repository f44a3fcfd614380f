#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

// What an emitter reads of a particle definition (an XML property list
// whose top level is a dictionary); other keys are ignored.
struct ParticleDefinition {
  double duration = -1;  // seconds; negative = endless
  double lifespan = 0;
  double lifespanVariance = 0;
  int maxParticles = 0;
  double emissionRate = 0;  // particles per second; maxParticles / lifespan when not given
  std::string textureFileName;
};

// False (with the reason) for text that is not such a list, lacks
// particleLifespan or maxParticles, or holds a value that is not a number.
bool parseParticleDefinition(const std::string& xml, ParticleDefinition& definition, std::string& error);

// A particle emitter. Headless, no particles are simulated: it keeps its
// clock, emits while the clock is below its duration and is finished once
// the last particle would have died (duration + lifespan + variance). With
// auto-remove it takes itself out of the tree in the frame it finishes.
class ParticleEmitter : public Node {
 public:
  // Null when the file is missing or not a particle definition.
  static ParticleEmitter* create(const std::string& definitionName);

  virtual bool initWithFile(const std::string& definitionName);

  void setDuration(float duration) { duration_ = duration; }
  float getDuration() const { return duration_; }
  void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  bool isActive() const;
  bool isFinished() const { return finished_; }
  double getElapsed() const { return elapsed_; }
  const ParticleDefinition& getDefinition() const { return definition_; }

  // The particle picture, found through the search paths on first use; null
  // when the definition names none or it does not load.
  Texture* getTexture() const;

  void update(float dt) override;

 protected:
  ParticleEmitter() = default;

 private:
  bool isEndless() const { return duration_ < 0; }

  ParticleDefinition definition_;
  float duration_ = -1;
  bool autoRemove_ = false;
  bool finished_ = false;
  double elapsed_ = 0;
};

}  // namespace engine
