#pragma once

#include <sys/types.h>

#include <cstdint>

#include "challenge/ChallengeStartTipsLayer.h"
#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

class CategorySong;
class ChallengePropData;
namespace engine {
class Label;
class Menu;
class MenuItem;
class RefArray;
class Sprite;
class Touch;
}  // namespace engine

// The owner of the challenge song page: everything the page does not decide
// itself goes here. The page never shows the staff pages, so
// onSongDetailOpern is never called; it keeps its slot with an empty body.
class SongDetailLayerDeleagte {
 public:
  virtual void onSongDetailBack() = 0;
  // true: make the song a favourite; false: remove it.
  virtual void onSongDetailSubscribe(bool on) = 0;
  // Tickets and coins suffice; the owner starts the run.
  virtual void onSongDetailStartChallenge() = 0;
  virtual void onSongDetailOpern() {}
  virtual void onSongDetailExercise() = 0;

 protected:
  ~SongDetailLayerDeleagte() = default;
};

// The page shown before a challenge run: tickets, coins, the four props to
// take along, the favourite switch, start and practice, and the song's
// ranking in two tabs (the top list and the rows around the user). Props,
// tickets and costs live in ChallengeManager; the page reads and switches
// them there and refuses on its own a prop or a start the coins cannot pay.
// The owner fills it once the song's challenge information has arrived
// (handleTickets, handleLanBei, refreshPropBtnImages, refreshPropsShow,
// handleRank) and removes or hides it itself.
class SongDetailLayer : public engine::Layer,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate,
                        public ChallengeStartTipsLayerDeleagte {
 public:
  static constexpr int kTag = 301;  // on the play scene
  static constexpr int kWindowTag = 101;
  static constexpr int kPropMenuTag = 3050;
  static constexpr int kPropButtonTag = 3100;  // + slot, likewise below
  static constexpr int kPriceIconTag = 3200;
  static constexpr int kChosenMarkTag = 3500;
  static constexpr int kQuantityIconTag = 3600;
  static constexpr int kPriceLabelTag = 3700;
  static constexpr int kQuantityLabelTag = 3800;
  static constexpr int kPropSlots = 4;
  static constexpr int kToolDescribeTag = 3001;  // also z
  static constexpr int kNoTicketTag = 3900;      // also z
  static constexpr float kNarrowBelow = 700;
  static constexpr float kRowHeight = 80;
  static constexpr int kRowsInView = 6;

  // Null without a song. The delegate may be null: the buttons then only
  // report their events.
  static SongDetailLayer* createLayer(SongDetailLayerDeleagte* delegate, CategorySong* song);
  ~SongDetailLayer() override;

  bool init() override;

  // Own operations, in slot order.
  virtual void handleTickets(int ticket, int ticketTotal);
  virtual void handleLanBei();
  virtual void handleSubscribe(bool on);
  // Both lists (of RankChallengeBook; null counts as empty) are kept until
  // the next call; showTop picks the one shown first.
  virtual void handleRank(engine::RefArray* rank, engine::RefArray* aroundRank, bool showTop);
  virtual void onBack(engine::Ref* sender);
  virtual void onSubscribe(engine::Ref* sender);
  virtual void onStartChallenge(engine::Ref* sender);
  void onChallengeStartTipsLayerStart() override;
  virtual void onToolsIntro(engine::Ref* sender);
  virtual void onExercise(engine::Ref* sender);
  virtual void onShowRank(engine::Ref* sender);
  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
  // The content offset that puts row `index` at `place` (counted from 1 at
  // the top) of a view showing `rowsInView` rows.
  virtual float calculateTableCellOffsetByCellIdx(float viewHeight, float rowHeight, int rows, int rowsInView,
                                                  int index, int place);
  virtual bool initBaseUI();

  // Gives each prop button its picture and shows it.
  void refreshPropBtnImages();
  // The marks, prices and counts of the four slots, then the coins.
  void refreshPropsShow();
  // A prop button (its tag picks the slot).
  void onToolTouched(engine::Ref* sender);

  void setDelegate(SongDetailLayerDeleagte* owner) { delegate = owner; }
  SongDetailLayerDeleagte* getDelegate() const { return delegate; }
  CategorySong* getSong() const { return song; }
  bool isNarrow() const { return narrow; }
  bool isShowingTop() const { return showingTop; }
  engine::Node* getWindow() const { return window_; }
  engine::Label* getTicketLabel() const { return ticketLabel; }
  engine::Label* getCoinLabel() const { return coinLabel; }
  engine::Sprite* getCoinDisplay() const { return coinDisplay; }
  engine::MenuItem* getSubscribeOffButton() const { return subscribeOffButton; }
  engine::MenuItem* getSubscribeOnButton() const { return subscribeOnButton; }
  engine::MenuItem* getStartButton() const { return startButton; }
  engine::MenuItem* getExerciseButton() const { return exerciseButton; }
  engine::MenuItem* getToolsIntroButton() const { return toolsIntroButton; }
  engine::MenuItem* getBackButton() const { return backButton; }
  engine::MenuItem* getUserTabButton() const { return userTabButton; }
  engine::MenuItem* getTopTabButton() const { return topTabButton; }
  engine::Label* getEmptyText() const { return emptyText; }
  engine::MenuItem* getEmptyStartButton() const { return emptyStartButton; }
  engine::RefArray* getShownRows() const { return shownRows; }
  engine::TableView* getTableView() const { return tableView; }
  // The prop button of a slot (null when it was not built).
  engine::MenuItem* propButton(int slot) const;

 protected:
  SongDetailLayer() = default;

 private:
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onKeyPressed(engine::KeyCode key, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event);
  // The common tail of handleRank and onShowRank.
  void showRankList();
  // The prop at a slot, or null when there is none.
  ChallengePropData* propAt(long slot) const;
  void report(const char* event, const char* value = "") const;
  float scaled(float distance) const { return distance * heightScale; }

  SongDetailLayerDeleagte* delegate = nullptr;
  CategorySong* song = nullptr;  // retained
  float edgeInset = 0;
  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  bool narrow = false;
  float heightScale = 1;  // (956 - edge inset) / 956
  engine::Label* ticketLabel = nullptr;
  engine::Sprite* coinDisplay = nullptr;
  engine::Sprite* coinIcon = nullptr;
  engine::Label* coinLabel = nullptr;
  engine::MenuItem* subscribeOffButton = nullptr;
  engine::MenuItem* subscribeOnButton = nullptr;
  engine::MenuItem* startButton = nullptr;
  engine::MenuItem* userTabButton = nullptr;
  engine::MenuItem* topTabButton = nullptr;
  bool showingTop = true;
  engine::Label* emptyText = nullptr;
  engine::MenuItem* emptyStartButton = nullptr;
  engine::RefArray* shownRows = nullptr;   // owned
  engine::RefArray* rankList = nullptr;    // owned
  engine::RefArray* aroundList = nullptr;  // owned
  engine::TableView* tableView = nullptr;  // in the window
  engine::Node* window_ = nullptr;         // the framed window's picture
  engine::MenuItem* exerciseButton = nullptr;
  engine::MenuItem* toolsIntroButton = nullptr;
  engine::MenuItem* backButton = nullptr;
};
