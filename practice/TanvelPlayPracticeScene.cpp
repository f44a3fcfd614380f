// The practice scene's frame: creation and its three ways in (a song with its
// MusicXML file, the staff scene's empty path, a song id looked up with the
// service), the attachment download and the wait for the technique samples,
// the song-record and favourite requests, and leaving.
#include "practice/TanvelPlayPracticeScene.h"

#include <cstdio>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/HostCallbacks.h"
#include "app/LoadingLayer2.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "app/ServiceSettings.h"
#include "app/TanvelAudioEngine.h"
#include "challenge/JsonMember.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "practice/PracticeScenePieces.h"
#include "music/TanvelStringsLayer.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

// The strings and the lane start on 16 strings from string 5; each run lays
// them out again for its segment.
constexpr int kStartStringCount = 16;
constexpr int kStartFirstString = 5;

constexpr const char* kFavoritePath = "/song/favorite";
constexpr const char* kUnfavoritePath = "/song/unfavorite";
constexpr const char* kXmlPrefix = "tanvel_";
constexpr const char* kXmlSuffix = ".xml";
constexpr int kSamplesLoadedAbove = 99;
constexpr const char* kSkillLoadingFormat = "请稍后，高级技法加载中 %d%%";

constexpr const char* kRequestFailedToast = "请求失败，请检查网络";
constexpr const char* kSongLoadFailedToast = "歌曲加载失败，请检查网络";
constexpr const char* kFavoriteFailedToast = "收藏失败，请检查网络...";
constexpr const char* kFavoriteOnToast = "收藏成功";
constexpr const char* kFavoriteOffToast = "已取消收藏";
constexpr const char* kSubscribeEvent = "SongsSubscribe";

PlatformUtils* host() { return PlatformUtils::getInstance(); }

// A key of the song record as text: a string as it is, an integer as its
// decimal text, anything else (or nothing) as "".
std::string recordText(const rapidjson::Value& song, const char* key) {
  const rapidjson::Value* value = challenge::findMember(song, key);
  if (!value) return "";
  if (value->IsString()) return std::string(value->GetString(), value->GetStringLength());
  if (value->IsInt64()) return std::to_string(value->GetInt64());
  if (value->IsUint64()) return std::to_string(value->GetUint64());
  return "";
}

}  // namespace

engine::Scene* TanvelPlayPracticeScene::createScene(CategorySong* song, const std::string& xmlPath, int from) {
  TanvelPlayPracticeScene* layer = create();
  if (!layer) return engine::Scene::createWith(nullptr);
  layer->from_ = from;
  layer->showLoading();
  if (song) {
    layer->initWithSong(song, xmlPath);
  } else {
    engine::log("TanvelPlayPracticeScene: no song to open");
    layer->failToOpen(kSongLoadFailedToast);
  }
  return engine::Scene::createWith(layer);
}

engine::Scene* TanvelPlayPracticeScene::createScene(int songId, int from) {
  TanvelPlayPracticeScene* layer = create();
  if (!layer) return engine::Scene::createWith(nullptr);
  layer->from_ = from;
  layer->showLoading();
  layer->initWithSongId(songId);
  return engine::Scene::createWith(layer);
}

TanvelPlayPracticeScene* TanvelPlayPracticeScene::create() {
  return engine::twoPhaseCreate(new TanvelPlayPracticeScene, [](TanvelPlayPracticeScene* layer) {
    return layer->init();
  });
}

TanvelPlayPracticeScene::~TanvelPlayPracticeScene() {
  engine::NotificationCentre::instance().removeAllObservers(this);
  // A scene freed without leaving (a failed push, a purged stack) must not be
  // called back by anything that still knows it.
  AttachmentEngine::getInstance()->removeDelegate(this);
  if (strings_ && strings_->getDelegate() == this) strings_->setDelegate(nullptr);
  PFHTTPRequest::retire(songRequest_);
  PFHTTPRequest::retire(songInitRequest_);
  PFHTTPRequest::retire(favoriteRequest_);
  if (song_) song_->release();
}

