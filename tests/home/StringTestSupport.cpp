#include "tests/home/StringTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"
#include "tools/placeholders/Manifest.h"

namespace tanvel::testing {

void addManifestSearchPaths() {
  placeholders::Manifest manifest;
  std::string error;
  if (!placeholders::readManifestFile(TANVEL_MANIFEST, manifest, error)) return;
  for (const std::string& folder : manifest.folders) engine::Files::instance().addSearchPath(folder);
}

std::string pictureOf(const engine::Node* node) {
  const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  if (!sprite || !sprite->getTexture()) return "";
  const std::string& path = sprite->getTexture()->getPath();
  return path.substr(path.find_last_of('/') + 1);
}

std::vector<std::string> VoiceCalls::take() {
  static const std::set<std::string> kVoiceMethods = {"playSimple",    "setSoundPitch",  "setSoundVolume",
                                                      "stopSound",     "pauseSoundAll",  "resumeSoundAll"};
  std::vector<std::string> out;
  for (const auto& call : host_->calls()) {
    if (!kVoiceMethods.count(call.name)) continue;
    if (call.name == "setSoundVolume" || call.name == "stopSound") {
      const int id = call.args[0].asInt();
      if (call.name == "setSoundVolume" && fading_.insert(id).second) out.push_back("fade(" + std::to_string(id) + ")");
      continue;
    }
    std::string line = call.name + "(";
    for (size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + call.args[i].describe();
    out.push_back(line + ")");
  }
  host_->clearCalls();
  return out;
}

}  // namespace tanvel::testing
