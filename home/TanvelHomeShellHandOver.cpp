// The song hand-over of the classic and new homes: a song picked in the host
// (or the first-run guide's song) is downloaded, waits for the technique
// samples, is checked, and opens the practice scene or the score view. The
// host's own technique-sample wait and the challenge home start here too.
#include <cstdio>

#include "app/LoadingLayer2.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "home/TanvelHomeShell.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"

namespace {

constexpr const char* kXmlPrefix = "tanvel_";
constexpr const char* kXmlSuffix = ".xml";
constexpr const char* kSkillLoadingFormat = "请稍后，高级技法加载中 %d%%";
constexpr const char* kSkillLoadedToast = "高级技法加载完成，请尽情演奏吧~";
constexpr const char* kDownloadFailedToast = "歌曲加载失败";
constexpr const char* kUnreadableToast = "歌曲加载失败，请尝试其他曲目";
constexpr const char* kSegmentDefault = "segment";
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

std::string TanvelHomeShell::xmlFileNameFor(const std::string& audioId) { return kXmlPrefix + audioId + kXmlSuffix; }

std::string TanvelHomeShell::skillLoadingText(int percent) {
  char text[96];
  std::snprintf(text, sizeof text, kSkillLoadingFormat, percent);
  return text;
}

bool TanvelHomeShell::opensPractice(const std::string& songConfDefault, const std::string& segment) {
  return songConfDefault == kSegmentDefault || segment == CategorySong::kPrivateScoreSegment;
}

int TanvelHomeShell::practiceFrom(const std::string& boutiqueCourseId) {
  return engine::leadingInt(boutiqueCourseId) > 0 ? TanvelPlayPracticeScene::kFromCourse
                                                  : TanvelPlayPracticeScene::kFromSongLib;
}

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
  xmlFileName = xmlFileNameFor(audioId);
  xmlAudioId = audioId;
  awaitingAttachment = true;
  engine::log("%s: fetching %s", className(), xmlFileName.c_str());
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(this);
  // An unsafe id fails here at once, and so does a cached file succeed.
  attachments->getAttachment(audioId, xmlFileName);
}

void TanvelHomeShell::askAgainForPendingAttachment() {
  if (!awaitingAttachment) return;
  engine::log("%s: still waiting for %s; asking again", className(), xmlFileName.c_str());
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(this);
  attachments->getAttachment(xmlAudioId, xmlFileName);
}

void TanvelHomeShell::onAttachmentSuccess(const std::string& fileName) {
  // A download asked for by an earlier selection: this one is still coming.
  if (fileName != xmlFileName && fileName != AttachmentEngine::jpegFileName(xmlFileName)) {
    engine::log("%s: %s is not the file asked for (%s); ignored", className(), fileName.c_str(),
                xmlFileName.c_str());
    return;
  }
  AttachmentEngine::getInstance()->removeDelegate(this);
  awaitingAttachment = false;
  xmlPath = fileName;
  engine::log("%s: %s is here; waiting for the technique samples", className(), fileName.c_str());
  schedule(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded);
}

void TanvelHomeShell::onAttachmentFailed() {
  AttachmentEngine::getInstance()->removeDelegate(this);
  awaitingAttachment = false;
  removeChildByTag(kLoadingBoxTag, true);
  engine::log("%s: %s could not be downloaded", className(), xmlFileName.c_str());
  host()->showToast(kDownloadFailedToast);
  sendSongEndNotice();
}

void TanvelHomeShell::isSoundsTanvelSubsequentLoaded(float /*dt*/) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressAll();
  if (percent < kSamplesLoadedPercent) {
    showSampleProgress(this, percent);
    return;
  }
  unschedule(&TanvelHomeShell::isSoundsTanvelSubsequentLoaded);
  removeChildByTag(kLoadingBoxTag, true);
  const SongSelection& s = songSelection;
  // One reference, given back to the pool: the practice scene retains the
  // song and the score view copies it, so no path has to release it.
  auto* song = new CategorySong(s.name, s.digital_audio, s.video_link, s.segment, std::to_string(s.pu_id),
                                std::to_string(s.idSong), std::to_string(s.boutiqueCourseId), s.favorite,
                                s.version_code, s.challenge, s.difficulty);
  song->autorelease();
  onSongSelected(song, s.mode, xmlPath);
}

void TanvelHomeShell::onSongSelected(CategorySong* song, int /*mode*/, const std::string& path) {
  if (!song) return;
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  // Checked first; an unreadable file is deleted by the check itself.
  if (parser->isXMLAvailable(path)) {
    if (opensPractice(host()->getSongConfDefault(), song->segment)) {
      engine::log("%s: \"%s\" opens in practice", className(), song->name.c_str());
      engine::Director::instance().pushScene(
          TanvelPlayPracticeScene::createScene(song, path, practiceFrom(song->boutiqueCourseId)));
      return;
    }
    // The score view shows what the reader holds, so the song is read
    // before the view opens: otherwise it would show the song read last.
    if (parser->parseNotesFromMusicXML(path, song->version_code)) {
      engine::log("%s: \"%s\" opens in the score view, %ld notes", className(), song->name.c_str(),
                  static_cast<long>(parser->notes.size()));
      engine::Director::instance().pushScene(TanvelStaffScene::createScene(song));
      return;
    }
  }
  engine::log("%s: %s is not a readable song", className(), path.c_str());
  host()->showToast(kUnreadableToast);
  AttachmentEngine::getInstance()->removeAttachment(path);
  sendSongEndNotice();
}

void TanvelHomeShell::sendSongEndNotice() {
  if (songSelection.boutiqueCourseId >= 1) {
    host()->onBoutiqueCourseEnd();
  } else {
    host()->onSongLibPlayEnd();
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
  engine::Director::instance().pushScene(ChallengeTotalRankScene::createScene());
}
