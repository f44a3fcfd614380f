// The song hand-over of the classic and new homes: a song picked in the host
// is downloaded, waits for the technique samples, and opens the practice
// scene or the score view; the host's technique-sample wait, the guide song
// and the challenge home start here too. Until that hand-over is built, each
// entry point says in the log that it was reached and changes nothing.
#include "engine/base/Log.h"
#include "home/TanvelHomeShell.h"
#include "music/CategorySong.h"

void TanvelHomeShell::onSongPartSelected() {
  engine::log("%s: song \"%s\" selected; the hand-over is not built yet", className(),
              songSelection.digital_audio.c_str());
}

void TanvelHomeShell::onAttachmentSuccess(const std::string& fileName) {
  AttachmentEngine::getInstance()->removeDelegate(this);
  engine::log("%s: attachment %s downloaded; the hand-over is not built yet", className(), fileName.c_str());
}

void TanvelHomeShell::onAttachmentFailed() {
  AttachmentEngine::getInstance()->removeDelegate(this);
  engine::log("%s: attachment download failed; the hand-over is not built yet", className());
}

void TanvelHomeShell::onSongSelected(CategorySong* song, int /*mode*/, const std::string& path) {
  engine::log("%s: song %s (%s) ready; the hand-over is not built yet", className(),
              song ? song->name.c_str() : "(none)", path.c_str());
}

void TanvelHomeShell::showSkillLoading() {
  engine::log("%s: technique-sample wait asked for; not built yet", className());
}

void TanvelHomeShell::onVideoGuideComplete() {
  engine::log("%s: guide video complete; the guide song hand-over is not built yet", className());
}

void TanvelHomeShell::onSongChallengeSummary(engine::Ref* /*object*/) {
  engine::log("%s: challenge home asked for; not built yet", className());
}
