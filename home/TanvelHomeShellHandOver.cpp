// The song hand-over of the classic and new homes: a song picked in the host
// (or the first-run guide's song) is downloaded, waits for the technique
// samples, is checked, and opens the practice scene or the score view. The
// host's own technique-sample wait and the challenge home start here too.
#include <cstdio>

#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "app/TanvelAudioEngine.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "home/HomeSongDownload.h"
#include "home/TanvelHomeShell.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"

namespace {

constexpr const char* kSkillLoadingFormat = "请稍后，高级技法加载中 %d%%";
constexpr const char* kSkillLoadedToast = "高级技法加载完成，请尽情演奏吧~";
constexpr const char* kDownloadFailedToast = "歌曲加载失败";
constexpr int kSamplesLoadedPercent = 100;

PlatformUtils* host() { return PlatformUtils::getInstance(); }

// The samples' progress in the loading box's title, when the box is there
// (it is not made again: the wait goes on without it).
void showSampleProgress(engine::Node* home, int percent) {
  if (auto* box = dynamic_cast<LoadingLayer2*>(home->getChildByTag(TanvelHomeShell::kLoadingBoxTag))) {
    box->updateContent(TanvelHomeShell::skillLoadingText(percent));
  }
}

}  // namespace

std::string TanvelHomeShell::skillLoadingText(int percent) {
  char text[96];
  std::snprintf(text, sizeof text, kSkillLoadingFormat, percent);
  return text;
}

int TanvelHomeShell::practiceFrom(const std::string& boutiqueCourseId) { return practiceFromCourseId(boutiqueCourseId); }

void TanvelHomeShell::showLoading() {
  removeChildByTag(kLoadingBoxTag, true);
  LoadingLayer2* box = LoadingLayer2::create();
  if (!box) return;
  box->show(host()->getAdTipsLoading());
  addChild(box, kLoadingBoxZ, kLoadingBoxTag);
}

void TanvelHomeShell::onSongPartSelected() { getAttachmend(songSelection.digital_audio); }

void TanvelHomeShell::getAttachmend(const std::string& audioId) {
  // The latest selection wins: a file already waiting for the samples must
  // not open under this selection's name and ids.
  if (isScheduled(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded)) {
    unschedule(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded);
  }
  showLoading();
  download.request(this, audioId, className());
}

void TanvelHomeShell::onAttachmentSuccess(const std::string& fileName) {
  if (!download.accept(this, fileName, className())) return;
  engine::log("%s: %s is here; waiting for the technique samples", className(), fileName.c_str());
  schedule(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded);
}

void TanvelHomeShell::onAttachmentFailed() {
  download.failed(this);
  removeChildByTag(kLoadingBoxTag, true);
  engine::log("%s: %s could not be downloaded", className(), download.fileName().c_str());
  host()->showToast(kDownloadFailedToast);
  sendSongEndNotice(songSelection);
}

void TanvelHomeShell::isSoundsTanvelSubsequentLoaded(float /*dt*/) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressAll();
  if (percent < kSamplesLoadedPercent) {
    showSampleProgress(this, percent);
    return;
  }
  unschedule(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded);
  removeChildByTag(kLoadingBoxTag, true);
  onSongSelected(songFromSelection(songSelection), songSelection.mode, download.path());
}

void TanvelHomeShell::onSongSelected(CategorySong* song, int /*mode*/, const std::string& path) {
  if (!song) return;
  switch (songOpeningFor(*song, path, host()->getSongConfDefault())) {
    case SongOpening::Practice:
      engine::log("%s: \"%s\" opens in practice", className(), song->name.c_str());
      engine::Director::instance().pushScene(
          TanvelPlayPracticeScene::createScene(song, path, practiceFrom(song->boutiqueCourseId)));
      return;
    case SongOpening::ScoreView:
      engine::log("%s: \"%s\" opens in the score view, %ld notes", className(), song->name.c_str(),
                  static_cast<long>(MusicXMLParser::getInstance()->notes.size()));
      engine::Director::instance().pushScene(TanvelStaffScene::createScene(song));
      return;
    case SongOpening::Unreadable:
      reportUnreadableSong(songSelection, path);
      return;
  }
}

void TanvelHomeShell::showSkillLoading() {
  if (getChildByTag(kLoadingBoxTag)) return;
  showLoading();
  schedule(&TanvelHomeShell::isSkillLoaded);
}

void TanvelHomeShell::isSkillLoaded(float /*dt*/) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressAll();
  if (percent < kSamplesLoadedPercent) {
    showSampleProgress(this, percent);
    return;
  }
  unschedule(&TanvelHomeShell::isSkillLoaded);
  removeChildByTag(kLoadingBoxTag, true);
  host()->showToast(kSkillLoadedToast);
}

void TanvelHomeShell::onVideoGuideComplete() {
  SongSelection& s = songSelection;
  s.mode = 1;
  s.part = 0;
  s.partText1.clear();
  s.partText2.clear();
  s.partText3.clear();
  s.idSong = 0;
  s.digital_audio = guideSongAudio;
  s.pu_id = guideSongPuId.empty() ? 0 : engine::leadingInt(guideSongPuId);
  s.boutiqueCourseId = 0;
  s.favorite = 0;
  // The guide's title, not the song's name, is what the song is shown under.
  s.name = guideTitle;
  s.sub_name.clear();
  s.video_link.clear();
  s.segment.clear();
  s.grouping_tags.clear();
  // Left from an earlier challenge song, these would open the guide song (id
  // 0) as a challenge run.
  s.challenge = 0;
  s.difficulty = 0;
  getAttachmend(s.digital_audio);
}

void TanvelHomeShell::onSongChallengeSummary(engine::Ref* /*object*/) {
  // A second summary in the frame of the first (a double tap in the host)
  // would push a second challenge home over the first.
  if (!isSceneOnTop(this)) {
    engine::log("TanvelHomeShell: the home is not on top; the challenge home is not opened");
    return;
  }
  engine::Director::instance().pushScene(ChallengeTotalRankScene::createScene());
}
