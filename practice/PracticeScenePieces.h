#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/render/MenuItem.h"

class CategorySong;
class PFHTTPRequest;
class PFHTTPRequestDelegate;
class TipsScorePractice;
class TipsScorePracticeDeleagte;
namespace engine {
class Node;
}  // namespace engine

// Pieces the classic and the magic practice scenes build the same way;
// `owner` names the scene in log lines.

// Where a practice scene was opened from; any other value counts like the
// song library.
struct PracticeOpener {
  static constexpr int kSongLib = 0;
  static constexpr int kCourse = 1;
  static constexpr int kChallenge = 2;
  static constexpr int kStaff = 3;
};

// Takes the scene off the stack and sends the host its end notice, unless
// the screen below (a challenge home or a score view) sends its own.
void popPracticeScene(engine::Node* scene, int from);

// Asks the service for a song's record, an answer kept for 1 s. An earlier
// request in slot is dropped with its answer.
void requestSongRecord(PFHTTPRequest*& slot, PFHTTPRequestDelegate* delegate, const std::string& tag, int songId);

// The song record's "favorite" as a number: a text by its leading integer, a
// JSON integer within the int range as it is. False for a value of any other
// kind, or none, which leaves the song's favourite as it was.
bool readSongFavorite(const rapidjson::Value& record, int& out);

// The loading box with the host's tip, in place of any earlier one.
void showPracticeLoading(engine::Node* parent, int tag);

// The pause button at the top left, in a menu of its own on parent at z;
// null when its picture is missing.
engine::MenuItemImage* addPracticePauseButton(engine::Node* parent, int z, const engine::MenuCallback& onPress,
                                              const char* owner);

// A run's judgements as its panel counted them.
struct PracticeTally {
  int64_t score = 0;
  int perfect = 0;
  int great = 0;
  int good = 0;
  int miss = 0;
  int maxCombo = 0;
};

// Rates a finished segment, keeps the song's best stars for it and makes
// its result card; null when the card cannot be made.
TipsScorePractice* makePracticeResultCard(TipsScorePracticeDeleagte* delegate, const CategorySong* song,
                                          int segment, int segmentCount, const PracticeTally& tally,
                                          const char* owner);
