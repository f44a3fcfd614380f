#pragma once

#include <istream>
#include <string>
#include <vector>

// The placeholder asset manifest: every picture, bitmap font and particle
// definition the app names, with the folder it lives in and the size the
// layouts need. The build turns it into files (see PlaceholderGenerator).
namespace placeholders {

enum class AssetKind { Picture, Font, Particle };

struct ManifestEntry {
  AssetKind kind = AssetKind::Picture;
  std::string folder;  // one of the manifest's declared folders
  std::string name;    // bare file name
  int line = 0;
  // picture
  int width = 0;
  int height = 0;
  // font
  int nativeSize = 0;
  // particle definition
  double duration = -1;
  double lifespan = 0;
  double lifespanVariance = 0;
  int maxParticles = 0;
  std::string texture;
};

struct Manifest {
  std::vector<std::string> folders;  // in search order
  std::vector<ManifestEntry> entries;

  const ManifestEntry* find(const std::string& name) const;
};

// Fails (with the line number in `error`) on anything it does not understand,
// so a typo breaks the build instead of silently dropping an asset.
bool parseManifest(std::istream& in, Manifest& manifest, std::string& error);
bool readManifestFile(const std::string& path, Manifest& manifest, std::string& error);

// The page picture a generated bitmap font refers to ("normal.fnt" -> "normal_0.png").
std::string fontPageName(const std::string& fontName);

}  // namespace placeholders
