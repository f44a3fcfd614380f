// The challenge song list on the scripted host, opened the way the challenge
// home opens it, its answers given through the host's request callbacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/SpriteWeb.h"
#include "app/TanvelApp.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeSongListLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/DataSongInfoTemp.h"
#include "engine/base/RefArray.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/app/SentRequests.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;
// Given to addChild for both of its number arguments, and used by shown() to find the list again.
constexpr int kListTag = 10;

// Gives the file name without its folders, so "a/b.png" becomes "b.png". A path without a slash
// comes back whole, because npos + 1 wraps to 0. A node that is not a sprite, or has no texture,
// gives an empty text.
std::string pictureOf(const engine::Node* node) {
  const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  if (!sprite || !sprite->getTexture()) return "";
  const std::string& path = sprite->getTexture()->getPath();
  return path.substr(path.find_last_of('/') + 1);
}

// Writes each callback down as text in the order it came, so one vector comparison checks the
// kind, the number and the order of the calls.
class Owner final : public ChallengeSongListLayerDeleagte {
 public:
  std::vector<std::string> calls;
  void onChallengeSongListClose() override { calls.push_back("close"); }
  void onChallengeSongListSelected(DataSongInfoTemp* song) override {
    calls.push_back("selected " + std::to_string(song->songId));
  }
};

class ChallengeSongListLayerTest : public ::testing::Test {
 protected:
  // Puts a summary in place before any list is opened, since the list's request carries the
  // summary's id. The opener layer is then added to a running scene, and one frame is stepped so
  // the scene is up before a test adds the list.
  ChallengeSongListLayerTest() : host_(tanvel::testing::freshHostWithTable()) {
    ChallengeManager::resetForTests();
    TanvelApp::addSearchPaths();
    auto* summary = new DataChallengeSummary;
    // Comes back in the request address as summaryId=12.
    summary->id = 12;
    summary->beginTime = "2024-05-06 08:00:00";
    summary->endTime = "2024-05-12 23:59:59";
    ChallengeManager::getInstance()->setSummary(summary);
    summary->release();
    engine::Scene* scene = engine::Scene::create();
    opener_ = engine::Layer::create();
    scene->addChild(opener_);
    engine::Director::instance().runWithScene(scene);
    harness_.step(1);
  }
  // Clears the manager so this summary does not reach the next test.
  ~ChallengeSongListLayerTest() override { ChallengeManager::resetForTests(); }

  // createLayer already starts the request, so the answer can be given as soon as this returns. It
  // must not be used where the start fails, because createLayer then returns null.
  ChallengeSongListLayer* open() {
    ChallengeSongListLayer* list = ChallengeSongListLayer::createLayer(&owner_);
    opener_->addChild(list, kListTag, kListTag);
    harness_.step(1);
    return list;
  }
  // Null once the list has been taken off the opener.
  ChallengeSongListLayer* shown() const {
    return dynamic_cast<ChallengeSongListLayer*>(opener_->getChildByTag(kListTag));
  }
  // Returns the first matching call since the calls were last cleared, not the newest. A test that
  // opens several lists has to clear the calls between them or take the last call itself. Argument
  // 1 is the address and argument 2 the request tag. ADD_FAILURE does not stop the test, so an
  // empty call is returned after it.
  engine::ScriptedJniHost::Call request() const {
    for (const auto& call : host_.callsTo(kHost, "startGetRequest")) {
      if (call.args.at(2).asText() == ChallengeSongListLayer::kRequestTag) return call;
    }
    ADD_FAILURE() << "no song list request";
    return {};
  }
  // An empty url keeps the address the request was sent with; any other text makes the answer
  // claim to come from that address.
  void answer(const std::string& body, const std::string& url = "") {
    tanvel::testing::SentRequest sent = tanvel::testing::sentRequest(request());
    if (!url.empty()) sent.url = url;
    tanvel::testing::answerRequest(sent, body);
  }
  void failTransport() {
    tanvel::testing::failRequestTransport(tanvel::testing::sentRequest(request()));
  }
  std::vector<std::string> toasts() const {
    std::vector<std::string> found;
    for (const auto& call : host_.callsTo(kHost, "showToast")) found.push_back(call.args.at(0).asText());
    return found;
  }
  // The cast and the index are unchecked, so callers first assert how many songs there are.
  const DataSongInfoTemp& song(ChallengeSongListLayer* list, long i) const {
    return *static_cast<const DataSongInfoTemp*>(list->getSongs()->at(i));
  }