bool TanvelPlayPracticeScene::init() {
  if (!engine::Layer::init()) return false;
  touchHintOn_ = !engine::KeyValueStore::instance().getBool(kTipTouchErrorKey, false);

  strings_ = TanvelStringsLayer::create(kStartStringCount, kStartFirstString);
  if (!strings_) {
    engine::log("TanvelPlayPracticeScene: the strings could not be made");
    return false;
  }
  strings_->setDelegate(this);
  addChild(strings_, kStringsTag, kStringsTag);

  const engine::Size size = getContentSize();
  const float edge = host()->getEdgeTB();
  lane_ = TanvelMoveNotationLayer::create(size.width, size.height - 2 * edge, engine::Color4B(0, 0, 0, 0),
                                          kStartFirstString, kStartStringCount);
  if (!lane_) {
    engine::log("TanvelPlayPracticeScene: the lane could not be made");
    return false;
  }
  lane_->setDelegate(this);
  lane_->setPosition({0, edge});
  addChild(lane_, kLaneTag, kLaneTag);

  engine::NotificationCentre::instance().addObserver(this, &TanvelPlayPracticeScene::onShareSuccess,
                                                     HostCallbacks::kShareSuccess);

  pauseButton_ = addPracticePauseButton(
      this, kPauseMenuZ, [this](engine::Ref* sender) { onParagraphButton(sender); }, "TanvelPlayPracticeScene");
  return true;
}

void TanvelPlayPracticeScene::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: TanvelPlayPracticeScene enters");
  if (!hasEntered_) {
    hasEntered_ = true;
    // A failure while the scene was made: it leaves now that it is on top.
    if (leavePending_) onSongDetailBack();
    return;
  }
  // A practice scene opened over this one (through the staff scene) took the
  // player and let it go when it left.
  if (songRead_ && !leaving_) StavePlayer::getInstance()->setDelegate(this);
}

void TanvelPlayPracticeScene::onExit() {
  // A scene pushed over this one (another practice scene from the score view)
  // takes the share over, so one share makes one claim.
  engine::NotificationCentre::instance().removeObserver(this, HostCallbacks::kShareSuccess);
  engine::Layer::onExit();
}

void TanvelPlayPracticeScene::initWithSong(CategorySong* song, const std::string& xmlPath) {
  if (!song) return;
  song->retain();
  if (song_) song_->release();
  song_ = song;
  xmlPath_ = xmlPath;
  StavePlayer::getInstance()->setDelegate(this);
  songRead_ = true;

  // An empty path (the staff scene's) works on the song the reader holds.
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  const bool read = xmlPath_.empty() || parser->parseNotesFromMusicXML(xmlPath_, song_->version_code);
  noteCount_ = static_cast<int>(parser->notes.size());
  paragraphCount_ = static_cast<int>(parser->paragraphs.size());
  engine::log("TanvelPlayPracticeScene: \"%s\" from \"%s\": %d notes, %d segments, challenge %d, from %d",
              song_->name.c_str(), xmlPath_.c_str(), noteCount_, paragraphCount_, song_->challenge, from_);
  // Without notes every run would wait forever on an empty segment.
  if (!read || noteCount_ == 0 || paragraphCount_ == 0) {
    failToOpen(kSongLoadFailedToast);
    return;
  }

  if (!isChallengeSong()) {
    playMode_ = ModePlayPractice;
    showParagraphSelector();
    removeLoading();
  } else {
    playMode_ = ModePlayChallenge;
    StavePlayer::getInstance()->setPara(MusicXMLParser::kWholeSong);
    ChallengeManager* manager = ChallengeManager::getInstance();
    manager->turnOffAllTools();
    removeChildByTag(kSongPageTag, true);
    songPage_ = SongDetailLayer::createLayer(this, song_);
    if (songPage_) addChild(songPage_, kSongPageTag, kSongPageTag);
    showPlayControls(false);
    // The loading box stays until the challenge information is here.
    askChallengeInfo();
  }
  lane_->setPlayMode(static_cast<ModePlay>(playMode_));
  onUpdateSongInfo(nullptr);
}

void TanvelPlayPracticeScene::initWithSongId(int songId) {
  requestSongRecord(songInitRequest_, this, kTagSongInit, songId);
}

void TanvelPlayPracticeScene::showLoading() { showPracticeLoading(this, kLoadingTag); }

void TanvelPlayPracticeScene::removeLoading() { removeChildByTag(kLoadingTag, true); }

void TanvelPlayPracticeScene::getAttachmend(const std::string& audioId) {
  showLoading();
  attachmentName_ = kXmlPrefix + audioId + kXmlSuffix;
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(this);
  // An unsafe id fails here at once, and a cached file succeeds at once.
  attachments->getAttachment(audioId, attachmentName_);
}

