#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace engine {

// The one source of randomness: a 32-bit Mersenne twister (std::mt19937),
// seeded from the system at start. Tests seed it or script the next draws.
class Random {
 public:
  static Random& instance();
  // Seeds with a fixed value and drops any scripted draws.
  static void resetForTests(uint32_t seed = kTestSeed);

  // A uniform unsigned 32-bit value.
  uint32_t next();
  // lo + next() % (hi - lo + 1): a scripted value v gives lo + v when it is
  // below the span. hi < lo is misuse: logged, gives lo.
  int nextInt(int lo, int hi);

  // Restarts the generator; scripted draws are dropped.
  void seed(uint32_t value);
  // Queues values that the next draws return before the generator resumes;
  // the generator does not advance for them.
  void script(std::initializer_list<uint32_t> values);
  size_t scriptedLeft() const { return scripted_.size(); }

  static constexpr uint32_t kTestSeed = 5489u;

 private:
  Random();
  std::mt19937 generator_;
  std::deque<uint32_t> scripted_;
};

}  // namespace engine
