// The magic home as far as the other homes and the host's callbacks rely on
// it: registration with the host's key and timbre, the picked song's
// download, and the challenge home pushed above it.

#include <gtest/gtest.h>

#include "app/AttachmentEngine.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/testing/FakeHttpTransport.h"
#include "magic/TanvelScene_Magic.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::runHome;

class MagicHomeTest : public tanvel::testing::HomeTest {};

TEST_F(MagicHomeTest, EnteringRegistersAndAppliesTheHostsKeyAndTimbre) {
  bed().hostSays("getCurrentTuning", engine::JniArg(6));
  bed().hostSays("getCurrentTimbre", engine::JniArg(1));
  TanvelScene_Magic* home = runHome<TanvelScene_Magic>(bed());
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(TanvelSceneManager::activeMagicHome(), home);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getKeySig(), 6);
  EXPECT_EQ(TanvelAudioEngine::getInstance()->getToneType(), 1);

  // Covered by the challenge home: not registered until it shows again.
  home->onSongChallengeSummary(nullptr);
  bed().step(1);
  EXPECT_EQ(TanvelSceneManager::activeHomeType(), TanvelSceneManager::kHomeNone);
  EXPECT_NE(tanvel::testing::runningHome<ChallengeTotalRankScene>(), nullptr);
  engine::Director::instance().popScene();
  bed().step(1);
  EXPECT_EQ(TanvelSceneManager::activeMagicHome(), home);
}

TEST_F(MagicHomeTest, APickedSongIsFetchedUnderItsFileNameAndABadIdFailsAtOnce) {
  TanvelScene_Magic* home = runHome<TanvelScene_Magic>(bed());
  ASSERT_NE(home, nullptr);
  engine::testing::FakeHttpTransport* transport = engine::testing::FakeHttpTransport::installed();
  ASSERT_NE(transport, nullptr);

  home->getSongSelection().digital_audio = "9001";
  home->onSongPartSelected();
  EXPECT_EQ(home->getRequestedFile(), "tanvel_9001.xml");
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), home);
  EXPECT_EQ(transport->requestCount(), 1u);

  home->getSongSelection().digital_audio = "../x";
  home->onSongPartSelected();
  EXPECT_EQ(AttachmentEngine::getInstance()->getDelegate(), nullptr) << "the failure came inside the call";
  EXPECT_EQ(transport->requestCount(), 1u);
}

}  // namespace
