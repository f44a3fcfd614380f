// The challenge home's ranking table (the podium row, then one row per
// place from the fourth on) and the user's panel under it.

#include <algorithm>
#include <string>

#include "app/AddPicture.h"
#include "app/PlatformUtils.h"
#include "app/SpriteWeb.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "practice/ScoreText.h"

namespace {

constexpr const char* kFontName = "Arial";
constexpr const char* kNumberFont = "normal.fnt";
constexpr const char* kScoreFont = "condensed.fnt";
constexpr engine::Color3B kRankColor{121, 79, 42};
constexpr engine::Color3B kGold{153, 100, 0};
constexpr engine::Color4B kNameColor{153, 100, 0, 255};
// Comes to 184, the height on which refreshMyData centres the mark, avatar, frame, score and name,
// so moving it moves the whole line together.
constexpr float kMyDataLine = 258 - 74;

// The name pictures left out are logged under.
constexpr const char* kLogName = "ChallengeTotalRankScene";

// Callers pass 1 to 4, as frameNumber yields; 4 gives "icon_ranking_avatar_frame_4.png".
std::string framePicture(int number) { return "icon_ranking_avatar_frame_" + std::to_string(number) + ".png"; }

// A bitmap-font label; null (and a log line) when the font does not load.
engine::Label* bitmapLabel(const char* font, const std::string& text, float size, engine::TextHAlignment align,
                           const engine::Color3B& color) {
  engine::Label* label = engine::Label::createWithBitmapFont(font, text, align);
  if (!label) {
    engine::log("ChallengeTotalRankScene: no font %s, left out", font);
    return nullptr;
  }
  label->setBitmapFontSize(size);
  label->setColor(color);
  return label;
}

// A label that could not be made counts as 0 wide, so the name beside it gets that room instead.
float widthOf(const engine::Node* node) { return node ? node->getContentSize().width : 0; }

// The nickname is fitted with the same size the label is drawn in; the two have to change together
// or the width limit no longer holds.
engine::Label* nameLabel(const std::string& nickname, float width, float size, engine::TextVAlignment vAlign) {
  engine::Label* name = engine::Label::createWithSystemFont(fitTextToWidth(nickname, width, size), kFontName, size,
                                                            engine::Size::ZERO, engine::TextHAlignment::Left, vAlign);
  name->setTextColor(kNameColor);
  return name;
}

// One column of the podium.
struct PodiumColumn {
  double x;  // fraction of the row's width
  const char* avatarSize;
  float avatarScale;
  float avatarDrop;  // below the row's top
  float frameScale;
  float frameDrop;
  float nameDrop;
  const char* badge;
  float badgeDrop;
  engine::Color3B scoreColor;
};

// Indexed by a row's position in the list, not by its rank: the first stands in the middle, the
// second on the left, the third on the right. The drops are distances down from the row's top,
// which fillPodium subtracts from the row height.
constexpr PodiumColumn kPodium[] = {
    {0.5, "60x60", 1.59375f, 24, 1.59375f, 18, 132, "icon_challenge_ranking_1.png", 166, {153, 100, 0}},
    {0.24, "96x96", 1.48f, 168, 1.5f, 162, 276, "icon_challenge_ranking_2.png", 310, {78, 78, 78}},
    {0.76, "96x96", 1.5f, 168, 1.48f, 162, 276, "icon_challenge_ranking_3.png", 310, {121, 79, 42}},
};

}  // namespace

// The first three ranks have a frame of their own and the others share the fourth: 2 gives 2, 57
// gives 4, and 0 or a negative rank also gives 4.
int ChallengeTotalRankScene::frameNumber(int rank) { return rank >= 1 ? std::min(rank, 4) : 4; }

// Null both without a summary and with a summary that has no list, so callers check before use.
// The array stays owned by the summary; it is fetched anew on each call, so the table follows
// whichever summary is current.
engine::RefArray* ChallengeTotalRankScene::rankRows() {
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  return summary ? summary->rankList : nullptr;
}

// The first three places share cell 0, so 10 rows make 8 cells: the podium and places four to ten.
// One or two rows still need the podium cell, where the subtraction would give 0 or less.
ssize_t ChallengeTotalRankScene::numberOfCellsInTableView(engine::TableView*) {
  const engine::RefArray* rows = rankRows();
  if (!rows || rows->empty()) return 0;
  return rows->size() < 3 ? 1 : rows->size() - 2;
}

