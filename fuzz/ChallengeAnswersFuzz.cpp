// Feeds one arbitrary body to every answer handler of the challenge client:
// each kind of request is sent to a scripted host and answered with the
// input, with a listener that walks everything it is handed. A finish answer
// with ranking rows is shown in the ranking window and climbed through, as
// the play scene does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/HostCallbacks.h"
#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengePropData.h"
#include "challenge/ChallengeResultRankLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/Log.h"
#include "engine/base/RefString.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "engine/testing/FakeHttpTransport.h"

namespace {

// Folds values into a checksum with wrapping arithmetic, so reading a field
// can never overflow in the harness itself.
uint64_t gSeen = 0;
template <class... Values>
void see(Values... values) {
  ((gSeen = gSeen * 31 + static_cast<uint64_t>(values)), ...);
}

// Reads every field it is given, so a bad pointer or a wrong record type
// shows under the sanitizers.
void walk(const engine::RefArray* array) {
  if (!array) std::abort();  // listeners are promised arrays, never null
  for (engine::Ref* object : *array) {
    if (auto* row = dynamic_cast<RankChallengeBook*>(object)) {
      see(row->rank, row->score, row->userId, row->portrait, row->nickname.size());
    } else if (auto* text = dynamic_cast<engine::RefString*>(object)) {
      see(text->getString().size());
    } else {
      std::abort();
    }
  }
}

class Listener final : public ChallengeManagerDelegate, public ChallengeSummaryDelegate, public ChallengeRewardDelegate {
 public:
  void getChallengeInfoSuc(int a, int b, engine::RefArray* rank, engine::RefArray* around) override {
    see(a, b);
    walk(rank);
    walk(around);
  }
  void getChallengeInfoFailed() override { see(1); }
  void startChallengeSuc() override { see(2); }
  void startChallengeFailed() override { see(3); }
  void finishChallengeSuc(int a, bool b, int improveRank, engine::RefArray* rank, engine::RefArray* tasks,
                          engine::RefArray* rewards) override {
    see(a, b, improveRank);
    walk(rank);
    walk(tasks);
    walk(rewards);
    // Shown once the delivery is over, as the play scene's frame would.
    if (!rank->empty()) {
      rank->retain();
      rankingRows = rank;
      rankingRise = improveRank;
    }
  }
  engine::RefArray* rankingRows = nullptr;
  int rankingRise = 0;
  void finishChallengeFailed() override { see(4); }
  void failChallengeSuc(RankChallengeBook* row, int a, bool b, engine::RefArray* tasks,
                        engine::RefArray* rewards) override {
    if (row) see(row->rank, row->nickname.size());
    see(a, b);
    walk(tasks);
    walk(rewards);
  }
  void failChallengeFailed() override { see(5); }
  void resurgenceChallengeSuc() override { see(6); }
  void resurgenceChallengeFailed() override { see(7); }
  void getChallengeSummarySuc() override {
    const DataChallengeSummary* s = ChallengeManager::getInstance()->summary;
    if (!s || !s->rankList || s->rankList->size() < 10) std::abort();
    see(s->id, s->beginTime.size(), s->rewardRank, s->loginRewardThird);
    walk(s->rankList);
    if (s->userRank) see(s->userRank->rank);
    if (s->rankRules) walk(s->rankRules);
    if (s->rewardItems) {
      for (engine::Ref* item : *s->rewardItems) see(static_cast<DataChallengeRewardItem*>(item)->linkUrl.size());
    }
    if (s->rewardRules) {
      for (engine::Ref* rule : *s->rewardRules) {
        const auto* r = static_cast<DataChallengeRewardRule*>(rule);
        if (!r->items) std::abort();
        see(r->rankMin, r->rankMax, r->items->size());
      }
    }
  }
  void getChallengeSummaryFailed() override { see(8); }
  void postChallengeRewardSuc(int tickets) override { see(tickets); }
};

engine::ScriptedJniHost* gHost = nullptr;

// The ranking window over the rows and rise of a finish answer: built,
// climbed through frame by frame, and closed.
void showRanking(Listener& listener) {
  engine::RefArray* rows = listener.rankingRows;
  if (!rows) return;
  listener.rankingRows = nullptr;
  if (ChallengeResultRankLayer* layer = ChallengeResultRankLayer::createLayer(listener.rankingRise, rows)) {
    engine::Director::instance().getRunningScene()->addChild(layer, 3021, 3021);
    layer->startImproveAction();
    for (int frame = 0; frame < 30; ++frame) engine::Director::instance().mainLoop(0.1f);
    layer->onRankResultClose(nullptr);
  }
  rows->release();
  // Avatars asked the (fake) transport for pictures; nobody answers them.
  engine::HttpClient::instance().abandonTransfers();
}

void setUp() {
  // A log line per answer would cost more than the answer itself.
  engine::setLogSink([](const std::string&) {});
  gHost = &engine::JniBridge::instance().useScriptedHost();
  gHost->add(PlatformUtils::kHostClass, "getUserId", "()I", engine::JniArg(int32_t{1001}));
  static int64_t nextId = 0;
  for (const char* start : {"startGetRequest", "startPostRequest"}) {
    const std::string signature = std::string(start) == "startGetRequest"
                                      ? "(JLjava/lang/String;Ljava/lang/String;)J"
                                      : "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J";
    gHost->add(PlatformUtils::kHostClass, start, signature)
        .respondsWith([](const engine::JniArgs&) { return engine::JniArg(++nextId); });
  }
  // The store syncs every write to disk; memory-backed files keep that cheap.
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("challenge-answers-fuzz-" + std::to_string(::getpid()));
  static std::filesystem::path made;
  made = folder;
  std::filesystem::create_directories(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  engine::KeyValueStore::resetForTests(folder.string() + "/");

  // A window and a running scene for the ranking, with the placeholder
  // pictures; avatars never leave the process.
  engine::Files::resetForTests(TANVEL_ASSET_DIR, folder.string() + "/");
  engine::Director::instance().getView().setFrameSize(1080, 1920);
  engine::Director::instance().runWithScene(engine::Scene::create());
  engine::Director::instance().mainLoop(0);
  engine::testing::FakeHttpTransport::install();
}

// The host's answer to the request it was handed last: the body, or a
// transport failure.
void answerLast(const std::string* body) {
  const auto& calls = gHost->calls();
  if (calls.empty()) return;
  const engine::ScriptedJniHost::Call call = calls.back();
  if (!call.result || call.args.size() < 3) return;
  const int64_t handle = call.args[0].asLong();
  const int64_t id = call.result->asLong();
  RequestAnswer answer{handle, id, call.args[1].asText(), call.args[2].asText(), body ? *body : "", false};
  if (body) {
    HostCallbacks::onRequestSuccess(answer);
  } else {
    HostCallbacks::onRequestFailed(answer);
  }
}

void addProp(ChallengeManager& m, int id, const char* key, int count) {
  auto* prop = new ChallengePropData;
  prop->id = id;
  prop->key = key;
  prop->count = count;
  m.props->pushBack(prop);
  m.turnOnProp(prop);
  prop->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setUp(), true);
  (void)ready;
  const std::string body(reinterpret_cast<const char*>(data), size);

  ChallengeManager::resetForTests();
  engine::KeyValueStore::instance().remove("challenge1001");
  ChallengeManager& m = *ChallengeManager::getInstance();
  Listener listener;
  m.setDelegate(&listener);
  m.setDelegateSummary(&listener);
  m.setDelegateReward(&listener);
  addProp(m, 1, "key1", 1);
  addProp(m, 2, "key3", 0);

  m.getSongChallengeInfo();
  answerLast(&body);
  m.getSongChallengeSummary();
  answerLast(&body);
  m.startChallenge();
  answerLast(&body);
  m.finishChallenge(10);
  answerLast(&body);
  showRanking(listener);
  m.failChallenge(10);
  answerLast(&body);
  m.resurgenceChallenge();
  answerLast(&body);
  m.postSongChallengeReward("SHARE");
  answerLast(&body);
  // Two results queued, then their uploads answered: a success sends the next.
  for (int run : {5120, 5121}) {
    m.challengeId = run;
    m.finishChallenge(run - 5000);
    answerLast(nullptr);
  }
  m.checkChallengeRecordArr();
  answerLast(&body);
  answerLast(&body);

  gHost->clearCalls();
  ChallengeManager::resetForTests();
  // The frame step frees requests retired during a delivery and drains the pool.
  engine::Director::instance().mainLoop(0);
  return 0;
}
