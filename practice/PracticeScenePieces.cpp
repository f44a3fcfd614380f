/*
 * Carries out the steps practice scenes share: fetching a song's record and reading its favourite
 * value, showing a loading box, adding a pause button, rating a finished segment and leaving the
 * scene. The functions hold no state of their own; requests live in the caller's slot, nodes under
 * the caller's parent, and best stars in ChallengeManager. makePracticeResultCard joins the rating
 * rules, the score formatting and the stored stars into one card.
 */
#include "practice/PracticeScenePieces.h"

#include <cstdio>

#include "app/LoadingLayer2.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "app/ServiceSettings.h"
#include "challenge/ChallengeManager.h"
#include "challenge/JsonMember.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/Menu.h"
#include "music/CategorySong.h"
#include "practice/PracticeResult.h"
#include "practice/ScoreText.h"
#include "practice/TipsScorePractice.h"

namespace {

constexpr const char* kSongPath = "/song";
constexpr float kSongCacheSeconds = 1;
constexpr const char* kPauseButtonPicture = "bg_challenge_menu.png";
constexpr float kPauseButtonInset = 40;

}  // namespace

bool readSongFavorite(const rapidjson::Value& record, int& out) {
  const rapidjson::Value* value = challenge::findMember(record, "favorite");
  if (!value) return false;
  if (value->IsString()) {
    // The explicit length comes from the JSON value, so the text does not end early at an embedded
    // zero byte.
    out = engine::leadingInt(std::string(value->GetString(), value->GetStringLength()));
    return true;
  }
  // Fractions, booleans and null stop here; an integer that jsonNumberToInt32 rejects stops below.
  // `out` is written only on success, so the caller's earlier value survives a failure.
  if (!value->IsInt64() && !value->IsUint64()) return false;
  int32_t number = 0;
  if (!challenge::jsonNumberToInt32(*value, number)) return false;
  out = number;
  return true;
}

void popPracticeScene(engine::Node* scene, int from) {
  // The scene is popped first in every case; `from` decides only which notice, if any, follows.
  popSceneOf(scene);
  if (from == PracticeOpener::kCourse) {
    PlatformUtils::getInstance()->onBoutiqueCourseEnd();
  } else if (from != PracticeOpener::kChallenge && from != PracticeOpener::kStaff) {
    PlatformUtils::getInstance()->onSongLibPlayEnd();
  }
}

void requestSongRecord(PFHTTPRequest*& slot, PFHTTPRequestDelegate* delegate, const std::string& tag, int songId) {
  char url[512];
  std::snprintf(url, sizeof url, "%s%s?id=%d", ServiceSettings::baseAddress().c_str(), kSongPath, songId);
  // The old request is retired before the slot is overwritten, since the slot's pointer is the one
  // used to reach it. The slot is a reference, so the caller's own pointer then holds the new
  // request.
  PFHTTPRequest::retire(slot);
  slot = new PFHTTPRequest(delegate, tag);
  slot->setRequestCacheSeconds(kSongCacheSeconds);
  slot->startGetRequest(url, PFRequestCachePolicyDefault);
}

void showPracticeLoading(engine::Node* parent, int tag) {
  // Removing by tag first keeps repeated calls from stacking boxes. It also means that an old box
  // is gone even if the new one cannot be created.
  parent->removeChildByTag(tag, true);
  LoadingLayer2* box = LoadingLayer2::create();
  if (!box) return;
  box->show(PlatformUtils::getInstance()->getAdTipsLoading());
  // The tag doubles as the z order, so changing it also moves the box between the parent's layers.
  parent->addChild(box, tag, tag);
}

engine::MenuItemImage* addPracticePauseButton(engine::Node* parent, int z, const engine::MenuCallback& onPress,
                                              const char* owner) {
  engine::MenuItemImage* button = engine::MenuItemImage::create(kPauseButtonPicture, kPauseButtonPicture, onPress);
  if (!button) {
    engine::log("%s: no pause button (%s)", owner, kPauseButtonPicture);
    return nullptr;
  }
  // The height is read once, so the parent needs its final size before this call. The edge inset
  // lowers the button: with a height of 1000 and an inset of 50 its y is 910.
  const float top = parent->getContentSize().height - PlatformUtils::getInstance()->getEdgeTB();
  button->setPosition({kPauseButtonInset, top - kPauseButtonInset});
  engine::Menu* menu = engine::Menu::create({button});
  // At the origin, the menu's coordinates match the parent's, which the button position relies on.
  menu->setPosition({0, 0});
  parent->addChild(menu, z);
  return button;
}

TipsScorePractice* makePracticeResultCard(TipsScorePracticeDeleagte* delegate, const CategorySong* song,
                                          int segment, int segmentCount, const PracticeTally& tally,
                                          const char* owner) {
  const int stars = starsFor(tally.score, countedNotes(tally.perfect, tally.great, tally.good, tally.miss));
  const std::string accuracy = accuracyTextFor(tally.perfect, tally.great, tally.good, tally.miss);
  const std::string scoreText = insertThousandsSeparators(std::to_string(tally.score));
  ChallengeManager* manager = ChallengeManager::getInstance();
  const std::string songKey = song ? song->idSong : "";
  // Only a better result is written, so replaying a segment with fewer or equal stars leaves the
  // stored best alone. This happens before the card is made and does not depend on its success.
  if (stars > manager->getPracticeStarWith(songKey, segment)) manager->setPracticeStarWith(songKey, segment, stars);
  engine::log("%s: segment %d played: %d stars, score %s, accuracy %s, best combo %d", owner, segment, stars,
              scoreText.c_str(), accuracy.c_str(), tally.maxCombo);
  // The last argument is true for the final segment, the one practiceShareText words as the whole
  // song.
  return TipsScorePractice::createLayer(delegate, song ? song->name : "", stars, scoreText, accuracy,
                                        std::to_string(tally.maxCombo), std::to_string(tally.perfect),
                                        std::to_string(tally.great), std::to_string(tally.good),
                                        std::to_string(tally.miss), segment >= segmentCount - 1);
}
