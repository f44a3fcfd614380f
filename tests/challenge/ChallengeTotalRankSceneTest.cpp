// The challenge home on the scripted host: the summary answers fed through
// the host's request callbacks, the screen read back from its nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "app/SpriteWeb.h"
#include "app/TanvelApp.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRankRuleLayer.h"
#include "challenge/ChallengeRewardRankLayer.h"
#include "challenge/ChallengeRewardRuleLayer.h"
#include "challenge/ChallengeRewardSignLayer.h"
#include "challenge/ChallengeSongListLayer.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/DataSongInfoTemp.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefArray.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"
#include "practice/ScoreText.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/app/SentRequests.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;

// The file name of the picture a node shows, or "" for a node without one.
std::string pictureOf(const engine::Node* node) {
  // Stays null for a node that is neither kind of sprite, and for a sprite that has no texture.
  const engine::Texture* texture = nullptr;
  if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) texture = sprite->getTexture();
  if (const auto* slices = dynamic_cast<const engine::NineSliceSprite*>(node)) texture = slices->getTexture();
  if (!texture) return "";
  const std::string& path = texture->getPath();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
  // whole; "a/b/icon.png" gives "icon.png".
  return path.substr(path.find_last_of('/') + 1);
}

// Walks depth first, a node before its children and children in their stored order. Nodes without
// a picture add nothing, so the result holds no empty names.
std::vector<std::string> picturesIn(const engine::Node* root) {
  std::vector<std::string> names;
  if (const std::string name = pictureOf(root); !name.empty()) names.push_back(name);
  for (const engine::Node* child : root->getChildren()) {
    for (std::string& name : picturesIn(child)) names.push_back(std::move(name));
  }
  return names;
}

// The same walk for labels, except that empty texts are kept. Tests compare whole lists, so the
// order in which a cell adds its labels matters to them.
std::vector<std::string> textsIn(const engine::Node* root) {
  std::vector<std::string> texts;
  if (const auto* label = dynamic_cast<const engine::Label*>(root)) texts.push_back(label->getString());
  for (const engine::Node* child : root->getChildren()) {
    for (std::string& text : textsIn(child)) texts.push_back(std::move(text));
  }
  return texts;
}

// A ranking row of the summary answer.
std::string rankRow(int rank, int score, const std::string& nickname, int user = 0) {
  // The portrait id is 500 + rank, so rank 4 carries 504. The nickname goes in unescaped: a quote
  // or backslash in it would break the JSON.
  return R"({"rank":)" + std::to_string(rank) + R"(,"score":)" + std::to_string(score) + R"(,"user":{"id":)" +
         std::to_string(user) + R"(,"portrait":)" + std::to_string(500 + rank) + R"(,"nickname":")" + nickname +
         R"("}})";
}

// Writes the body of a summary answer from a few settings. A test changes only the fields it is
// about; the defaults describe a full ranking with full dates, the login reward already received
// and no reward items.
struct Summary {
  int rows = 10;
  // A ready JSON object, usually from rankRow. Left unset, the field is missing from the answer
  // altogether, which is a different case from a rank of 0.
  std::optional<std::string> userRank;
  std::string begin = "2024-05-06 08:00:00";
  std::string end = "2024-05-12 23:59:59";
  bool loginReceived = true;
  bool rewardItems = false;
  std::string nickname;  // every row's; "" for "u1", "u2"...

  std::string json() const {
    std::string rank = "[";
    for (int i = 0; i < rows; ++i) {
      // Scores fall by one per place: the fourth row has i = 3 and gets 99997, shown as "99,997".
      // With no rows the result is the valid empty array "[]".
      rank += (i ? "," : "") + rankRow(i + 1, 100000 - i, nickname.empty() ? "u" + std::to_string(i + 1) : nickname);
    }
    rank += "]";
    std::string text = R"({"errorCode":0,"summary":{"id":12,"begin_time":")" + begin + R"(","end_time":")" + end +
                       R"("},"rank":)" + rank + R"(,"loginReward":{"received":)" +
                       (loginReceived ? "true" : "false") + "}";
    // The optional parts bring their own leading comma, and the outer object is closed only after
    // them, so any combination stays valid JSON.
    if (userRank) text += R"(,"userRank":)" + *userRank;
    if (rewardItems) text += R"(,"reward":{"rank":3,"reward":[{"icon":"","detail":"券"}]})";
    return text + "}";
  }
};

