#pragma once

#include <string>

#include "app/PFHTTPRequestDelegate.h"
#include "challenge/ChallengeCountDownLayer.h"
#include "engine/scene/Layer.h"
#include "magic/MagicTanvelLayerDelegate.h"
#include "music/MagicStavePlayer.h"
#include "practice/PracticeScenePieces.h"
#include "practice/SelectorPracticeParagraph.h"
#include "practice/TipsPause.h"
#include "practice/TipsScorePractice.h"

class CategorySong;
class MagicNotationLayer;
class MagicTanvelLayer;
class PFHTTPRequest;
namespace engine {
class MenuItemImage;
class Scene;
}  // namespace engine

// The practice screen of the magic mode: a song practised segment by segment
// (or whole) on the painted instrument. The magic player keeps time and
// waits at every due note, the instrument shows its glowing tip and reports
// the strike, the player judges it and the score panel counts it; at the end
// of a segment the result card shows the accuracy and the stars, and the best
// stars are stored. Always opened with a MusicXML path (an empty one: the
// song the reader holds) and always on the segment selector; it pops itself
// when the user leaves the selector, telling the host by where it was opened
// from.
class MagicPlayPracticeScene : public engine::Layer,
                               public MagicStavePlayerDelegate,
                               public MagicTanvelLayerDelegate,
                               public SelectorPracticeParagraphDeleagte,
                               public PFHTTPRequestDelegate,
                               public TipsPauseDeleagte,
                               public TipsScorePracticeDeleagte,
                               public ChallengeCountDownLayerDelegate {
 public:
  // Where the scene was opened from; any other value counts like kFromSongLib.
  static constexpr int kFromSongLib = PracticeOpener::kSongLib;
  static constexpr int kFromCourse = PracticeOpener::kCourse;
  static constexpr int kFromChallenge = PracticeOpener::kChallenge;  // no opener uses it
  static constexpr int kFromStaff = PracticeOpener::kStaff;

  // Child tags; each child's z-order is its tag unless said otherwise.
  static constexpr int kInstrumentTag = 10;
  static constexpr int kPanelTag = 20;
  static constexpr int kPauseMenuZ = 100;  // the pause button's menu has no tag
  static constexpr int kPracticeResultTag = 302;
  static constexpr int kPauseTag = 303;
  static constexpr int kSelectorTag = 304;
  static constexpr int kLoadingTag = 5000;

  static constexpr const char* kTagSong = "TAG_SONG";
  static constexpr const char* kRightHandTipKey = "rightHandTip";

  // A new scene whose one child is the layer, for a song and its MusicXML
  // file. The layer retains the song; the caller releases its own reference
  // after the push. A song that cannot be opened makes the scene leave as
  // soon as it is on top.
  static engine::Scene* createScene(CategorySong* song, const std::string& xmlPath, int from);
  static MagicPlayPracticeScene* create();
  ~MagicPlayPracticeScene() override;

  bool init() override;
  void onEnter() override;

  void initWithSong(CategorySong* song, const std::string& xmlPath);
  void showLoading();
  void startPractice();
  void onParagraphButton(engine::Ref* sender);
  virtual void onUpdateSongInfo(engine::Ref* object);
  void refreshDialog();
  // Leaves once: lets go of the player, the instrument and the request, pops
  // the scene and sends the host's end notice by from. Asked before the
  // scene has first entered, it leaves on that entry; asked while another
  // scene covers it, it is dropped.
  void onSongDetailBack();

  // The player.
  void onTimeUpdate(float dt) override;
  void onProgressUpdate(float fraction) override;
  void onNoteResult(SongBook* note, int string, TapType type) override;
  void onPlayEnd() override;
  void onPracticePause(float time) override;
  void onPracticePlay(float time) override;
  void playNote(SongBook* note, bool flag) override;
  void hintOn(SongBook* note, bool chord) override;
  void hintOnGliss(const engine::RefVector<SongBook>& notes) override;
  void hintOff(SongBook* note) override;

  // The instrument.
  void magicTapNote(SongBook* note) override;

  // The segment selector.
  void onParagraphSelected(int index) override;
  void onParagraphBack() override;
  void onParagraphExit() override;
  void onParagraphVideo() override;
  void onParagraphStave() override;

  void pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                            const std::string& url) override;
  void pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& url) override;

  // The pause dialog.
  void onTipsPauseExit() override;
  void onTipsPauseRestart() override;
  void onTipsPauseResume() override;

  // The practice result card.
  void onTipsScorePracticeRestart() override;
  void onTipsScorePracticeConfirm() override;
  void onTipsScorePracticeShare() override;
  void onTipsScorePracticeExit() override;

  // The countdowns.
  void onCountDownOver(int tag) override;

  // Read-outs.
  CategorySong* getSong() const { return song_; }
  int getFrom() const { return from_; }
  const std::string& getXmlPath() const { return xmlPath_; }
  engine::MenuItemImage* getPauseButton() const { return pauseButton_; }
  MagicTanvelLayer* getInstrument() const { return instrument_; }
  MagicNotationLayer* getPanel() const { return panel_; }
  SelectorPracticeParagraph* getSelector() const { return selector_; }
  int getCurParagraph() const { return curParagraph_; }
  int getParagraphCount() const { return paragraphCount_; }
  TipsScorePractice* getPracticeResult() const { return practiceResult_; }

 private:
  MagicPlayPracticeScene() = default;

  void showParagraphSelector();
  void showPlayControls(bool shown);
  void startCountDown(int tag);
  void removeLoading();
  // Loading box off, the toast, and leave: every way the song fails to open.
  void failToOpen(const char* toast);
  bool isPracticeResultVisible() const;

  // In the order of the record's fields.
  CategorySong* song_ = nullptr;  // retained
  int from_ = kFromSongLib;
  std::string xmlPath_;
  engine::MenuItemImage* pauseButton_ = nullptr;   // in the scene's menu
  MagicTanvelLayer* instrument_ = nullptr;         // child 10
  MagicNotationLayer* panel_ = nullptr;            // child 20
  SelectorPracticeParagraph* selector_ = nullptr;  // child 304, the one last shown
  int curParagraph_ = 0;
  int paragraphCount_ = 0;
  TipsScorePractice* practiceResult_ = nullptr;  // child 302 while current
  PFHTTPRequest* songRequest_ = nullptr;         // owned

  bool songRead_ = false;  // initWithSong has run: the player is the scene's
  bool hasEntered_ = false;
  bool leavePending_ = false;  // a leave asked for before the first entry
  bool leaving_ = false;
};
