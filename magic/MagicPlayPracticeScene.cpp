#include "magic/MagicPlayPracticeScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "music/CategorySong.h"

engine::Scene* MagicPlayPracticeScene::createScene(CategorySong* song, const std::string& xmlPath, int from) {
  return engine::Scene::createWith(create(song, xmlPath, from));
}

MagicPlayPracticeScene* MagicPlayPracticeScene::create(CategorySong* song, const std::string& xmlPath, int from) {
  return engine::twoPhaseCreate(new MagicPlayPracticeScene,
                                [&](MagicPlayPracticeScene* layer) { return layer->initWithSong(song, xmlPath, from); });
}

MagicPlayPracticeScene::~MagicPlayPracticeScene() { engine::releaseHeld(song_); }

bool MagicPlayPracticeScene::initWithSong(CategorySong* song, const std::string& xmlPath, int from) {
  if (!engine::Layer::init()) return false;
  if (!song) {
    engine::log("MagicPlayPracticeScene: no song");
    return false;
  }
  song->retain();
  song_ = song;
  xmlPath_ = xmlPath;
  from_ = from;
  engine::log("MagicPlayPracticeScene: \"%s\" from %s, from %d", song_->name.c_str(), xmlPath_.c_str(), from_);
  listenForBackKey(this, [this] { onSongDetailBack(); });
  return true;
}

void MagicPlayPracticeScene::onSongDetailBack() {
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  // The magic staff scene below tells the host itself.
  if (from_ == kFromCourse) {
    PlatformUtils::getInstance()->onBoutiqueCourseEnd();
  } else if (from_ != kFromStaff) {
    PlatformUtils::getInstance()->onSongLibPlayEnd();
  }
}
