#pragma once

#include <string>

// Named values a host hands over before the start for this one run, where a
// build setting is not enough: the desktop host, say, serves its catalogue on
// a port it chose free and names that address. The engine keeps them and
// knows none of the names; the app reads the ones it knows.
namespace engine {

void setDeploymentSetting(const std::string& name, const std::string& value);
// Empty when the host gave none of that name.
std::string deploymentSetting(const std::string& name);

}  // namespace engine
