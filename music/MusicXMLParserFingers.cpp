#include <algorithm>
#include <vector>

#include "music/MusicXMLParser.h"

// Right-hand fingers for the melody: the hand covers at most four adjacent
// strings, 1 on the highest and 4 on the lowest, and moves when a note falls
// outside; chords are fingered on their own; notes that already carry a
// finger (runs and ornaments) anchor the hand.

namespace {

constexpr int kHandSpan = 3;  // four strings: lowest + 3

bool isRest(const SongBook* note) { return note->note == 0; }

FingerType fingerOf(int finger) { return static_cast<FingerType>(finger); }

// The lists below only point into the melody list, which holds the notes.
using Notes = std::vector<SongBook*>;

void fingerChord(const Notes& group, int highest, int lowest, int windowLow) {
  const size_t size = group.size();
  SongBook* held = nullptr;
  for (SongBook* note : group) {
    if (note->fingerType >= FingerTypeTuo) continue;
    if (note->xian == highest) {
      note->fingerType = FingerTypeTuo;
    } else if (size == 3) {
      note->fingerType = note->xian == windowLow ? FingerTypeGou : FingerTypeMo;
    } else if (size == 2) {
      note->fingerType = highest - lowest <= 2 ? FingerTypeMo : FingerTypeGou;
    } else if (note->xian == windowLow) {
      note->fingerType = FingerTypeDa;
    } else if (!held) {
      held = note;
    } else {
      // The held note pairs with every later inner note: the higher pitch
      // of the pair takes mo, the lower gou.
      const bool heldHigher = held->note >= note->note;
      held->fingerType = heldHigher ? FingerTypeMo : FingerTypeGou;
      note->fingerType = heldHigher ? FingerTypeGou : FingerTypeMo;
    }
  }
}

void fingerWindow(const Notes& window, int low) {
  for (SongBook* note : window) {
    const int above = note->xian - low;
    note->fingerType = (above >= 0 && above <= kHandSpan) ? fingerOf(4 - above) : FingerTypeNone;
  }
}

}  // namespace

void MusicXMLParser::allotNoteFinger(bool) {
  const std::vector<SongBook*>& list = melodyNotes.raw();
  const long size = static_cast<long>(list.size());
  auto firstSounding = [&](long from) -> long {
    for (long i = from; i < size; ++i) {
      if (!isRest(list[static_cast<size_t>(i)]) && !list[static_cast<size_t>(i)]->isGenerated) return i;
    }
    return -1;
  };
  const long first = firstSounding(0);
  if (first < 0) return;

  int lo = list[static_cast<size_t>(first)]->xian;
  int hi = lo;
  Notes window;
  Notes group;
  engine::RefVector<SongBook> run;

  for (long j = 0; j < size; ++j) {
    SongBook* n = list[static_cast<size_t>(j)];
    if (isRest(n)) continue;
    group.push_back(n);
    int groupHigh = n->xian;
    int groupLow = n->xian;
    while (j + 1 < size && list[static_cast<size_t>(j + 1)]->startTime == list[static_cast<size_t>(j)]->startTime) {
      n = list[static_cast<size_t>(++j)];
      group.push_back(n);
      groupHigh = std::max<int>(groupHigh, n->xian);
      groupLow = std::min<int>(groupLow, n->xian);
    }
    if (groupHigh != groupLow) {
      // A chord does not move the hand.
      fingerChord(group, groupHigh, groupLow, lo);
      group.clear();
      continue;
    }

    const int s = n->xian;
    int anchor = 0;
    if (n->fingerType >= FingerTypeTuo) {
      group.erase(std::find(group.begin(), group.end(), n));
      anchor = s - n->fingerType + 1;
    } else if (std::max(hi, s) - std::min(lo, s) <= kHandSpan) {
      window.push_back(n);
      group.clear();
      lo = std::min(lo, s);
      hi = std::max(hi, s);
      continue;
    } else {
      anchor = s > hi ? s - kHandSpan : s;
    }

    // The hand moves: the waiting notes take their fingers from where it
    // was, anchored at its lowest string when it moves up and at its
    // highest string when it moves down.
    fingerWindow(window, anchor > lo ? lo : hi - kHandSpan);
    window = group;
    group.clear();
    // A group ending on a rest cannot place the hand; the next sounding
    // note does.
    long placeAt = isRest(n) ? firstSounding(j + 1) : j;
    if (placeAt >= 0) lo = hi = list[static_cast<size_t>(placeAt)]->xian;
  }
  // The last window has no next note to say where the hand goes: it stays
  // anchored at its lowest string.
  fingerWindow(window, lo);

  // Clean-up: da becomes gou unless a neighbour already plays gou, and no
  // finger plucks one string several times running.
  long runStart = 0;
  for (long i = 0; i < size; ++i) {
    SongBook* entry = list[static_cast<size_t>(i)];
    if (entry->fingerType == FingerTypeDa) {
      const bool gouBefore = i > 0 && list[static_cast<size_t>(i - 1)]->fingerType == FingerTypeGou;
      const bool gouAfter = i + 1 < size && list[static_cast<size_t>(i + 1)]->fingerType == FingerTypeGou;
      if (!gouBefore && !gouAfter) entry->fingerType = FingerTypeGou;
    }
    if (i == 0) continue;
    const SongBook* previous = list[static_cast<size_t>(i - 1)];
    if (previous->xian == entry->xian && previous->fingerType == entry->fingerType) continue;
    if (i - runStart >= 2) {
      run.clear();
      for (long r = runStart; r < i; ++r) run.pushBack(list[static_cast<size_t>(r)]);
      modifyConsecutiveSameFinger(runStart > 0 ? list[static_cast<size_t>(runStart - 1)] : nullptr, entry, run);
    }
    runStart = i;
  }
  if (size - runStart >= 2) {
    run.clear();
    for (long r = runStart; r < size; ++r) run.pushBack(list[static_cast<size_t>(r)]);
    modifyConsecutiveSameFinger(runStart > 0 ? list[static_cast<size_t>(runStart - 1)] : nullptr, nullptr, run);
  }
}

void MusicXMLParser::modifyConsecutiveSameFinger(SongBook* before, SongBook* after, const engine::RefVector<SongBook>& run) {
  const long n = run.size();
  if (n <= 1) return;
  SongBook* first = run.front();
  SongBook* last = run.back();
  // A run that begins or ends inside a chord is left alone.
  if (before && before->startTime == first->startTime) return;
  if (after && after->startTime == last->startTime) return;

  const FingerType f = first->fingerType;
  if (n == 2) {
    const FingerType other = f == FingerTypeTuo ? FingerTypeMo : FingerTypeTuo;
    if (!before || before->fingerType != other) {
      first->fingerType = other;
    } else if (!(after && after->fingerType == other)) {
      last->fingerType = other;
    }
    return;
  }
  if (n == 3) {
    run.at(1)->fingerType = f == FingerTypeTuo ? FingerTypeMo : FingerTypeTuo;
    return;
  }
  // Longer runs alternate tuo and mo after the first note.
  for (long i = 1; i < n; ++i) {
    const bool odd = i % 2 == 1;
    run.at(i)->fingerType = f == FingerTypeTuo ? (odd ? FingerTypeMo : FingerTypeTuo) : (odd ? FingerTypeTuo : FingerTypeMo);
  }
}
