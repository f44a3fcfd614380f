/*
 * Reads each JSON member into the field of the same name independently, so one unusable member
 * does not stop the others.
 */
#include "challenge/ChallengePropData.h"

#include "challenge/JsonMember.h"

void ChallengePropData::setDataWith(const rapidjson::Value& value) {
  using namespace challenge;
  readIntField(value, "id", id);
  readTextField(value, "key", key);
  readTextField(value, "title", title);
  readTextField(value, "detail", detail);
  readIntField(value, "icon", icon);
  readIntField(value, "price", price);
  readIntField(value, "count", count);
}
