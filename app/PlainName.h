#pragma once

#include <string>

// Names that come from outside (the host, the service) and end up in file
// paths or URLs. Only plain names pass, so no id can reach outside the
// writable folder or rewrite a request.

// 1 to 64 bytes of [A-Za-z0-9_-].
bool isPlainId(const std::string& text);
// 1 to 128 bytes of [A-Za-z0-9._-], not starting with ".".
bool isPlainFileName(const std::string& text);
