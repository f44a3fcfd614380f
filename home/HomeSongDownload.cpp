/*
 * Tracks one song file from the request to its arrival or failure, and decides what a finished
 * file opens. A request records the file name, the audio id and an owed flag; later reports are
 * matched against that record, and accept or failed ends the debt. The free functions then turn
 * the selection into a song record, sort the file into an opening, and tell the player and the
 * host when nothing opens.
 */
#include "home/HomeSongDownload.h"

#include "app/AttachmentEngine.h"
#include "app/PlatformUtils.h"
#include "app/SongSelection.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"

namespace {

constexpr const char* kXmlPrefix = "tanvel_";
constexpr const char* kXmlSuffix = ".xml";
constexpr const char* kSegmentDefault = "segment";
constexpr const char* kUnreadableToast = "歌曲加载失败，请尝试其他曲目";

}  // namespace

std::string HomeSongDownload::fileNameFor(const std::string& audioId) { return kXmlPrefix + audioId + kXmlSuffix; }

void HomeSongDownload::request(AttachmentEngineDelegate* home, const std::string& audioId, const char* owner) {
  // The record is complete and the delegate set before getAttachment runs, because the engine may
  // report inside that call and accept compares the report with fileName_.
  fileName_ = fileNameFor(audioId);
  audioId_ = audioId;
  owed_ = true;
  engine::log("%s: fetching %s", owner, fileName_.c_str());
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(home);
  attachments->getAttachment(audioId, fileName_);
}

void HomeSongDownload::askAgainIfOwed(AttachmentEngineDelegate* home, const char* owner) {
  if (!owed_) return;
  engine::log("%s: still waiting for %s; asking again", owner, fileName_.c_str());
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(home);
  attachments->getAttachment(audioId_, fileName_);
}

bool HomeSongDownload::accept(AttachmentEngineDelegate* home, const std::string& fileName, const char* owner) {
  if (fileName != fileName_ && fileName != AttachmentEngine::jpegFileName(fileName_)) {
    engine::log("%s: %s is not the file asked for (%s); ignored", owner, fileName.c_str(), fileName_.c_str());
    return false;
  }
  AttachmentEngine::getInstance()->removeDelegate(home);
  owed_ = false;
  // The path takes the reported name, which may be the picture twin's, so it can differ from
  // fileName_.
  path_ = fileName;
  return true;
}

void HomeSongDownload::failed(AttachmentEngineDelegate* home) {
  AttachmentEngine::getInstance()->removeDelegate(home);
  owed_ = false;
}

CategorySong* songFromSelection(const SongSelection& s) {
  auto* song = new CategorySong(s.name, s.digital_audio, s.video_link, s.segment, std::to_string(s.pu_id),
                                std::to_string(s.idSong), std::to_string(s.boutiqueCourseId), s.favorite,
                                s.version_code, s.challenge, s.difficulty);
  song->autorelease();
  return song;
}

SongOpening songOpeningFor(const CategorySong& song, const std::string& path, const std::string& songConfDefault) {
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  if (!parser->isXMLAvailable(path)) return SongOpening::Unreadable;
  if (songConfDefault == kSegmentDefault || song.segment == CategorySong::kPrivateScoreSegment) {
    return SongOpening::Practice;
  }
  // Otherwise the score view would show the song read last.
  return parser->parseNotesFromMusicXML(path, song.version_code) ? SongOpening::ScoreView : SongOpening::Unreadable;
}

// The text "12" gives 1; "0" gives 0, the same as for a library song.
int practiceFromCourseId(const std::string& boutiqueCourseId) { return engine::leadingInt(boutiqueCourseId) > 0 ? 1 : 0; }

void reportUnreadableSong(const SongSelection& selection, const std::string& path) {
  engine::log("%s is not a readable song", path.c_str());
  PlatformUtils::getInstance()->showToast(kUnreadableToast);
  // Parsing can fail on a file that passed the availability check, so the file is removed here as
  // well; a copy left in the cache would be reported as a success on the next request.
  AttachmentEngine::getInstance()->removeAttachment(path);
  sendSongEndNotice(selection);
}

void sendSongEndNotice(const SongSelection& selection) {
  if (selection.boutiqueCourseId >= 1) {
    PlatformUtils::getInstance()->onBoutiqueCourseEnd();
  } else {
    PlatformUtils::getInstance()->onSongLibPlayEnd();
  }
}
