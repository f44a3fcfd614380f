#include "magic/MagicStaffScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Scene.h"
#include "music/CategorySong.h"

engine::Scene* MagicStaffScene::createScene(CategorySong* song) {
  engine::Scene* scene = engine::Scene::create();
  MagicStaffScene* layer = create();
  if (!layer) return scene;
  scene->addChild(layer);
  layer->initWithSong(song);
  return scene;
}

MagicStaffScene* MagicStaffScene::create() {
  return engine::twoPhaseCreate(new MagicStaffScene, [](MagicStaffScene* layer) { return layer->init(); });
}

MagicStaffScene::~MagicStaffScene() { engine::releaseHeld(song_); }

bool MagicStaffScene::init() {
  if (!engine::Layer::init()) return false;
  listenForBackKey(this, [this] { onExitConfirm(); });
  return true;
}

void MagicStaffScene::initWithSong(CategorySong* song) {
  if (!song) {
    engine::log("MagicStaffScene: no song");
    return;
  }
  engine::releaseHeld(song_);
  song_ = new CategorySong(song->name, song->digital_audio, song->video_link, song->segment, song->pu_id,
                           song->idSong, song->boutiqueCourseId, song->favorite, song->version_code,
                           song->challenge, song->difficulty);
  engine::log("MagicStaffScene: \"%s\", staff pages %s", song_->name.c_str(), song_->pu_id.c_str());
}

void MagicStaffScene::onExitConfirm() {
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  PlatformUtils& host = *PlatformUtils::getInstance();
  if (song_ && engine::leadingInt(song_->boutiqueCourseId) >= 1) {
    host.onBoutiqueCourseEnd();
  } else {
    host.onSongLibPlayEnd();
  }
}
