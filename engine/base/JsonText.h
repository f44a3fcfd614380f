#pragma once

#include <rapidjson/document.h>

#include <string>

namespace engine {

// Reads a JSON text that comes from outside (a service answer, a host text, a
// stored file): strict JSON, one root value followed by nothing but white
// space. The parse is iterative, so no depth of nesting can exhaust the
// stack. A NUL byte is never white space: bytes after one fail the text,
// though a plain parse would take the NUL for its end. A number past the
// double range fails the text as too big, wherever it stands (the plain
// parse takes some of them for infinity). On failure `reason`
// (when given) says why.
bool parseJsonText(rapidjson::Document& document, const std::string& text, std::string* reason = nullptr);

// A value as compact JSON, written without recursion so that a value of any
// depth can be written back. The very bytes the document's own writer gives,
// which ends the text where it refuses a value (a number that is not finite).
std::string writeJsonValue(const rapidjson::Value& value);

}  // namespace engine
