#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni/ScriptedJniHost.h"
#include "engine/testing/FakeHttpTransport.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "tests/app/AppTestBed.h"

class CategorySong;
class LoadingLayer2;

namespace tanvel::testing {

// A small song for the play scene: 16 measures at 240 quarters a minute,
// one quarter note a measure on strings 10 to 13, so the reader cuts two
// segments and the whole song (three rows).
std::string practiceSongText();
// Sixteen quarter notes at 240 quarters a minute on strings 10 to 13 with
// no rest between them: the song ends on a short note.
std::string shortEndingSongText();
// A practice song (challenge flag 0) with id 42 and audio id 9001.
CategorySong* makePracticeSong(int challenge = 0, const std::string& videoLink = "");

// The play scene on top of a base scene, on the scripted host with the fake
// HTTP transport: the scene's requests are answered through the host's
// callbacks, its downloads through the transport, frame by frame.
class PracticeSceneTest : public ::testing::Test {
 protected:
  PracticeSceneTest();
  ~PracticeSceneTest() override;

  // Writes the song into the writable folder under name.
  void cacheSong(const std::string& name, const std::string& text = practiceSongText());
  // Pushes the scene and lets it enter; returns its play layer.
  TanvelPlayPracticeScene* push(engine::Scene* scene);
  TanvelPlayPracticeScene* openWithPath(int from = TanvelPlayPracticeScene::kFromSongLib, int challenge = 0,
                                        const std::string& text = practiceSongText());
  long stack() const;
  LoadingLayer2* box() const;

  // The requests of a method ("startGetRequest", "startPostRequest") with a tag.
  std::vector<engine::ScriptedJniHost::Call> sent(const char* method, const std::string& tag) const;
  static void answer(const engine::ScriptedJniHost::Call& request, const std::string& body, bool flag = false);
  static void fail(const engine::ScriptedJniHost::Call& request);
  std::vector<std::string> toasts() const;
  // The host's end notices, in order.
  std::vector<std::string> notices() const;
  void loggedInAs(int userId);

  AppTestBed bed_;
  engine::testing::FakeHttpTransport& fake_;
  TanvelPlayPracticeScene* scene_ = nullptr;
};

}  // namespace tanvel::testing
