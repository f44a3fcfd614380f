// The host's configuration texts come from outside: one nested deeper than
// any stack could follow is left out, and the home starts as without it.

#include <gtest/gtest.h>

#include <string>

#include "app/HostCallbacks.h"
#include "home/TanvelScene_iPhone.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::AppTestBed;
using tanvel::testing::runHome;

constexpr size_t kDepth = 200000;
constexpr const char* kGoodGuide =
    R"({"music":{"title":"t","v_normal":"http://v/1.mp4"},"song":{"id":"42"},"courseId":"7"})";

TEST(HostTextDepthTest, ADeeplyNestedHostTextIsLeftOutAndTheHomeStarts) {
  // Closed, so only the depth is wrong with it; and the same left open.
  const std::string closed = "{\"home\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
  const std::string open = "{\"home\":" + std::string(kDepth, '[');
  for (const std::string& nested : {closed, open}) {
    AppTestBed bed;
    for (const char* text : {"getSystemConfigTips", "getSystemAds", "getConfigGuide"}) {
      bed.hostSays(text, engine::JniArg(nested));
    }
    TanvelScene_iPhone* home = runHome<TanvelScene_iPhone>(bed);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getTipsTitle(), "");
    EXPECT_FALSE(home->getChildByTag(TanvelHomeShell::kTipsBannerTag)->isVisible());
    EXPECT_FALSE(home->isGuideLoaded());

    // A good text read later still counts.
    bed.hostSays("getConfigGuide", engine::JniArg(kGoodGuide));
    HostCallbacks::onSystemConfigLoaded();
    EXPECT_TRUE(home->isGuideLoaded());
  }
}

}  // namespace
