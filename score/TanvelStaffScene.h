#pragma once

#include <array>
#include <string>

#include "app/PFHTTPRequestDelegate.h"
#include "engine/base/RefVector.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "score/ExitDialog.h"
#include "score/MusicPlayDelegate.h"
#include "score/StaffKey.h"
#include "score/StaffTipsLayer.h"
#include "score/StaffViewLayer.h"

class CategorySong;
class PFHTTPRequest;
class SongBook;
namespace engine {
class MenuItemImage;
class Scene;
}  // namespace engine

// The score view of one song: a wooden 21-string instrument above, on which
// the whole song plays by itself, the staff page pane below, and a bar of six
// buttons. It reads no file: it shows the notes of the song the MusicXML
// reader read last. Every entry (also the return from a practice scene pushed
// over it) builds the screen anew and starts the demonstration from the top.
class TanvelStaffScene : public engine::Layer,
                         public ExitDialogDelegate,
                         public StaffTipsLayerDelegate,
                         public PFHTTPRequestDelegate,
                         public StaffViewLayerDelegate {
 public:
  static constexpr const char* kSegmentDefault = "segment";
  static constexpr int kInstrumentTag = 0;
  static constexpr int kBarTag = 10002;
  static constexpr int kMenuTag = 10003;
  static constexpr int kBridgeTag = 10;       // + string
  static constexpr int kLeftHalfTag = 101;    // + string
  static constexpr int kRightHalfTag = 131;   // + string
  static constexpr int kPressMarkerTag = 301;  // + string
  static constexpr int kLabelZ = 2000;
  static constexpr int kWobbleTag = 0;
  static constexpr float kTick = 0.016f;
  // Notes whose starts lie closer than this sound as one group.
  static constexpr float kGroupWindow = 0.025f;
  static constexpr const char* kSongTag = "TAG_SONG";
  static constexpr const char* kNothingMoreToast = "没有了";
  static constexpr const char* kOpenFailedToast = "歌曲打开失败，请稍后再试";
  static constexpr const char* kFavoriteFailedToast = "收藏失败，请检查网络...";
  static constexpr const char* kFavoriteOnToast = "收藏成功";
  static constexpr const char* kFavoriteOffToast = "已取消收藏";
  static constexpr const char* kFingerShake = "Finger shake";
  static constexpr const char* kSlideUp = "Slide Up";
  static constexpr const char* kSlideDown = "Slide Down";

  // A new scene whose one child is the score-view layer; the caller's song is
  // copied, not kept.
  static engine::Scene* createScene(CategorySong* song);
  static TanvelStaffScene* create();
  ~TanvelStaffScene() override;

  bool init() override;
  void initWithSong(CategorySong* song);
  void onEnter() override;
  void onExit() override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // StaffViewLayerDelegate
  void onStaffViewBtn(int tag) override;
  // ExitDialogDelegate
  void onCloseDialog() override;
  void onRestart() override;
  void onSegment(int segment) override;
  // Leaves once: pops the scene and tells the host.
  void onExitConfirm() override;
  // StaffTipsLayerDelegate
  void onCloseStaffTips() override;
  // PFHTTPRequestDelegate
  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;

  // The bar.
  void finishTouched();
  void onRestartButton();
  void onPlayButton();
  void onPreNoteButton();
  void onNextNoteButton();
  void onSlideButton();

  // The demonstration.
  void onTimer(float dt);
  void pitchTick(float dt);
  virtual void notesAutoPlay(const engine::RefVector<SongBook>& group);
  virtual void playSoundOfXian(SongBook* note);
  void yinjieAction(int index, int midi);
  // Every string back to its rest state.
  virtual void resetTips();
  void setXianWithTag(int tag, bool on);
  void changeSoundXishu();
  void yinjieWithSound();
  void endTeaching();

  CategorySong* getSong() const { return song_; }
  const engine::RefVector<SongBook>& getNotes() const { return notes_; }
  StaffViewLayer* getStaffView() const { return staffView_; }
  engine::MenuItemImage* getPlayButton() const { return playButton_; }
  engine::Node* getInstrument() const { return getChildByTag(kInstrumentTag); }
  int getNoteIndex() const { return noteIndex_; }
  float getPlayTime() const { return playTime_; }
  bool isPlaying() const { return isPlaying_; }
  bool isStarted() const { return isStarted_; }
  bool isStringPressed(int s) const { return isString(s) && stringPressed_[static_cast<size_t>(s)]; }
  bool isStringShaking(int s) const { return isString(s) && stringShaking_[static_cast<size_t>(s)]; }
  float getStringPitchRatio(int s) const { return isString(s) ? stringPitchRatio_[static_cast<size_t>(s)] : 0; }
  static int getStringPitchIndex(int s) { return isString(s) ? stringPitchIndex_[static_cast<size_t>(s)] : 0; }
  const std::string& getNoteLabelName(int entry) const;
  // The string tables after the window's adjustment.
  static float bridgeX(int s);
  static float stringY(int s);
  // Tests only: the string tables and the open-string entries as at process start.
  static void resetTablesForTests();

 protected:
  // The magic score view shares everything but its screen, what a struck
  // group shows and the practice scene it opens: those are the hooks below.
  TanvelStaffScene() = default;
  static bool isString(int s) { return s >= 0 && s < kStaffStringCount; }
  // Entry i of the semitone ratio table, clamped to the table.
  static float ratioAt(int entry);

  // The screen, replacing what an earlier entry built.
  virtual void buildScreen();
  // The practice scene the pane's practice button pushes.
  virtual engine::Scene* makePracticeScene();
  // The class name the log's entry line gives.
  virtual const char* logName() const { return "TanvelStaffScene"; }
  // The voice of a struck note, `offset` semitones above its open string.
  void soundNote(SongBook* note, int offset);
  void changeUI();
  void addTanvel();
  void initMenu();
  void startDemonstration();
  // The service.
  void getStaff();
  void updateSongRecord();
  void songRecordSettled();
  void onFavoriteToggle();
  void showFavoriteToggle();
  bool favoriteToggleHidden() const;
  void leave();
  // The demonstration's helpers.
  void restState(int s);
  void stopShaking();
  void setPlayPicture(const char* picture);
  // Schedules the demonstration clock unless the guide or an unanswered exit
  // dialog lies over the screen; its close then starts the clock.
  void runClock(float interval);
  bool clockHeld() const;
  // Unschedules a clock that runs (the scheduler logs every other unschedule).
  void stopClock(void (TanvelStaffScene::*clock)(float)) {
    if (isScheduled(clock)) unschedule(clock);
  }
  // The note at `index` and each note after (or before, backwards) that
  // starts within the group window; rests are passed over. Returns the
  // index past the group (or of its first note, backwards).
  int collectGroup(int index, bool backwards, engine::RefVector<SongBook>& group) const;
  void bendAction(engine::Node* half, int s);
  void finishedActiong(engine::Node* half, int s);
  engine::Node* stringPiece(int tag) const;
  int songFifths() const;

  CategorySong* song_ = nullptr;  // owned copy
  engine::RefVector<SongBook> notes_;
  StaffViewLayer* staffView_ = nullptr;  // a child
  engine::MenuItemImage* playButton_ = nullptr;
  PFHTTPRequest* staffRequest_ = nullptr;  // owned
  PFHTTPRequest* songRequest_ = nullptr;
  PFHTTPRequest* favoriteRequest_ = nullptr;
  int noteIndex_ = 0;
  float playTime_ = 0;
  float shakeTime_ = 0;
  bool isPlaying_ = false;
  bool isStarted_ = false;
  bool leaving_ = false;
  bool guideShown_ = false;

  static std::array<int, kStaffStringCount> stringPitchIndex_;  // kept from scene to scene
  std::array<float, kStaffStringCount> stringPitchRatio_{};
  std::array<bool, kStaffStringCount> stringPressed_{};
  std::array<bool, kStaffStringCount> stringShaking_{};
  std::array<float, kStaffStringCount> shakeEndTime_{};
  std::array<bool, kStaffStringCount> stringSlideUp_{};
  std::array<bool, kStaffStringCount> stringSlideDown_{};
  std::array<std::string, kStaffLabelCount> noteLabelNames_;
  int labelIndexOffset_ = -38;
};
