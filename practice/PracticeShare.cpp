/*
 * Passes a practice result to the platform's share function in a single call, joining the text
 * from practiceShareText with a fixed title and a picture address built on the service's base
 * address.
 */
#include "practice/PracticeShare.h"

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "practice/PracticeResult.h"

namespace {

constexpr const char* kShareTitle = "十分钟上手古筝演奏就在Tanvel APP";
constexpr const char* kSharePicturePath = "/attachment?id=4063833";

}  // namespace

void sharePracticeResult(const std::string& songName, int segment, int segmentCount) {
  PlatformUtils::getInstance()->transToShareApp(ServiceSettings::downloadPageAddress(), "",
                                                practiceShareText(songName, segment, segmentCount), kShareTitle,
                                                ServiceSettings::baseAddress() + kSharePicturePath);
}
