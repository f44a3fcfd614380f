#pragma once

#include "app/PFHTTPRequestDelegate.h"
#include "engine/scene/Layer.h"

class CategorySong;
namespace engine {
class Scene;
}

// The score view as far as the homes need it today: it keeps its own copy of
// the song it is given and leaves on the back key, telling the host. The
// staff pages, the demonstration and the song requests come with the score
// view's own build; it sends no request yet, so its answers do nothing.
class TanvelStaffScene : public engine::Layer, public PFHTTPRequestDelegate {
 public:
  static constexpr const char* kSegmentDefault = "segment";

  // A new scene whose one child is the score-view layer; the caller's song is
  // copied, not kept.
  static engine::Scene* createScene(CategorySong* song);
  static TanvelStaffScene* create();
  ~TanvelStaffScene() override;

  bool init() override;
  void initWithSong(CategorySong* song);
  // Leaves once: pops the scene and tells the host.
  void onExitConfirm();

  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;

  CategorySong* getSong() const { return song_; }

 private:
  TanvelStaffScene() = default;

  CategorySong* song_ = nullptr;  // owned copy
  bool leaving_ = false;
};