// Starts each test with a new scripted host, no manager and an empty root scene. Tests open the
// home over that root, answer its requests by tag and then read the nodes or the host's record.
class ChallengeTotalRankSceneTest : public ::testing::Test {
 protected:
  // The harness is declared before the host, so it is built first. The root scene gives the home
  // something to return to, and the step makes it the running scene before a test pushes anything.
  ChallengeTotalRankSceneTest() : host_(tanvel::testing::freshHostWithTable()) {
    ChallengeManager::resetForTests();
    TanvelApp::addSearchPaths();
    engine::Director::instance().runWithScene(engine::Scene::create());
    harness_.step(1);
  }
  // The manager is shared through getInstance and would otherwise carry its summary and listeners
  // into the next test.
  ~ChallengeTotalRankSceneTest() override { ChallengeManager::resetForTests(); }

  // The home is the scene's first child. After the step it is on screen and its summary request is
  // in the host's record, so answer("challengeSummary", ...) can follow at once. The pointer
  // belongs to the scene and should not be used once the home has left.
  ChallengeTotalRankScene* openHome() {
    engine::Scene* scene = ChallengeTotalRankScene::createScene();
    auto* home = static_cast<ChallengeTotalRankScene*>(scene->getChildren().at(0));
    engine::Director::instance().pushScene(scene);
    harness_.step(1);
    return home;
  }

  // Matches on the third argument, the request's tag. All GETs come before all POSTs, so the list
  // is in time order only for a tag that uses one method.
  std::vector<engine::ScriptedJniHost::Call> sent(const std::string& tag) const {
    std::vector<engine::ScriptedJniHost::Call> found;
    for (const char* method : {"startGetRequest", "startPostRequest"}) {
      for (const auto& call : host_.callsTo(kHost, method)) {
        if (call.args.at(2).asText() == tag) found.push_back(call);
      }
    }
    return found;
  }
  // Answers the latest request with this tag, and there must be one, since back() on an empty
  // vector is undefined. Answering does not remove it from the record: a second call without a new
  // request answers the same one again.
  void answer(const std::string& tag, const std::string& body) {
    tanvel::testing::answerRequest(tanvel::testing::sentRequest(sent(tag).back()), body);
  }
  void failTransport(const std::string& tag) {
    tanvel::testing::failRequestTransport(tanvel::testing::sentRequest(sent(tag).back()));
  }
  // Collects the first argument of each call, which for showToast is the message.
  std::vector<std::string> texts(const char* method) const {
    std::vector<std::string> found;
    for (const auto& call : host_.callsTo(kHost, method)) found.push_back(call.args.at(0).asText());
    return found;
  }
  // Joins name and label, so an event with an empty label ends in "=", as in "ChallengeRankPage=".
  std::vector<std::string> events() const {
    std::vector<std::string> found;
    for (const auto& call : host_.callsTo(kHost, "onUmengEvent")) {
      found.push_back(call.args.at(0).asText() + "=" + call.args.at(1).asText());
    }
    return found;
  }
  // Counts the root scene too: 1 is the root alone, 2 the home over it, 3 a run over the home.
  long stack() const { return engine::Director::instance().getSceneStackSize(); }
  // Sets what a host method returns from now on, so it is called before the home opens. The method
  // must already be in the host's table, because the result of find is used unchecked.
  void hostSays(const char* method, engine::JniArg value) { host_.find(kHost, method)->returns(std::move(value)); }

  engine::testing::Harness harness_;
  engine::ScriptedJniHost& host_;
};

