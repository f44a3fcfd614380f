/*
 * Checks what the lane displays around the notes: the foldable rows of counters in practice, and
 * the health bar, prop icons, score and avatar in a challenge. Most tests build a new lane with
 * freshLane, because the player's mode and the visible width affect how it is set up. They then
 * change health, props or judgements, call the matching refresh where one is needed, and read the
 * nodes back by tag. Rows move and fade over time, so positions and opacities are read after
 * stepping about a second of frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/render/ProgressSprite.h"
#include "engine/scene/Director.h"
#include "tests/music/StringsTestSupport.h"
#include "tests/practice/NotationLaneBed.h"

// The counters panel of a practice run and the head-up display of a
// challenge, on a lane of 720 x 1280 (H - 40 = 1240).

namespace {

using Lane = TanvelMoveNotationLayer;

class NotationLanePanelTest : public NotationLaneTest {
 protected:
  // A new lane made while the player is in the given mode, on a frame that
  // gives the visible width asked for.
  void freshLane(ModePlay mode, float visibleWidth = 720) {
    // The frame is 1.5 times the design size: 720 gives 1080 x 1920 for a height of 1280, and 640
    // gives a frame of 960, which is the narrow layout.
    harness.director().getView().setFrameSize(visibleWidth * 1.5f, 1920);
    player->setModePlay(mode);
    // The old lane is detached from the relay before it is replaced, and the relay is pointed at
    // the new one only after the scene has run a frame. The fixture's lane member is reassigned as
    // well, so the inherited helpers follow.
    lane->setDelegate(nullptr);
    lane = Lane::create(720, 1280, engine::Color4B(0, 0, 0, 0), 5, 16);
    ASSERT_NE(lane, nullptr);
    harness.director().replaceScene(engine::Scene::createWith(lane));
    harness.step();
    relay.lane = lane;
    lane->setDelegate(&relay);
  }
  engine::Node* node(int tag) const { return lane->getChildByTag(tag); }
  engine::Sprite* row(int k) const { return lane->getCounterRow(k); }
  // The count label has an opacity of its own: 212 while its row is at 255, and 0 when the row is
  // faded out. Both have to be checked.
  uint8_t labelOpacity(int k) const { return row(k)->getChildByTag(Lane::kRowCountLabelTag)->getOpacity(); }
  std::string healthText() const { return static_cast<engine::Label*>(node(Lane::kHealthLabelTag))->getString(); }
  ChallengeManager& manager() { return *ChallengeManager::getInstance(); }
};

TEST_F(NotationLanePanelTest, FoldedTheLatestJudgementClimbsToTheTopAndTheOthersFadeBelow) {
  freshLane(ModePlayPractice);
  EXPECT_EQ(lane->getTopRow(), row(Lane::RowCombo));
  EXPECT_EQ(row(Lane::RowCombo)->getOpacity(), 255);
  EXPECT_EQ(labelOpacity(Lane::RowCombo), 212);
  for (int k = 1; k < Lane::RowTotal; ++k) EXPECT_EQ(row(k)->getOpacity(), 0) << k;
  for (int k = 0; k < Lane::RowTotal; ++k) EXPECT_FLOAT_EQ(row(k)->getPositionY(), 1280 - 42 - 42 * k) << k;

  lane->showTapResultTip(TapTypeGreat, 0);
  // The choice of the top row changes at once with the judgement; the climb and the fades need the
  // frames stepped next.
  EXPECT_EQ(lane->getTopRow(), row(Lane::RowGreat));
  harness.step(60);
  EXPECT_FLOAT_EQ(row(Lane::RowGreat)->getPositionY(), 1280 - 38);
  EXPECT_EQ(row(Lane::RowGreat)->getOpacity(), 255);
  EXPECT_EQ(labelOpacity(Lane::RowGreat), 212);
  EXPECT_EQ(static_cast<engine::Label*>(row(Lane::RowGreat)->getChildByTag(Lane::kRowCountLabelTag))->getString(), "1");
  // The others close up below it, in tag order, faded out.
  const int slots[] = {Lane::RowCombo, Lane::RowPerfect, Lane::RowGood, Lane::RowMiss};
  for (int i = 0; i < 4; ++i) {
    // The rows under the top one keep a spacing of 42, here at 1196, 1154, 1112 and 1070. The top
    // row sits at 1242, a little higher than the 1238 of the first row on a new lane.
    EXPECT_FLOAT_EQ(row(slots[i])->getPositionY(), 1280 - 84 - 42 * i) << i;
    EXPECT_EQ(row(slots[i])->getOpacity(), 0) << i;
    EXPECT_EQ(labelOpacity(slots[i]), 0) << i;
  }

  // A Perfect that sets a new best run puts the Combo row on top; the next
  // Great of the same row changes nothing.
  lane->showTapResultTip(TapTypePerfect, 0);
  // The first Perfect raises the best run from 0 to 1 and the second from 1 to 2, so both bring up
  // Combo. After the Great the run restarts at 1, below the best of 2, and the Perfect row is
  // chosen instead.
  EXPECT_EQ(lane->getTopRow(), row(Lane::RowCombo));
  lane->showTapResultTip(TapTypePerfect, 0);
  EXPECT_EQ(lane->getTopRow(), row(Lane::RowCombo));
  lane->showTapResultTip(TapTypeGreat, 0);
  lane->showTapResultTip(TapTypePerfect, 0);  // run of 1: no new best
  EXPECT_EQ(lane->getTopRow(), row(Lane::RowPerfect));
}

TEST_F(NotationLanePanelTest, UnfoldingShowsEveryRowAndFoldingLeavesTheTopOne) {
  freshLane(ModePlayPractice);
  lane->showTapResultTip(TapTypeGood, 0);
  harness.step(60);
  lane->getFoldToggle()->activate();
  EXPECT_TRUE(lane->isUnfolded());
  EXPECT_EQ(lane->getFoldToggle()->getSelectedIndex(), 1);
  harness.step(60);
  for (int k = 0; k < Lane::RowTotal; ++k) {
    EXPECT_EQ(row(k)->getOpacity(), 255) << k;
    EXPECT_EQ(labelOpacity(k), 212) << k;
  }
  // Unfolding fades the other rows in without changing the order, so the row of the last judgement
  // keeps the top place.
  EXPECT_FLOAT_EQ(row(Lane::RowGood)->getPositionY(), 1280 - 38);

  lane->getFoldToggle()->activate();
  EXPECT_FALSE(lane->isUnfolded());
  EXPECT_EQ(lane->getFoldToggle()->getSelectedIndex(), 0);
  harness.step(60);
  for (int k = 0; k < Lane::RowTotal; ++k) {
    const uint8_t shown = k == Lane::RowGood ? 255 : 0;
    EXPECT_EQ(row(k)->getOpacity(), shown) << k;
  }
}

TEST_F(NotationLanePanelTest, AChallengeShowsTheHeadUpDisplayAndNeverTheRows) {
  for (const ModePlay mode : {ModePlayPractice, ModePlayChallenge}) {
    SCOPED_TRACE(mode);
    freshLane(mode);
    const bool challenge = mode == ModePlayChallenge;
    for (int tag :
         {Lane::kAvatarTag, Lane::kAvatarFrameTag, Lane::kHealthFrameTag, Lane::kHealthBarTag, Lane::kHealthLabelTag}) {
      EXPECT_EQ(node(tag)->isVisible(), challenge) << tag;
    }
    EXPECT_EQ(node(Lane::kFoldMenuTag)->isVisible(), !challenge);
    EXPECT_EQ(row(Lane::RowCombo)->getOpacity(), challenge ? 0 : 255);
    // The health text is filled in for both modes, so it is already right when a switch to
    // challenge makes the label visible.
    EXPECT_EQ(healthText(), "100/100");
  }
  // Challenge: judgements never move or show the rows.
  const float y = row(Lane::RowGreat)->getPositionY();
  // The loop above ends with the challenge mode, so this lane is a challenge one. The judgement
  // must leave the row exactly where it was, not just invisible.
  lane->showTapResultTip(TapTypeGreat, 0);
  harness.step(30);
  EXPECT_EQ(row(Lane::RowGreat)->getOpacity(), 0);
  EXPECT_FLOAT_EQ(row(Lane::RowGreat)->getPositionY(), y);

  // Switching modes on a live lane switches the nodes the same way.
  lane->setPlayMode(ModePlayPractice);
  EXPECT_FALSE(node(Lane::kHealthBarTag)->isVisible());
  EXPECT_TRUE(node(Lane::kFoldMenuTag)->isVisible());
  lane->setPlayMode(ModePlayChallenge);
  EXPECT_TRUE(node(Lane::kHealthBarTag)->isVisible());
  // This lane has just been through practice mode, so the rows must be hidden again by the switch
  // itself, not merely left hidden from the start.
  for (int k = 0; k < Lane::RowTotal; ++k) EXPECT_EQ(row(k)->getOpacity(), 0) << k;
}

struct PropsCase {
  const char* why;
  float visibleWidth;
  bool lifeShield, time, comboShield, comboBonus;
  float healthLabelX, timeX, comboShieldX, comboBonusX;
};

// Visible icons take slots 40 apart, starting at 440 on the wide layout and 381 on the narrow one.
// A hidden icon takes no slot, and the next one gets its place: with the bonus alone all three
// positions are 440. A life shield moves the health label from 228 to 248.
TEST_F(NotationLanePanelTest, PropIconsLineUpAfterTheHealthBar) {
  const PropsCase cases[] = {
      {"all on, wide", 720, true, true, true, true, 248, 440, 480, 520},
      {"all on, narrow", 640, true, true, true, true, 248, 381, 421, 461},
      {"only the bonus", 720, false, false, false, true, 228, 440, 440, 440},
      {"shields, no time", 720, true, false, true, true, 248, 440, 440, 480},
  };
  for (const PropsCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The manager is a singleton that outlives the lanes, so every case sets all of its props,
    // including the ones that are off, before the lane is built.
    manager().lifeShieldOn = c.lifeShield;
    manager().lifeShieldCount = c.lifeShield ? 2 : 0;
    manager().timePropOn = c.time;
    manager().comboShieldOn = c.comboShield;
    manager().comboShieldCount = c.comboShield ? 5 : 0;
    manager().comboBonusOn = c.comboBonus;
    freshLane(ModePlayChallenge, c.visibleWidth);
    lane->refreshChallengeTools();
    EXPECT_FLOAT_EQ(node(Lane::kHealthLabelTag)->getPositionX(), c.healthLabelX);
    EXPECT_EQ(node(Lane::kLifeShieldIconTag)->isVisible(), c.lifeShield);
    EXPECT_EQ(node(Lane::kTimeIconTag)->isVisible(), c.time);
    EXPECT_FLOAT_EQ(node(Lane::kTimeIconTag)->getPositionX(), c.timeX);
    EXPECT_EQ(node(Lane::kComboShieldIconTag)->isVisible(), c.comboShield);
    EXPECT_FLOAT_EQ(node(Lane::kComboShieldIconTag)->getPositionX(), c.comboShieldX);
    EXPECT_FLOAT_EQ(node(Lane::kComboShieldCountTag)->getPositionX(), c.comboShieldX);
    EXPECT_EQ(node(Lane::kComboBonusIconTag)->isVisible(), c.comboBonus);
    EXPECT_FLOAT_EQ(node(Lane::kComboBonusIconTag)->getPositionX(), c.comboBonusX);
    // The limit of 700 merely tells the table's 640 from its 720.
    EXPECT_EQ(pictureOf(node(Lane::kHealthFrameTag)),
              c.visibleWidth < 700 ? "bg_challenge_userhealth_frame_s.png" : "bg_challenge_userhealth_frame.png");
    if (c.comboShield) {
      EXPECT_EQ(static_cast<engine::Label*>(node(Lane::kComboShieldCountTag))->getString(), "5");
    }
  }
  // The heart shows how many charges are left.
  manager().lifeShieldCount = 2;
  lane->refreshChallengeTools();
  // The picture numbers run against the charges: two charges show number 1 and the last one shows
  // number 2. The lane still stands from the final table case, which has the shield on.
  EXPECT_EQ(pictureOf(node(Lane::kLifeShieldIconTag)), "icon_challenge_status_heartshield_1.png");
  manager().lifeShieldCount = 1;
  lane->refreshChallengeTools();
  EXPECT_EQ(pictureOf(node(Lane::kLifeShieldIconTag)), "icon_challenge_status_heartshield_2.png");
}

TEST_F(NotationLanePanelTest, HealthAndScoreAreShown) {
  freshLane(ModePlayChallenge);
  lane->health = 70;
  // Writing the health field does not redraw anything by itself; refreshLife carries the value to
  // the bar and the text.
  lane->refreshLife();
  EXPECT_FLOAT_EQ(static_cast<engine::ProgressSprite*>(node(Lane::kHealthBarTag))->getPercentage(), 70);
  EXPECT_EQ(healthText(), "70/100");

  for (int i = 0; i < 30; ++i) lane->showTapResultTip(TapTypePerfect, 0);
  // 50 for the first Perfect, 18 at 60 and 11 at 75 make 1955.
  EXPECT_EQ(lane->getScoreLabel()->getString(), "1,955");
  const engine::Label* label = lane->getScoreLabel();
  // The caption stands 8 to the left of the score, whose right edge is 32 from the lane's side. It
  // has to be placed again whenever the text changes width, as it does below when the score falls
  // back to "0".
  EXPECT_FLOAT_EQ(lane->getScoreCaption()->getPositionX(), 720 - 32 - label->getContentSize().width - 8);
  EXPECT_FLOAT_EQ(lane->getScoreCaption()->getPositionY(), 1240);
  lane->clearAllNotes();
  EXPECT_EQ(lane->getScoreLabel()->getString(), "0");
  EXPECT_EQ(lane->health, 100);
  EXPECT_FLOAT_EQ(lane->getScoreCaption()->getPositionX(), 720 - 32 - label->getContentSize().width - 8);
}

TEST_F(NotationLanePanelTest, TheAvatarIsAskedForOnceAndOnlyForAUser) {
  // Nobody logged in: the placeholder stays and nothing is asked.
  freshLane(ModePlayChallenge);
  auto* avatar = static_cast<SpriteWeb*>(node(Lane::kAvatarTag));
  EXPECT_FALSE(lane->isAvatarRequested());
  EXPECT_EQ(avatar->getUrl(), "");
  // Asking without a user must not mark the picture as requested, or the refresh after a login
  // would do nothing.
  lane->updatePortrait();
  EXPECT_FALSE(lane->isAvatarRequested());

  // A user logs in: the first refresh asks for the picture at the avatar's size.
  host->find(PlatformUtils::kHostClass, "getUserId")->returns(engine::JniArg(static_cast<int32_t>(1001)));
  host->find(PlatformUtils::kHostClass, "getLoginUserPortrait")->returns(engine::JniArg(static_cast<int32_t>(77)));
  lane->updatePortrait();
  EXPECT_TRUE(lane->isAvatarRequested());
  // The id in the address is the portrait's 77, not the user's 1001. The user id serves to show
  // that somebody is logged in.
  const std::string url = ServiceSettings::baseAddress() + "/attachment?id=77&size=96x96";
  EXPECT_EQ(avatar->getUrl(), url);
  EXPECT_EQ(avatar->getFallback(), "bg_challenge_avatar_default.png");

  // A lane built for a logged-in user asks at once, and only once.
  freshLane(ModePlayChallenge);
  // The scripted user is still logged in, and updatePortrait is not called here, so the request
  // must come from setting up the lane.
  EXPECT_TRUE(lane->isAvatarRequested());
  EXPECT_EQ(static_cast<SpriteWeb*>(node(Lane::kAvatarTag))->getUrl(), url);
}

}  // namespace
