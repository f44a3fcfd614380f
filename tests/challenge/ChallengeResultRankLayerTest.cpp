#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeResultRankLayer.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefArray.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

constexpr int kUser = 1001;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Rows with the given ranks; the user's row (if any) at index `own`.
engine::RefArray* rowsRanked(const std::vector<int>& ranks, long own) {
  engine::RefArray* rows = engine::RefArray::create();
  for (size_t i = 0; i < ranks.size(); ++i) {
    auto* row = new RankChallengeBook;
    row->rank = ranks[i];
    row->score = 1000 * (ranks[i] % 1000000) + 345;
    row->portrait = 50 + static_cast<int>(i);
    row->userId = static_cast<long>(i) == own ? kUser : 2000 + static_cast<int>(i);
    row->nickname = "玩家" + std::to_string(i);
    rows->pushBack(row);
    row->release();
  }
  return rows;
}

std::vector<int> ranksFrom(int first, int count) {
  std::vector<int> ranks;
  for (int i = 0; i < count; ++i) ranks.push_back(first + i);
  return ranks;
}

class ChallengeResultRankLayerTest : public dialogtest::DialogTest {
 protected:
  ChallengeResultRankLayerTest() { setUser(kUser); }

  void setUser(int user) {
    host().find(PlatformUtils::kHostClass, "getUserId")->returns(engine::JniArg(static_cast<int32_t>(user)));
  }
  ChallengeResultRankLayer* open(int improveRank, engine::RefArray* rows) {
    ChallengeResultRankLayer* layer = ChallengeResultRankLayer::createLayer(improveRank, rows);
    show(layer, 3021);
    return layer;
  }
  static engine::Node* row(ChallengeResultRankLayer* layer, long i) {
    return layer->getRowContainer()->getChildByTag(static_cast<int>(i));
  }
  // The slot a row stands in, counted from the top (0 = the first place).
  static float slotOf(ChallengeResultRankLayer* layer, long i) {
    return static_cast<float>(layer->getRankArr()->size() - 1) - row(layer, i)->getPositionY() / 80;
  }
  // What a row's badge shows: "crown2", a number, or "" for none; then its frame.
  static std::string badgeOf(engine::Node* rowNode) {
    std::string badge;
    if (engine::Node* mark = rowNode->getChildByTag(ChallengeResultRankLayer::kBadgeTag)) {
      if (auto* number = dynamic_cast<engine::Label*>(mark)) badge = number->getString();
      for (int crown = 1; crown <= 3; ++crown) {
        auto* sprite = dynamic_cast<engine::Sprite*>(mark);
        const std::string name = "icon_ranking_crown_" + std::to_string(crown) + ".png";
        if (sprite && sprite->getTexture() == engine::TextureCache::instance().addImage(name)) {
          badge = "crown" + std::to_string(crown);
        }
      }
    }
    auto* frame = dynamic_cast<engine::Sprite*>(rowNode->getChildByTag(ChallengeResultRankLayer::kFrameTag));
    for (int f = 1; f <= 4; ++f) {
      const std::string name = "icon_ranking_avatar_frame_" + std::to_string(f) + ".png";
      if (frame && frame->getTexture() == engine::TextureCache::instance().addImage(name)) {
        badge += "/" + std::to_string(f);
      }
    }
    return badge;
  }
  static std::string badges(ChallengeResultRankLayer* layer) {
    std::string all;
    for (long i = 0; i < layer->getRankArr()->size(); ++i) all += (i ? " " : "") + badgeOf(row(layer, i));
    return all;
  }
};

