#pragma once

#include <sys/types.h>

#include <string>

#include "app/PFHTTPRequestDelegate.h"
#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

class DataSongInfoTemp;
class PFHTTPRequest;
namespace engine {
class RefArray;
class Touch;
}  // namespace engine

// The owner of the challenge song list.
class ChallengeSongListLayerDeleagte {
 public:
  // The list is closing (close button, back key or a failed answer).
  virtual void onChallengeSongListClose() = 0;
  // The user touched this song's row; the list stays open.
  virtual void onChallengeSongListSelected(DataSongInfoTemp* song) = 0;

 protected:
  ~ChallengeSongListLayerDeleagte() = default;
};

// The full-screen list of the period's challenge songs: one row per song
// with its difficulty tag, its name and its top three players. It asks the
// service once per opening, swallows every touch its controls do not take and
// closes on the back key.
class ChallengeSongListLayer : public engine::Layer,
                               public engine::TableViewDataSource,
                               public engine::TableViewDelegate,
                               public PFHTTPRequestDelegate {
 public:
  static constexpr const char* kRequestTag = "TAG_SONGS";
  static constexpr const char* kFailureToast = "数据请求失败，请检查网络...";
  static constexpr float kRowHeight = 84;

  static ChallengeSongListLayer* createLayer(ChallengeSongListLayerDeleagte* delegate);
  ~ChallengeSongListLayer() override;

  virtual void onClose(engine::Ref* sender);
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;
  virtual void initBaseUI();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // The name's width in a row of width w with n top players.
  static int nameWidth(float rowWidth, long players);
  // The difficulty tag's picture, also on the song page: difficulties 1 to 3
  // have their own tag, 4 and 5 share the hardest, anything else shows the middle one.
  static std::string difficultyPicture(int difficulty);

  engine::RefArray* getSongs() const { return songs; }
  engine::TableView* getSongTable() const { return songTable; }
  PFHTTPRequest* getRequest() const { return request; }

 private:
  ChallengeSongListLayer() = default;
  bool isOwnAnswer(const std::string& url) const;

  ChallengeSongListLayerDeleagte* delegate = nullptr;
  engine::Size visibleSize;
  engine::TableView* songTable = nullptr;
  engine::RefArray* songs = nullptr;  // of DataSongInfoTemp; owned
  PFHTTPRequest* request = nullptr;   // owned
  bool closing_ = false;
};
