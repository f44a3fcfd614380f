/*
 * Turns the calls recorded by a scripted host into text lines for comparison, then empties the
 * record so that the next take starts from there.
 */
#include "tests/home/StringTestSupport.h"

#include "tests/app/ScriptedHostTable.h"

namespace tanvel::testing {

std::vector<std::string> VoiceCalls::take() {
  static const std::set<std::string> kVoiceMethods = {"playSimple", "setSoundPitch",  "setSoundVolume",
                                                      "stopSound",  "pauseSoundAll", "resumeSoundAll"};
  std::vector<std::string> out;
  for (const auto& call : host_->calls()) {
    if (!kVoiceMethods.count(call.name)) continue;
    if (call.name == "setSoundVolume" || call.name == "stopSound") {
      const int id = call.args[0].asInt();
      // Ids stay in fading_ between takes, so a later fade of the same id adds no second line.
      if (call.name == "setSoundVolume" && fading_.insert(id).second) out.push_back("fade(" + std::to_string(id) + ")");
      continue;
    }
    out.push_back(callLine(call));
  }
  host_->clearCalls();
  return out;
}

}  // namespace tanvel::testing