  // Members are built in the order they are declared, so the harness exists before the host is set
  // up.
  engine::testing::Harness harness_;
  engine::ScriptedJniHost& host_;
  engine::Layer* opener_ = nullptr;
  Owner owner_;
};

// Mixes the forms a field can take: the first song's id is a text and the second's a number, the
// second name is the number 7, and the second song has no highest list. The first song names five
// players, more than a row keeps.
constexpr const char* kTwoSongs =
    R"({"errorCode":0,"songs":[)"
    R"({"song_id":"42","song":{"difficulty":5,"name":"渔舟唱晚"},"highest":[)"
    R"({"user":{"id":1,"portrait":11,"nickname":"甲"}},{"user":{"id":2,"portrait":12,"nickname":"乙"}},)"
    R"({"user":{"id":3,"portrait":13,"nickname":"丙"}},{"user":{"id":4,"portrait":14}},{"user":{"id":5}}]},)"
    R"({"song_id":43,"song":{"difficulty":0,"name":7}}]})";

TEST_F(ChallengeSongListLayerTest, AsksForThePeriodsSongsOnceAndShowsTheirRows) {
  ChallengeSongListLayer* list = open();
  EXPECT_NE(request().args.at(1).asText().find("/song/challenge/songs?summaryId=12"), std::string::npos);
  answer(kTwoSongs);
  ASSERT_EQ(list->numberOfCellsInTableView(list->getSongTable()), 2);
  EXPECT_EQ(song(list, 0).songId, 42);  // a numeric text
  EXPECT_EQ(song(list, 1).songId, 43);  // an integer
  // A number given as a name is turned into its text.
  EXPECT_EQ(song(list, 1).name, "7");
  EXPECT_EQ(song(list, 1).highest, nullptr);
  ASSERT_NE(song(list, 0).highest, nullptr);
  // Five players came in the answer and three are kept.
  ASSERT_EQ(song(list, 0).highest->size(), 3);

  // Difficulty 5 takes the fourth tag; the first place stands leftmost.
  engine::TableViewCell* row = list->getSongTable()->cellAtIndex(0);
  ASSERT_NE(row, nullptr);
  std::vector<std::string> pictures;
  // Pairs of x position and address in child order, which shows both where an avatar stands and
  // which was added last.
  std::vector<std::pair<float, std::string>> avatars;
  for (engine::Node* child : row->getChildren()) {
    pictures.push_back(pictureOf(child));
    if (auto* avatar = dynamic_cast<SpriteWeb*>(child)) avatars.emplace_back(avatar->getPositionX(), avatar->getUrl());
  }
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "tag_songs_level_4.png"), pictures.end());
  ASSERT_EQ(avatars.size(), 3u);
  EXPECT_NE(avatars.back().second.find("?id=11&size=48x48"), std::string::npos);  // added last, drawn on top
  EXPECT_LT(avatars.back().first, avatars.front().first);
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "icon_ranking_avatar_frame_3.png"), pictures.end());
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(shown(), list);
}

