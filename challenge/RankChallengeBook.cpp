#include "challenge/RankChallengeBook.h"

#include "challenge/JsonMember.h"

namespace {

// The two levels differ: a null "rank" sets 0 while a missing one keeps the
// field; inside "user" both missing and null set 0.
void readRowInt(const rapidjson::Value& object, const char* key, int32_t& field, bool zeroWhenMissing) {
  const rapidjson::Value* member = challenge::findMember(object, key);
  if (!member) {
    if (zeroWhenMissing) field = 0;
    return;
  }
  if (member->IsNull()) {
    field = 0;
    return;
  }
  challenge::readIntField(object, key, field);
}

}  // namespace

void RankChallengeBook::setDataWith(const rapidjson::Value& value) {
  readRowInt(value, "rank", rank, false);
  readRowInt(value, "score", score, false);

  const rapidjson::Value* user = challenge::findMember(value, "user");
  if (!user) return;
  if (!user->IsObject()) {
    userId = 0;
    portrait = 0;
    return;
  }
  readRowInt(*user, "id", userId, true);
  readRowInt(*user, "portrait", portrait, true);
  challenge::readTextField(*user, "nickname", nickname);
}
