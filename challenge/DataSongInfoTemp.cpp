#include "challenge/DataSongInfoTemp.h"

#include "challenge/JsonMember.h"

namespace {

// A name: a JSON string as it is, an integer by its decimal text, anything
// else as missing.
std::string nameText(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* member = challenge::findMember(object, key);
  if (!member) return {};
  // By its length: a name may hold an escaped NUL ("a\u0000b") and stays whole.
  if (member->IsString()) return challenge::textOf(*member);
  if (member->IsInt64()) return std::to_string(member->GetInt64());
  if (member->IsUint64()) return std::to_string(member->GetUint64());
  return {};
}

}  // namespace

DataSongInfoTemp::~DataSongInfoTemp() { engine::releaseHeld(highest); }

DataSongInfoTemp* DataSongInfoTemp::fromJson(const rapidjson::Value& element) {
  auto* song = new DataSongInfoTemp;
  if (!element.IsObject()) return song;
  song->songId = challenge::readIntegerOrText(element, "song_id");
  const rapidjson::Value& info = challenge::objectMember(element, "song");
  song->difficulty = challenge::readIntegerOrText(info, "difficulty");
  song->name = nameText(info, "name");

  const rapidjson::Value* players = challenge::findMember(element, "highest");
  if (!players || !players->IsArray() || players->Empty()) return song;
  song->highest = new engine::RefArray;
  for (rapidjson::SizeType i = 0; i < players->Size() && song->highest->size() < kMaxHighest; ++i) {
    const rapidjson::Value& user = challenge::objectMember((*players)[i], "user");
    auto* player = new DataUserInfoTemp;
    player->userId = challenge::readIntegerOrText(user, "id");
    player->portrait = challenge::readIntegerOrText(user, "portrait");
    player->nickname = nameText(user, "nickname");
    song->highest->pushBack(player);
    player->release();
  }
  return song;
}
