/*
 * Steps a practice player frame by frame over small scores and checks when its clock halts, how a
 * tap is judged and which reports reach the listener, in which order. A score is read into the
 * shared parser, setPara then loads a segment and links the notes struck in one movement, and
 * start runs the clock until a note, a linked group or a glissando run has to be tapped. Parser
 * and player are singletons, so fingers must be set after reading and before setPara, and a test
 * that swaps the delegate sets the fixture's recorder again. The last test swaps in a listener
 * that detaches itself in the middle of a report.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "tests/music/PlayerFixture.h"

// player_magic.xml, at 120 to the quarter (windows of 0.5 s): 0 C5 (gou)
// and 1 A5 (tuo) together at 0, 2 the bass C3, 3 D5 at 0.5, 4-9 a
// glissando of six notes from 1.0 to 2.0, 10 a finger shake 2.0-3.0, 11 the
// bass G2, 12 G5 at 3.0, 13 and 14 closing rests to 4.0.

namespace {

using score::attributes;
using score::note;
using score::rest;

using MagicStavePlayerTest = MagicStavePlayerFixture;
using Trace = std::vector<std::string>;
using Links = std::vector<std::set<int64_t>>;

// The result keeps list order, so position i holds the partners of note i and an unlinked note
// shows as an empty set.
Links linksOf(const engine::RefVector<SongBook>& notes) {
  Links links;
  for (const SongBook* n : notes) links.push_back(n->linkedNotes);
  return links;
}

// Each case overwrites the fingers after the read and then calls setPara, which builds the links
// from them. The expected numbers are positions in the loaded list, and each link is listed from
// both ends: {{1}, {0}, {}} means that notes 0 and 1 name each other and note 2 has no partner.
TEST_F(MagicStavePlayerTest, LinksNotesPlayedWithOneMovement) {
  const std::string chordOfThree = score::song(
      {attributes(1, 0) + note("C", 5, 1) + note("E", 5, 1, "<chord/>") + note("A", 5, 1, "<chord/>")});
  // At 60 to the quarter and 100 divisions one division is 0.01 s.
  const std::string tenMsApart = score::song({attributes(100, 0) + score::tempo(60) + note("C", 5, 1) +
                                              note("E", 5, 1) + note("A", 5, 100)});
  const std::string shakeChord = score::song(
      {attributes(1, 0) + score::technique("Finger shake") + note("C", 5, 1) + note("E", 5, 1, "<chord/>")});
  const std::string pair = score::song({attributes(1, 0) + note("C", 5, 1) + note("E", 5, 1, "<chord/>")});
  // A bass note at 1.005 s between a thumb note at 1.000 and a middle
  // finger note at 1.010 (one division is 0.001 s).
  const std::string acrossBass = score::document(
      {score::part({score::measure(1, attributes(1000, 0) + score::tempo(60) + rest(1000) + note("C", 5, 10) +
                                          note("E", 5, 100))}),
       score::part({score::measure(1, rest(1005) + note("C", 3, 100))})});

  struct Case {
    const char* name;
    std::string xml;
    std::vector<FingerType> fingers;  // given to the notes in list order
    Links links;
  };
  // For list entries that get no finger. In the bass case these are the two opening rests (0 and
  // 1) and the bass at 1.005 s (3), which leaves the thumb at 2 and the middle finger at 4.
  const FingerType none = FingerTypeNone;
  const Case cases[] = {
      {"tuo, mo, gou together: gou does not pair with mo", chordOfThree,
       {FingerTypeTuo, FingerTypeMo, FingerTypeGou}, {{1}, {0}, {}}},
      {"a chain alternates: tuo, gou, tuo", chordOfThree, {FingerTypeTuo, FingerTypeGou, FingerTypeTuo},
       {{1, 2}, {0}, {0}}},
      {"0.010 s after the source is close, 0.020 s is not", tenMsApart,
       {FingerTypeTuo, FingerTypeGou, FingerTypeTuo}, {{1}, {0}, {}}},
      {"a finger shake links nothing, nor what sounds with it", shakeChord, {FingerTypeTuo, FingerTypeGou},
       {{}, {}}},
      {"finger da is no source", pair, {FingerTypeDa, FingerTypeTuo}, {{}, {}}},
      {"partners across a bass note", acrossBass, {none, none, FingerTypeTuo, none, FingerTypeGou},
       {{}, {}, {4}, {}, {2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(readScore(folder, c.xml));
    const engine::RefVector<SongBook>& notes = MusicXMLParser::getInstance()->notes;
    // Guards the loop below, which indexes the raw array by the number of fingers.
    ASSERT_EQ(notes.size(), static_cast<long>(c.fingers.size()));
    for (size_t i = 0; i < c.fingers.size(); ++i) notes.raw()[i]->fingerType = c.fingers[i];
    player->setPara(MusicXMLParser::kWholeSong);
    EXPECT_EQ(linksOf(player->getNotesSong()), c.links);
  }
}

// The bass between the partners must not split them: both are hinted as a chord in one halt, and
// both taps are needed before the clock goes on.
TEST_F(MagicStavePlayerTest, LinkedPartnersAcrossABassNoteFormOneGroup) {
  load(score::document({score::part({score::measure(1, attributes(1000, 0) + score::tempo(60) + rest(1000) +
                                                           note("C", 5, 10) + note("E", 5, 100))}),
                        score::part({score::measure(1, rest(1005) + note("C", 3, 100))})}));
  noteAt(2)->fingerType = FingerTypeTuo;
  noteAt(4)->fingerType = FingerTypeGou;
  // Loads the song again, because links made before the two fingers were set would not know them.
  player->setPara(MusicXMLParser::kWholeSong);
  // setPara reports a pause of its own; clearing it here leaves only the pause of the halt in the
  // trace.
  recorder.clear();
  player->start();
  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 2 chord", "hintOn 4 chord"}));
  // The list holds two rests, C5, the bass and E5, so 5 is one past the end: the group took the
  // bass with it.
  EXPECT_EQ(player->getCurNoteIndex(), 5);
  tap(2);
  tap(4);
  // The frame limit makes a missing end fail the checks below instead of looping forever.
  for (int frame = 0; frame < 300 && recorder.count("onPlayEnd") == 0; ++frame) harness.step();
  EXPECT_EQ(recorder.count("onPlayEnd"), 1);
  // Counts cover the whole run, including the two hints that take() has already returned. Two
  // therefore means that no note was hinted a second time.
  EXPECT_EQ(recorder.count("hintOn"), 2);
  EXPECT_EQ(recorder.count("playNote"), 0);
}

TEST_F(MagicStavePlayerTest, LoadingAnotherSegmentReplacesTheLinks) {
  // Sixteen measures, each opening with a gou and tuo chord: two segments
  // and the whole song.
  std::vector<std::string> bodies;
  for (int m = 0; m < 16; ++m) {
    bodies.push_back((m == 0 ? attributes(1, 0) : "") + note("C", 5, 1) + note("A", 5, 1, "<chord/>") +
                     note("D", 5, 1) + note("E", 5, 1) + note("G", 5, 1));
  }
  const std::string song = score::song(bodies);
  load(song);
  ASSERT_EQ(MusicXMLParser::getInstance()->paragraphs.size(), 3);
  const Links fresh = linksOf(player->getNotesSong());
  ASSERT_EQ(fresh[0], (std::set<int64_t>{1}));

  player->setPara(1);
  // The segment has to start after note 0. Otherwise the link {1} would look the same whether
  // counted within the segment or within the song, where it would be first + 1.
  const long first = MusicXMLParser::getInstance()->paragraphs.at(1)->firstNote;
  ASSERT_GT(first, 0);
  EXPECT_EQ(noteAt(0)->linkedNotes, (std::set<int64_t>{1}));  // counted within the segment

  // Links are sets, so leftovers would add up: the segment's first note would keep 1 beside its
  // partner's place in the whole song. Equality with the fresh links rules that out.
  player->setPara(MusicXMLParser::kWholeSong);
  EXPECT_EQ(linksOf(player->getNotesSong()), fresh);
}

TEST_F(MagicStavePlayerTest, JudgesTheTimeTakenAfterTheClockStopped) {
  struct Case {
    const char* name;
    std::string xml;
    float beat;
    float offset;
    TapType type;
  };
  const std::string quarter = score::song({attributes(1, 0) + note("C", 5, 1)});
  // A note without a written length has no window and no quarter to fall
  // back on: always a Miss.
  const std::string noLength = score::song({attributes(1, 0) + note("C", 5, -1)});
  const Case cases[] = {
      {"window 0.5 s, 0.1 s", quarter, 256, 0.1f, TapTypePerfect},
      {"window 0.5 s, 0.3 s", quarter, 256, 0.3f, TapTypeGreat},
      {"window 0.5 s, 0.7 s", quarter, 256, 0.7f, TapTypeGood},
      {"window 0.5 s, 0.8 s", quarter, 256, 0.8f, TapTypeMiss},
      {"no window: one quarter note, 0.3 s", quarter, 0, 0.3f, TapTypeGreat},
      {"no window: one quarter note, 0.8 s", quarter, 0, 0.8f, TapTypeMiss},
      {"no length", noLength, 256, 0.1f, TapTypeMiss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.xml, c.beat);
    player->start();
    untilPending();
    // The clock stays on the note while it waits, so the delay has to be measured apart from the
    // song time.
    EXPECT_EQ(player->getCurTime(), 0.0f);
    wait(c.offset);
    tap(0);
    // The clock is released after the judgement, so this report closes the trace even for a Miss.
    EXPECT_EQ(recorder.take().back(), "onPracticePlay");
    EXPECT_EQ(recorder.results(c.type), 1);
  }
}

TEST_F(MagicStavePlayerTest, TapsWhileNothingWaitsAreIgnored) {
  load(score::fixture("player_magic.xml"));
  EXPECT_EQ(tap(0), 0.0f);
  EXPECT_TRUE(recorder.events.empty());
  // A null note is ignored in the same way and also returns 0.
  EXPECT_EQ(player->onKeyDown(nullptr), 0.0f);

  // Without a delegate the judgement still releases the clock.
  player->setDelegate(nullptr);
  player->start();
  untilPending();
  EXPECT_EQ(tap(0), 0.0f);
  EXPECT_EQ(tap(1), 0.0f);
  // Notes 0 and 1 are linked, so it takes both taps to set the player going again.
  EXPECT_TRUE(player->isNeedPlaying());
  player->setDelegate(&recorder);
  // Removing a listener that is not the current one must leave the current one in place.
  player->removeDelegate(nullptr);
  EXPECT_EQ(player->getDelegate(), &recorder);
}

TEST_F(MagicStavePlayerTest, AListenerFreedMidRunIsNeverCalledAgain) {
  load(score::fixture("player_magic.xml"));
  auto* gone = new MagicRecorder;
  player->setDelegate(gone);
  player->start();
  untilPending();
  // Notes 0 and 1 are still waiting here. Destroying the listener has to clear the player's
  // pointer, or the taps, frames and reset below would call into freed memory.
  delete gone;
  EXPECT_EQ(player->getDelegate(), nullptr);
  tap(0);
  tap(1);
  harness.step(300);
  player->reset();

  // Now the reverse: a recorder that was never set is destroyed, and this must not detach the one
  // in use.
  player->setDelegate(&recorder);
  { MagicRecorder passing; }
  EXPECT_EQ(player->getDelegate(), &recorder);
}

TEST_F(MagicStavePlayerTest, RewindingTakesEveryHintBack) {
  load(score::fixture("player_magic.xml"));
  player->start();
  untilPending();
  recorder.take();
  player->reset();
  // The pause comes first, then one hintOff for each note still waiting, so the listener is left
  // with no hint showing.
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOff 0", "hintOff 1"}));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->getCurNoteIndex(), 0);
  EXPECT_EQ(player->getCurTime(), 0.0f);
}

// The read fails for want of notes, yet setPara and start must still cope with the empty list. No
// end is reported, however long the player is stepped.
TEST_F(MagicStavePlayerTest, SongWithoutNotesNeverEnds) {
  EXPECT_FALSE(readScore(folder, score::song({attributes(1, 0)})));
  player->setPara(MusicXMLParser::kWholeSong);
  EXPECT_EQ(recorder.take(), Trace{"onPracticePause"});
  player->start();
  harness.step(300);
  EXPECT_EQ(recorder.count("onPlayEnd"), 0);
  // With no notes to choose from the answer is 99, which is not the string of a note.
  EXPECT_EQ(player->getXianMinRightOnly(), 99);
}

// The scripted magic run: a chord that waits for both taps, a single note,
// a glissando released by one tap, a shake, a late note, and the end one
// second after the last note; the bass is never played.
TEST_F(MagicStavePlayerTest, ScriptedRunGivesTheJudgementsTheRunAndTheEnd) {
  load(score::fixture("player_magic.xml"));
  EXPECT_EQ(noteAt(0)->linkedNotes, (std::set<int64_t>{1}));
  player->start();

  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 0 chord", "hintOn 1 chord"}));
  wait(0.1f);
  EXPECT_FLOAT_EQ(tap(0), 0.5f);  // 0.1 s: Perfect
  // Six frames of 1/60 s make the 0.1 s on which the thumb is judged. Counted from the halt it
  // would be 0.2 s, but the first tap restarts the count.
  harness.step(6);
  EXPECT_FALSE(player->isPlaying());  // still waiting for the thumb
  EXPECT_EQ(player->getCurTime(), 0.0f);
  tap(1);  // 0.1 s since the first tap: Perfect

  untilPending();
  wait(0.3f);
  tap(3);  // Great

  untilPending();
  // The first tap of the chord gives a hintOff and a result but no onPracticePlay; that comes only
  // once the second note is struck.
  EXPECT_EQ(recorder.take(),
            (Trace{"hintOff 0", "onNoteResult 0 Perfect", "hintOff 1", "onNoteResult 1 Perfect", "onPracticePlay",
                   "onPracticePause", "hintOn 3", "hintOff 3", "onNoteResult 3 Great", "onPracticePlay",
                   "onPracticePause", "hintOnGliss 4-9"}));
  // The clock stands at the run's last note; a tap on its first note is
  // measured from there, and releases the whole run.
  EXPECT_FLOAT_EQ(player->getCurTime(), noteAt(9)->startTime);
  tap(4);
  EXPECT_EQ(recorder.take(), (Trace{"hintOff 4", "onNoteResult 4 Miss", "onPracticePlay"}));
  EXPECT_TRUE(player->pendingNotes().empty());
  // The clock already stands at the start of note 9, so the other five notes are all due. They are
  // still handed out one per frame, in order, and get no judgement.
  for (int n = 5; n <= 9; ++n) {
    harness.step();
    EXPECT_EQ(recorder.take(), Trace{"playNote " + std::to_string(n)});
  }

  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 10"}));
  wait(0.5f);
  EXPECT_FLOAT_EQ(tap(10), 1.0f);  // ratio 1.0: Good
  untilPending();
  // 0.9 s over a window of 0.5 s is 1.8, beyond Good.
  wait(0.9f);
  tap(12);  // Miss

  float lastTime = 0;
  for (int frame = 0; frame < 300 && recorder.count("onPlayEnd") == 0; ++frame) {
    // Read before the step, because the step that ends the song also sets the clock back to 0.
    lastTime = player->getCurTime();
    harness.step();
  }
  EXPECT_EQ(recorder.results(TapTypePerfect), 2);
  EXPECT_EQ(recorder.results(TapTypeGreat), 1);
  EXPECT_EQ(recorder.results(TapTypeGood), 1);
  // The misses are the glissando tap on 4 and the late 12. With Perfect for 0 and 1, Great for 3
  // and Good for 10, each of the six taps has one result.
  EXPECT_EQ(recorder.results(TapTypeMiss), 2);
  EXPECT_EQ(recorder.count("playNote"), 5);
  for (const PlayerEvent& e : recorder.events) {
    if (e.name == "playNote") {
      EXPECT_EQ(e.extra, 0);
    }
    EXPECT_NE(e.note, 2) << e.name;  // the bass
    EXPECT_NE(e.note, 11) << e.name;
  }
  EXPECT_EQ(recorder.count("onPlayEnd"), 1);
  EXPECT_EQ(recorder.events.back().name, "onPlayEnd");
  // The closing rests end at 4.0 and the end follows one second later. The time was read one step
  // early, hence a tolerance of one frame plus rounding.
  EXPECT_NEAR(lastTime, 5.0f, 1.0f / 60 + 1e-3f);
  EXPECT_EQ(player->getCurTime(), 0.0f);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace

namespace {

// A magic scene whose report ends it: it lets go of the player inside the
// report named, once the run has begun.
class LeavingMagicRecorder : public MagicRecorder {
 public:
  explicit LeavingMagicRecorder(std::string leaveIn) : leaveIn_(std::move(leaveIn)) {}
  // Reports that arrive after the listener has detached itself; the test expects 0.
  int reportsAfterLeaving = 0;
  // Set only after load and start, whose own reports would otherwise trigger the leaving before
  // the run begins.
  bool armed = false;
  bool left = false;

  void onTimeUpdate(float dt) override { heard("onTimeUpdate", [&] { MagicRecorder::onTimeUpdate(dt); }); }
  void onProgressUpdate(float f) override { heard("onProgressUpdate", [&] { MagicRecorder::onProgressUpdate(f); }); }
  void onNoteResult(SongBook* n, int s, TapType t) override {
    heard("onNoteResult", [&] { MagicRecorder::onNoteResult(n, s, t); });
  }
  void onPracticePause(float time) override {
    heard("onPracticePause", [&] { MagicRecorder::onPracticePause(time); });
  }
  void onPracticePlay(float time) override { heard("onPracticePlay", [&] { MagicRecorder::onPracticePlay(time); }); }
  void playNote(SongBook* n, bool flag) override { heard("playNote", [&] { MagicRecorder::playNote(n, flag); }); }
  void hintOn(SongBook* n, bool chord) override { heard("hintOn", [&] { MagicRecorder::hintOn(n, chord); }); }
  void hintOnGliss(const engine::RefVector<SongBook>& notes) override {
    heard("hintOnGliss", [&] { MagicRecorder::hintOnGliss(notes); });
  }
  void hintOff(SongBook* n) override { heard("hintOff", [&] { MagicRecorder::hintOff(n); }); }

 private:
  // Every override goes through here. A report is recorded first and then, if it is the chosen one
  // and the recorder is armed, the listener removes itself while the player is still inside that
  // call.
  template <class Record>
  void heard(const std::string& name, Record record) {
    if (left) {
      ++reportsAfterLeaving;
      return;
    }
    record();
    if (!armed || name != leaveIn_) return;
    // Set before the removal, so that a report caused by the removal itself would count as late.
    left = true;
    MagicStavePlayer::getInstance()->removeDelegate(this);
  }
  std::string leaveIn_;
};

}  // namespace

TEST_F(MagicStavePlayerTest, AReportThatEndsItsSceneStopsThePlayerThere) {
  for (const char* leaveIn : {"onTimeUpdate", "onProgressUpdate", "onPracticePause", "hintOn", "hintOnGliss",
                              "hintOff", "onNoteResult", "onPracticePlay", "playNote"}) {
    SCOPED_TRACE(leaveIn);
    LeavingMagicRecorder leaving(leaveIn);
    player->setDelegate(&leaving);
    load(score::fixture("player_magic.xml"));
    player->start();
    leaving.armed = true;
    // Ends as soon as the listener has left; the limit only stops a run in which the chosen report
    // never comes.
    for (int frame = 0; frame < 3000 && !leaving.left; ++frame) {
      harness.step();
      if (leaving.left) break;
      // Every waiting note struck at once.
      const engine::RefVector<SongBook> waiting = player->pendingNotes();
      // Walks a copy, since a tap can empty the player's own list of waiting notes. The check
      // inside stops the striking once a tap has made the listener leave.
      for (SongBook* note : waiting) {
        if (!leaving.left) player->onKeyDown(note);
      }
    }
    // Also proves that the fixture song produces each of the named reports at least once.
    ASSERT_TRUE(leaving.left);
    EXPECT_EQ(player->getDelegate(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    // Sixty more frames give a player that had not really stopped the chance to send a late
    // report.
    harness.step(60);
    EXPECT_EQ(leaving.reportsAfterLeaving, 0);
    // The player outlives the loop pass, so its state is cleared before the next listener is set.
    player->resetForTests();
  }
  player->setDelegate(&recorder);
}
