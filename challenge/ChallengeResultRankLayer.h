#pragma once

#include <cstdint>

#include <sys/types.h>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

namespace engine {
class Event;
class RefArray;
class Touch;
}  // namespace engine

// The sizes of the result ranking, wide and narrow.
struct ResultRankLayout {
  float bodyWidth;    // the window body
  float cellWidth;    // body width + 32
  float badgeX;       // rank crown or number
  float avatarX;      // avatar and its frame
  float avatarScale;  // also the crowns'
  float nicknameX;
  float nicknameFontSize;
  float nicknameWidth;
  float scoreFontSize;
  float scoreRightInset;
  float rankFontSize;
  float climbShiftFirst;  // x of the enlarged row, keeping it centred on its band
  float climbShiftSecond;
};

// The full-screen ranking after a successful run: the finish answer's rows,
// and when the run raised the user's rank, "排名上升N位" and the user's row
// climbing from its old place to its new one while the rows it overtakes
// slide down a place each, their badges changing as it passes them.
class ChallengeResultRankLayer : public engine::Layer, public engine::TableViewDataSource {
 public:
  static constexpr ResultRankLayout kWide{624, 656, 78, 160, 1.0f, 208, 32, 255, 40, 40, 40, -31.2f, -21.84f};
  static constexpr ResultRankLayout kNarrow{528, 560, 69,    138.5f, 0.85f,  179.2f, 27,
                                            205, 34,  36.4f, 34,     -26.4f, -18.48f};
  static constexpr int kTag = 3021;  // also its z-order on the play scene
  static constexpr float kNarrowBelow = 700;  // window widths below this take the narrow layout
  static constexpr float kRowHeight = 80;
  // The table shows 8 to 11 rows' height; more rows scroll.
  static constexpr long kMinShownRows = 8;
  static constexpr long kMaxShownRows = 11;
  // The rows kept of a longer list, best first: every row is built at once in
  // the table's one cell (the climb moves rows across each other), so an
  // answer of thousands would freeze the engine thread for seconds.
  static constexpr long kMaxRows = 100;
  static constexpr int kBadgeTag = 300;
  static constexpr int kFrameTag = 301;
  static constexpr const char* kRiseFormat = "排名上升%d位";

  // `rows` (of RankChallengeBook, best first) are copied into the layer's own
  // array, the first kMaxRows of them; null counts as none. A negative rise
  // counts as none.
  static ChallengeResultRankLayer* createLayer(int improveRank, engine::RefArray* rows);
  ~ChallengeResultRankLayer() override;

  // The last row index that the user's row passes on its way up, m; the rows
  // after the user's up to it are the overtaken ones.
  static long lastOvertakenRow(long ownIndex, int improveRank, long rows);
  // The y of a row's node in the rows' container at the start (rows counted
  // from 0 at the top; the container's bottom row is at y 0).
  static float startY(long row, long ownIndex, int improveRank, long rows);
  // The rank the row shows before the climb.
  static int shownRank(long row, int rank, long ownIndex, int improveRank, long rows);
  // A rank computed in 64 bits, kept to the int range.
  static int rankWithin(int64_t rank);

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event);
  void startImproveAction();
  void onRankResultClose(engine::Ref* sender);

  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;

  bool isNarrowLayout() const { return isNarrow; }
  float getTableHeight() const { return tableHeight; }
  int getImproveRank() const { return improveRank; }
  engine::RefArray* getRankArr() const { return rankArr; }
  engine::TableView* getTableView() const { return tableView; }
  engine::Node* getRowContainer() const { return rowContainer; }
  engine::Node* getOwnRowNode() const { return ownRowNode; }
  long getOwnRowIndex() const { return ownRowIndex; }
  engine::Node* getBody() const { return body_; }

 private:
  ChallengeResultRankLayer() = default;

  const ResultRankLayout& layout() const { return isNarrow ? kNarrow : kWide; }
  long rowCount() const;
  bool addUIElements();
  void buildRows();
  void buildRow(long row, long ownIndex);
  // Draws the badge (crown or number, tag 300) and the avatar frame (tag
  // 301) of a row for this rank, replacing what it had.
  void addRankIndexIco(int rank, engine::Node* rowNode);
  // A passed row takes its own rank back, and the user's row the one above it.
  void changeRank(engine::Node* rowNode);

  engine::Size winSize;
  bool isNarrow = false;
  float tableHeight = 0;
  int improveRank = 0;
  engine::RefArray* rankArr = nullptr;     // owned
  engine::TableView* tableView = nullptr;  // a child
  engine::Node* rowContainer = nullptr;    // in the table's only cell
  engine::Node* ownRowNode = nullptr;
  long ownRowIndex = -1;
  engine::Node* body_ = nullptr;  // the window body, a child
};
