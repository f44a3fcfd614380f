/*
 * Checks the song detail page: its layout, how challenge information fills it, the choice of
 * props, the rules for starting, and the ranking table. A test opens the page, then feed sends the
 * real challenge request through ChallengeManager and answers it on the scripted host; the manager
 * calls Owner, which passes the data on to the page's handlers. Taps go the other way, from the
 * page to Owner's list of calls and to the analytics events recorded by the host. ChallengeManager
 * is a singleton that keeps props and their switches from page to page, and coins and user id come
 * from the host, so the order of setCoins, open, feed and taps matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeStartTipsLayer.h"
#include "challenge/ChallengeToolDescribePopUpLayer.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefArray.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "music/CategorySong.h"
#include "practice/ScoreText.h"
#include "practice/SongDetailLayer.h"
#include "tests/app/SentRequests.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

// The user the host reports as logged in. rowsJson gives this id to the user's own row; its other
// rows count from 2000 and so cannot match it.
constexpr int kUser = 1001;
constexpr int kSongId = 42;

// The page's owner, filling the page from the challenge client the way the
// play scene does, and writing down what the page asks of it.
class Owner final : public SongDetailLayerDeleagte, public ChallengeManagerDelegate {
 public:
  // Requests in the order the page made them, plus "infoFailed" from the challenge client, so one
  // comparison covers both what was asked and that nothing else was.
  std::vector<std::string> calls;
  // Set by open. It must be there before feed, because a successful answer goes straight to the
  // page.
  SongDetailLayer* page = nullptr;
  // Runs inside the start request, so a test can look at the page at that very moment instead of
  // after the tap has ended.
  std::function<void()> onStart;

  void onSongDetailBack() override { calls.push_back("back"); }
  void onSongDetailSubscribe(bool on) override { calls.push_back(on ? "subscribe" : "unsubscribe"); }
  void onSongDetailStartChallenge() override {
    calls.push_back("start");
    if (onStart) onStart();
  }
  void onSongDetailExercise() override { calls.push_back("exercise"); }

  void getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank, engine::RefArray* around) override {
    page->handleTickets(ticket, ticketTotal);
    page->handleLanBei();
    page->refreshPropBtnImages();
    page->refreshPropsShow();
    // The last argument picks the tab: true shows the top list first, false the list around the
    // user.
    page->handleRank(rank, around, true);
  }
  void getChallengeInfoFailed() override { calls.push_back("infoFailed"); }
  void startChallengeSuc() override {}
  void startChallengeFailed() override {}
  void finishChallengeSuc(int, bool, int, engine::RefArray*, engine::RefArray*, engine::RefArray*) override {}
  void finishChallengeFailed() override {}
  void failChallengeSuc(RankChallengeBook*, int, bool, engine::RefArray*, engine::RefArray*) override {}
  void failChallengeFailed() override {}
  void resurgenceChallengeSuc() override {}
  void resurgenceChallengeFailed() override {}
};

// Ranking rows as the service sends them; the user's row at `own` (-1: none).
std::string rowsJson(int count, int own, int firstRank = 1) {
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    if (i) json += ",";
    // For example rowsJson(5, 2, 20) gives ranks 20 to 24 with scores 100000 down to 99996, and
    // the third row is the user's.
    const int user = i == own ? kUser : 2000 + i;
    json += R"({"rank":)" + std::to_string(firstRank + i) + R"(,"score":)" + std::to_string(100000 - i) +
            R"(,"user":{"id":)" + std::to_string(user) + R"(,"portrait":)" + std::to_string(500 + i) +
            R"(,"nickname":"玩家)" + std::to_string(i) + R"("}})";
  }
  return json + "]";
}

std::string prop(int id, const char* key, int price, int count, int icon = 0) {
  // Price and count go out unchecked, so a test can also send negative ones. A count above 0 means
  // the user already holds the prop; with 0 it has to be paid for in coins.
  return R"({"id":)" + std::to_string(id) + R"(,"key":")" + key + R"(","price":)" + std::to_string(price) +
         R"(,"count":)" + std::to_string(count) + R"(,"icon":)" + std::to_string(icon) +
         R"(,"title":"t","detail":"d"})";
}

std::string infoAnswer(int ticket, int cost, const std::string& props, const std::string& rank = "[]",
                       const std::string& around = "[]") {
  // The cost is what one entry takes in coins when no ticket is left. The total of 3 tickets is
  // fixed, as the page's ticket label shows only the current number.
  return R"({"errorCode":0,"ticket":)" + std::to_string(ticket) + R"(,"ticketTotal":3,"cost":)" + std::to_string(cost) +
         R"(,"props":)" + props + R"(,"rank":)" + rank + R"(,"aroundRank":)" + around + "}";
}

// Three props to pay for, at 30, 40 and 50, and a fourth of which two are held. Against the
// fixture's 100 coins the first two fit together, but not all three. The icon ids rise with the
// slot, so the expected picture address can be worked out as 71 + i.
const std::string kFourProps = "[" + prop(1, "key1", 30, 0, 71) + "," + prop(2, "key2", 40, 0, 72) + "," +
                               prop(3, "key3", 50, 0, 73) + "," + prop(4, "key4", 60, 2, 74) + "]";

bool shows(const engine::Node* node, const std::string& picture) {
  auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  if (auto* nine = dynamic_cast<const engine::NineSliceSprite*>(node)) {
    // Compares texture objects, not names: the cache hands out one texture for a picture, so equal
    // pointers mean the same picture. A null node, or one that is no sprite, shows nothing.
    return nine->getTexture() == engine::TextureCache::instance().addImage(picture);
  }
  return sprite && sprite->getTexture() == engine::TextureCache::instance().addImage(picture);
}

// The children of a node that show a picture.
std::vector<engine::Node*> childrenShowing(engine::Node* parent, const std::string& picture) {
  std::vector<engine::Node*> found;
  for (engine::Node* child : parent->getChildren()) {
    if (shows(child, picture)) found.push_back(child);
  }
  return found;
}

class SongDetailLayerTest : public dialogtest::DialogTest {
 protected:
  SongDetailLayerTest() {
    setUser(kUser);
    setCoins(100);
    // The client asks for the information of this song, so the id is set before any feed.
    ChallengeManager::getInstance()->songId = kSongId;
  }
  ~SongDetailLayerTest() override {
    // The manager outlives the fixture, while owner is a member that is about to be destroyed;
    // without this the singleton would keep a dangling delegate. The inset is global too and would
    // shift the layout in later tests.
    ChallengeManager::getInstance()->clearDelegate(&owner);
    PlatformUtils::getInstance()->setEdgeTB(0);
  }

  void setUser(int user) {
    host().find(PlatformUtils::kHostClass, "getUserId")->returns(engine::JniArg(static_cast<int32_t>(user)));
  }
  void setCoins(int coins) {
    // Changes only what the host will answer from now on. A page that is already open keeps its
    // old amount until something makes it read the coins again.
    host().find(PlatformUtils::kHostClass, "getUserCoin")->returns(engine::JniArg(static_cast<int32_t>(coins)));
  }

  SongDetailLayer* open(int favorite = 0, int difficulty = 2, const std::string& name = "渔舟唱晚") {
    song = new CategorySong(name, "9", "", "", "5", std::to_string(kSongId), "0", favorite, 1, 1, difficulty);
    SongDetailLayer* page = SongDetailLayer::createLayer(&owner, song);
    // Gives up the reference from new; the page holds its own, so song stays usable for as long as
    // the page lives.
    song->release();
    owner.page = page;
    show(page, SongDetailLayer::kTag);
    return page;
  }

  // The play scene's request for the song's challenge information, answered.
  void feed(const std::string& body) {
    ChallengeManager* manager = ChallengeManager::getInstance();
    // Set again on each feed, before the request, since the answer is delivered to the delegate.
    manager->setDelegate(&owner);
    manager->getSongChallengeInfo();
    const engine::ScriptedJniHost::Call* sent = nullptr;
    for (const engine::ScriptedJniHost::Call& call : host().calls()) {
      if (call.name == "startGetRequest" && call.args.at(1).asText().find("/song/challenge?") != std::string::npos) {
        // No break here: requests of earlier feeds may still be on record, and the last match is
        // the one just sent.
        sent = &call;
      }
    }
    ASSERT_NE(sent, nullptr);
    const tanvel::testing::SentRequest request = tanvel::testing::sentRequest(*sent);
    // An empty body stands for a request that failed on the way, not for an empty answer.
    if (body.empty()) {
      tanvel::testing::failRequestTransport(request);
    } else {
      tanvel::testing::answerRequest(request, body);
    }
    harness.step(1);
  }

  // "name:value" of each analytics event, oldest first; the record is then emptied.
  std::vector<std::string> takeEvents() {
    std::vector<std::string> events;
    for (const engine::ScriptedJniHost::Call& call : host().callsTo(PlatformUtils::kHostClass, "onUmengEvent")) {
      // An event sent without a value keeps its colon, as in "ChallengeStartPage:".
      events.push_back(call.args.at(0).asText() + ":" + call.args.at(1).asText());
    }
    // Drops every recorded host call, requests included. feed is not disturbed by this, because it
    // looks only for the request it has just made.
    host().clearCalls();
    return events;
  }

  static engine::Node* slotNode(SongDetailLayer* page, int firstTag, int slot) {
    // Each kind of slot node has a run of consecutive tags, one for each slot, so the kind's first
    // tag plus the slot number finds it. The result is null when there is no such node.
    return page->getWindow()->getChildByTag(firstTag + slot);
  }
  // What a slot shows: "on", "price N", "xN" or "" when nothing is shown.
  static std::string slotShows(SongDetailLayer* page, int slot) {
    auto visible = [&](int tag) {
      engine::Node* node = slotNode(page, tag, slot);
      return node && node->isVisible();
    };
    // Does not check for null; it is called only after visible has found the node.
    auto text = [&](int tag) { return static_cast<engine::Label*>(slotNode(page, tag, slot))->getString(); };
    // The parts are joined without a gap, so a slot that wrongly showed its mark and its price
    // together would read "onprice 30" and fail the comparison. The "x" of "x2" comes from the
    // label itself.
    std::string shown;
    if (visible(SongDetailLayer::kChosenMarkTag)) shown += "on";
    // Icon and text must both be visible to count; a price without its coin icon reads as nothing.
    if (visible(SongDetailLayer::kPriceIconTag) && visible(SongDetailLayer::kPriceLabelTag)) {
      shown += "price " + text(SongDetailLayer::kPriceLabelTag);
    }
    if (visible(SongDetailLayer::kQuantityIconTag) && visible(SongDetailLayer::kQuantityLabelTag)) {
      shown += text(SongDetailLayer::kQuantityLabelTag);
    }
    return shown;
  }
  static std::string slots(SongDetailLayer* page) {
    std::string all;
    // Four blank slots therefore read " |  |  | ", with the separators alone.
    for (int i = 0; i < SongDetailLayer::kPropSlots; ++i) all += (i ? " | " : "") + slotShows(page, i);
    return all;
  }
  static std::string coins(SongDetailLayer* page) { return page->getCoinLabel()->getString(); }
  void tapProp(SongDetailLayer* page, int slot) {
    // Stops a test from tapping a hidden button, where an unchanged page would look like a
    // refusal.
    ASSERT_TRUE(page->propButton(slot)->isVisible());
    tap(page->propButton(slot));
  }

  Owner owner;
  // Borrowed: open has released its own reference, so this is not to be used once the page is
  // gone.
  CategorySong* song = nullptr;  // the page's
};

TEST_F(SongDetailLayerTest, TheFramedWindowAndItsContentsOnWideAndNarrowScreens) {
  struct Case {
    float frameHeight;
    float edge;
    bool narrow;
  };
  const Case cases[] = {{1920, 0, false}, {1920, 40, false}, {2340, 0, true}, {2340, 56, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frameHeight) + " edge " + std::to_string(c.edge));
    // Frame and inset are set before open, because the page takes its measures from them when it
    // is built.
    engine::Director::instance().getView().setFrameSize(1080, c.frameHeight);
    PlatformUtils::getInstance()->setEdgeTB(c.edge);
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    // With an inset of 40, f is 916 / 956, about 0.958: the start button's distance of 300 from
    // the window's top becomes about 287, which puts it at about 629.
    const float W = visible.width, H = visible.height, e = c.edge, f = (956 - e) / 956;
    SongDetailLayer* page = open();
    EXPECT_EQ(page->isNarrow(), c.narrow);

    auto* window = dynamic_cast<engine::Sprite*>(page->getWindow());
    ASSERT_NE(window, nullptr);
    const float cw = c.narrow ? 528 : 624;
    EXPECT_EQ(page->getChildByTag(101), window);
    EXPECT_EQ(window->getTextureRect(), engine::Rect(0, 0, cw, 956 - e));
    // The inset shortens the window from the top only. For 56 the height is 900 and the centre
    // 582, so the bottom is at 582 - 450 = 132, the same as 610 - 478 without an inset.
    EXPECT_EQ(window->getPosition(), engine::Vec2(W / 2, H / 2 - 30 - e / 2));
    const std::string suffix = c.narrow ? "_s.png" : ".png";
    const std::vector<engine::Node*> upper = childrenShowing(page, "bg_window_up" + suffix);
    const std::vector<engine::Node*> lower = childrenShowing(page, "bg_window_down" + suffix);
    ASSERT_EQ(upper.size(), 1u);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(upper[0]->getPosition(), engine::Vec2(W / 2, H / 2 + 480 - e));
    EXPECT_EQ(lower[0]->getPosition(), engine::Vec2(W / 2, H / 2 - 540));

    // The bar above the window.
    EXPECT_EQ(page->getBackButton()->getPosition(), engine::Vec2(24, H - 64 - e));
    EXPECT_EQ(page->getTicketLabel()->getPosition(), engine::Vec2(W / 2 + 12, H - 64 - e));
    EXPECT_EQ(page->getCoinDisplay()->getAnchorPoint(), engine::Vec2(1, 0.5f));
    EXPECT_EQ(page->getCoinDisplay()->getPosition(), engine::Vec2(W - 16, H - 64 - e));

    // Inside the window, vertical distances scaled by f.
    const float h = 956 - e;
    EXPECT_EQ(page->getSubscribeOnButton()->getPosition(), engine::Vec2(cw, h - 28 * f));
    EXPECT_EQ(page->getToolsIntroButton()->getPosition(), engine::Vec2(cw - 90, h - 134 * f));
    for (int i = 0; i < 4; ++i) {
      // The four slots keep their spacing of 112 on both screens and only move with the window's
      // centre: 144, 256, 368 and 480 in the wide window, 96, 208, 320 and 432 in the narrow one.
      const float x = cw / 2 - 168 + 112 * i;
      EXPECT_EQ(page->propButton(i)->getPosition(), engine::Vec2(x, h - 166 * f));
      EXPECT_EQ(slotNode(page, SongDetailLayer::kChosenMarkTag, i)->getPosition(), engine::Vec2(x, h - 260 * f));
      EXPECT_EQ(slotNode(page, SongDetailLayer::kPriceLabelTag, i)->getPosition(), engine::Vec2(x - 8, h - 258 * f));
    }
    EXPECT_EQ(page->getStartButton()->getPosition(), engine::Vec2(cw / 2, h - 300 * f));
    EXPECT_EQ(page->getExerciseButton()->getPosition(), engine::Vec2(cw / 2, h - 430 * f));
    EXPECT_EQ(page->getUserTabButton()->getPosition(), engine::Vec2(cw - 16, h - 566 * f));
    EXPECT_EQ(page->getTableView()->getViewSize(), engine::Size(cw, 333 * f));
    EXPECT_EQ(page->getEmptyStartButton()->getPosition(), engine::Vec2(cw / 2, 124 * f));
    EXPECT_EQ(page->tableCellSizeForIndex(page->getTableView(), 0), engine::Size(cw, 80));
    page->removeFromParent();
  }
}

TEST_F(SongDetailLayerTest, BeforeTheInformationArrivesThenFilledFromIt) {
  SongDetailLayer* page = open();
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeStartPage:"});
  EXPECT_EQ(page->getTicketLabel()->getString(), "");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(page->propButton(i)->isVisible());
  EXPECT_EQ(slots(page), " |  |  | ");
  // The coins are there before any answer, as they come from the host and not from the challenge
  // information.
  EXPECT_EQ(coins(page), "100");
  EXPECT_FALSE(page->getTableView()->isVisible());
  EXPECT_TRUE(page->getEmptyText()->isVisible());
  EXPECT_EQ(page->getEmptyText()->getString(), "还没有挑战记录\n快开始挑战吧");
  EXPECT_TRUE(page->getEmptyStartButton()->isVisible());

  feed(infoAnswer(2, 30, kFourProps, rowsJson(10, 3), rowsJson(5, 2, 20)));
  EXPECT_EQ(page->getTicketLabel()->getString(), "2");
  // A held prop shows its quantity in place of a price, which is why the fourth slot reads x2
  // although it costs 60.
  EXPECT_EQ(slots(page), "price 30 | price 40 | price 50 | x2");
  EXPECT_EQ(coins(page), "100");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* button = static_cast<engine::MenuItemSprite*>(page->propButton(i));
    EXPECT_TRUE(button->isVisible());
    auto* normal = dynamic_cast<SpriteWeb*>(button->getNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getUrl(),
              ServiceSettings::baseAddress() + "/attachment?id=" + std::to_string(71 + i) + "&size=120x120");
    // Each slot has its own local picture to fall back on, chosen by position and not by the icon
    // id.
    EXPECT_EQ(normal->getFallback(), ChallengeToolDescribePopUpLayer::kLocalPictures[i]);
    EXPECT_NE(dynamic_cast<SpriteWeb*>(button->getSelectedImage()), nullptr);
  }
  EXPECT_TRUE(page->getTableView()->isVisible());
  EXPECT_FALSE(page->getEmptyText()->isVisible());
  EXPECT_FALSE(page->getEmptyStartButton()->isVisible());
  // Ten rows, not five: the top list is shown first, not the one around the user.
  EXPECT_EQ(page->getShownRows()->size(), 10);

  // A later answer with two props hides the other two slots and their buttons.
  feed(infoAnswer(0, 30, "[" + prop(1, "key1", 5, 0) + "," + prop(2, "key2", 6, 1) + "]"));
  EXPECT_EQ(page->getTicketLabel()->getString(), "0");
  EXPECT_EQ(slots(page), "price 5 | x1 |  | ");
  EXPECT_TRUE(page->propButton(1)->isVisible());
  EXPECT_FALSE(page->propButton(2)->isVisible());
  EXPECT_FALSE(page->propButton(3)->isVisible());
  // This answer has empty rankings, so the rows of the one before it must not stay on screen.
  EXPECT_FALSE(page->getTableView()->isVisible());
}

TEST_F(SongDetailLayerTest, TheCoinAmountSitsRightOfTheIconAndWaitsWhileThePageIsHidden) {
  SongDetailLayer* page = open();
  const float iconArea = 40 + 24;  // icon width and its inset
  const struct {
    int coins;
    std::string shown;
    bool wide;  // wider than 64: its left edge follows the icon, else a fixed place
  } cases[] = {
      {100, "100", false},
      {1234567, "1234567", true},
      {-5, "-5", false},
  };
  for (const auto& c : cases) {
    setCoins(c.coins);
    page->handleLanBei();
    EXPECT_EQ(coins(page), c.shown);
    const float width = page->getCoinLabel()->getContentSize().width;
    EXPECT_EQ(width > 64, c.wide) << c.coins;
    // A short amount is centred at a fixed 64 + 32 = 96. A wide one starts at 64 and grows to the
    // right. Both rules give 96 at a width of exactly 64, so the label does not jump when the
    // amount grows.
    const float x = c.wide ? iconArea + width / 2 : iconArea + 32;
    EXPECT_EQ(page->getCoinLabel()->getPosition(), engine::Vec2(x, 30)) << c.coins;
  }
  page->setVisible(false);
  setCoins(7);
  page->handleLanBei();
  // While hidden, the page skips the update altogether and still holds the last amount it showed.
  EXPECT_EQ(coins(page), "-5");
}

TEST_F(SongDetailLayerTest, PropsGoOnWithinTheCoinsAndOwnedOnesCostNothing) {
  SongDetailLayer* page = open();
  feed(infoAnswer(1, 30, kFourProps));
  takeEvents();
  ChallengeManager* manager = ChallengeManager::getInstance();

  tapProp(page, 0);
  tapProp(page, 1);
  EXPECT_EQ(slots(page), "on | on | price 50 | x2");
  // 100 - 30 - 40: the label shows what would be left after paying for the chosen props. The
  // host's amount is not touched.
  EXPECT_EQ(coins(page), "30");
  EXPECT_TRUE(manager->lifeShieldOn);
  EXPECT_EQ(manager->lifeShieldCount, 2);
  EXPECT_TRUE(manager->comboShieldOn);
  // Switching a prop on sends no event; only a refusal and switching off do.
  EXPECT_EQ(takeEvents(), std::vector<std::string>{});

  tapProp(page, 2);  // 30 < 50: refused, reported
  EXPECT_FALSE(manager->comboBonusOn);
  EXPECT_EQ(slots(page), "on | on | price 50 | x2");
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeTools:key3"});

  tapProp(page, 0);  // off again: reported
  EXPECT_FALSE(manager->lifeShieldOn);
  EXPECT_EQ(manager->lifeShieldCount, 0);
  // Switching off gives the price back, 30 + 30 = 60, and that makes room for the prop of 50 just
  // refused.
  EXPECT_EQ(coins(page), "60");
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeTools:key1"});
  tapProp(page, 2);
  EXPECT_TRUE(manager->comboBonusOn);
  EXPECT_EQ(coins(page), "10");

  // The owned one goes on with no coins left and lowers nothing.
  setCoins(0);
  tapProp(page, 3);
  EXPECT_TRUE(manager->timePropOn);
  EXPECT_EQ(slots(page), "price 30 | on | on | on");
  // 0 - 40 - 50: the two paid props still count after the coins have gone, while the held one adds
  // nothing. The label may go below zero.
  EXPECT_EQ(coins(page), "-90");
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(SongDetailLayerTest, OddPropsLeaveThePageUsable) {
  SongDetailLayer* page = open();
  // An unknown key never switches on; negative prices and counts show as given.
  feed(infoAnswer(1, 30, "[" + prop(1, "key9", 10, 0) + "," + prop(2, "key2", -20, -1) + "]"));
  EXPECT_EQ(slots(page), "price 10 | price -20 |  | ");
  tapProp(page, 0);
  EXPECT_EQ(slots(page), "price 10 | price -20 |  | ");
  tapProp(page, 1);
  EXPECT_EQ(slots(page), "price 10 | on |  | ");
  // A price of -20 raises the remainder to 100 + 20. The count of -1 is not above 0, so the prop
  // is treated as one to pay for.
  EXPECT_EQ(coins(page), "120");
  takeEvents();

  // A failed answer changes nothing on the page; the owner decides.
  feed("");
  EXPECT_EQ(owner.calls, std::vector<std::string>{"infoFailed"});
  EXPECT_EQ(slots(page), "price 10 | on |  | ");

  // No props at all: the description button only reports.
  feed(R"({"errorCode":0,"ticket":1})");
  // Fields left out of the answer clear the slots; the earlier props do not linger.
  EXPECT_EQ(slots(page), " |  |  | ");
  takeEvents();
  tap(page->getToolsIntroButton());
  // With nothing to describe no dialog opens, yet the tap is still counted as an event.
  EXPECT_EQ(page->getChildByTag(SongDetailLayer::kToolDescribeTag), nullptr);
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeTooltips:"});
}

TEST_F(SongDetailLayerTest, ThePropsDescriptionOpensWithTheOfferedProps) {
  SongDetailLayer* page = open();
  feed(infoAnswer(1, 30, kFourProps));
  takeEvents();
  tap(page->getToolsIntroButton());
  auto* dialog = dynamic_cast<ChallengeToolDescribePopUpLayer*>(page->getChildByTag(3001));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getLocalZOrder(), 3001);
  // One name for each prop on offer, so the dialog is filled from the last answer.
  EXPECT_EQ(dialog->getNameArr()->size(), 4);
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeTooltips:"});
}

TEST_F(SongDetailLayerTest, StartFollowsTheTicketAndCoinRules) {
  struct Case {
    int ticket;
    int coins;
    std::vector<int> propsOn;  // slots switched on before the start
    std::vector<std::string> calls;
    std::vector<std::string> events;
    bool offered;
  };
  // With a ticket only the props must be covered: 30 + 40 = 70, so 100 coins start and 69 are one
  // short. The refused start is still reported as "with", but the play page event is missing. A
  // held prop counts as "with" too.
  const Case cases[] = {
      {1, 100, {}, {"start"}, {"ChallengeStart:without", "ChallengePlayPage:"}, false},
      {1, 100, {0, 1}, {"start"}, {"ChallengeStart:with", "ChallengePlayPage:"}, false},
      // The props were affordable when chosen; the coins then fell.
      {1, 69, {0, 1}, {}, {"ChallengeStart:with"}, false},
      // No ticket: the offer, whatever the coins.
      {0, 0, {}, {}, {"ChallengeStart:without", "ChallengeStartLanbei:without"}, true},
      {0, 1000, {3}, {}, {"ChallengeStart:with", "ChallengeStartLanbei:with"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ticket) + " tickets, " + std::to_string(c.coins) + " coins");
    // The manager keeps its switches between the cases; left on, a prop would be turned off by the
    // tap meant to choose it.
    ChallengeManager::getInstance()->turnOffAllTools();
    setCoins(100);
    SongDetailLayer* page = open();
    feed(infoAnswer(c.ticket, 30, kFourProps));
    for (int slot : c.propsOn) tapProp(page, slot);
    // Lowered only after the props are on, since the page would refuse them at the lower amount.
    setCoins(c.coins);
    owner.calls.clear();
    // Throws away the events of opening, feeding and choosing, so that only those of the start
    // remain.
    takeEvents();

    tap(page->getStartButton());
    EXPECT_EQ(owner.calls, c.calls);
    EXPECT_EQ(takeEvents(), c.events);
    auto* dialog = dynamic_cast<ChallengeStartTipsLayer*>(page->getChildByTag(3900));
    EXPECT_EQ(dialog != nullptr, c.offered);
    if (dialog) {
      EXPECT_EQ(dialog->getLocalZOrder(), 3900);
    }
    page->removeFromParent();
  }
}

TEST_F(SongDetailLayerTest, TheNoTicketDialogStartsOnlyWithTheEntryCostAndGoesFirst) {
  SongDetailLayer* page = open();
  feed(infoAnswer(0, 30, kFourProps));
  tapProp(page, 0);                  // 30 more
  tap(page->getEmptyStartButton());  // the empty ranking's start acts as the start button
  ASSERT_NE(page->getChildByTag(3900), nullptr);
  takeEvents();

  // Without a ticket the entry must be paid as well: 30 for it and 30 for the prop make 60. At 59
  // the dialog stays, and neither a call nor an event goes out.
  setCoins(59);
  page->onChallengeStartTipsLayerStart();
  EXPECT_NE(page->getChildByTag(3900), nullptr);
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_TRUE(takeEvents().empty());

  setCoins(60);
  bool dialogGone = false;
  // Looks from inside the owner's callback: the dialog must already be off the page when the owner
  // begins the challenge, not merely afterwards.
  owner.onStart = [&] { dialogGone = page->getChildByTag(3900) == nullptr; };
  page->onChallengeStartTipsLayerStart();
  EXPECT_EQ(owner.calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(dialogGone);
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengePlayPage:"});
}

TEST_F(SongDetailLayerTest, FavouriteBackPracticeAndTheBackKey) {
  // The opener's own key listener: neither half of a back key reaches it
  // while the page shows.
  int pressesBelow = 0;
  int releasesBelow = 0;
  auto* keys = engine::KeyListener::create();
  keys->onKeyPressed = [&pressesBelow](engine::KeyCode, engine::Event*) { ++pressesBelow; };
  keys->onKeyReleased = [&releasesBelow](engine::KeyCode, engine::Event*) { ++releasesBelow; };
  // Bound to the opener, the node the page is shown over, so it hears just those keys that the
  // page lets pass.
  engine::EventDispatcher::instance().addListener(keys, opener);
  SongDetailLayer* page = open(1);
  EXPECT_TRUE(page->getSubscribeOffButton()->isVisible());
  EXPECT_FALSE(page->getSubscribeOnButton()->isVisible());
  takeEvents();
  tap(page->getSubscribeOffButton());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"unsubscribe"});
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"ChallengeSubscribe:"});
  // The tap only asks. The button and the song's own flag change when the owner answers through
  // handleSubscribe.
  EXPECT_TRUE(page->getSubscribeOffButton()->isVisible());  // until the owner says so

  page->handleSubscribe(false);
  EXPECT_EQ(song->favorite, 0);
  EXPECT_FALSE(page->getSubscribeOffButton()->isVisible());
  tap(page->getSubscribeOnButton());
  page->handleSubscribe(true);
  EXPECT_EQ(song->favorite, 1);
  EXPECT_TRUE(page->getSubscribeOffButton()->isVisible());

  tap(page->getExerciseButton());
  tap(page->getBackButton());
  harness.backKey();
  harness.step(1);
  // The last two entries are the back button and the back key: both make the same request, and
  // neither sends an event.
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"unsubscribe", "subscribe", "exercise", "back", "back"}));
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ChallengeSubscribe:", "ChallengeExercise:"}));
  EXPECT_EQ(pressesBelow, 0);
  EXPECT_EQ(releasesBelow, 0);

  // Hidden, the page lets the key and touches pass.
  page->setVisible(false);
  harness.backKey();
  harness.step(1);
  tapAt(engine::Vec2(360, 640));
  // Still five: the hidden page does not report the key as another "back".
  EXPECT_EQ(owner.calls.size(), 5u);
  EXPECT_GT(touchesBelow, 0);
  EXPECT_EQ(pressesBelow, 1);
  EXPECT_EQ(releasesBelow, 1);
}

TEST_F(SongDetailLayerTest, WithoutAnOwnerTheButtonsOnlyReport) {
  SongDetailLayer* page = open();
  // Only the page loses its owner. The manager still calls Owner, so feed fills the page as usual.
  page->setDelegate(nullptr);
  feed(infoAnswer(1, 30, kFourProps));
  takeEvents();
  tap(page->getStartButton());
  tap(page->getSubscribeOnButton());
  tap(page->getBackButton());
  EXPECT_EQ(takeEvents(),
            (std::vector<std::string>{"ChallengeStart:without", "ChallengePlayPage:", "ChallengeSubscribe:"}));
  // Each button sends its event and stops there; even an allowed start makes no call.
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(SongDetailLayerTest, DifficultyTags) {
  // Levels 1 to 4 have their own tag and 5 shares that of 4. Anything outside 1 to 5, such as 0, 7
  // or -1, gets the tag of level 2.
  const std::pair<int, const char*> cases[] = {
      {1, "tag_songs_level_1.png"}, {2, "tag_songs_level_2.png"},  {3, "tag_songs_level_3.png"},
      {4, "tag_songs_level_4.png"}, {5, "tag_songs_level_4.png"},  {0, "tag_songs_level_2.png"},
      {7, "tag_songs_level_2.png"}, {-1, "tag_songs_level_2.png"},
  };
  for (const auto& [difficulty, picture] : cases) {
    SongDetailLayer* page = open(0, difficulty);
    EXPECT_EQ(childrenShowing(page->getWindow(), picture).size(), 1u) << difficulty;
    page->removeFromParent();
  }
}

// ---- ranking

class SongDetailRankingTest : public SongDetailLayerTest {
 protected:
  // What a built row shows: rank mark, frame, name, score, and "*" for the own row.
  static std::string rowShows(engine::TableViewCell* cell) {
    // The table has no cell for rows out of view; the text makes such a row fail a comparison
    // instead of crashing the test.
    if (!cell) return "<not built>";
    std::string mark = "-", frame = "?", name, score;
    bool own = false;
    for (engine::Node* child : cell->getChildren()) {
      for (int k = 1; k <= 4; ++k) {
        // Crowns exist for ranks 1 to 3 only, while the fourth avatar frame is the plain one for
        // all other rows.
        if (k < 4 && shows(child, "icon_ranking_crown_" + std::to_string(k) + ".png"))
          mark = "crown" + std::to_string(k);
        if (shows(child, "icon_ranking_avatar_frame_" + std::to_string(k) + ".png")) frame = std::to_string(k);
      }
      if (shows(child, "bg_ranking_mydata.png")) own = true;
      if (auto* label = dynamic_cast<engine::Label*>(child)) {
        // Labels are told apart by their font: normal.fnt writes the rank number, condensed.fnt
        // the score, and the label without a bitmap font is the nickname.
        if (label->getBitmapFont() == engine::BitmapFont::forFile("normal.fnt")) mark = label->getString();
        if (label->getBitmapFont() == engine::BitmapFont::forFile("condensed.fnt")) score = label->getString();
        if (!label->getBitmapFont()) name = label->getString();
      }
    }
    return (own ? "*" : "") + mark + "/" + frame + " " + name + " " + score;
  }
  static std::string row(SongDetailLayer* page, long i) { return rowShows(page->getTableView()->cellAtIndex(i)); }
  static float offset(SongDetailLayer* page) { return page->getTableView()->getContentOffset().y; }
};

TEST_F(SongDetailRankingTest, TheOffsetBringsARowToItsPlace) {
  SongDetailLayer* page = open();
  struct Case {
    float view;
    int rows, index, place;
    float offset;
  };
  // Offsets count from the list's bottom, so 0 shows the last rows. For row 10 of 20 at place 3,
  // 20 - 10 - 1 = 9 rows lie below it and 3 of them stay in view: the other 6 x 80 give -480. Row
  // 19 would come out above 0 and is held at 0. A list that does not fill the view gets view minus
  // rows x 80 instead, as in 480 - 240 = 240.
  const Case cases[] = {
      {333, 20, 10, 3, -480},                      // -(20 - 10 - 4) x 80
      {333, 20, 19, 6, 0},                         // the last row at the bottom
      {333, 50, 25, 3, -1680}, {480, 6, 5, 6, 0},  // exactly a view full is not more than the view
      {480, 3, 2, 6, 240},                         // a short list stays at the top
      {333, 0, 0, 3, 333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page->calculateTableCellOffsetByCellIdx(c.view, 80, c.rows, 6, c.index, c.place), c.offset)
        << c.rows << " rows, row " << c.index;
  }
}

TEST_F(SongDetailRankingTest, RowsShowRankMarkAvatarNameAndScore) {
  SongDetailLayer* page = open();
  feed(infoAnswer(1, 30, "[]",
                  R"([{"rank":1,"score":1234567,"user":{"id":1001,"portrait":9,"nickname":"我"}},
                      {"rank":2,"score":0,"user":{"id":2,"portrait":0,"nickname":"乙"}},
                      {"rank":3,"score":5,"user":{"id":3}},
                      {"rank":12,"score":1000},
                      {"rank":0,"score":7,"user":null},
                      {"rank":-1,"score":7,"user":{"id":1001,"nickname":"同名"}}])"));
  // Matched by user id, not by name; the score is grouped by threes on the way.
  EXPECT_EQ(row(page, 0), "*crown1/1 我 1,234,567");
  EXPECT_EQ(row(page, 1), "crown2/2 乙 0");
  // A missing user, a null one or one without a nickname gets the stock name, and the row is still
  // built.
  EXPECT_EQ(row(page, 2), "crown3/3 用户昵称 5");
  EXPECT_EQ(row(page, 3), "12/4 用户昵称 1,000");
  // Rows without a rank: no mark, the plain frame; only the first match is the user's.
  page->getTableView()->setContentOffset(engine::Vec2(0, 0));
  EXPECT_EQ(row(page, 4), "-/4 用户昵称 7");
  EXPECT_EQ(row(page, 5), "-/4 同名 7");

  SpriteWeb* avatar = nullptr;
  for (engine::Node* child : page->getTableView()->cellAtIndex(5)->getChildren()) {
    if (auto* web = dynamic_cast<SpriteWeb*>(child)) avatar = web;
  }
  ASSERT_NE(avatar, nullptr);
  // This row has no portrait, so its id goes out as 0 and the fallback picture stands in.
  EXPECT_EQ(avatar->getUrl(), ServiceSettings::baseAddress() + "/attachment?id=0&size=60x60");
  EXPECT_EQ(avatar->getPosition(), engine::Vec2(140, 40));
  EXPECT_EQ(avatar->getFallback(), "bg_challenge_avatar_default.png");
}

TEST_F(SongDetailRankingTest, BothTabsWithNoneOneTenAndFiftyRows) {
  struct Case {
    int top, around, ownAround;
    float aroundOffset;
  };
  const float V = 333;
  // The offset V - 80 x rows is the top of a list: 333 - 800 = -467 for ten rows. Row 25 of 50 has
  // 24 rows below it, 3 of them in view, hence -21 x 80 = -1680. Row 47 has only two below it, so
  // the list simply rests at its end.
  const Case cases[] = {
      {0, 0, -1, 0},       {1, 1, 0, V - 80}, {10, 10, 2, V - 800},  // near the top: no scrolling
      {10, 10, 8, 0},                                                // among the last four: the last row at the bottom
      {50, 50, 25, -1680}, {50, 50, 47, 0},   {50, 50, -1, V - 4000},  // the user is not in the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.top) + "/" + std::to_string(c.around) + " own " + std::to_string(c.ownAround));
    SongDetailLayer* page = open();
    // The own row leads the top list but lies elsewhere in the other one, so a mark kept from the
    // wrong list would show.
    feed(infoAnswer(1, 30, "[]", rowsJson(c.top, 0), rowsJson(c.around, c.ownAround, 30)));
    takeEvents();

    // The top list first.
    EXPECT_TRUE(page->isShowingTop());
    EXPECT_TRUE(page->getUserTabButton()->isVisible());
    EXPECT_FALSE(page->getTopTabButton()->isVisible());
    EXPECT_EQ(page->getTableView()->isVisible(), c.top > 0);
    EXPECT_EQ(page->getEmptyText()->isVisible(), c.top == 0);
    EXPECT_EQ(page->numberOfCellsInTableView(page->getTableView()), c.top);
    if (c.top > 0) {
      // The top list opens at its first row and is not scrolled to the user's.
      EXPECT_EQ(offset(page), V - 80.0f * c.top);
      EXPECT_EQ(row(page, 0).substr(0, 1), "*");
    }

    tap(page->getUserTabButton());
    EXPECT_FALSE(page->isShowingTop());
    EXPECT_FALSE(page->getUserTabButton()->isVisible());
    EXPECT_TRUE(page->getTopTabButton()->isVisible());
    EXPECT_EQ(page->getTableView()->isVisible(), c.around > 0);
    EXPECT_EQ(page->getEmptyStartButton()->isVisible(), c.around == 0);
    EXPECT_EQ(page->numberOfCellsInTableView(page->getTableView()), c.around);
    if (c.around > 0) {
      EXPECT_EQ(offset(page), c.aroundOffset);
    }
    if (c.ownAround >= 0) {
      // Also proves that the scroll reached the row: one without a cell would begin with "<" and
      // not with "*".
      EXPECT_EQ(row(page, c.ownAround).substr(0, 1), "*");
      if (c.ownAround + 1 < c.around) {
        // The neighbour must be unmarked, so a highlight spread over several rows is noticed.
        EXPECT_NE(row(page, c.ownAround + 1).substr(0, 1), "*");
      }
    }

    tap(page->getTopTabButton());
    EXPECT_TRUE(page->isShowingTop());
    // Each switch of tab is reported once, under the name of the list it opens.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ChallengeRankingMine:", "ChallengeRankingTop:"}));
    page->removeFromParent();
  }
}

TEST_F(SongDetailRankingTest, NobodyLoggedInHasNoOwnRow) {
  // User id 0 stands for nobody. It equals the id in the rows below, so a bare comparison of ids
  // would mark them as the user's.
  setUser(0);
  SongDetailLayer* page = open();
  engine::RefArray* rows = engine::RefArray::create();
  for (int i = 0; i < 10; ++i) {
    auto* placeholder = new RankChallengeBook;  // userId 0, like the padding rows
    placeholder->rank = i + 1;
    rows->pushBack(placeholder);
    // The array holds its own reference after pushBack, so the one from new is given back.
    placeholder->release();
  }
  page->handleRank(rows, rows, false);
  EXPECT_TRUE(page->getTopTabButton()->isVisible());
  // With no own row to look for, the list around the user starts at its top: 333 - 10 x 80 = -467.
  EXPECT_EQ(offset(page), 333 - 800);
  for (long i = 0; i < 4; ++i) EXPECT_NE(row(page, i).substr(0, 1), "*") << i;
}

TEST_F(SongDetailRankingTest, NarrowRowsCutLongNamesShorter) {
  for (const float frameHeight : {1920.0f, 2340.0f}) {
    engine::Director::instance().getView().setFrameSize(1080, frameHeight);
    SongDetailLayer* page = open();
    // Fifteen full-width characters, each as wide as the font size: 480 against a limit of 255 in
    // the wide window, 405 against 205 in the narrow one. Both must be cut.
    const std::string longName = "一二三四五六七八九十一二三四五";
    feed(infoAnswer(1, 30, "[]", R"([{"rank":5,"score":1,"user":{"id":7,"nickname":")" + longName + R"("}}])"));
    engine::TableViewCell* cell = page->getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    const bool narrow = page->isNarrow();
    EXPECT_EQ(narrow, frameHeight > 2000);
    const std::vector<engine::Label*> names =
        dialogtest::labelsWithText(cell, fitTextToWidth(longName, narrow ? 205 : 255, narrow ? 27 : 32));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->getSystemFontSize(), narrow ? 27 : 32);
    EXPECT_EQ(names[0]->getPosition(), engine::Vec2(192, 40));
    page->removeFromParent();
  }
}

}  // namespace
