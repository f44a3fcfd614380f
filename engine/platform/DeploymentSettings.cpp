/*
 * Keeps process-wide named strings behind one mutex, so any thread may set or read them.
 */
#include "engine/platform/DeploymentSettings.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

struct Settings {
  std::mutex mutex;
  std::map<std::string, std::string> values;
};

Settings& settings() {
  static Settings instance;
  return instance;
}

}  // namespace

void setDeploymentSetting(const std::string& name, const std::string& value) {
  Settings& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values[name] = value;
}

std::string deploymentSetting(const std::string& name) {
  Settings& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.values.find(name);
  // Returned as a copy made under the lock; an unset name reads the same as an empty value.
  return found == s.values.end() ? std::string() : found->second;
}

}  // namespace engine