// The width here is the one tableCellAtIndex lays its contents out in; change both together.
engine::Size ChallengeTotalRankScene::tableCellSizeForIndex(engine::TableView*, ssize_t idx) {
  return {visibleSize.width - 96, idx <= 0 ? kPodiumHeight : kRowHeight};
}

engine::TableViewCell* ChallengeTotalRankScene::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    // A recycled cell may have been the podium or a plain row, so it is emptied and built again
    // from nothing.
    cell->removeAllChildren();
  } else {
    cell = engine::TableViewCell::create();
  }
  const engine::RefArray* rows = rankRows();
  const float width = visibleSize.width - 96;
  if (!rows) return cell;
  if (idx <= 0) {
    fillPodium(cell, width);
  } else if (idx + 2 < rows->size()) {
    fillRow(cell, *static_cast<const RankChallengeBook*>(rows->at(static_cast<long>(idx) + 2)), width);
  }
  return cell;
}

void ChallengeTotalRankScene::tableCellTouched(engine::TableView*, engine::TableViewCell*) {}

// Laid out from both ends: number, avatar and frame at fixed places on the left, the score against
// the right edge, and the name in what remains. The score is therefore built before the name.
void ChallengeTotalRankScene::fillRow(engine::TableViewCell* cell, const RankChallengeBook& row, float w) {
  const float middle = kRowHeight / 2;
  if (engine::Label* number =
          bitmapLabel(kNumberFont, std::to_string(row.rank), 40, engine::TextHAlignment::Center, kRankColor)) {
    number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    number->setPosition(60, middle);
    cell->addChild(number);
  }
  addAvatar(kLogName, cell, row.portrait, "60x60", engine::Vec2(0.5f, 0.5f), engine::Vec2(130, middle));
  if (engine::Sprite* frame = addPicture(kLogName, cell, framePicture(frameNumber(row.rank)), engine::Vec2(0.5f, 0.5f),
                                         engine::Vec2(130, middle))) {
    frame->setScale(0.97f);
  }
  engine::Label* score = bitmapLabel(kScoreFont, insertThousandsSeparators(std::to_string(row.score)), 40,
                                     engine::TextHAlignment::Right, kGold);
  if (score) {
    score->setAnchorPoint(engine::Vec2(1, 0.5f));
    score->setPosition(w - 32, middle);
    cell->addChild(score);
  }
  // With w = 624 and a score 100 wide the name may take 272. Starting at 192 it ends by 464, which
  // leaves 28 before the score's left edge at 492.
  engine::Label* name =
      nameLabel(row.nickname, w - 184 - 32 - widthOf(score) - 16 - 20, 32, engine::TextVAlignment::Center);
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(192, middle);
  cell->addChild(name);
}

// The caller has already checked that the list is not null. With fewer than three rows the
// remaining columns stay blank.
void ChallengeTotalRankScene::fillPodium(engine::TableViewCell* cell, float w) {
  const engine::RefArray* rows = rankRows();
  const float h = kPodiumHeight;
  // The long literal matches the type of size(), since std::min takes two arguments of one type.
  const long shown = std::min(rows->size(), 3L);
  // The column places and the name width are worked out in double, then narrowed.
  const auto nameWidth = static_cast<float>(static_cast<double>(w) * 0.5 - 48);
  for (long place = 0; place < shown; ++place) {
    const PodiumColumn& column = kPodium[place];
    const auto& row = *static_cast<const RankChallengeBook*>(rows->at(place));
    const auto x = static_cast<float>(static_cast<double>(w) * column.x);
    // Top centre as anchor: each position below gives the picture's upper edge, whatever its
    // height or scale.
    const engine::Vec2 top(0.5f, 1);

    if (SpriteWeb* avatar =
            addAvatar(kLogName, cell, row.portrait, column.avatarSize, top, engine::Vec2(x, h - column.avatarDrop))) {
      avatar->setScale(column.avatarScale);
    }
    // The frame follows the row's own rank while badge and place follow its position, so two rows
    // that both carry rank 1 get the same frame but different badges.
    if (engine::Sprite* frame = addPicture(kLogName, cell, framePicture(frameNumber(row.rank)), top,
                                           engine::Vec2(x, h - column.frameDrop))) {
      frame->setScale(column.frameScale);
    }
    engine::Label* name = nameLabel(row.nickname, nameWidth, 28, engine::TextVAlignment::Top);
    name->setAnchorPoint(top);
    name->setPosition(x, h - column.nameDrop);
    cell->addChild(name);

    engine::Label* score = bitmapLabel(kScoreFont, insertThousandsSeparators(std::to_string(row.score)), 28,
                                       engine::TextHAlignment::Left, column.scoreColor);
    // Of the 144 wide picture, the left 40 and the right 20 keep their shape and the 84 between
    // them stretch.
    engine::NineSliceSprite* badge =
        engine::NineSliceSprite::create(column.badge, engine::Rect(0, 0, 144, 40), engine::Rect(40, 0, 84, 40));
    if (!badge) {
      engine::log("ChallengeTotalRankScene: no picture %s, score without badge", column.badge);
      continue;
    }
    // Room for the score plus 48 before it and 12 after it: a score 90 wide gives a badge of 150.
    badge->setPreferredSize(engine::Size(widthOf(score) + 48 + 12, 40));
    badge->setAnchorPoint(top);
    badge->setPosition(x, h - column.badgeDrop);
    cell->addChild(badge);
    if (score) {
      score->setAnchorPoint(engine::Vec2(0, 0.5f));
      // In the badge's own coordinates, so the preferred size has to be set before its height is
      // read here.
      score->setPosition(48, badge->getContentSize().height / 2);
      badge->addChild(score);
    }
  }
}