TEST_F(ChallengeTotalRankSceneTest, TheTableShowsThePodiumThenOneRowPerPlaceFromTheFourth) {
  struct Case {
    int rows;
    // One podium cell plus a cell for every place from the fourth: 50 rows give 1 + 47 = 48, and 3
    // rows, padded to 10, give 1 + 7 = 8.
    long cells;
    std::vector<std::string> podiumBadges;
    std::vector<std::string> fourthPlace;  // its number, score and name
  };
  const std::vector<std::string> all = {"icon_challenge_ranking_1.png", "icon_challenge_ranking_2.png",
                                        "icon_challenge_ranking_3.png"};
  // The client pads the ranking to 10 rows; 50 rows are drawn as they come.
  const Case cases[] = {{3, 8, all, {"4", "0", "暂无用户"}},
                        {10, 8, all, {"4", "99,997", "u4"}},
                        {50, 48, all, {"4", "99,997", "u4"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ChallengeTotalRankScene* home = openHome();
    Summary summary;
    summary.rows = c.rows;
    answer("challengeSummary", summary.json());
    engine::TableView* table = home->getRankTable();
    ASSERT_EQ(home->numberOfCellsInTableView(table), c.cells);
    // The first cell is taller because it holds three places; every cell shares the width of 624.
    EXPECT_EQ(home->tableCellSizeForIndex(table, 0), engine::Size(720 - 96, 364));
    EXPECT_EQ(home->tableCellSizeForIndex(table, 1), engine::Size(720 - 96, 80));

    std::vector<std::string> badges;
    // The podium holds avatars and frames as well, so only the badge pictures are kept, in drawing
    // order.
    for (const std::string& name : picturesIn(table->cellAtIndex(0))) {
      if (name.rfind("icon_challenge_ranking_", 0) == 0) badges.push_back(name);
    }
    EXPECT_EQ(badges, c.podiumBadges);
    // Row 1 shows the fourth place: its own number, the plain frame, the score with separators.
    EXPECT_EQ(textsIn(table->cellAtIndex(1)), c.fourthPlace);
    const auto frames = picturesIn(table->cellAtIndex(1));
    EXPECT_NE(std::find(frames.begin(), frames.end(), "icon_ranking_avatar_frame_4.png"), frames.end());
    // Leaves the home so the next case opens a new one over the root, not over this one.
    home->onBack();
    harness_.step(1);
  }
}

TEST_F(ChallengeTotalRankSceneTest, EveryEntryWritesTheScenesLineAsEveryScreenDoes) {
  // Must exist before the home opens, or the first of the two lines is missed.
  enginetest::LogCapture log;
  openHome();
  engine::Director::instance().pushScene(engine::Scene::create());  // a run over it, then back
  harness_.step(1);
  engine::Director::instance().popScene();
  harness_.step(1);
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "scene: ChallengeTotalRankScene enters"), 2);
}

TEST_F(ChallengeTotalRankSceneTest, ThePodiumDrawsOnlyThePlacesItHas) {
  ChallengeTotalRankScene* home = openHome();
  EXPECT_EQ(home->numberOfCellsInTableView(home->getRankTable()), 0);  // nothing before the summary
  // Setting the summary by hand skips the answer's padding to 10 rows, the only way here to get a
  // podium with fewer than three places.
  DataChallengeSummary* summary = new DataChallengeSummary;
  summary->rankList = new engine::RefArray;
  ChallengeManager::getInstance()->setSummary(summary);
  // The manager holds the summary now, which is why the pointer is still used below.
  summary->release();
  // An empty ranking gives no cell at all, not a podium without places.
  EXPECT_EQ(home->numberOfCellsInTableView(home->getRankTable()), 0);
  for (int rows = 1; rows <= 3; ++rows) {
    auto* row = new RankChallengeBook;
    row->rank = rows;
    row->nickname = "p" + std::to_string(rows);
    summary->rankList->pushBack(row);
    row->release();
    // The rows are added straight to the list, so the table has to be told to build its cells
    // again.
    home->getRankTable()->reloadData();
    EXPECT_EQ(home->numberOfCellsInTableView(home->getRankTable()), 1);
    std::vector<std::string> names;
    for (const std::string& text : textsIn(home->getRankTable()->cellAtIndex(0))) {
      // Picks the nicknames "p1" to "p3" out of the podium's labels, leaving numbers and scores
      // aside.
      if (text[0] == 'p') names.push_back(text);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(rows));
  }
}

