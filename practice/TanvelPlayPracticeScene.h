#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/PFHTTPRequestDelegate.h"
#include "challenge/ChallengeCountDownLayer.h"
#include "challenge/ChallengeManager.h"
#include "engine/scene/Layer.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayerDelegate.h"
#include "practice/PracticeScenePieces.h"
#include "practice/SongDetailLayer.h"
#include "practice/SelectorPracticeParagraph.h"
#include "practice/TanvelMoveNotationLayerDelegate.h"
#include "practice/TipsChallengeFail.h"
#include "practice/TipsPause.h"
#include "practice/TipsScoreChallenge.h"
#include "practice/TipsScorePractice.h"
#include "practice/TipsTouchError.h"

class CategorySong;
class PFHTTPRequest;
class TanvelMoveNotationLayer;
class TanvelStringsLayer;
namespace engine {
class MenuItemImage;
class Scene;
}  // namespace engine

// The screen on which a song is played along with the moving notation lane:
// segment-by-segment practice, or a ranked challenge run of the whole song.
// The scene reads the song through the MusicXML reader (from a path its
// opener gives, or from the attachment named by the song record it looks up
// by id), shows the segment selector (or, for a challenge song, the song
// page), runs the player, the strings and the lane in step, and pops itself
// when the user leaves, telling the host by where it was opened from.
//
// The class is spread over three sources: the frame (creation, the song, the
// service's song-record and favourite requests, leaving) here, the practice
// run in TanvelPlayPracticeSceneRun.cpp, and the challenge run in
// TanvelPlayPracticeSceneChallenge.cpp.
class TanvelPlayPracticeScene : public engine::Layer,
                                public StavePlayerDelegate,
                                public TanvelMoveNotationLayerDelegate,
                                public TanvelStringsLayerDelegate,
                                public SelectorPracticeParagraphDeleagte,
                                public ChallengeRewardDelegate,
                                public TipsTouchErrorDeleagte,
                                public PFHTTPRequestDelegate,
                                public TipsScoreChallengeDeleagte,
                                public TipsChallengeFailDeleagte,
                                public ChallengeManagerDelegate,
                                public SongDetailLayerDeleagte,
                                public TipsPauseDeleagte,
                                public TipsScorePracticeDeleagte,
                                public ChallengeCountDownLayerDelegate,
                                public AttachmentEngineDelegate {
 public:
  // Where the scene was opened from: it decides the host's end notice. Any
  // other value is treated like kFromSongLib.
  static constexpr int kFromSongLib = PracticeOpener::kSongLib;
  static constexpr int kFromCourse = PracticeOpener::kCourse;
  static constexpr int kFromChallenge = PracticeOpener::kChallenge;
  static constexpr int kFromStaff = PracticeOpener::kStaff;

  // Child tags; each child's z-order is its tag unless said otherwise.
  static constexpr int kStringsTag = 10;
  static constexpr int kLaneTag = 20;
  static constexpr int kPauseMenuZ = 100;  // the pause button's menu has no tag
  static constexpr int kSongPageTag = 301;
  static constexpr int kPracticeResultTag = 302;
  static constexpr int kPauseTag = 303;
  static constexpr int kSelectorTag = 304;
  static constexpr int kTouchHintTag = 3000;
  static constexpr int kChallengeResultTag = 3011;
  static constexpr int kTaskRewardTag = 3018;
  static constexpr int kResultRankTag = 3021;
  static constexpr int kLoadingTag = 5000;

  // Request tags of the song record: the look-up by id and the refresh.
  static constexpr const char* kTagSongInit = "TAG_SONG_INIT";
  static constexpr const char* kTagSong = "TAG_SONG";
  // The reward the service gives for a share.
  static constexpr const char* kShareReward = "SHARE";

  // Stored settings read and written here.
  static constexpr const char* kTipTouchErrorKey = "tipTouchError";
  static constexpr const char* kRightHandTipKey = "rightHandTip";

  // A new scene whose one child is the play layer, for a song and its
  // MusicXML file (an empty path: the song the reader holds). The layer
  // retains the song; the caller releases its own reference after the push.
  static engine::Scene* createScene(CategorySong* song, const std::string& xmlPath, int from);
  // A new scene for a song known by its id only: the song record is asked
  // of the service first.
  static engine::Scene* createScene(int songId, int from);
  static TanvelPlayPracticeScene* create();
  ~TanvelPlayPracticeScene() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;

  // --- The frame (TanvelPlayPracticeScene.cpp) ---
  void initWithSong(CategorySong* song, const std::string& xmlPath);
  void initWithSongId(int songId);
  void showLoading();
  void getAttachmend(const std::string& audioId);
  void isSoundsTanvelSubsequentLoaded(float dt);
  void onUpdateSongInfo(engine::Ref* object);
  void refreshDialog();
  void showParagraphSelector();
  // Leaves once: lets go of every service, pops the scene and sends the
  // host's end notice by from. Asked before the scene has first entered, it
  // leaves on that entry; asked while another scene covers it, it is dropped.
  void onSongDetailBack() override;
  void onSongDetailSubscribe(bool on) override;

  void onAttachmentSuccess(const std::string& fileName) override;
  void onAttachmentFailed() override;
  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;

  // --- The practice run (TanvelPlayPracticeSceneRun.cpp) ---
  void startPractice();
  void onParagraphButton(engine::Ref* sender);

  // The strings.
  void onTapLeftArea() override;
  float tapStr(int string) override;
  float stringShakeStart(int string) override;
  bool stringShakeEnd(int string) override;

  // The lane.
  void changeOnStr(SongBook* note) override;

  // The player.
  void onTimeUpdate(float dt) override;
  void onProgressUpdate(float fraction) override;
  void onNoteResult(SongBook* note, int string, TapType type) override;
  void onPlayEnd(ModePlay mode) override;
  void onPracticePause(float time) override;
  void onPracticePlay(float time) override;
  void playNote(SongBook* note, bool flag) override;
  void hintOn(SongBook* note) override;
  void hintOff(SongBook* note) override;

  // The segment selector.
  void onParagraphSelected(int index) override;
  void onParagraphBack() override;
  void onParagraphExit() override;
  void onParagraphVideo() override;
  void onParagraphStave() override;

  // The practice result card.
  void onTipsScorePracticeRestart() override;
  void onTipsScorePracticeConfirm() override;
  void onTipsScorePracticeShare() override;
  void onTipsScorePracticeExit() override;

  // The touch-area hint.
  void onTipsTouchErrorUp() override;
  void onTipsTouchErrorDown() override;

  // The countdowns.
  void onCountDownOver(int tag) override;

  // The pause dialog.
  void onTipsPauseExit() override;
  void onTipsPauseRestart() override;
  void onTipsPauseResume() override;

  // --- The challenge run (TanvelPlayPracticeSceneChallenge.cpp) ---
  void onShareSuccess(engine::Ref* object);
  void postChallengeRewardSuc(int rewardTicket) override;

  // The lane's challenge events.
  void challengeEnd(long score) override;
  void onShieldPropAct() override;
  void onShieldPropActEnd() override;

  void getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank, engine::RefArray* aroundRank) override;
  void getChallengeInfoFailed() override;
  void startChallengeSuc() override;
  void startChallengeFailed() override;
  void finishChallengeSuc(int curRank, bool newRecord, int improveRank, engine::RefArray* rank,
                          engine::RefArray* tasks, engine::RefArray* rewards) override;
  void finishChallengeFailed() override;
  void failChallengeSuc(RankChallengeBook* closeToRank, int improveRank, bool newRecord, engine::RefArray* tasks,
                        engine::RefArray* rewards) override;
  void failChallengeFailed() override;
  void resurgenceChallengeSuc() override;
  void resurgenceChallengeFailed() override;

  // The result cards.
  void onTipsScoreChallengeRestart() override;
  void onTipsScoreChallengeShare(int stars, int rank, int improveRank) override;
  void onTipsScoreChallengeConfirm() override;
  void onTipsChallengeFailClose() override;
  void onTipsChallengeFailRevival() override;
  void onTipsChallengeFailExit() override;
  void showChallengeSucPop(bool newRecord, int improveRank, int rank);
  void showChallengeFailPop(RankChallengeBook* closeToRank);

  // The song page's own buttons.
  void onSongDetailStartChallenge() override;
  void onSongDetailExercise() override;

  // Back on the song page after a run, a result or the selector's exit.
  void returnToSongPage();
  // The end of a challenge run (the strings are silenced already).
  void onChallengePlayEnd();
  // An enter request is on its way: every other start waits for its answer.
  bool isStartPending() const { return startPending_; }

  // Read-outs.
  CategorySong* getSong() const { return song_; }
  const std::string& getXmlPath() const { return xmlPath_; }
  int getFrom() const { return from_; }
  int getPlayMode() const { return playMode_; }
  int getCurParagraph() const { return curParagraph_; }
  int getParagraphCount() const { return paragraphCount_; }
  bool isTouchHintOn() const { return touchHintOn_; }
  // Notes the reader holds after the scene's read.
  int getNoteCount() const { return noteCount_; }
  TanvelStringsLayer* getStrings() const { return strings_; }
  TanvelMoveNotationLayer* getLane() const { return lane_; }
  engine::MenuItemImage* getPauseButton() const { return pauseButton_; }
  const std::string& getAttachmentName() const { return attachmentName_; }
  SongDetailLayer* getSongPage() const { return songPage_; }
  SelectorPracticeParagraph* getSelector() const { return selector_; }
  TipsScorePractice* getPracticeResult() const { return practiceResult_; }

 private:
  TanvelPlayPracticeScene() = default;

  // The answers, by kind.
  void onSongRecordAnswer(const rapidjson::Document& document);
  void onSongRefreshAnswer(const rapidjson::Document& document);
  void onFavoriteAnswer(const rapidjson::Document& document, const std::string& url);
  // Loading box off, the toast, and leave: every way the song fails to open.
  void failToOpen(const char* toast);
  void removeLoading();
  // The lane and the pause button show during a run and hide otherwise.
  void showPlayControls(bool shown);
  // A 3-second countdown over the scene with the tag.
  void startCountDown(int tag);
  bool isChallengeSong() const;
  // The song's challenge information asked for again, for the user now logged in.
  void askChallengeInfo();
  // The enter request, for the props and speed already set.
  void sendStartChallenge();
  // The task reward dialog with the service's lines (both lists or neither)
  // and every reward held back during a run; nothing when there are none.
  void showTaskRewards(engine::RefArray* tasks, engine::RefArray* rewards);
  // A run's lane shows with no result card over it.
  bool isRunOnScreen() const;
  bool isSongPageVisible() const;
  bool isPracticeResultVisible() const;
  int songIdNumber() const;

  // In the order of the record's fields.
  CategorySong* song_ = nullptr;  // retained
  int from_ = kFromSongLib;
  bool touchHintOn_ = true;
  engine::MenuItemImage* pauseButton_ = nullptr;  // in the scene's menu
  TanvelStringsLayer* strings_ = nullptr;         // child 10
  TanvelMoveNotationLayer* lane_ = nullptr;       // child 20
  SelectorPracticeParagraph* selector_ = nullptr;  // child 304, the one last shown
  int curParagraph_ = 0;
  int paragraphCount_ = 0;
  TipsScorePractice* practiceResult_ = nullptr;  // child 302 while current
  SongDetailLayer* songPage_ = nullptr;          // child 301
  PFHTTPRequest* favoriteRequest_ = nullptr;     // owned
  PFHTTPRequest* songInitRequest_ = nullptr;     // owned
  std::string xmlPath_;
  std::string attachmentName_;
  int playMode_ = ModePlayPractice;
  PFHTTPRequest* songRequest_ = nullptr;  // owned

  int noteCount_ = 0;
  bool songRead_ = false;       // initWithSong has run: the player is the scene's
  bool hasEntered_ = false;
  bool leavePending_ = false;  // a leave asked for before the first entry
  bool leaving_ = false;
  bool startPending_ = false;
  // The user the challenge information was last asked for; a start by
  // another user asks again first.
  int infoUserId_ = 0;
  // Reward lines that arrived during a run, shown with its card.
  std::vector<std::string> heldRewardTasks_;
  std::vector<std::string> heldRewards_;
};
