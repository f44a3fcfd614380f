/*
 * Reads a particle definition from an XML property list and runs the clock of the emitter built
 * from it. Creation resolves the file name, parses the text into definition_, copies its duration
 * and schedules update. From then on each update adds its time step to elapsed_, and the active
 * and finished states follow from that clock and duration_. A duration set later changes duration_
 * alone, so it can differ from the one in the definition.
 */
#include "engine/render/ParticleEmitter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"

namespace engine {
namespace {

// Takes real and integer elements whose text is one finite number, with trailing white space
// allowed: "2.5 " gives 2.5, while "2.5x", "1e999" and "nan" are refused.
bool readNumber(const tinyxml2::XMLElement* value, double& number) {
  const char* name = value->Name();
  if (std::strcmp(name, "real") != 0 && std::strcmp(name, "integer") != 0) return false;
  const char* text = value->GetText();
  if (!text) return false;
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  number = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  return end != text && *end == '\0' && errno != ERANGE && std::isfinite(number);
}

}  // namespace

bool parseParticleDefinition(const std::string& xml, ParticleDefinition& definition, std::string& error) {
  // Starting from the defaults lets a caller reuse a definition; after a failure it may still hold
  // the keys read before the bad one.
  definition = ParticleDefinition{};
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    error = std::string("not XML: ") + document.ErrorStr();
    return false;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  const tinyxml2::XMLElement* dict = root && std::strcmp(root->Name(), "plist") == 0 ? root->FirstChildElement() : nullptr;
  if (!dict || std::strcmp(dict->Name(), "dict") != 0) {
    error = "not a property list with a dictionary at the top";
    return false;
  }

  bool haveLifespan = false;
  bool haveMax = false;
  bool haveRate = false;
  for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
    // Keys and values are siblings here, so a value is the element right after its key. When a
    // name is repeated, the later value wins.
    const tinyxml2::XMLElement* value = key->NextSiblingElement();
    const std::string name = key->GetText() ? key->GetText() : "";
    if (!value) {
      error = "key \"" + name + "\" has no value";
      return false;
    }
    double number = 0;
    const bool numeric = readNumber(value, number);
    auto needNumber = [&]() {
      if (!numeric) error = "\"" + name + "\" is not a number";
      return numeric;
    };
    if (name == "duration") {
      if (!needNumber()) return false;
      definition.duration = number;
    } else if (name == "particleLifespan") {
      if (!needNumber()) return false;
      definition.lifespan = std::max(0.0, number);
      haveLifespan = true;
    } else if (name == "particleLifespanVariance") {
      if (!needNumber()) return false;
      definition.lifespanVariance = std::max(0.0, number);
    } else if (name == "maxParticles") {
      if (!needNumber()) return false;
      // Checked before the cast, because converting a double outside the range of int is
      // undefined. A fraction is cut off: 10.9 becomes 10.
      if (number < 0 || number > INT_MAX) {
        error = "maxParticles out of range";
        return false;
      }
      definition.maxParticles = static_cast<int>(number);
      haveMax = true;
    } else if (name == "emissionRate") {
      if (!needNumber()) return false;
      definition.emissionRate = std::max(0.0, number);
      haveRate = true;
    } else if (name == "textureFileName") {
      definition.textureFileName = value->GetText() ? value->GetText() : "";
    }
  }
  if (!haveLifespan || !haveMax) {
    error = "particleLifespan and maxParticles are required";
    return false;
  }
  // With maxParticles 100 and a lifespan of 2 this gives 50 per second; a zero lifespan leaves the
  // rate at 0 instead of dividing by it.
  if (!haveRate && definition.lifespan > 0) definition.emissionRate = definition.maxParticles / definition.lifespan;
  return true;
}

ParticleEmitter* ParticleEmitter::create(const std::string& definitionName) {
  return twoPhaseCreate(new ParticleEmitter,
                        [&](ParticleEmitter* emitter) { return emitter->initWithFile(definitionName); });
}

bool ParticleEmitter::initWithFile(const std::string& definitionName) {
  const std::string path = Files::instance().fullPathForFilename(definitionName);
  if (path.empty()) {
    log("ParticleEmitter: %s not found", definitionName.c_str());
    return false;
  }
  std::string error;
  if (!parseParticleDefinition(Files::instance().getStringFromFile(path), definition_, error)) {
    log("ParticleEmitter: %s: %s", path.c_str(), error.c_str());
    return false;
  }
  if (!init()) return false;
  duration_ = static_cast<float>(definition_.duration);
  // Its own clock, paused while it is off stage like every node timer.
  scheduleUpdate();
  return true;
}

bool ParticleEmitter::isActive() const { return !finished_ && (isEndless() || elapsed_ < duration_); }

Texture* ParticleEmitter::getTexture() const {
  if (definition_.textureFileName.empty()) return nullptr;
  return TextureCache::instance().addImage(definition_.textureFileName);
}

void ParticleEmitter::update(float dt) {
  if (finished_) return;
  elapsed_ += dt;
  if (isEndless()) return;
  // With duration 2, lifespan 1 and variance 0.5, isActive turns false at 2 but the emitter
  // finishes at 3.5.
  const double end = static_cast<double>(duration_) + definition_.lifespan + definition_.lifespanVariance;
  if (elapsed_ < end) return;
  finished_ = true;
  // Must stay the last statement: the removal may drop the last reference and destroy this
  // emitter.
  if (autoRemove_) removeFromParentAndCleanup(true);
}

}  // namespace engine
