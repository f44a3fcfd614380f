/*
 * Puts the engine, the scripted host and the app's singletons into a known state for a test, and
 * turns the host calls recorded during it into strings. Singletons are reset both before and after
 * a test, because they outlive the bed. The string methods read the host's log without clearing
 * it.
 */
#include "tests/app/AppTestBed.h"

#include <algorithm>

#include "app/AttachmentEngine.h"
#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeManager.h"
#include "home/ClassicXianTable.h"
#include "tests/app/ScriptedHostTable.h"

namespace tanvel::testing {
namespace {

void resetAppState() {
  TanvelAudioEngine::resetForTests();
  TanvelSceneManager::resetForTests();
  PlatformUtils::getInstance()->resetForTests();
  AttachmentEngine::getInstance()->resetForTests();
  ChallengeManager::resetForTests();
  ClassicXianTable::resetForTests();
}

}  // namespace

// The harness is declared before host, so it already exists when freshHostWithTable() runs.
AppTestBed::AppTestBed() : host(freshHostWithTable()) {
  resetAppState();
  TanvelApp::addSearchPaths();
}

AppTestBed::~AppTestBed() {
  harness.reset();
  resetAppState();
}

// A method name that is not registered is ignored, so a misspelt name changes no answer and raises
// no failure.
void AppTestBed::hostSays(const std::string& method, engine::JniArg value) {
  engine::ScriptedJniHost::Method* registered = host.find(PlatformUtils::kHostClass, method);
  if (registered) registered->returns(std::move(value));
}

std::vector<std::string> AppTestBed::calls() const {
  std::vector<std::string> lines;
  for (const auto& call : host.calls()) lines.push_back(callLine(call));
  return lines;
}

// Names must match exactly, and lines keep the order of the calls, not of names.
std::vector<std::string> AppTestBed::calls(const std::vector<std::string>& names) const {
  std::vector<std::string> lines;
  for (const auto& call : host.calls()) {
    if (std::find(names.begin(), names.end(), call.name) != names.end()) lines.push_back(callLine(call));
  }
  return lines;
}

std::vector<std::string> AppTestBed::events() const {
  std::vector<std::string> lines;
  for (const auto& call : host.callsTo(PlatformUtils::kHostClass, "onUmengEvent")) {
    lines.push_back(call.args[0].asText() + "/" + call.args[1].asText());
  }
  return lines;
}

}  // namespace tanvel::testing
