#pragma once

#include <string>
#include <vector>

#include "music/MusicXMLParser.h"

// Small MusicXML texts for the reader's tests, and a reader run over them in
// a writable folder of the test's own.
namespace score {

// <attributes> with divisions, and a key and time when fifths is in range.
std::string attributes(int divisions, int fifths = 99, const char* mode = "major");
// <direction> with a sound tempo.
std::string tempo(double quarterPerMinute);
// <direction> with an other-direction technique text.
std::string technique(const char* text);
// <note> with a pitch; extra goes inside the note (chord, staff, notations...).
std::string note(const char* step, int octave, int duration, const std::string& extra = "", int alter = 0);
// <note> with a rest.
std::string rest(int duration, const std::string& extra = "");
std::string measure(const std::string& number, const std::string& body);
std::string measure(int number, const std::string& body);
std::string part(const std::vector<std::string>& measures);
std::string document(const std::vector<std::string>& parts);
// One part of numbered measures 1..n.
std::string song(const std::vector<std::string>& measureBodies);

// Fixture file text from tests/fixtures/musicxml.
std::string fixture(const std::string& name);

}  // namespace score

// Points the file utilities at a fresh temporary writable folder per test,
// made under parent. When it cannot be made the test fails, and the folder
// has no path: nothing is written, nothing removed.
class WritableFolder {
 public:
  explicit WritableFolder(const std::string& parent = "/tmp");
  ~WritableFolder();
  const std::string& path() const { return path_; }
  // Writes text under name in the folder; returns the name.
  std::string write(const std::string& name, const std::string& text) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Writes xml as "song.xml" and reads it with the reader singleton.
bool readScore(const WritableFolder& folder, const std::string& xml);
