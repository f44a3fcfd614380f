/*
 * Serves random draws from one shared generator, with a queue of scripted values that takes
 * precedence until it runs out.
 */
#include "engine/base/Random.h"

#include "engine/base/Log.h"

namespace engine {

Random& Random::instance() {
  // Never destroyed: objects may draw during static destruction.
  static Random* random = new Random;
  return *random;
}

void Random::resetForTests(uint32_t seedValue) { instance().seed(seedValue); }

Random::Random() : generator_(std::random_device{}()) {}

uint32_t Random::next() {
  if (!scripted_.empty()) {
    const uint32_t value = scripted_.front();
    scripted_.pop_front();
    return value;
  }
  return static_cast<uint32_t>(generator_());
}

int Random::nextInt(int lo, int hi) {
  if (hi < lo) {
    log("Random::nextInt: empty range %d..%d", lo, hi);
    return lo;
  }
  // Computed in 64 bits because the full int range spans 2^32 values. For 1..6 the span is 6, so a
  // draw of 8 gives 1 + 8 % 6 = 3. A range of one value still uses up a draw.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>(next() % span));
}

void Random::seed(uint32_t value) {
  generator_.seed(value);
  scripted_.clear();
}

void Random::script(std::initializer_list<uint32_t> values) {
  scripted_.insert(scripted_.end(), values.begin(), values.end());
}

}  // namespace engine