TEST_F(ChallengeTotalRankSceneTest, FramesFollowEachRowsOwnRankAndRowsWithoutRankTakeThePlainFrame) {
  const struct {
    int rank;
    int frame;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {12, 4}, {0, 4}, {-1, 4}};
  // Ranks 1 to 3 have a frame of their own; everything else, including 0 and negative ranks, falls
  // to frame 4.
  for (const auto& c : cases) EXPECT_EQ(ChallengeTotalRankScene::frameNumber(c.rank), c.frame) << c.rank;

  // A second place drawn lower in the array keeps its own frame and number.
  ChallengeTotalRankScene* home = openHome();
  // The podium takes the first three entries whatever their rank, so the entry of rank 2 lands in
  // cell 1 and the one of rank 0 in cell 2. A cell that used its position would show 4 instead of
  // 2.
  answer("challengeSummary", R"({"errorCode":0,"summary":{"id":1},"rank":[)" + rankRow(1, 9, "a") + "," +
                                 rankRow(1, 8, "b") + "," + rankRow(1, 7, "c") + "," + rankRow(2, 6, "d") + "," +
                                 rankRow(0, 0, "暂无用户") + R"(]})");
  const auto row1 = picturesIn(home->getRankTable()->cellAtIndex(1));
  EXPECT_NE(std::find(row1.begin(), row1.end(), "icon_ranking_avatar_frame_2.png"), row1.end());
  EXPECT_EQ(textsIn(home->getRankTable()->cellAtIndex(1)).front(), "2");
  const auto row2 = picturesIn(home->getRankTable()->cellAtIndex(2));
  EXPECT_NE(std::find(row2.begin(), row2.end(), "icon_ranking_avatar_frame_4.png"), row2.end());
}

TEST_F(ChallengeTotalRankSceneTest, TheUserPanelShowsTheUsersRankOnceAfterEverySummary) {
  // Name and portrait come from the host, not from the answer: the rows below say "x" and 500 +
  // rank, yet the panel must show this name and id=77.
  hostSays("getLoginUserNickname", engine::JniArg("我自己"));
  hostSays("getLoginUserPortrait", engine::JniArg(77));
  struct Case {
    std::optional<std::string> userRank;
    std::string mark;  // picture, or the rank's text
    std::string frame;
    std::string score;
  };
  // No rank object and a rank of 0 both show the unranked picture, but the second still shows its
  // score of 50. Rank 1 gets a crown, while 12 has no picture and is written as text.
  const Case cases[] = {
      {std::nullopt, "icon_ranking_0.png", "icon_ranking_avatar_frame_4.png", "0"},
      {rankRow(0, 50, "x"), "icon_ranking_0.png", "icon_ranking_avatar_frame_4.png", "50"},
      {rankRow(1, 1234567, "x"), "icon_ranking_crown_1.png", "icon_ranking_avatar_frame_1.png", "1,234,567"},
      {rankRow(12, 90, "x"), "12", "icon_ranking_avatar_frame_4.png", "90"},
  };
  for (const Case& c : cases) {
    ChallengeTotalRankScene* home = openHome();
    Summary summary;
    summary.userRank = c.userRank;
    // Two answers in a row leave one child of each kind.
    answer("challengeSummary", summary.json());
    answer("challengeSummary", summary.json());
    engine::Node* panel = home->getMyDataPanel();
    // Relies on the panel's tags being consecutive. A panel that added nodes without removing the
    // old ones would count 2 after the second answer.
    for (int tag = ChallengeTotalRankScene::kRankMarkTag; tag <= ChallengeTotalRankScene::kScoreTag; ++tag) {
      long count = 0;
      for (engine::Node* child : panel->getChildren()) count += child->getTag() == tag;
      EXPECT_EQ(count, 1) << tag;
    }
    engine::Node* mark = panel->getChildByTag(ChallengeTotalRankScene::kRankMarkTag);
    // The mark is a label or a picture depending on the rank, so the cast decides which of the two
    // is compared.
    const auto* number = dynamic_cast<engine::Label*>(mark);
    EXPECT_EQ(number ? number->getString() : pictureOf(mark), c.mark);
    EXPECT_EQ(pictureOf(panel->getChildByTag(ChallengeTotalRankScene::kAvatarFrameTag)), c.frame);
    EXPECT_EQ(static_cast<engine::Label*>(panel->getChildByTag(ChallengeTotalRankScene::kScoreTag))->getString(),
              c.score);
    EXPECT_EQ(static_cast<engine::Label*>(panel->getChildByTag(ChallengeTotalRankScene::kNicknameTag))->getString(),
              "我自己");
    auto* avatar = dynamic_cast<SpriteWeb*>(panel->getChildByTag(ChallengeTotalRankScene::kAvatarTag));
    ASSERT_NE(avatar, nullptr);
    EXPECT_NE(avatar->getUrl().find("/attachment?id=77&size=60x60"), std::string::npos);
    home->onBack();
    harness_.step(1);
  }
}

