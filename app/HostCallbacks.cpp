/*
 * Routes events from the host to the parts of the app that act on them. Each callback does its own
 * work first, by calling a request, a scene or the registered home or by posting a notification,
 * and then passes the same event to the optional sink. The sink is therefore an extra listener: it
 * hears events even when no home took them, and cannot stop the app's handling. A home that is not
 * registered misses its direct calls, as nothing is queued for later.
 */
#include "app/HostCallbacks.h"

#include "app/LoadingScene.h"
#include "app/PFHTTPRequest.h"
#include "app/SongSelection.h"
#include "app/TanvelSceneManager.h"
#include "engine/base/Log.h"
#include "engine/services/NotificationCentre.h"
#include "home/TanvelHomeShell.h"
#include "magic/TanvelScene_Magic.h"

namespace {

// Returns a reference to the pointer itself, so setSink can assign through it and readers see the
// change at once.
HostCallbackSink*& installedSink() {
  static HostCallbackSink* sink = nullptr;
  return sink;
}

template <class Deliver>
void forward(const char* name, Deliver deliver) {
  engine::log("host callback: %s", name);
  // The sink is looked up at delivery, after the app's own work, so one installed or removed
  // during that work already counts.
  if (HostCallbackSink* sink = installedSink()) deliver(*sink);
}

// The registered home of any kind: its selection is filled, then it fetches
// the song. No home registered (a pushed scene covers it): nothing happens.
template <class Fill>
void selectOnActiveHome(Fill fill) {
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) {
    fill(home->getSongSelection());
    home->onSongPartSelected();
  } else if (TanvelScene_Magic* magic = TanvelSceneManager::activeMagicHome()) {
    fill(magic->getSongSelection());
    magic->onSongPartSelected();
  }
}

}  // namespace

// Fields the pick does not carry are reset, not left alone, because the home reuses one selection.
// Picking part 7 after library song 42 must give part 7 with idSong 0, not a mix of both.
void HostCallbacks::fillSelection(SongSelection& s, const SongPartPick& pick) {
  s.mode = pick.mode;
  s.part = pick.part;
  s.partText1 = pick.partText1;
  s.partText2 = pick.partText2;
  s.partText3 = pick.partText3;
  s.idSong = 0;
  s.digital_audio = pick.digitalAudio;
  s.pu_id = pick.puId;
  s.boutiqueCourseId = pick.boutiqueCourseId;
  s.favorite = 0;
  s.version_code = pick.versionCode;
  s.name = pick.name;
  s.sub_name.clear();
  s.video_link.clear();
  s.segment = pick.segment;
  s.grouping_tags.clear();
  // Left from an earlier challenge song, these would open a course part (song
  // id 0) as a challenge run.
  s.challenge = 0;
  s.difficulty = 0;
}

// The mirror image of the part version: mode is fixed at 1 and the part fields are emptied, so
// song 42 after part 7 gives idSong 42 with part 0. The pick's unused fields are not copied.
void HostCallbacks::fillSelection(SongSelection& s, const SongLibPick& pick) {
  s.mode = 1;
  s.part = 0;
  s.partText1.clear();
  s.partText2.clear();
  s.partText3.clear();
  s.idSong = pick.idSong;
  s.digital_audio = pick.digitalAudio;
  s.pu_id = pick.puId;
  s.boutiqueCourseId = pick.boutiqueCourseId;
  s.favorite = pick.favorite;
  s.version_code = pick.versionCode;
  s.challenge = pick.challenge;
  s.difficulty = pick.difficulty;
  s.name = pick.name;
  s.sub_name = pick.subName;
  s.video_link = pick.videoLink;
  s.segment = pick.segment;
  s.grouping_tags = pick.groupingTags;
}

// The pointer is kept as it is, so a sink must be taken out with setSink(nullptr) before it is
// destroyed.
void HostCallbacks::setSink(HostCallbackSink* sink) { installedSink() = sink; }
HostCallbackSink* HostCallbacks::sink() { return installedSink(); }