// Can be called repeatedly: each part is removed by its tag and added again under the same tag, so
// no copies pile up. Rank and score come from the summary, portrait and nickname from the host's
// logged-in user. Without a summary or a user row the panel shows the unranked mark and a score of
// 0.
void ChallengeTotalRankScene::refreshMyData() {
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  const RankChallengeBook* mine = summary ? summary->userRank : nullptr;
  PlatformUtils* host = PlatformUtils::getInstance();
  const float panelW = visibleSize.width - 48;

  // An unranked user shows the empty mark and the plain frame.
  myDataPanel->removeChildByTag(kRankMarkTag, true);
  const bool ranked = mine && mine->rank > 0;
  const int frame = ranked ? std::min(mine->rank, 4) : 4;
  const engine::Vec2 markAt(86, kMyDataLine);
  // One of three marks goes under the same tag: the empty mark, a crown for ranks 1 to 3, or the
  // rank as a number from 4 on.
  if (!ranked) {
    addPicture(kLogName, myDataPanel, "icon_ranking_0.png", engine::Vec2(0.5f, 0.5f), markAt, 0, kRankMarkTag);
  } else if (mine->rank <= 3) {
    addPicture(kLogName, myDataPanel, "icon_ranking_crown_" + std::to_string(mine->rank) + ".png",
               engine::Vec2(0.5f, 0.5f), markAt, 0, kRankMarkTag);
  } else if (engine::Label* number =
                 bitmapLabel(kNumberFont, std::to_string(mine->rank), 40, engine::TextHAlignment::Center, kRankColor)) {
    number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    number->setPosition(markAt);
    myDataPanel->addChild(number, 0, kRankMarkTag);
  }

  myDataPanel->removeChildByTag(kAvatarTag, true);
  myDataPanel->removeChildByTag(kAvatarFrameTag, true);
  // Both are anchored at their left edge, and the frame starts 4 further left than the avatar it
  // surrounds.
  addAvatar(kLogName, myDataPanel, host->getLoginUserPortrait(), "60x60", engine::Vec2(0, 0.5f),
            engine::Vec2(126, kMyDataLine), 0, kAvatarTag);
  addPicture(kLogName, myDataPanel, framePicture(frame), engine::Vec2(0, 0.5f), engine::Vec2(122, kMyDataLine), 0,
             kAvatarFrameTag);

  myDataPanel->removeChildByTag(kScoreTag, true);
  engine::Label* score = bitmapLabel(kScoreFont, insertThousandsSeparators(std::to_string(mine ? mine->score : 0)), 40,
                                     engine::TextHAlignment::Right, kGold);
  if (score) {
    score->setAnchorPoint(engine::Vec2(1, 0.5f));
    score->setPosition(panelW - 56, kMyDataLine);
    myDataPanel->addChild(score, 0, kScoreTag);
  }

  myDataPanel->removeChildByTag(kNicknameTag, true);
  // The same room as in a table row: with a visible width of 720 and a score 100 wide it is 272.
  // From 216 the name ends by 488, again 28 before the score, which starts at 516.
  engine::Label* name = nameLabel(host->getLoginUserNickname(),
                                  visibleSize.width - 96 - 184 - 32 - widthOf(score) - 16 - 20, 32,
                                  engine::TextVAlignment::Center);
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(216, kMyDataLine);
  myDataPanel->addChild(name, 0, kNicknameTag);
}
