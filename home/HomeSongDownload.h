#pragma once

#include <string>

class AttachmentEngineDelegate;
class CategorySong;
struct SongSelection;

// What every home (classic, new and magic) does with a picked song between
// the host's selection and the next scene, apart from its own loading box
// and the scenes it opens: the MusicXML download, which reports belong to
// it, the song record made from the selection, the check of the file and
// the host's notice when the song does not open.
//
// The latest selection wins: a report for a file an earlier selection asked
// for is not this download's. A download still owed when the home enters
// again is asked for again, since a scene pushed meanwhile may have taken the
// attachment engine (a file that has arrived is then reported at once).
class HomeSongDownload {
 public:
  // "tanvel_" + audio id + ".xml".
  static std::string fileNameFor(const std::string& audioId);

  // Makes `home` the attachment engine's delegate and asks for the song's
  // file. An unsafe id fails inside the call, and a cached file succeeds.
  void request(AttachmentEngineDelegate* home, const std::string& audioId, const char* owner);
  void askAgainIfOwed(AttachmentEngineDelegate* home, const char* owner);
  // True when the file is the one asked for (or its picture twin): the
  // delegate is released and the file becomes the path. Else the home stays
  // the delegate and waits.
  bool accept(AttachmentEngineDelegate* home, const std::string& fileName, const char* owner);
  void failed(AttachmentEngineDelegate* home);

  const std::string& fileName() const { return fileName_; }
  const std::string& path() const { return path_; }
  bool isOwed() const { return owed_; }

 private:
  std::string fileName_;
  std::string audioId_;
  std::string path_;
  bool owed_ = false;
};

// A song record of the selection, with its one reference handed to the
// autorelease pool: a practice scene retains it, a score view copies it.
CategorySong* songFromSelection(const SongSelection& selection);

enum class SongOpening { Practice, ScoreView, Unreadable };
// Which scene opens a downloaded song: practice when the host's default is
// "segment" or the song carries the private segment marker, else the score
// view. The score view shows what the reader holds, so for it the file is
// read here. An unreadable file has been deleted by the check.
SongOpening songOpeningFor(const CategorySong& song, const std::string& path, const std::string& songConfDefault);

// The practice scene's "from": 1 for a course song (course id above 0), else 0.
int practiceFromCourseId(const std::string& boutiqueCourseId);

// The unreadable path's toast, the file removed, and the end notice.
void reportUnreadableSong(const SongSelection& selection, const std::string& path);
// The host's notice that the chosen song ended without opening: the course
// page's for a course song, else the song library's.
void sendSongEndNotice(const SongSelection& selection);