void HostCallbacks::onRequestSuccess(const RequestAnswer& answer) {
  // The request layer gets the handle as a plain number. The tag is not passed to it; only the
  // sink sees that, inside the whole answer.
  PFHTTPRequestImplAndroid::deliverSuccess(answer.handle, answer.requestId, answer.url, answer.body, answer.flag);
  forward("onRequestSuccess", [&](HostCallbackSink& s) { s.onRequestSuccess(answer); });
}

void HostCallbacks::onRequestFailed(const RequestAnswer& answer) {
  PFHTTPRequestImplAndroid::deliverFailure(answer.handle, answer.requestId, answer.url, answer.flag);
  forward("onRequestFailed", [&](HostCallbackSink& s) { s.onRequestFailed(answer); });
}

void HostCallbacks::onAgreementConfirm() {
  // Without a loading scene the consent goes to the sink alone.
  if (loadingSceneInstance) loadingSceneInstance->onAgreementConfirm();
  forward("onAgreementConfirm", [](HostCallbackSink& s) { s.onAgreementConfirm(); });
}

void HostCallbacks::onSongPartSelected(const SongPartPick& pick) {
  selectOnActiveHome([&pick](SongSelection& selection) { fillSelection(selection, pick); });
  forward("onSongPartSelected", [&](HostCallbackSink& s) { s.onSongPartSelected(pick); });
}

void HostCallbacks::onSongLibSelected(const SongLibPick& pick) {
  // Library songs enter the home through the same onSongPartSelected as course parts, so the
  // filled selection is all that tells the two apart. The type of the pick chooses the
  // fillSelection overload.
  selectOnActiveHome([&pick](SongSelection& selection) { fillSelection(selection, pick); });
  forward("onSongLibSelected", [&](HostCallbackSink& s) { s.onSongLibSelected(pick); });
}

void HostCallbacks::onSettingEnd() {
  // Posted instead of called on a home, so it goes out even when none is registered.
  engine::NotificationCentre::instance().postNotification(TanvelHomeShell::kSettingEndNotification);
  forward("onSettingEnd", [](HostCallbackSink& s) { s.onSettingEnd(); });
}

// A magic home takes neither the technique-sample wait nor the guide song.
void HostCallbacks::showSkillLoading() {
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) home->showSkillLoading();
  forward("showSkillLoading", [](HostCallbackSink& s) { s.showSkillLoading(); });
}

void HostCallbacks::onSystemConfigLoaded() {
  // Only a classic or new home has its guide refreshed; with a magic home, or none, just the sink
  // is told.
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) home->refreshConfigGuide();
  forward("onSystemConfigLoaded", [](HostCallbackSink& s) { s.onSystemConfigLoaded(); });
}

void HostCallbacks::onVideoGuideComplete() {
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) home->onVideoGuideComplete();
  forward("onVideoGuideComplete", [](HostCallbackSink& s) { s.onVideoGuideComplete(); });
}

// The share results are posted whether or not a home is registered: their
// listener, the practice scene, runs pushed above a home that is then not
// registered, and would otherwise never hear them.
void HostCallbacks::onShareSuccess() {
  engine::NotificationCentre::instance().postNotification(kShareSuccess);
  forward("onShareSuccess", [](HostCallbackSink& s) { s.onShareSuccess(); });
}

void HostCallbacks::onShareFail() {
  engine::NotificationCentre::instance().postNotification(kShareFail);
  forward("onShareFail", [](HostCallbackSink& s) { s.onShareFail(); });
}

void HostCallbacks::onSongChallengeSummary() {
  if (TanvelHomeShell* home = TanvelSceneManager::activeClassicOrNewHome()) {
    // The host sends no data with this event, so the handlers get null and must accept it. Unlike
    // the guide calls above, this one reaches a magic home too.
    home->onSongChallengeSummary(nullptr);
  } else if (TanvelScene_Magic* magic = TanvelSceneManager::activeMagicHome()) {
    magic->onSongChallengeSummary(nullptr);
  }
  forward("onSongChallengeSummary", [](HostCallbackSink& s) { s.onSongChallengeSummary(); });
}
