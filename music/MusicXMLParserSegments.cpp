/*
 * Cuts the song into practice segments, looks up a segment's notes and record, and sets the
 * judging window of each note. paragraphWith rebuilds the shared paragraphs list from notes and
 * measures that must already be read, and puts the whole song last. getNotesOfPara and getParaWith
 * take the same index into that list, and past its end both give the whole song, so their results
 * match. setPreDetectTimes works on the notes alone and needs no segments.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "music/MusicXMLParser.h"

// Practice segments, the whole-song queries and the judging windows.

namespace {

constexpr int kMeasuresPerSegment = 8;

constexpr std::array<const char*, 9> kFingerNames = {"none", "tuo", "mo", "gou", "da", "ti2", "pi", "ti1", "tiao"};

// For each entry of the merged list, its position in a list that is merged
// into it (kept in its own order), or -1 when it is not in that list.
std::vector<long> positionsIn(const engine::RefVector<SongBook>& merged, const engine::RefVector<SongBook>& part) {
  // One pass with two cursors: p moves on only when its note is met, so part must hold its notes
  // in the same order as merged. A note that merged lacks would hold p back and leave the later
  // ones at -1 too.
  std::vector<long> positions(merged.raw().size(), -1);
  size_t p = 0;
  const std::vector<SongBook*>& partNotes = part.raw();
  for (size_t k = 0; k < positions.size() && p < partNotes.size(); ++k) {
    if (merged.raw()[k] == partNotes[p]) positions[k] = static_cast<long>(p++);
  }
  return positions;
}

void widen(int8_t& high, int8_t& low, int8_t xian) {
  high = std::max(high, xian);
  low = std::min(low, xian);
}

}  // namespace

void MusicXMLParser::paragraphWith(int measureCount) {
  paragraphs.clear();
  const long noteCount = notes.size();
  const long measureTotal = measures.size();
  if (measureCount < 0 || measureCount > measureTotal) {
    engine::log("MusicXMLParser::paragraphWith: %d measures asked, %ld held", measureCount, measureTotal);
    measureCount = static_cast<int>(std::clamp<long>(measureCount, 0, measureTotal));
  }
  const std::vector<SongBook*>& all = notes.raw();

  // Looked up only at the cuts: a sorted list serves, in one allocation.
  std::vector<std::pair<const SongMeasure*, int>> measureIndex;
  measureIndex.reserve(static_cast<size_t>(measureTotal));
  for (long i = 0; i < measureTotal; ++i) measureIndex.emplace_back(measures.raw()[static_cast<size_t>(i)], static_cast<int>(i));
  // std::less gives pointers to unrelated objects one consistent order, which a plain < does not
  // promise; the sort and the search must share it.
  const auto byMeasure = [](const std::pair<const SongMeasure*, int>& entry, const SongMeasure* measure) {
    return std::less<const SongMeasure*>()(entry.first, measure);
  };
  std::sort(measureIndex.begin(), measureIndex.end(),
            [&](const auto& a, const auto& b) { return byMeasure(a, b.first); });
  auto indexOfMeasure = [&](long note) {
    const SongMeasure* measure = all[static_cast<size_t>(note)]->measure;
    auto it = std::lower_bound(measureIndex.begin(), measureIndex.end(), measure, byMeasure);
    return it == measureIndex.end() || it->first != measure ? -1 : it->second;
  };

  // Cuts go where the melody breathes: the widest gap between note starts
  // near each nominal boundary.
  const engine::RefVector<SongBook>& search = melodyNotes.empty() ? accompanimentNotes : melodyNotes;
  const std::vector<long> searchPosition = positionsIn(notes, search);
  // The reverse of searchPosition: leads from a place in the search list back to the merged list,
  // whose indices the segments store.
  std::vector<long> mergedIndex(search.raw().size(), -1);
  for (long k = 0; k < noteCount; ++k) {
    if (searchPosition[static_cast<size_t>(k)] >= 0) mergedIndex[static_cast<size_t>(searchPosition[static_cast<size_t>(k)])] = k;
  }

  // 26 measures give 26 / 8 = 3 segments and 26 / 3 = 8 measures between nominal cuts, at 8 and
  // 16; the last segment takes the other 10. Under 8 measures count is 0 and only the whole-song
  // segment is made.
  const int count = measureCount / kMeasuresPerSegment;
  if (count > 0 && noteCount > 0) {
    const int per = measureCount / count;
    long start = 0;
    for (;;) {
      auto* segment = new SongPara();
      segment->firstNote = start;
      segment->firstMeasure = indexOfMeasure(start);
      paragraphs.pushBack(segment);
      segment->release();
      const long made = paragraphs.size();
      if (made == count) {
        segment->lastNote = noteCount - 1;
        segment->lastMeasure = static_cast<int32_t>(measureTotal - 1);
        break;
      }

      // made is below count here, so cut is at least 8 and below measureCount, which keeps both
      // measure lookups in range.
      const long cut = made * per;
      const SongMeasure* before = measures.raw()[static_cast<size_t>(cut - 1)];
      const SongMeasure* after = measures.raw()[static_cast<size_t>(cut)];
      // Starts one note early so that the gap leading into the measure competes too. A measure
      // without notes has firstNote at kNoNote, which the clamp turns into the last note's index.
      const long windowFirst = std::clamp<long>(static_cast<long>(before->firstNote) - 1, 0, noteCount - 1);
      const long windowLast = std::clamp<long>(static_cast<long>(after->lastNote), 0, noteCount - 1);

      long lo = -1;
      long hi = -1;
      long found = -1;
      for (long i = windowFirst; i < windowLast; ++i) {
        if (searchPosition[static_cast<size_t>(i)] >= 0) {
          lo = searchPosition[static_cast<size_t>(i)];
          found = i;
          break;
        }
      }
      for (long i = windowLast; found >= 0 && i > found; --i) {
        if (searchPosition[static_cast<size_t>(i)] >= 0) {
          hi = searchPosition[static_cast<size_t>(i)];
          break;
        }
      }
      // When the search list has no note there, the measures' own
      // positions are used, and they are positions in the merged list.
      const bool inMerged = found < 0;
      if (inMerged) {
        lo = std::clamp<long>(static_cast<long>(before->firstNote), 0, noteCount - 1);
        hi = windowLast;
      }
      const std::vector<SongBook*>& list = inMerged ? all : search.raw();
      const long listSize = static_cast<long>(list.size());

      // hi stays -1 when the window yields a single search note; the scan then weighs just the gap
      // after it.
      const long u = hi >= 0 ? hi : lo;
      long best = u;
      float gap = 0;
      // The cut goes before j + 1: starts at 1.0, 1.5, 3.0 and 3.5 s have gaps of 0.5, 1.5 and
      // 0.5, so the next segment begins at 3.0. Scanning backwards with a strict comparison keeps
      // the later of equal gaps, and best stays at u when no gap is above 0.
      for (long j = u; j >= lo; --j) {
        if (j + 1 >= listSize) continue;
        const float d = list[static_cast<size_t>(j + 1)]->startTime - list[static_cast<size_t>(j)]->startTime;
        if (d > gap) {
          gap = d;
          best = j + 1;
        }
      }
      const long bestIndex = inMerged ? best : mergedIndex[static_cast<size_t>(best)];

      // A segment always keeps its first note, whatever the window says.
      long last = bestIndex - 1;
      if (last < start) {
        engine::log("MusicXMLParser: cut before measure %ld falls before its segment; kept one note", cut);
        last = start;
      }
      segment->lastNote = last;
      segment->lastMeasure = indexOfMeasure(last);
      start = last + 1;
      // Reached when the one kept note is the song's last. Another round would read past the
      // notes, so this segment takes the remaining measures and fewer than count are made.
      if (start >= noteCount) {
        engine::log("MusicXMLParser: cut before measure %ld reached the song's end; cutting stops", cut);
        segment->lastMeasure = static_cast<int32_t>(measureTotal - 1);
        break;
      }
    }
  }

  auto* whole = new SongPara();
  whole->firstNote = 0;
  whole->lastNote = noteCount - 1;
  whole->firstMeasure = 0;
  whole->lastMeasure = static_cast<int32_t>(measureTotal - 1);
  paragraphs.pushBack(whole);
  whole->release();

  // String ranges count sounding notes only, not rests or generated runs.
  const std::vector<long> melodyPosition = positionsIn(notes, melodyNotes);
  for (SongPara* segment : paragraphs) {
    for (long k = std::max<int64_t>(segment->firstNote, 0); k <= segment->lastNote && k < noteCount; ++k) {
      const SongBook* note = all[static_cast<size_t>(k)];
      if (note->note == 0 || note->isGenerated) continue;
      widen(segment->xianMax, segment->xianMin, note->xian);
      if (melodyPosition[static_cast<size_t>(k)] >= 0) {
        widen(segment->xianMaxRightOnly, segment->xianMinRightOnly, note->xian);
      }
    }
  }
}

engine::RefVector<SongBook> MusicXMLParser::getNotesOfPara(int index) {
  if (index < 0) {
    engine::log("MusicXMLParser::getNotesOfPara: negative index %d", index);
    return {};
  }
  // The last entry is the whole song, so the full list serves for it and beyond. With no segments
  // built, size() - 1 is -1 and index 0 ends here too.
  if (index >= paragraphs.size() - 1) return notes;
  const SongPara* segment = paragraphs.at(index);
  engine::RefVector<SongBook> part;
  const long last = std::min<long>(static_cast<long>(segment->lastNote), notes.size() - 1);
  for (long k = std::max<long>(static_cast<long>(segment->firstNote), 0); k <= last; ++k) {
    part.pushBack(notes.raw()[static_cast<size_t>(k)]);
  }
  return part;
}

SongPara* MusicXMLParser::getParaWith(int index) {
  if (paragraphs.empty()) return nullptr;
  if (index < 0) {
    engine::log("MusicXMLParser::getParaWith: negative index %d", index);
    return nullptr;
  }
  return index < paragraphs.size() ? paragraphs.at(index) : paragraphs.back();
}

bool MusicXMLParser::isSurpportBothHands() { return !melodyNotes.empty() && !accompanimentNotes.empty(); }

void MusicXMLParser::setPreDetectTimes(float beat) {
  for (long i = 0; i < notes.size(); ++i) {
    SongBook* note = notes.raw()[static_cast<size_t>(i)];
    // Dividing by the length leaves seconds per written unit, so the window follows tempo and
    // beat, not the note's length: at tempo 120 a quarter note gives 0.5 / 256 * 256 = 0.5 s for
    // beat 256. A zero length gets window 0, which the practice player judges a Miss.
    note->preDetectTime = note->duration == 0 ? 0 : note->durationTime / note->duration * beat;
    const int finger = note->fingerType;
    const char* fingerName = finger >= 0 && finger < static_cast<int>(kFingerNames.size()) ? kFingerNames[static_cast<size_t>(finger)] : "?";
    engine::log("voiceTrack: %d, 音符idx %04ld: fingerType: %s, %03.4f; skill: %s, %s; %s xian = %d", note->voiceTrack, i,
                fingerName, static_cast<double>(note->startTime), note->skill.c_str(), note->skillPhase.c_str(),
                note->musjeStr.c_str(), note->xian);
  }
}