TEST_F(ChallengeTotalRankSceneTest, LongNamesAreCutToTheWidthOfTheirPlace) {
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "名";
  hostSays("getLoginUserNickname", engine::JniArg(longName));
  ChallengeTotalRankScene* home = openHome();
  Summary summary;
  // Four named rows fill the podium and the first row below it; the padding rows after them carry
  // another name.
  summary.rows = 4;
  summary.nickname = longName;
  // Ten digits, still below the int limit of 2147483647, make the panel's score much wider than
  // the row's "99,997" and so leave its name less room.
  summary.userRank = rankRow(4, 1234567890, "x");
  answer("challengeSummary", summary.json());
  engine::TableView* table = home->getRankTable();
  const float w = home->tableCellSizeForIndex(table, 1).width;
  const float win = engine::Director::instance().getVisibleSize().width;

  // The label of a node's subtree showing a name cut from `longName`, and the width of the one showing `score`.
  const auto nameIn = [&](const engine::Node* root) {
    std::vector<std::string> names;
    for (const std::string& text : textsIn(root)) {
      if (text.rfind("名", 0) == 0) names.push_back(text);
    }
    return names;
  };
  // Searches direct children only. A missing text fails the test but returns 0, so the remaining
  // checks still run.
  const auto widthOfText = [](engine::Node* root, const std::string& text) {
    for (engine::Node* child : root->getChildren()) {
      auto* label = dynamic_cast<engine::Label*>(child);
      if (label && label->getString() == text) return label->getContentSize().width;
    }
    ADD_FAILURE() << "no label " << text;
    return 0.0f;
  };
  engine::TableViewCell* row = table->cellAtIndex(1);
  engine::Node* panel = home->getMyDataPanel();
  // The row and the panel give the name what their score leaves; the podium half its column.
  const std::string rowName = fitTextToWidth(longName, w - 184 - 32 - widthOfText(row, "99,997") - 16 - 20, 32);
  // With a cell 624 wide this allows 624 * 0.5 - 48 = 264 at font size 28.
  const std::string podiumName = fitTextToWidth(longName, w * 0.5f - 48, 28);
  const std::string panelName =
      fitTextToWidth(longName, win - 96 - 184 - 32 - widthOfText(panel, "1,234,567,890") - 16 - 20, 32);
  // Guards the test itself: if the cut names were equal, the checks below could not tell which
  // width was used.
  EXPECT_NE(rowName, podiumName);
  EXPECT_NE(rowName, panelName);
  EXPECT_EQ(nameIn(row), std::vector<std::string>{rowName});
  // The parentheses build three copies of the name, one per podium place.
  EXPECT_EQ(nameIn(table->cellAtIndex(0)), std::vector<std::string>(3, podiumName));
  EXPECT_EQ(nameIn(panel), std::vector<std::string>{panelName});
}

