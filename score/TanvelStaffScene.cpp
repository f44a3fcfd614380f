#include "score/TanvelStaffScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Scene.h"
#include "music/CategorySong.h"

engine::Scene* TanvelStaffScene::createScene(CategorySong* song) {
  engine::Scene* scene = engine::Scene::create();
  TanvelStaffScene* layer = create();
  if (!layer) return scene;
  scene->addChild(layer);
  layer->initWithSong(song);
  return scene;
}

TanvelStaffScene* TanvelStaffScene::create() {
  return engine::twoPhaseCreate(new TanvelStaffScene, [](TanvelStaffScene* layer) { return layer->init(); });
}

TanvelStaffScene::~TanvelStaffScene() {
  if (song_) song_->release();
}

bool TanvelStaffScene::init() {
  if (!engine::Layer::init()) return false;
  listenForBackKey(this, [this] { onExitConfirm(); });
  return true;
}

void TanvelStaffScene::initWithSong(CategorySong* song) {
  if (!song) {
    engine::log("TanvelStaffScene: no song");
    return;
  }
  if (song_) song_->release();
  song_ = new CategorySong(song->name, song->digital_audio, song->video_link, song->segment, song->pu_id,
                           song->idSong, song->boutiqueCourseId, song->favorite, song->version_code,
                           song->challenge, song->difficulty);
  engine::log("TanvelStaffScene: \"%s\", staff pages %s, song %s, course %s", song_->name.c_str(),
              song_->pu_id.c_str(), song_->idSong.c_str(), song_->boutiqueCourseId.c_str());
}

void TanvelStaffScene::onExitConfirm() {
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  PlatformUtils& host = *PlatformUtils::getInstance();
  host.cancelSimpleRecommendPW();
  // Under the host's segment default the score view is only reached from the
  // practice scene, which gives the end notice itself.
  if (host.getSongConfDefault() == kSegmentDefault) return;
  if (song_ && engine::leadingInt(song_->boutiqueCourseId) >= 1) {
    host.onBoutiqueCourseEnd();
  } else {
    host.onSongLibPlayEnd();
  }
}

void TanvelStaffScene::pfRequestDidFinished(PFHTTPRequestImpl*, const rapidjson::Document&, const std::string&) {}
void TanvelStaffScene::pfRequestDidFailed(PFHTTPRequestImpl*, const std::string&) {}
