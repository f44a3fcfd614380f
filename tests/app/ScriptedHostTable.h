#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/jni/JniArg.h"
#include "engine/jni/ScriptedJniHost.h"

namespace tanvel::testing {

// One static method of the Java host as the host's contract gives it, with
// the value a getter answers when the host lacks it.
struct HostMethodRow {
  const char* name;
  const char* signature;
  std::optional<engine::JniArg> missingDefault;
};

// Every host method the library may call (46 in all), written out here
// independently of the code that calls them, so a wrong name or signature in
// the library shows as a failed lookup.
const std::vector<HostMethodRow>& hostMethodTable();

// Registers the whole table on the host class. A getter answers its missing
// default until a test scripts another value, so registering everything
// changes no result; tests of the defaults remove the method instead. The
// request starts and "playSimple" answer fresh ids from 1 up.
void registerHostTable(engine::ScriptedJniHost& host);

// The scripted host of the bridge, installed fresh with the whole table.
engine::ScriptedJniHost& freshHostWithTable();

// One recorded call as a "name(arg, arg)" line (floats to six significant
// digits).
std::string callLine(const engine::ScriptedJniHost::Call& call);

// The host's recorded calls as "name(arg, arg)" lines (floats to six
// significant digits), oldest first; the record is then emptied.
std::vector<std::string> takeCallLines(engine::ScriptedJniHost& host);

}  // namespace tanvel::testing
