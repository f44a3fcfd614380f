/*
 * Builds MusicXML text from the inside out: notes and attributes are joined into measure bodies,
 * measures into parts, and parts into a document, with song as the short way for a single part.
 * Text passed in is inserted as it stands, without escaping. WritableFolder gives a test its own
 * directory, and readScore saves the text there before handing the file name to the shared parser,
 * so the folder must exist first.
 */
#include "tests/music/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/services/Files.h"

namespace score {

std::string attributes(int divisions, int fifths, const char* mode) {
  std::string text = "<attributes><divisions>" + std::to_string(divisions) + "</divisions>";
  // Exactly 99 means no key and no time; other values are written unchecked. attributes(1, 0)
  // gives one division per quarter, no sharps or flats, and 4/4.
  if (fifths != 99) {
    text += "<key><fifths>" + std::to_string(fifths) + "</fifths><mode>" + mode + "</mode></key>";
    text += "<time><beats>4</beats><beat-type>4</beat-type></time>";
  }
  return text + "</attributes>";
}

std::string tempo(double quarterPerMinute) {
  // A stream prints 60 as "60", where std::to_string would give "60.000000".
  std::ostringstream text;
  text << "<direction><direction-type><words>t</words></direction-type><sound tempo=\"" << quarterPerMinute
       << "\"/></direction>";
  return text.str();
}

std::string technique(const char* text) {
  return std::string("<direction><direction-type><other-direction>") + text +
         "</other-direction></direction-type></direction>";
}

std::string note(const char* step, int octave, int duration, const std::string& extra, int alter) {
  std::string text = "<note>";
  text += "<pitch><step>" + std::string(step) + "</step>";
  if (alter != 0) text += "<alter>" + std::to_string(alter) + "</alter>";
  text += "<octave>" + std::to_string(octave) + "</octave></pitch>";
  // A negative duration leaves the element out, while 0 is still written, so tests can tell a
  // missing length from a zero one.
  if (duration >= 0) text += "<duration>" + std::to_string(duration) + "</duration>";
  return text + "<voice>1</voice>" + extra + "</note>";
}

std::string rest(int duration, const std::string& extra) {
  return "<note><rest/><duration>" + std::to_string(duration) + "</duration><voice>1</voice>" + extra + "</note>";
}

// The number is text so that a test can use labels that are not integers.
std::string measure(const std::string& number, const std::string& body) {
  return "<measure number=\"" + number + "\">" + body + "</measure>";
}

std::string measure(int number, const std::string& body) { return measure(std::to_string(number), body); }

std::string part(const std::vector<std::string>& measures) {
  std::string text = "<part>";
  for (const std::string& m : measures) text += m;
  return text + "</part>";
}

std::string document(const std::vector<std::string>& parts) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">";
  for (const std::string& p : parts) text += p;
  return text + "</score-partwise>\n";
}

std::string song(const std::vector<std::string>& measureBodies) {
  std::vector<std::string> measures;
  for (size_t i = 0; i < measureBodies.size(); ++i) measures.push_back(measure(static_cast<int>(i) + 1, measureBodies[i]));
  return document({part(measures)});
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TANVEL_TEST_FIXTURES) + "/musicxml/" + name, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, not an error at this point.
  text << in.rdbuf();
  return text.str();
}

}  // namespace score

WritableFolder::WritableFolder(const std::string& parent) {
  const std::string pattern = parent + "/tanvel_music_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
  // of the pattern.
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    // Without a folder of its own the test has nowhere to write, and nothing
    // here may be removed when it ends.
    ADD_FAILURE() << "no temporary folder under " << parent << ": " << std::strerror(errno);
    return;
  }
  // The closing slash lets write and exists append a bare file name.
  path_ = std::string(name.data()) + "/";
  engine::Files::instance().setWritablePath(path_);
}

WritableFolder::~WritableFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error_code overload reports filesystem errors without throwing, which matters in a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string WritableFolder::write(const std::string& name, const std::string& text) const {
  // With an empty path the file would land in the working directory.
  if (path_.empty()) return name;
  // The stream closes on return, so the text is on disk before readScore starts the parser.
  std::ofstream out(path_ + name, std::ios::binary);
  out << text;
  return name;
}

bool WritableFolder::exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

bool readScore(const WritableFolder& folder, const std::string& xml) {
  return MusicXMLParser::getInstance()->parseNotesFromMusicXML(folder.write("song.xml", xml), 0);
}
