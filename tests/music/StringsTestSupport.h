#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
namespace testing {
class Harness;
}
}  // namespace engine

// Shared by the tests of the playable strings.

// The asset folders that hold the strings' pictures, as the app registers them.
void addStringPictureFolders();

// File name of the picture a sprite or 9-slice sprite shows; "" for none.
std::string pictureOf(const engine::Node* node);

// Steps quietFrames frames in which the host hears nothing (heard gives what
// it heard since the last call), then four more in which the fade of soundId
// must begin: the voice rings its time and then dies away.
void expectFadeAfter(engine::testing::Harness& harness, int quietFrames, int soundId,
                     const std::function<std::vector<std::string>()>& heard);