TEST(ChallengeResultRankPlaces, OvertakenRowsStartAPlaceHigherAndShowTheirOldRank) {
  struct Case {
    std::vector<int> ranks;
    long own;
    int improveRank;
    std::vector<float> slots;  // start slot of each row, from the top
    std::vector<int> shown;
  };
  const Case cases[] = {
      // Up two places from rank 5 to rank 3: rows ranked 4 and 5 were above.
      {{1, 2, 3, 4, 5}, 2, 2, {0, 1, 4, 2, 3}, {1, 2, 5, 3, 4}},
      // No rise: everything in place.
      {{1, 2, 3, 4}, 1, 0, {0, 1, 2, 3}, {1, 2, 3, 4}},
      // Ties with no rise: no row is shifted or left overlapping.
      {{1, 2, 2, 3}, 1, 0, {0, 1, 2, 3}, {1, 2, 2, 3}},
      // Tied with the row after it and up one: that row counts as overtaken.
      {{1, 2, 2, 3}, 1, 1, {0, 2, 1, 3}, {1, 3, 1, 3}},
      // The old place lies beyond the list: the user starts in the bottom slot.
      {{1, 2, 3, 4}, 1, 5, {0, 3, 1, 2}, {1, 7, 2, 3}},
      // The last row rising: nobody below it to overtake.
      {{1, 2, 3}, 2, 4, {0, 1, 2}, {1, 2, 7}},
      // No own row.
      {{1, 2, 3}, -1, 2, {0, 1, 2}, {1, 2, 3}},
      // Ranks and rises at the ends of the int range: sums stay within it.
      {{kIntMin, kIntMin, kIntMax}, 0, kIntMax, {2, 0, 1}, {-1, kIntMin, kIntMax - 1}},
      {{1, kIntMax}, 1, kIntMax, {0, 1}, {1, kIntMax}},
  };
  for (const Case& c : cases) {
    const long n = static_cast<long>(c.ranks.size());
    for (long r = 0; r < n; ++r) {
      SCOPED_TRACE("own " + std::to_string(c.own) + " up " + std::to_string(c.improveRank) + " row " +
                   std::to_string(r));
      EXPECT_EQ(ChallengeResultRankLayer::startY(r, c.own, c.improveRank, n), (n - 1 - c.slots[r]) * 80);
      EXPECT_EQ(ChallengeResultRankLayer::shownRank(r, c.ranks[r], c.own, c.improveRank, n), c.shown[r]);
    }
  }
}

TEST_F(ChallengeResultRankLayerTest, TheWindowAndTableForWideAndNarrowScreens) {
  struct Case {
    float frameHeight;  // the frame width stays 1080
    int improveRank;
    int rows;
    bool narrow;
    float tableHeight;
    float bodyHeight;
  };
  const Case cases[] = {
      {1920, 2, 3, false, 640, 841},   // three rows take eight rows' height
      {1920, 0, 12, false, 880, 975},  // twelve take eleven and scroll
      {2340, 1, 9, true, 720, 921},
      {2340, 0, 3, true, 640, 735},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, up " + std::to_string(c.improveRank));
    engine::Director::instance().getView().setFrameSize(1080, c.frameHeight);
    const engine::Size win = engine::Director::instance().getWinSize();
    ChallengeResultRankLayer* layer = open(c.improveRank, rowsRanked(ranksFrom(1, c.rows), 0));
    const ResultRankLayout& sizes = c.narrow ? ChallengeResultRankLayer::kNarrow : ChallengeResultRankLayer::kWide;
    EXPECT_EQ(layer->isNarrowLayout(), c.narrow);
    EXPECT_EQ(layer->getTableHeight(), c.tableHeight);

    auto* dimmer = dynamic_cast<engine::ColorLayer*>(layer->getChildren().at(0));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getColor4B(), engine::Color4B(0, 0, 0, 120));
    auto* body = dynamic_cast<engine::Sprite*>(layer->getBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getTextureRect(), engine::Rect(0, 0, sizes.bodyWidth, c.bodyHeight));
    EXPECT_EQ(body->getPosition(), engine::Vec2(win.width / 2, 640));

    // Caps above and below the body, in the art of the width.
    const std::string suffix = c.narrow ? "_s.png" : ".png";
    std::vector<engine::Vec2> caps;
    for (engine::Node* child : layer->getChildren()) {
      auto* sprite = dynamic_cast<engine::Sprite*>(child);
      if (!sprite || sprite == body) continue;
      for (const char* cap : {"bg_window_up", "bg_window_down"}) {
        if (sprite->getTexture() == engine::TextureCache::instance().addImage(cap + suffix)) {
          caps.push_back(sprite->getPosition());
        }
      }
    }
    EXPECT_EQ(caps, (std::vector<engine::Vec2>{{win.width / 2, 640 + c.bodyHeight / 2 + 32},
                                               {win.width / 2, 640 - c.bodyHeight / 2 - 32}}));

    // The table: cell width wide, the rows' height in one cell, over the body's bottom.
    engine::TableView* table = layer->getTableView();
    EXPECT_EQ(table->getViewSize(), engine::Size(sizes.cellWidth, c.tableHeight));
    const float bottom = 640 - c.bodyHeight / 2;
    EXPECT_EQ(table->getPosition(),
              engine::Vec2(win.width / 2 - sizes.bodyWidth / 2 - 16, bottom + (c.improveRank > 0 ? 104 : 0)));
    EXPECT_EQ(table->getContentSize().height, 80.0f * c.rows);
    EXPECT_EQ(table->getContentOffset().y, c.tableHeight - 80.0f * c.rows);  // the first rows show

    // The rows take the sizes of the width.
    engine::Node* first = row(layer, 0);
    engine::Node* frame = first->getChildByTag(ChallengeResultRankLayer::kFrameTag);
    EXPECT_EQ(frame->getPosition(), engine::Vec2(sizes.avatarX, 40));
    EXPECT_EQ(frame->getScale(), sizes.avatarScale);
    EXPECT_EQ(first->getChildByTag(ChallengeResultRankLayer::kBadgeTag)->getPosition(), engine::Vec2(sizes.badgeX, 40));
    engine::Label* name = dialogtest::labelWithText(first, "玩家0");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getPosition(), engine::Vec2(sizes.nicknameX, 40));
    EXPECT_EQ(name->getSystemFontSize(), sizes.nicknameFontSize);

    // The rise line only after a rise.
    const std::string rise = "排名上升" + std::to_string(c.improveRank) + "位";
    const std::vector<engine::Label*> lines = dialogtest::labelsWithText(layer, rise);
    EXPECT_EQ(lines.size(), c.improveRank > 0 ? 1u : 0u);
    if (!lines.empty()) {
      engine::Label* line = lines.front();
      EXPECT_EQ(line->getPosition(), engine::Vec2(sizes.bodyWidth / 2 + 16, 32));
      EXPECT_EQ(line->getTextColor(), engine::Color4B(121, 79, 42, 255));
      bool arrow = false;
      for (engine::Node* child : body->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getTexture() == engine::TextureCache::instance().addImage("icon_ranking_uparrow.png")) {
          arrow = sprite->getPosition() == engine::Vec2((sizes.bodyWidth - line->getContentSize().width) / 2, 36);
        }
      }
      EXPECT_TRUE(arrow);
    }
    layer->removeFromParent();
  }
}

