/*
 * Creates strings owned by the current autorelease pool until retained.
 */
#include "engine/base/RefString.h"

namespace engine {

RefString* RefString::create(const std::string& text) {
  auto* string = new RefString(text);
  string->autorelease();
  return string;
}

}  // namespace engine
