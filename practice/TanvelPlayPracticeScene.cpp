#include "practice/TanvelPlayPracticeScene.h"

#include <cstdio>

#include "app/PlatformUtils.h"
#include "app/HostCallbacks.h"
#include "app/PushedScene.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCentre.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"

engine::Scene* TanvelPlayPracticeScene::createScene(CategorySong* song, const std::string& xmlPath, int from) {
  return engine::Scene::createWith(create(song, xmlPath, from));
}

TanvelPlayPracticeScene* TanvelPlayPracticeScene::create(CategorySong* song, const std::string& xmlPath, int from) {
  return engine::twoPhaseCreate(new TanvelPlayPracticeScene, [&](TanvelPlayPracticeScene* layer) {
    return layer->initWithSong(song, xmlPath, from);
  });
}

TanvelPlayPracticeScene::~TanvelPlayPracticeScene() {
  engine::NotificationCentre::instance().removeAllObservers(this);
  if (song_) song_->release();
}

bool TanvelPlayPracticeScene::initWithSong(CategorySong* song, const std::string& xmlPath, int from) {
  if (!engine::Layer::init()) return false;
  if (!song) {
    engine::log("TanvelPlayPracticeScene: no song");
    return false;
  }
  song->retain();
  song_ = song;
  xmlPath_ = xmlPath;
  from_ = from;
  if (MusicXMLParser::getInstance()->parseNotesFromMusicXML(xmlPath_, song_->version_code)) {
    noteCount_ = static_cast<int>(MusicXMLParser::getInstance()->notes.size());
  }
  engine::log("TanvelPlayPracticeScene: \"%s\" from %s, %d notes, challenge %d, from %d", song_->name.c_str(),
              xmlPath_.c_str(), noteCount_, song_->challenge, from_);
  listenForBackKey(this, [this] { onSongDetailBack(); });
  engine::NotificationCentre::instance().addObserver(this, &TanvelPlayPracticeScene::onShareSuccess,
                                                     HostCallbacks::kShareSuccess);
  return true;
}

void TanvelPlayPracticeScene::onExit() {
  engine::NotificationCentre::instance().removeObserver(this, HostCallbacks::kShareSuccess);
  engine::Layer::onExit();
}

void TanvelPlayPracticeScene::onSongDetailBack() {
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  ChallengeManager::getInstance()->clearDelegateReward(this);
  // The challenge home and the staff scene below tell the host themselves.
  if (from_ == kFromCourse) {
    PlatformUtils::getInstance()->onBoutiqueCourseEnd();
  } else if (from_ != kFromChallenge && from_ != kFromStaff) {
    PlatformUtils::getInstance()->onSongLibPlayEnd();
  }
}

void TanvelPlayPracticeScene::onShareSuccess(engine::Ref*) {
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->setDelegateReward(this);
  manager->postSongChallengeReward(kShareReward);
}

void TanvelPlayPracticeScene::postChallengeRewardSuc(int rewardTicket) {
  char reward[64];
  std::snprintf(reward, sizeof reward, ChallengeTaskRewardPopLayer::kShareRewardFormat, rewardTicket);
  engine::RefArray* tasks = engine::RefArray::create();
  tasks->pushBack(engine::RefString::create(ChallengeTaskRewardPopLayer::kShareTask));
  engine::RefArray* rewards = engine::RefArray::create();
  rewards->pushBack(engine::RefString::create(reward));
  removeChildByTag(ChallengeTaskRewardPopLayer::kTag, true);
  if (ChallengeTaskRewardPopLayer* dialog = ChallengeTaskRewardPopLayer::createLayer(tasks, rewards)) {
    addChild(dialog, ChallengeTaskRewardPopLayer::kTag, ChallengeTaskRewardPopLayer::kTag);
  }
}