TEST_F(ChallengeResultRankLayerTest, RowsShowBadgeFrameAvatarNicknameAndGroupedScore) {
  engine::RefArray* rows = rowsRanked({1, 2, 3, 4, 12, 0, -1}, 3);
  static_cast<RankChallengeBook*>(rows->at(4))->nickname = std::string(40, 'W');
  ChallengeResultRankLayer* layer = open(0, rows);
  // Crowns and framed avatars 1 to 3; numbers with frame 4 after; nothing for no rank.
  EXPECT_EQ(badges(layer), "crown1/1 crown2/2 crown3/3 4/4 12/4 /4 /4");

  engine::Node* fifth = row(layer, 4);
  engine::Label* number = dynamic_cast<engine::Label*>(fifth->getChildByTag(ChallengeResultRankLayer::kBadgeTag));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->getBitmapFont(), engine::BitmapFont::forFile("normal.fnt"));
  EXPECT_EQ(number->getPosition(), engine::Vec2(78, 40));
  EXPECT_EQ(number->getColor(), engine::Color3B(121, 79, 42));

  SpriteWeb* avatar = nullptr;
  for (engine::Node* child : fifth->getChildren()) {
    if (auto* web = dynamic_cast<SpriteWeb*>(child)) avatar = web;
  }
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->getUrl(), ServiceSettings::baseAddress() + "/attachment?id=54&size=60x60");
  EXPECT_EQ(avatar->getFallback(), "bg_challenge_avatar_default.png");
  EXPECT_EQ(avatar->getPosition(), engine::Vec2(160, 40));

  // W is 18.9 wide at 32: thirteen fit in 255, two more go to make room for the dots.
  engine::Label* name = dialogtest::labelWithText(fifth, std::string(11, 'W') + "...");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getPosition(), engine::Vec2(208, 40));
  EXPECT_EQ(name->getSystemFontSize(), 32);
  EXPECT_EQ(name->getTextColor(), engine::Color4B(153, 100, 0, 255));
  engine::Label* score = dialogtest::labelWithText(fifth, "12,345");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getBitmapFont(), engine::BitmapFont::forFile("condensed.fnt"));
  EXPECT_EQ(score->getBitmapFontSize(), 40);
  EXPECT_EQ(score->getAnchorPoint(), engine::Vec2(1, 0.5f));
  EXPECT_EQ(score->getPosition(), engine::Vec2(616, 40));

  // The user's row carries the band; z-order follows the rank shown.
  engine::Node* own = layer->getOwnRowNode();
  EXPECT_EQ(own, row(layer, 3));
  auto* band = dynamic_cast<engine::ColorLayer*>(own->getChildren().at(0));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->getColor4B(), engine::Color4B(255, 226, 171, 255));
  EXPECT_EQ(band->getContentSize(), engine::Size(624, 80));
  EXPECT_EQ(band->getPosition(), engine::Vec2(16, 0));
  EXPECT_EQ(fifth->getLocalZOrder(), 12);
}

