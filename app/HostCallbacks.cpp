#include "app/HostCallbacks.h"

#include "app/LoadingScene.h"
#include "app/PFHTTPRequest.h"
#include "app/TanvelSceneManager.h"
#include "engine/base/Log.h"
#include "engine/services/NotificationCentre.h"
#include "home/TanvelHomeShell.h"

namespace {

HostCallbackSink*& installedSink() {
  static HostCallbackSink* sink = nullptr;
  return sink;
}

template <class Deliver>
void forward(const char* name, Deliver deliver) {
  engine::log("host callback: %s", name);
  if (HostCallbackSink* sink = installedSink()) deliver(*sink);
}

}  // namespace

void HostCallbacks::setSink(HostCallbackSink* sink) { installedSink() = sink; }
HostCallbackSink* HostCallbacks::sink() { return installedSink(); }

void HostCallbacks::onRequestSuccess(const RequestAnswer& answer) {
  PFHTTPRequestImplAndroid::deliverSuccess(answer.handle, answer.requestId, answer.url, answer.body, answer.flag);
  forward("onRequestSuccess", [&](HostCallbackSink& s) { s.onRequestSuccess(answer); });
}

void HostCallbacks::onRequestFailed(const RequestAnswer& answer) {
  PFHTTPRequestImplAndroid::deliverFailure(answer.handle, answer.requestId, answer.url, answer.flag);
  forward("onRequestFailed", [&](HostCallbackSink& s) { s.onRequestFailed(answer); });
}

void HostCallbacks::onAgreementConfirm() {
  if (loadingSceneInstance) loadingSceneInstance->onAgreementConfirm();
  forward("onAgreementConfirm", [](HostCallbackSink& s) { s.onAgreementConfirm(); });
}

void HostCallbacks::onSongPartSelected(const SongPartPick& pick) {
  forward("onSongPartSelected", [&](HostCallbackSink& s) { s.onSongPartSelected(pick); });
}

void HostCallbacks::onSongLibSelected(const SongLibPick& pick) {
  forward("onSongLibSelected", [&](HostCallbackSink& s) { s.onSongLibSelected(pick); });
}

void HostCallbacks::onSettingEnd() {
  engine::NotificationCentre::instance().postNotification(TanvelHomeShell::kSettingEndNotification);
  forward("onSettingEnd", [](HostCallbackSink& s) { s.onSettingEnd(); });
}

void HostCallbacks::showSkillLoading() {
  forward("showSkillLoading", [](HostCallbackSink& s) { s.showSkillLoading(); });
}

void HostCallbacks::onSystemConfigLoaded() {
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) home->refreshConfigGuide();
  forward("onSystemConfigLoaded", [](HostCallbackSink& s) { s.onSystemConfigLoaded(); });
}

void HostCallbacks::onVideoGuideComplete() {
  forward("onVideoGuideComplete", [](HostCallbackSink& s) { s.onVideoGuideComplete(); });
}

void HostCallbacks::onShareSuccess() {
  forward("onShareSuccess", [](HostCallbackSink& s) { s.onShareSuccess(); });
}

void HostCallbacks::onShareFail() {
  forward("onShareFail", [](HostCallbackSink& s) { s.onShareFail(); });
}

void HostCallbacks::onSongChallengeSummary() {
  forward("onSongChallengeSummary", [](HostCallbackSink& s) { s.onSongChallengeSummary(); });
}
