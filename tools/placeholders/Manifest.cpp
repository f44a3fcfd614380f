/*
 * Turns the text of a manifest into a list of folders and checked asset entries, stopping at the
 * first problem. parseManifest() chooses by the first word of a line, tests names and numbers with
 * small helpers and hands the rest of a particle line to parseParticle(). A folder has to be
 * declared above the entries that use it, while textures are checked after the last line, so a
 * particle may come before its picture. After a failure the manifest still holds what was read up
 * to that point.
 */
#include "tools/placeholders/Manifest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace placeholders {
namespace {

constexpr int kMaxSide = 8192;
constexpr int kMaxFontSize = 512;

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool parseInt(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The empty test is needed because strtol() stops at the terminator of an empty text, which
  // looks like a full match. "12px" fails on the leftover "px", and a number too large for long is
  // clamped and then fails the range. value is left alone on failure.
  if (text.empty() || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Unlike parseInt(), this writes value even when it returns false.
bool parseDouble(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// Separators and dot names are refused so that an entry stays directly inside its declared folder.
bool validName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

bool validFolder(const std::string& folder) {
  // The trailing slash needs its own test: getline() gives no empty last part for "a/", so the
  // loop would accept it. "a//b" does give an empty part and is caught below.
  if (folder.empty() || folder.front() == '/' || folder.back() == '/') return false;
  std::istringstream parts(folder);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

bool isPictureName(const std::string& name) {
  return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".jpeg");
}

// key=value pairs of a particle line.
bool parseParticle(std::istringstream& words, ManifestEntry& entry, std::string& problem) {
  std::string word;
  bool haveLifespan = false;
  bool haveMax = false;
  while (words >> word) {
    // Only the first '=' splits the word, so "texture=a=b.png" has the value "a=b.png". If a key
    // is repeated, the later value wins.
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
      problem = "expected key=value, got '" + word + "'";
      return false;
    }
    const std::string key = word.substr(0, eq);
    const std::string value = word.substr(eq + 1);
    bool ok = true;
    if (key == "duration") {
      ok = parseDouble(value, entry.duration);
    } else if (key == "lifespan") {
      // Zero is refused because the particle writer divides by the lifespan.
      ok = parseDouble(value, entry.lifespan) && entry.lifespan > 0;
      haveLifespan = true;
    } else if (key == "variance") {
      ok = parseDouble(value, entry.lifespanVariance) && entry.lifespanVariance >= 0;
    } else if (key == "max") {
      ok = parseInt(value, 1, 100000, entry.maxParticles);
      haveMax = true;
    } else if (key == "texture") {
      entry.texture = value;
      ok = validName(value) && isPictureName(value);
    } else {
      problem = "unknown particle key '" + key + "'";
      return false;
    }
    if (!ok) {
      problem = "bad value for '" + key + "'";
      return false;
    }
  }
  if (!haveLifespan || !haveMax) {
    problem = "a particle definition needs lifespan= and max=";
    return false;
  }
  return true;
}

}  // namespace

// The pointer leads into entries, so it holds only until that vector is changed.
const ManifestEntry* Manifest::find(const std::string& name) const {
  for (const ManifestEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string fontPageName(const std::string& fontName) {
  // A name without the .fnt ending is kept whole, so "normal" gives "normal_0.png" too.
  const std::string stem = endsWith(fontName, ".fnt") ? fontName.substr(0, fontName.size() - 4) : fontName;
  return stem + "_0.png";
}

bool parseManifest(std::istream& in, Manifest& manifest, std::string& error) {
  manifest = Manifest{};
  std::set<std::string> names;
  std::string text;
  int lineNumber = 0;
  // Returns false so that callers can report and leave in one statement. It reads lineNumber by
  // reference, which lets the texture check below name an earlier line.
  auto fail = [&](const std::string& problem) {
    error = "manifest line " + std::to_string(lineNumber) + ": " + problem;
    return false;
  };

  while (std::getline(in, text)) {
    ++lineNumber;
    // Only whole lines are comments: '#' is part of names such as "num_note_1#--.png".
    std::istringstream words(text);
    std::string kind;
    // A blank line yields no word and is skipped. That test comes first, so front() is not called
    // on an empty string.
    if (!(words >> kind) || kind.front() == '#') continue;

    if (kind == "folder") {
      std::string folder, extra;
      // extra is there to catch surplus words: if a second one can be read, the line is refused.
      if (!(words >> folder) || (words >> extra)) return fail("expected: folder <path>");
      if (!validFolder(folder)) return fail("bad folder '" + folder + "'");
      if (std::find(manifest.folders.begin(), manifest.folders.end(), folder) != manifest.folders.end()) {
        return fail("folder '" + folder + "' declared twice");
      }
      manifest.folders.push_back(folder);
      continue;
    }

    ManifestEntry entry;
    entry.line = lineNumber;
    if (!(words >> entry.folder >> entry.name)) return fail("expected: <kind> <folder> <name> ...");
    if (std::find(manifest.folders.begin(), manifest.folders.end(), entry.folder) == manifest.folders.end()) {
      return fail("folder '" + entry.folder + "' is not declared");
    }
    if (!validName(entry.name)) return fail("bad file name '" + entry.name + "'");

    std::string a, b, extra;
    if (kind == "picture") {
      entry.kind = AssetKind::Picture;
      if (!isPictureName(entry.name)) return fail("a picture must be .png or .jpg");
      if (!(words >> a >> b) || (words >> extra) || !parseInt(a, 1, kMaxSide, entry.width) ||
          !parseInt(b, 1, kMaxSide, entry.height)) {
        return fail("expected: picture <folder> <name> <width> <height> (1.." + std::to_string(kMaxSide) + ")");
      }
    } else if (kind == "font") {
      entry.kind = AssetKind::Font;
      if (!endsWith(entry.name, ".fnt")) return fail("a font must be .fnt");
      if (!(words >> a) || (words >> extra) || !parseInt(a, 1, kMaxFontSize, entry.nativeSize)) {
        return fail("expected: font <folder> <name> <native size>");
      }
    } else if (kind == "particle") {
      entry.kind = AssetKind::Particle;
      if (!endsWith(entry.name, ".plist")) return fail("a particle definition must be .plist");
      std::string problem;
      if (!parseParticle(words, entry, problem)) return fail(problem);
    } else {
      return fail("unknown kind '" + kind + "'");
    }

    // One name, one file: a second folder would only be shadowed by the first.
    if (!names.insert(entry.name).second) return fail("'" + entry.name + "' is listed twice");
    // A font claims two names, its own and its page's. After "normal.fnt", a picture called
    // "normal_0.png" is refused as listed twice; in the opposite order this check refuses the
    // font.
    if (entry.kind == AssetKind::Font && !names.insert(fontPageName(entry.name)).second) {
      return fail("the page picture of '" + entry.name + "' clashes with another name");
    }
    manifest.entries.push_back(entry);
  }

  for (const ManifestEntry& entry : manifest.entries) {
    if (entry.kind != AssetKind::Particle || entry.texture.empty()) continue;
    const ManifestEntry* texture = manifest.find(entry.texture);
    if (!texture || texture->kind != AssetKind::Picture) {
      // The loop has ended, so the number is set back to the particle's own line before the error
      // is built.
      lineNumber = entry.line;
      return fail("texture '" + entry.texture + "' is not a listed picture");
    }
  }
  return true;
}

bool readManifestFile(const std::string& path, Manifest& manifest, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  return parseManifest(in, manifest, error);
}

}  // namespace placeholders