TEST_F(ChallengeResultRankLayerTest, TheUsersRowClimbsPastTheRowsItOvertookFrameByFrame) {
  // The user rose three places, from rank 5 to rank 2.
  ChallengeResultRankLayer* layer = open(3, rowsRanked(ranksFrom(1, 6), 1));
  engine::Node* own = layer->getOwnRowNode();
  EXPECT_EQ(badges(layer), "crown1/1 5/4 crown2/2 crown3/3 4/4 6/4");
  EXPECT_EQ(slotOf(layer, 1), 4);
  layer->startImproveAction();

  // Every change of badges, with the time it happened.
  std::vector<std::string> journal;
  std::string last = badges(layer);
  const float dt = 0.01f;
  for (int frame = 1; frame <= 100; ++frame) {
    harness.step(1, dt);
    const std::string now = badges(layer);
    if (now != last) journal.push_back(std::to_string(frame) + ": " + now);
    last = now;
    if (frame == 10) {  // enlarged and shifted
      EXPECT_FLOAT_EQ(own->getScale(), 1.1f);
      EXPECT_FLOAT_EQ(own->getPositionX(), -31.2f);
    }
    if (frame == 15) {
      EXPECT_FLOAT_EQ(own->getScale(), 1.07f);
      EXPECT_FLOAT_EQ(own->getPositionX(), -21.84f);
      EXPECT_FLOAT_EQ(own->getPositionY(), 80);  // still at its old place
    }
    if (frame == 20) {
      EXPECT_NEAR(row(layer, 4)->getPositionY(), 160 - 20, 0.5f);  // half-way down its half step
    }
  }
  // The rows step down 0.2 s apart, from the one just above the old place up;
  // each time the user's row takes the passed row's old rank.
  const std::vector<std::string> expected = {
      "26: crown1/1 4/4 crown2/2 crown3/3 5/4 6/4",
      "46: crown1/1 crown3/3 crown2/2 4/4 5/4 6/4",
      "66: crown1/1 crown2/2 crown3/3 4/4 5/4 6/4",
  };
  EXPECT_EQ(journal, expected);
  // Every row in its own place, the user's back to full size.
  for (long i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(slotOf(layer, i), i) << i;
  EXPECT_EQ(own->getPosition(), engine::Vec2(0, 320));
  EXPECT_FLOAT_EQ(own->getScale(), 1.0f);
  EXPECT_EQ(own->getNumberOfRunningActions(), 0);
}

TEST_F(ChallengeResultRankLayerTest, WithoutARiseOrAnOwnRowNothingIsOvertaken) {
  // No rise: the user's row only enlarges and returns.
  ChallengeResultRankLayer* still = open(0, rowsRanked({1, 2, 2, 3}, 1));
  still->startImproveAction();
  harness.step(60);
  for (long i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(slotOf(still, i), i);
  EXPECT_EQ(badges(still), "crown1/1 crown2/2 crown2/2 crown3/3");
  still->removeFromParent();

  // Nobody logged in: placeholder rows of user 0 are nobody's.
  setUser(0);
  engine::RefArray* placeholders = rowsRanked(ranksFrom(1, 10), -1);
  for (engine::Ref* entry : *placeholders) static_cast<RankChallengeBook*>(entry)->userId = 0;
  ChallengeResultRankLayer* nobody = open(3, placeholders);
  EXPECT_EQ(nobody->getOwnRowNode(), nullptr);
  EXPECT_EQ(nobody->getOwnRowIndex(), -1);
  nobody->startImproveAction();
  harness.step(60);
  for (long i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(slotOf(nobody, i), i);
  nobody->removeFromParent();

  // A fall is shown as no rise.
  setUser(kUser);
  ChallengeResultRankLayer* fell = open(-2, rowsRanked(ranksFrom(1, 3), 1));
  EXPECT_EQ(fell->getImproveRank(), 0);
  EXPECT_TRUE(dialogtest::labelsWithText(fell, "排名上升-2位").empty());
}

TEST_F(ChallengeResultRankLayerTest, ExtremeRanksAndRisesClimbWithinTheIntRange) {
  // Climbing from rank INT_MIN + INT_MAX past rows ranked INT_MIN and INT_MAX:
  // the user's row ends with the passed row's rank - 1, kept to the int range.
  ChallengeResultRankLayer* layer = open(kIntMax, rowsRanked({kIntMin, kIntMin, kIntMax}, 0));
  EXPECT_EQ(badges(layer), "/4 /4 2147483646/4");
  layer->startImproveAction();
  harness.step(120);
  EXPECT_EQ(badges(layer), "/4 /4 2147483647/4");
  layer->removeFromParent();

  ChallengeResultRankLayer* top = open(kIntMax, rowsRanked({1, kIntMax}, 1));
  EXPECT_EQ(badges(top), "crown1/1 2147483647/4");
  top->startImproveAction();
  harness.step(120);
  EXPECT_EQ(badges(top), "crown1/1 2147483647/4");
}

TEST_F(ChallengeResultRankLayerTest, AHundredThousandRowsKeepTheFirstHundred) {
  ChallengeResultRankLayer* layer = open(2, rowsRanked(ranksFrom(1, 100000), 5));
  EXPECT_EQ(layer->getRankArr()->size(), ChallengeResultRankLayer::kMaxRows);
  EXPECT_EQ(layer->getRowContainer()->getChildrenCount(), 100);
  EXPECT_EQ(layer->tableCellSizeForIndex(nullptr, 0).height, 8000);
  layer->startImproveAction();
  harness.step(60, 0.016f);
  EXPECT_EQ(slotOf(layer, 5), 5) << "the user's row climbs as in a short list";
  EXPECT_EQ(slotOf(layer, 6), 6);
}

TEST_F(ChallengeResultRankLayerTest, TheCloseButtonAndTheBackKeyRemoveItAndTheKeyGoesNoFurther) {
  int keysBelow = 0;
  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [&keysBelow](engine::KeyCode, engine::Event*) { ++keysBelow; };
  engine::EventDispatcher::instance().addListener(keys, opener);

  ChallengeResultRankLayer* layer = open(2, rowsRanked(ranksFrom(1, 5), 3));
  layer->startImproveAction();
  harness.step(5);
  tapAt({30, 30});
  EXPECT_EQ(touchesBelow, 0);
  harness.backKey();
  harness.step(1);
  EXPECT_EQ(opener->getChildByTag(3021), nullptr);
  EXPECT_EQ(keysBelow, 0);
  harness.backKey();
  EXPECT_EQ(keysBelow, 1);

  layer = open(0, rowsRanked(ranksFrom(1, 3), 0));
  engine::Menu* menu = nullptr;
  for (engine::Node* child : layer->getBody()->getChildren()) {
    if (auto* found = dynamic_cast<engine::Menu*>(child)) menu = found;
  }
  ASSERT_NE(menu, nullptr);
  auto* close = static_cast<engine::MenuItem*>(menu->getChildren().at(0));
  EXPECT_EQ(dialogtest::worldPoint(close, {1, 1}),
            dialogtest::worldPoint(layer->getBody(), {1, 1}) - engine::Vec2(8, 8));
  tap(close);
  EXPECT_EQ(opener->getChildByTag(3021), nullptr);
}

}  // namespace