// An answer that parses but lacks a zero errorCode leaves the list open and empty without a toast.
// A zero errorCode without a filled songs array, a body that does not parse and a transport
// failure each close the list, show the toast and tell the owner once. The text "0" counts as zero
// here: that case closes the list like a missing songs field, where a refusal would keep it open.
TEST_F(ChallengeSongListLayerTest, EachAnswerCaseKeepsTheListOpenOrClosesItWithTheToast) {
  struct Case {
    const char* name;
    const char* body;  // null: a transport failure
    long rows;
    bool closed;
  };
  const Case cases[] = {
      {"songs", kTwoSongs, 2, false},
      {"refused", R"({"errorCode":1,"songs":[{"song_id":1}]})", 0, false},
      {"no code", R"({"songs":[{"song_id":1}]})", 0, false},
      {"not an object", "[1,2]", 0, false},
      {"empty songs", R"({"errorCode":0,"songs":[]})", 0, true},
      {"no songs", R"({"errorCode":"0"})", 0, true},
      {"songs of another kind", R"({"errorCode":0,"songs":{"song_id":1}})", 0, true},
      {"unparsable", "{", 0, true},
      {"transport", nullptr, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // request() takes the first recorded call, so without this every round would answer the first
    // round's request.
    host_.clearCalls();
    owner_.calls.clear();
    ChallengeSongListLayer* list = open();
    if (c.body) {
      answer(c.body);
    } else {
      failTransport();
    }
    // Gives the list a frame to leave the opener. After it, list is read only in the cases where
    // it stays open.
    harness_.step(1);
    EXPECT_EQ(shown() == nullptr, c.closed);
    EXPECT_EQ(toasts(), c.closed ? std::vector<std::string>{"数据请求失败，请检查网络..."} : std::vector<std::string>{});
    EXPECT_EQ(owner_.calls, c.closed ? std::vector<std::string>{"close"} : std::vector<std::string>{});
    if (!c.closed) {
      EXPECT_EQ(list->numberOfCellsInTableView(list->getSongTable()), c.rows);
      // Takes the open list away and steps a frame, so the next round finds the tag free.
      list->onClose(nullptr);
      harness_.step(1);
    }
  }
}

TEST_F(ChallengeSongListLayerTest, OddRecordsReadAsStartValuesAndDifficultiesPickTheirTags) {
  ChallengeSongListLayer* list = open();
  // The first song is a bare number and the second has an array where an object belongs. Both
  // still become records, so positions in the list match positions in the answer.
  answer(R"({"errorCode":0,"songs":[5,{"song_id":1.9,"song":[],"highest":[7,{"user":"x"}]}]})");
  ASSERT_EQ(list->getSongs()->size(), 2);
  EXPECT_EQ(song(list, 0).songId, 0);
  EXPECT_EQ(song(list, 0).name, "");
  // A fraction is cut, so 1.9 reads as 1.
  EXPECT_EQ(song(list, 1).songId, 1);
  EXPECT_EQ(song(list, 1).difficulty, 0);
  ASSERT_NE(song(list, 1).highest, nullptr);
  // The second player's user is a text, so its id and nickname keep their start values.
  const auto* player = static_cast<const DataUserInfoTemp*>(song(list, 1).highest->at(1));
  EXPECT_EQ(player->userId, 0);
  EXPECT_EQ(player->nickname, "");

  // Difficulties 1 to 4 have their own tags and 5 shares the fourth; 0, 7 and -1 fall back to the
  // second.
  const std::pair<int, const char*> tags[] = {{0, "tag_songs_level_2.png"}, {1, "tag_songs_level_1.png"},
                                              {2, "tag_songs_level_2.png"}, {3, "tag_songs_level_3.png"},
                                              {4, "tag_songs_level_4.png"}, {5, "tag_songs_level_4.png"},
                                              {7, "tag_songs_level_2.png"}, {-1, "tag_songs_level_2.png"}};
  for (const auto& [difficulty, picture] : tags) {
    EXPECT_EQ(ChallengeSongListLayer::difficultyPicture(difficulty), picture) << difficulty;
  }
  // With w = 672 the name gets 672 - 220 = 452 when there are no avatars and 452 - 136 = 316
  // beside three. One avatar takes 72.
  const float w = 720 - 48;
  EXPECT_EQ(ChallengeSongListLayer::nameWidth(w, 0), static_cast<int>(std::trunc(w - 220)));
  EXPECT_EQ(ChallengeSongListLayer::nameWidth(w, 3), static_cast<int>(std::trunc(w - 220)) - 136);
  // 100.5 - 220 is -119.5, which is cut toward zero to -119; rounding down would give -120. The
  // result may be negative and is not clamped.
  EXPECT_EQ(ChallengeSongListLayer::nameWidth(100.5f, 1), -119 - 72);
}

TEST_F(ChallengeSongListLayerTest, ARowTouchReportsTheSongAndTheListStaysOpen) {
  ChallengeSongListLayer* list = open();
  answer(kTwoSongs);
  // The first row lies at the top of the table, which fills the panel's foot.
  harness_.tap(360, 672 - ChallengeSongListLayer::kRowHeight / 2);
  harness_.step(1);
  EXPECT_EQ(owner_.calls, std::vector<std::string>{"selected 42"});
  std::vector<std::string> events;
  for (const auto& call : host_.callsTo(kHost, "onUmengEvent")) {
    events.push_back(call.args.at(0).asText() + "=" + call.args.at(1).asText());
  }
  // The page event comes first with an empty value, then the touch event with id, name and
  // difficulty joined by dots.
  EXPECT_EQ(events, (std::vector<std::string>{"ChallengeSongsPage=", "ChallengeSongs=42.渔舟唱晚.5"}));
  EXPECT_EQ(shown(), list);
}

TEST_F(ChallengeSongListLayerTest, NamesWithAnEscapedNulAndLongNamesReachTheRecordsAndTheEventWhole) {
  const std::string longName(600, 'x');
  ChallengeSongListLayer* list = open();
  answer(R"({"errorCode":0,"songs":[{"song_id":42,"song":{"name":"a\u0000b","difficulty":2},)"
         R"("highest":[{"user":{"id":1,"nickname":"c\u0000d"}}]},)"
         R"({"song_id":43,"song":{"name":")" + longName + R"(","difficulty":5}}]})");
  ASSERT_EQ(list->getSongs()->size(), 2);
  // The length is given because a std::string built from the bare literal would end at the NUL and
  // hold only "a".
  EXPECT_EQ(song(list, 0).name, std::string("a\0b", 3));
  EXPECT_EQ(static_cast<const DataUserInfoTemp*>(song(list, 0).highest->at(0))->nickname, std::string("c\0d", 3));

  // Calls the table callback directly, so no touch position has to be worked out for the second
  // row.
  list->tableCellTouched(list->getSongTable(), list->getSongTable()->cellAtIndex(1));
  const auto events = host_.callsTo(kHost, "onUmengEvent");
  ASSERT_FALSE(events.empty());
  // Earlier events may be in the list too, so the newest one is checked.
  EXPECT_EQ(events.back().args.at(0).asText(), "ChallengeSongs");
  EXPECT_EQ(events.back().args.at(1).asText(), "43." + longName + ".5");
}

// The failure comes back while createLayer is still running, so the caller gets null and has
// nothing to add. The owner is still told and the toast still shown, once each, even after two
// more frames.
TEST_F(ChallengeSongListLayerTest, AStartThatFailsAtOnceClosesTheListBeforeItIsShown) {
  host_.remove(kHost, "startGetRequest");  // a host that cannot run requests
  EXPECT_EQ(ChallengeSongListLayer::createLayer(&owner_), nullptr);
  harness_.step(2);
  EXPECT_EQ(owner_.calls, std::vector<std::string>{"close"});
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据请求失败，请检查网络..."});
  EXPECT_EQ(opener_->getChildrenCount(), 0);
}

TEST_F(ChallengeSongListLayerTest, TheBackKeyClosesTheListAndGoesNoFurther) {
  int heardBelow = 0;
  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [&heardBelow](engine::KeyCode, engine::Event*) { ++heardBelow; };
  // Tied to the opener, which lies under the list, so it counts the keys the list lets through.
  engine::EventDispatcher::instance().addListener(keys, opener_);

  ChallengeSongListLayer* list = open();
  list->setVisible(false);  // hidden: the key passes
  harness_.backKey();
  harness_.step(1);
  EXPECT_EQ(heardBelow, 1);
  EXPECT_EQ(shown(), list);

  list->setVisible(true);
  harness_.backKey();
  harness_.step(1);
  // Still 1 from the first press: the visible list kept this key to itself.
  EXPECT_EQ(heardBelow, 1);
  EXPECT_EQ(shown(), nullptr);
  // One entry for two presses, so the press on the hidden list did not close it.
  EXPECT_EQ(owner_.calls, std::vector<std::string>{"close"});
}

TEST_F(ChallengeSongListLayerTest, AnAnswerAfterTheListLeftTheScreenIsDropped) {
  ChallengeSongListLayer* list = open();
  engine::Director::instance().pushScene(engine::Scene::create());  // a run covers it
  harness_.step(1);
  // The request is still answered, but the covered list takes no songs from it.
  answer(kTwoSongs);
  EXPECT_EQ(list->getSongs()->size(), 0);
  // A failure is dropped in the same way: no toast now, and the list is still there when the
  // covering scene is gone.
  failTransport();
  EXPECT_TRUE(toasts().empty());
  engine::Director::instance().popScene();
  harness_.step(1);
  EXPECT_EQ(shown(), list);

  // An answer for another address, through the new list's own live request,
  // is not this list's either; the answer for its own address is.
  ChallengeSongListLayer* second = open();
  // Two lists have sent requests by now and request() would return the older one, so the last call
  // is taken here.
  const auto asked = host_.callsTo(kHost, "startGetRequest");
  ASSERT_EQ(asked.back().args.at(2).asText(), ChallengeSongListLayer::kRequestTag);
  tanvel::testing::SentRequest sent = tanvel::testing::sentRequest(asked.back());
  const std::string own = sent.url;
  // Only the address changes, to summaryId=99 where the list asked for 12, so the address alone
  // decides that the answer is dropped.
  sent.url = "http://127.0.0.1:18080/song/challenge/songs?summaryId=99";
  tanvel::testing::answerRequest(sent, kTwoSongs);
  EXPECT_EQ(second->getSongs()->size(), 0);
  sent.url = own;
  // The same request can still be answered after the foreign answer, which shows that dropping it
  // did not end the list's wait.
  tanvel::testing::answerRequest(sent, kTwoSongs);
  EXPECT_EQ(second->getSongs()->size(), 2);
}

}  // namespace