TEST_F(ChallengeTotalRankSceneTest, TheDateLineChangesOnlyForFullDates) {
  ChallengeTotalRankScene* home = openHome();
  EXPECT_EQ(home->getDateLabel()->getString(), "5月6日 至 5月10日");
  Summary bare;
  // Only the begin lacks its time, while the end is a full date. The line must stay as it was, not
  // change its second half to 5月12日.
  bare.begin = "2024-05-06";
  answer("challengeSummary", bare.json());
  EXPECT_EQ(home->getDateLabel()->getString(), "5月6日 至 5月10日");
  answer("challengeSummary", Summary().json());
  // Month and day lose their leading zeros: 2024-05-06 becomes 5月6日.
  EXPECT_EQ(home->getDateLabel()->getString(), "5月6日 至 5月12日");
}

TEST_F(ChallengeTotalRankSceneTest, ButtonsDoNothingUntilASummaryIsHeldThenOpenTheirDialogs) {
  ChallengeTotalRankScene* home = openHome();
  // Opening the home writes one event by itself, so the count of 1 after the three taps means that
  // none of them added another.
  EXPECT_EQ(events(), std::vector<std::string>{"ChallengeRankPage="});
  home->onStartChallenge();
  home->onViewReward();
  home->onViewRules();
  EXPECT_TRUE(sent(ChallengeSongListLayer::kRequestTag).empty());
  EXPECT_EQ(home->getChildByTag(ChallengeRewardRuleLayer::kTag), nullptr);
  EXPECT_EQ(home->getChildByTag(ChallengeRankRuleLayer::kTag), nullptr);
  EXPECT_EQ(events().size(), 1u);

  answer("challengeSummary", Summary().json());
  home->onViewReward();
  home->onViewRules();
  home->onStartChallenge();
  EXPECT_NE(dynamic_cast<ChallengeRewardRuleLayer*>(home->getChildByTag(ChallengeRewardRuleLayer::kTag)), nullptr);
  EXPECT_NE(dynamic_cast<ChallengeRankRuleLayer*>(home->getChildByTag(ChallengeRankRuleLayer::kTag)), nullptr);
  auto* list = dynamic_cast<ChallengeSongListLayer*>(home->getChildByTag(ChallengeTotalRankScene::kSongListTag));
  ASSERT_NE(list, nullptr);
  // One constant serves as both the list's tag and its z-order.
  EXPECT_EQ(list->getLocalZOrder(), ChallengeTotalRankScene::kSongListTag);
  // The list asks for its songs as it opens, with no frame stepped in between. The 12 in the
  // address is the summary's id from Summary::json.
  ASSERT_EQ(sent(ChallengeSongListLayer::kRequestTag).size(), 1u);
  EXPECT_NE(sent(ChallengeSongListLayer::kRequestTag)[0].args.at(1).asText().find("/song/challenge/songs?summaryId=12"),
            std::string::npos);
  // The order follows the taps, reward first and start last; viewing the rules leaves no event.
  EXPECT_EQ(events(), (std::vector<std::string>{"ChallengeRankPage=", "ChallengeReward=", "ChallengeEnter=",
                                                "ChallengeSongsPage="}));
}

TEST_F(ChallengeTotalRankSceneTest, TheSignInAndRewardDialogsOpenAsTheSummarySaysWithTheRewardOnTop) {
  ChallengeTotalRankScene* home = openHome();
  Summary both;
  // Both conditions come in one answer, so both dialogs open together and only their z-order says
  // which is seen first.
  both.loginReceived = false;
  both.rewardItems = true;
  answer("challengeSummary", both.json());
  engine::Node* signIn = home->getChildByTag(ChallengeRewardSignLayer::kTag);
  engine::Node* reward = home->getChildByTag(ChallengeRewardRankLayer::kTag);
  ASSERT_NE(signIn, nullptr);
  ASSERT_NE(reward, nullptr);
  EXPECT_GT(reward->getLocalZOrder(), signIn->getLocalZOrder());

  // The claim with no summary held still thanks the user.
  ChallengeManager::getInstance()->setSummary(nullptr);
  // Called directly as the listener, without a request, because the summary that the home would
  // read is gone.
  home->postChallengeRewardSuc(2);
  EXPECT_EQ(texts("showToast"), std::vector<std::string>{"奖励领取成功"});
}

