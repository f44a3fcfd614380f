#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/HeldLog.h"

using namespace engine;

namespace {

class HeldLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entry::holdLog();
    entry::takeLog();
  }
  void TearDown() override {
    entry::takeLog();
    setLogSink(nullptr);
  }
};

TEST_F(HeldLogTest, LinesFromAnyThreadWaitInOrderAndATakeEmptiesThem) {
  log("first %d", 1);
  std::thread worker([] { log("from a worker"); });
  worker.join();
  log("third");
  EXPECT_EQ(entry::takeLog(), (std::vector<std::string>{"first 1", "from a worker", "third"}));
  EXPECT_TRUE(entry::takeLog().empty());
}

// A host that stops taking them must not pile up lines without bound: the
// oldest go, and the host learns how many.
TEST_F(HeldLogTest, PastTheBoundTheOldestGoAndALineCountsThem) {
  for (int i = 0; i < 10003; ++i) log("line %d", i);
  const std::vector<std::string> lines = entry::takeLog();
  ASSERT_EQ(lines.size(), 10001u);
  EXPECT_EQ(lines.front(), "log: 3 older lines dropped");
  EXPECT_EQ(lines[1], "line 3");
  EXPECT_EQ(lines.back(), "line 10002");
  log("after");
  EXPECT_EQ(entry::takeLog(), std::vector<std::string>{"after"});
}

}  // namespace
