/*
 * Builds the songs, the scripted host state and the scene stack that the practice scene tests
 * share, and reads back what the scene did. Control runs from a cached song file through
 * createScene to push(), which remembers the play scene and runs a frame. From then on tests read
 * the host's call log through sent(), toasts() and notices(), and feed results back with answer()
 * and fail(). The log grows until a test clears it, so these readers cover everything since the
 * last clear. The player is a singleton, so it is reset both before and after each test.
 */
#include "tests/practice/PracticeSceneSupport.h"

#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "music/CategorySong.h"
#include "music/StavePlayer.h"
#include "tests/app/SentRequests.h"
#include "tests/music/ScoreBuilder.h"

namespace tanvel::testing {

// Sixteen measures of one short note and a rest three times as long, going round D, E, F and A.
// The rests give each note room, so a test can handle them one at a time.
std::string practiceSongText() {
  const char* steps[] = {"D", "E", "F", "A"};
  std::vector<std::string> measures;
  for (int i = 0; i < 16; ++i) {
    std::string body = i == 0 ? score::attributes(1, 2) + score::tempo(240) : "";
    // The key has two sharps, so F has to be raised by 1; the other three notes are unaltered.
    body += score::note(steps[i % 4], 4, 1, "", steps[i % 4][0] == 'F' ? 1 : 0) + score::rest(3);
    measures.push_back(body);
  }
  return score::song(measures);
}

// The same four pitches without rests, four to a measure, so that the song ends on a note and not
// on silence.
std::string shortEndingSongText() {
  const char* steps[] = {"D", "E", "F", "A"};
  std::vector<std::string> measures;
  for (int m = 0; m < 4; ++m) {
    std::string body = m == 0 ? score::attributes(1, 2) + score::tempo(240) : "";
    for (int i = 0; i < 4; ++i) body += score::note(steps[i], 4, 1, "", steps[i][0] == 'F' ? 1 : 0);
    measures.push_back(body);
  }
  return score::song(measures);
}

CategorySong* makePracticeSong(int challenge, const std::string& videoLink) {
  // The caller holds the reference that new gives and must release it once the scene has been
  // created.
  return new CategorySong("江上晨曲", "9001", videoLink, "", "7", "42", "0", 0, 1, challenge, 1);
}

PracticeSceneTest::PracticeSceneTest() : fake_(*engine::testing::FakeHttpTransport::installed()) {
  StavePlayer::getInstance()->resetForTests();
  // Samples count as loaded unless a test says otherwise, so most openings do not stop at the
  // sample wait.
  bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  // A plain scene at the bottom of the stack: a practice scene that leaves has something to return
  // to, and stack() then reads 1.
  engine::Director::instance().runWithScene(engine::Scene::create());
  bed_.step(1);
}

PracticeSceneTest::~PracticeSceneTest() { StavePlayer::getInstance()->resetForTests(); }

void PracticeSceneTest::cacheSong(const std::string& name, const std::string& text) {
  engine::Files::instance().writeStringToFile(text, bed_.harness.writablePath() + name);
}

TanvelPlayPracticeScene* PracticeSceneTest::push(engine::Scene* scene) {
  // createScene returns an engine scene with the play scene as its first child. It is fetched
  // before the frame runs, because a scene that fails to open may be popped in that frame.
  scene_ = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));
  engine::Director::instance().pushScene(scene);
  bed_.step(1);
  return scene_;
}

TanvelPlayPracticeScene* PracticeSceneTest::openWithPath(int from, int challenge, const std::string& text) {
  // Written before the scene is created, so that the file is there whenever the scene reads it.
  cacheSong("tanvel_9001.xml", text);
  CategorySong* song = makePracticeSong(challenge);
  engine::Scene* scene = TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml", from);
  song->release();
  return push(scene);
}

long PracticeSceneTest::stack() const { return engine::Director::instance().getSceneStackSize(); }

LoadingLayer2* PracticeSceneTest::box() const {
  // scene_ is not cleared when the scene leaves, so call this only while the scene is open. Null
  // means that no loading box is showing.
  return scene_ ? dynamic_cast<LoadingLayer2*>(scene_->getChildByTag(TanvelPlayPracticeScene::kLoadingTag))
                : nullptr;
}

std::vector<engine::ScriptedJniHost::Call> PracticeSceneTest::sent(const char* method, const std::string& tag) const {
  std::vector<engine::ScriptedJniHost::Call> found;
  for (const auto& call : bed_.host.callsTo(PlatformUtils::kHostClass, method)) {
    // Calls are copied, so a test can keep one, clear the log or leave the scene, and still answer
    // it later.
    if (call.args.at(2).asText() == tag) found.push_back(call);
  }
  return found;
}

void PracticeSceneTest::answer(const engine::ScriptedJniHost::Call& request, const std::string& body, bool flag) {
  tanvel::testing::answerRequest(tanvel::testing::sentRequest(request), body, flag);
}

void PracticeSceneTest::fail(const engine::ScriptedJniHost::Call& request) {
  tanvel::testing::failRequestTransport(tanvel::testing::sentRequest(request));
}

std::vector<std::string> PracticeSceneTest::toasts() const {
  std::vector<std::string> texts;
  for (const auto& call : bed_.host.callsTo(PlatformUtils::kHostClass, "showToast")) {
    texts.push_back(call.args.at(0).asText());
  }
  return texts;
}

std::vector<std::string> PracticeSceneTest::notices() const {
  std::vector<std::string> names;
  for (const auto& call : bed_.host.calls()) {
    // Only the two notices about leaving are kept, in the order sent; all other host calls are
    // passed over.
    if (call.name == "onSongLibPlayEnd" || call.name == "onBoutiqueCourseEnd") names.push_back(call.name);
  }
  return names;
}

// A login is nothing more than the id the host reports, so it affects only what the scene asks
// after this call.
void PracticeSceneTest::loggedInAs(int userId) { bed_.hostSays("getUserId", engine::JniArg(userId)); }

}  // namespace tanvel::testing