void TanvelPlayPracticeScene::onAttachmentSuccess(const std::string& fileName) {
  // Another scene's download (a home's, still running below): this scene's
  // own file is still coming, and the delegate stays.
  if (fileName != attachmentName_ && fileName != AttachmentEngine::jpegFileName(attachmentName_)) {
    engine::log("TanvelPlayPracticeScene: %s is not %s; ignored", fileName.c_str(), attachmentName_.c_str());
    return;
  }
  AttachmentEngine::getInstance()->removeDelegate(this);
  xmlPath_ = fileName;
  schedule(&TanvelPlayPracticeScene::isSoundsTanvelSubsequentLoaded);
}

void TanvelPlayPracticeScene::onAttachmentFailed() {
  AttachmentEngine::getInstance()->removeDelegate(this);
  failToOpen(kSongLoadFailedToast);
}

void TanvelPlayPracticeScene::isSoundsTanvelSubsequentLoaded(float /*dt*/) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressAll();
  if (percent > kSamplesLoadedAbove) {
    unschedule(&TanvelPlayPracticeScene::isSoundsTanvelSubsequentLoaded);
    removeLoading();
    initWithSong(song_, xmlPath_);
    return;
  }
  if (auto* box = dynamic_cast<LoadingLayer2*>(getChildByTag(kLoadingTag))) {
    char text[96];
    std::snprintf(text, sizeof text, kSkillLoadingFormat, percent);
    box->updateContent(text);
  }
}

void TanvelPlayPracticeScene::onUpdateSongInfo(engine::Ref* /*object*/) {
  if (host()->getUserId() < 1 || !song_) return;
  lane_->updatePortrait();
  requestSongRecord(songRequest_, this, kTagSong, songIdNumber());
}

void TanvelPlayPracticeScene::refreshDialog() {
  if (playMode_ == ModePlayChallenge) {
    // Only on the song page: during a paid run a failed look-up would leave
    // the scene in the middle of it.
    if (!isSongPageVisible()) return;
    askChallengeInfo();
    return;
  }
  removeLoading();
  if (isPracticeResultVisible()) {
    practiceResult_->onTipsScorePracticeConfirm(nullptr);
  } else if (selector_) {
    showParagraphSelector();
  }
}

void TanvelPlayPracticeScene::showParagraphSelector() {
  removeChildByTag(kSelectorTag, true);
  selector_ = SelectorPracticeParagraph::createLayer(this, song_ ? song_->name : "", paragraphCount_,
                                                     song_ ? song_->video_link : "", song_ ? song_->idSong : "");
  if (selector_) addChild(selector_, kSelectorTag, kSelectorTag);
  showPlayControls(false);
}

void TanvelPlayPracticeScene::onSongDetailSubscribe(bool on) {
  const int userId = host()->getUserId();
  if (userId < 1) {
    host()->transToLogin();
    return;
  }
  if (!song_) return;
  rapidjson::StringBuffer body;
  rapidjson::Writer<rapidjson::StringBuffer> writer(body);
  writer.StartObject();
  writer.Key("userId");
  writer.Int(userId);
  writer.Key("songId");
  writer.Int(songIdNumber());
  writer.EndObject();
  const std::string url = ServiceSettings::baseAddress() + (on ? kFavoritePath : kUnfavoritePath);
  if (on) host()->onUmengEvent(kSubscribeEvent, song_->idSong + "." + song_->name);
  // The answer to a toggle taken back is dropped with its request.
  PFHTTPRequest::retire(favoriteRequest_);
  favoriteRequest_ = new PFHTTPRequest(this, "");
  favoriteRequest_->startPostRequest(url, body.GetString());
}

void TanvelPlayPracticeScene::pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                                                   const std::string& url) {
  const std::string tag = request ? request->getTag() : "";
  if (tag == kTagSong) {
    onSongRefreshAnswer(document);
  } else if (tag == kTagSongInit) {
    // An answer the host flags is not the one to act on; the next one is.
    if (request->answerFlag) return;
    onSongRecordAnswer(document);
  } else if (favoriteRequest_ && favoriteRequest_->getUrl() == url) {
    onFavoriteAnswer(document, url);
  }
}

void TanvelPlayPracticeScene::pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& /*url*/) {
  const std::string tag = request ? request->getTag() : "";
  if (tag == kTagSong) {
    removeLoading();
    host()->showToast(kRequestFailedToast);
  } else if (tag == kTagSongInit) {
    failToOpen(kRequestFailedToast);
  }
  // A favourite change that fails in transport shows nothing.
}