TEST_F(ChallengeTotalRankSceneTest, AFailedSummaryLeavesOnceButNotWhileARunCoversTheHome) {
  ChallengeTotalRankScene* home = openHome();
  // A run on top: the failure changes nothing, and the return asks again.
  engine::Director::instance().pushScene(engine::Scene::create());
  harness_.step(1);
  // Fails the request sent when the home opened, which is still unanswered under the run. The
  // stack stays at 3 and no toast appears, since leaving now would take away the run.
  failTransport("challengeSummary");
  harness_.step(1);
  EXPECT_EQ(stack(), 3);
  EXPECT_TRUE(texts("showToast").empty());
  engine::Director::instance().popScene();
  harness_.step(1);
  // One request from opening the home and one from coming back to it. The next failure hits the
  // second.
  EXPECT_EQ(sent("challengeSummary").size(), 2u);

  failTransport("challengeSummary");
  home->onBack();  // a second leave in the same frame
  harness_.step(1);
  // The failure and the back tap together remove one scene. A second pop would have taken the root
  // as well.
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(texts("showToast"), std::vector<std::string>{"数据请求失败，请检查网络"});
  EXPECT_EQ(host_.callsTo(kHost, "onSongChallengeSummaryEnd").size(), 1u);
}

TEST_F(ChallengeTotalRankSceneTest, ASummaryArrivingAfterTheUserLeftIsDropped) {
  ChallengeTotalRankScene* home = openHome();
  home->onBack();
  harness_.step(1);
  // The request is still in the host's record, so it can be answered after the home is gone. The
  // manager must have let go of its listener by then, or it would call into a scene already left.
  answer("challengeSummary", Summary().json());
  EXPECT_EQ(ChallengeManager::getInstance()->summary, nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->delegateSummary, nullptr);
}

TEST_F(ChallengeTotalRankSceneTest, ASongChosenTwiceInOneFramePushesOneRunAndTheListStaysUnderIt) {
  ChallengeTotalRankScene* home = openHome();
  answer("challengeSummary", Summary().json());
  home->onStartChallenge();
  harness_.step(1);
  auto* song = new DataSongInfoTemp;
  song->songId = 42;
  // The scene change waits for the next frame, so both calls see the home still on top. Only the
  // first may push: 3 scenes, not 4.
  home->onChallengeSongListSelected(song);
  home->onChallengeSongListSelected(song);
  harness_.step(1);
  EXPECT_EQ(stack(), 3);
  auto* run = dynamic_cast<TanvelPlayPracticeScene*>(
      engine::Director::instance().getRunningScene()->getChildren().at(0));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->getFrom(), TanvelPlayPracticeScene::kFromChallenge);

  // Back from the run: the list is still open and the summary is asked for again.
  engine::Director::instance().popScene();
  harness_.step(1);
  EXPECT_NE(home->getChildByTag(ChallengeTotalRankScene::kSongListTag), nullptr);
  EXPECT_EQ(sent("challengeSummary").size(), 2u);
  // Coming back lifts the block on a second choice, so the same song can start another run.
  home->onChallengeSongListSelected(song);
  harness_.step(1);
  EXPECT_EQ(stack(), 3);
  // Kept until here because the test chooses the song again after the first run.
  song->release();
}

}  // namespace

TEST_F(ChallengeTotalRankSceneTest, TheHomeWithItsSummaryDrawsAWholeScreen) {
  openHome();
  Summary summary;
  summary.rows = 10;
  answer("challengeSummary", summary.json());
  harness_.step(10);
  // Returns a list of what is wrong with the drawn screen, so an empty list is the pass and a
  // failure prints the entries.
  const std::vector<std::string> problems = tanvel::testing::drawScreen("challenge-home");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