void TanvelPlayPracticeScene::onSongRecordAnswer(const rapidjson::Document& document) {
  // An answer that is not an object fails like a lost one: ignored, it would
  // leave the scene under its loading box, which takes every touch, for good.
  const rapidjson::Value* record = challenge::findMember(document, "song");
  if (!challenge::isCleanZeroErrorCode(document) || !record || !record->IsObject()) {
    failToOpen(kRequestFailedToast);
    return;
  }
  const rapidjson::Value& s = *record;
  auto* song = new CategorySong(recordText(s, "name"), recordText(s, "digital_audio"), recordText(s, "video_link"),
                                recordText(s, "segment"), recordText(s, "pu_id"), recordText(s, "id"), "0",
                                engine::leadingInt(recordText(s, "favorite")),
                                engine::leadingInt(recordText(s, "version_code")), 1,
                                engine::leadingInt(recordText(s, "difficulty")));
  if (song_) song_->release();
  song_ = song;  // the one reference, the scene's
  getAttachmend(song_->digital_audio);
}

void TanvelPlayPracticeScene::onSongRefreshAnswer(const rapidjson::Document& document) {
  if (!document.IsObject()) return;
  const rapidjson::Value& record = challenge::objectMember(document, "song");
  int favorite = 0;
  if (challenge::isCleanZeroErrorCode(document) && song_ && readSongFavorite(record, favorite)) {
    song_->favorite = favorite;
    if (songPage_) songPage_->handleSubscribe(favorite > 0);
  }
  refreshDialog();
}

void TanvelPlayPracticeScene::onFavoriteAnswer(const rapidjson::Document& document, const std::string& url) {
  if (!document.IsObject()) return;
  if (!challenge::isCleanZeroErrorCode(document)) {
    host()->showToast(kFavoriteFailedToast);
    return;
  }
  const bool on = url == ServiceSettings::baseAddress() + kFavoritePath;
  if (song_) song_->favorite = on ? 1 : 0;
  if (songPage_) songPage_->handleSubscribe(on);
  host()->postFavor(getJsonMemberValue(document, "song_id").asInt(), on ? 1 : 0);
  host()->showToast(on ? kFavoriteOnToast : kFavoriteOffToast);
}

void TanvelPlayPracticeScene::failToOpen(const char* toast) {
  removeLoading();
  host()->showToast(toast);
  onSongDetailBack();
}

void TanvelPlayPracticeScene::onSongDetailBack() {
  if (leaving_) return;
  if (!hasEntered_) {
    leavePending_ = true;
    return;
  }
  if (!isSceneOnTop(this)) {
    engine::log("TanvelPlayPracticeScene: covered by another scene; the leave is dropped");
    return;
  }
  leaving_ = true;

  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->clearDelegateReward(this);
  manager->clearDelegate(this);
  StavePlayer* player = StavePlayer::getInstance();
  if (player->getDelegate() == this) {
    // A run left half-way must not go on ticking into the next scene's player.
    player->pause();
    player->removeDelegate(this);
  }
  AttachmentEngine::getInstance()->removeDelegate(this);
  if (isScheduled(&TanvelPlayPracticeScene::isSoundsTanvelSubsequentLoaded)) {
    unschedule(&TanvelPlayPracticeScene::isSoundsTanvelSubsequentLoaded);
  }
  if (strings_) {
    TanvelStringsLayer::stopAllStrAudio();
    strings_->setDelegate(nullptr);
  }
  if (lane_) {
    lane_->clearAllNotes();
    lane_->setDelegate(nullptr);
  }
  PFHTTPRequest::retire(songRequest_);
  PFHTTPRequest::retire(songInitRequest_);
  PFHTTPRequest::retire(favoriteRequest_);

  popPracticeScene(this, from_);
}

void TanvelPlayPracticeScene::showPlayControls(bool shown) {
  if (lane_) lane_->setVisible(shown);
  if (pauseButton_) pauseButton_->setVisible(shown);
  // Off the lane (the song page, the selector): a reward held for the run shows.
  if (!shown) showTaskRewards(nullptr, nullptr);
}

bool TanvelPlayPracticeScene::isChallengeSong() const { return song_ && song_->challenge > 0; }

int TanvelPlayPracticeScene::songIdNumber() const { return song_ ? engine::leadingInt(song_->idSong) : 0; }
