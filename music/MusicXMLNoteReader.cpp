#include "music/MusicXMLNoteReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "music/MusicXMLParser.h"
#include "music/XianPitch.h"

using tinyxml2::XMLElement;

namespace {

constexpr int kDivisionsPerQuarter = 256;
constexpr float kGraceLength = 32;  // a thirty-second note
constexpr float kArpeggioStep = 0.075f;
constexpr float kFlowerFrontMax = 0.8f;
constexpr int kFlowerSteps = 4;
constexpr int kTempoMax = 32767;  // the 16-bit tempo field
// A free run takes 7.5 strings per quarter note: tempo × seconds × 0.125.
constexpr float kFreeRunStringsPerBeatMinute = 0.125f;

constexpr char kSkillSlash[] = "SKILL_SLASH";
constexpr char kSkillGlissando[] = "SKILL_GLISSANDO";
constexpr char kFlowerMeans[] = "Flower means";
constexpr char kFlowerFront[] = "Flower front";
constexpr const char* kPhaseStart = "start";
constexpr const char* kPhaseMiddle = "middle";
constexpr const char* kPhaseStop = "stop";

// A name or text of the document against one the reader looks for, inline:
// this runs for every child of every note. Stops at the first difference,
// so it never reads past the end of a shorter text.
template <size_t N>
bool same(const char* text, const char (&wanted)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (text[i] != wanted[i]) return false;
  }
  return true;
}

// A skill text against one of the reader's own: the length first, as most
// notes have no skill.
template <size_t N>
bool isSkill(const std::string& skill, const char (&text)[N]) {
  return skill.size() == N - 1 && std::memcmp(skill.data(), text, N - 1) == 0;
}

struct ReleaseRef {
  void operator()(engine::Ref* ref) const { ref->release(); }
};
using NotePtr = std::unique_ptr<SongBook, ReleaseRef>;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text of an element without surrounding white space; null when absent.
const char* trimmedText(const XMLElement* element, size_t& length) {
  const char* text = element ? element->GetText() : nullptr;
  if (!text) return nullptr;
  while (isSpace(*text)) ++text;
  length = std::strlen(text);
  while (length > 0 && isSpace(text[length - 1])) --length;
  return text;
}

// Where a number must start: after white space and an optional sign.
const char* numberStart(const char* text) {
  while (isSpace(*text)) ++text;
  if (*text == '+' || *text == '-') ++text;
  return text;
}

bool skipUnreadable(const XMLElement* element, const char* text) {
  engine::log("MusicXMLParser: <%s> \"%s\" is no number; skipped", element->Name(), text ? text : "");
  return false;
}

// The plain number a score's text almost always is: 1 to 9 digits and
// nothing else. Its value is the one the general readers give.
bool plainDigits(const char* text, int& value) {
  int digits = 0;
  int number = 0;
  for (; text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    if (digits == 9) return false;
    number = number * 10 + (text[digits] - '0');
  }
  if (digits == 0 || text[digits] != '\0') return false;
  value = number;
  return true;
}

// The leading integer of an element's text. False when the element is
// absent or its text does not start with a number: such an element is
// skipped, as if it were not there.
bool readInt(const XMLElement* element, int& value) {
  if (!element) return false;
  const char* text = element->GetText();
  if (!text) return skipUnreadable(element, text);
  if (plainDigits(text, value)) return true;
  const char* digits = numberStart(text);
  if (*digits < '0' || *digits > '9') return skipUnreadable(element, text);
  value = engine::leadingInt(text);
  return true;
}

// A finite decimal number; false otherwise (the element is skipped).
bool readDouble(const XMLElement* element, double& value) {
  if (!element) return false;
  const char* text = element->GetText();
  if (!text) return skipUnreadable(element, text);
  int plain = 0;
  if (plainDigits(text, plain)) {
    value = plain;
    return true;
  }
  const char* digits = numberStart(text);
  const bool digitFirst = *digits >= '0' && *digits <= '9';
  const bool pointFirst = digits[0] == '.' && digits[1] >= '0' && digits[1] <= '9';
  if (!digitFirst && !pointFirst) return skipUnreadable(element, text);
  value = engine::leadingDouble(text);
  return std::isfinite(value) || skipUnreadable(element, text);
}

// The sound's tempo attribute as TinyXML-2 reads a number; its plain
// integers are read without a scan.
bool readTempoAttribute(const XMLElement* sound, double& value) {
  const char* text = sound->Attribute("tempo");
  if (!text) return false;
  int plain = 0;
  if (plainDigits(text, plain)) {
    value = plain;
    return true;
  }
  return sound->QueryDoubleAttribute("tempo", &value) == tinyxml2::XML_SUCCESS;
}

// The first child of each name, in one pass over the children.
template <size_t N>
void firstChildrenNamed(const XMLElement* parent, const char* const (&names)[N], const XMLElement* (&found)[N]) {
  for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Name();
    for (size_t i = 0; i < N; ++i) {
      if (!found[i] && std::strcmp(name, names[i]) == 0) {
        found[i] = child;
        break;
      }
    }
  }
}

const XMLElement* firstChildOf(const XMLElement* element, const char* name) {
  return element ? element->FirstChildElement(name) : nullptr;
}

}  // namespace

MusicXMLNoteReader::MusicXMLNoteReader(MusicXMLParser& parser) : parser_(parser) {
  melody_.notes = &parser.melodyNotes;
  accompaniment_.notes = &parser.accompanimentNotes;
}

void MusicXMLNoteReader::readScore(XMLElement* root) {
  for (XMLElement* part = root->FirstChildElement("part"); part; part = part->NextSiblingElement("part")) {
    // An empty part takes no part index: the first part with measures is
    // the melody part.
    if (!part->FirstChildElement("measure")) continue;
    readPart(part);
    ++partIndex_;
  }
  settleGraceRun(melody_);
  settleGraceRun(accompaniment_);
}

void MusicXMLNoteReader::readPart(XMLElement* part) {
  running_[0] = running_[1] = 0;
  for (NoteList* list : {&melody_, &accompaniment_}) list->partFirst = list->notes->size();
  XMLElement* first = part->FirstChildElement("measure");
  // A part that opens with a pickup numbered 0 counts its records from 0.
  const int firstNumber = engine::leadingInt(first->Attribute("number") ? first->Attribute("number") : "") == 0 ? 0 : 1;
  for (XMLElement* measure = first; measure; measure = measure->NextSiblingElement("measure")) {
    // One pass over the measure's children finds what the measure record
    // and its tempo need before any note is read.
    children_.clear();
    XMLElement* attributes = nullptr;
    for (XMLElement* child = measure->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const char* name = child->Name();
      ChildKind kind = ChildKind::Other;
      if (same(name, "note")) {
        kind = ChildKind::Note;
      } else if (same(name, "direction")) {
        kind = ChildKind::Direction;
      } else if (!attributes && same(name, "attributes")) {
        attributes = child;
      }
      // Everything else, backup and forward included, is passed over: each
      // staff group keeps its own running time.
      if (kind != ChildKind::Other) children_.push_back({child, kind});
    }
    measure_ = measureRecord(measure, attributes, firstNumber);
    readTempo(measure_);
    pendingSkill_.clear();
    for (const Child& child : children_) {
      if (child.kind == ChildKind::Note) {
        readNote(child.element);
      } else {
        readDirection(child.element);
      }
    }
  }
}

SongMeasure* MusicXMLNoteReader::measureRecord(XMLElement* measure, XMLElement* attributes, int firstNumber) {
  const char* numberText = measure->Attribute("number");
  const long long index = static_cast<long long>(engine::leadingInt(numberText ? numberText : "")) - firstNumber;
  engine::RefVector<SongMeasure>& measures = parser_.measures;
  // A later part reuses the record its number names, attributes and all.
  if (index >= 0 && index < measures.size()) return measures.at(static_cast<long>(index));
  if (index < 0) engine::log("MusicXMLParser: measure number \"%s\" before the first; new record", numberText ? numberText : "");

  auto* record = new SongMeasure();
  record->tempo = static_cast<int16_t>(tempo_);
  record->mode = mode_;
  record->fifths = static_cast<int8_t>(fifths_);
  measures.pushBack(record);
  record->release();
  if (attributes) readAttributes(attributes, record);
  record->divisions = kDivisionsPerQuarter;
  return record;
}

void MusicXMLNoteReader::readAttributes(XMLElement* attributes, SongMeasure* record) {
  enum { kDivisions, kKey, kTime };
  const XMLElement* parts[3] = {};
  firstChildrenNamed(attributes, {"divisions", "key", "time"}, parts);
  int divisions = 0;
  if (readInt(parts[kDivisions], divisions)) {
    divisions_ = divisions < 1 ? kDivisionsPerQuarter : divisions;
  }

  // A key counts only whole: a mode, and fifths the tables have a row for.
  if (const XMLElement* key = parts[kKey]) {
    enum { kMode, kFifths };
    const XMLElement* keyParts[2] = {};
    firstChildrenNamed(key, {"mode", "fifths"}, keyParts);
    const XMLElement* modeElement = keyParts[kMode];
    int fifths = 0;
    if (modeElement && keyParts[kFifths] && modeElement->GetText() && readInt(keyParts[kFifths], fifths)) {
      if (fifths < kFifthsMin || fifths > kFifthsMax) {
        engine::log("MusicXMLParser: key fifths %d outside -7..7 ignored", fifths);
      } else {
        mode_ = same(modeElement->GetText(), "major") ? ModeTypeMajor : ModeTypeOther;
        fifths_ = fifths;
        record->mode = mode_;
        record->fifths = static_cast<int8_t>(fifths_);
      }
    }
  }

  if (const XMLElement* time = parts[kTime]) {
    enum { kBeats, kBeatType };
    const XMLElement* timeParts[2] = {};
    firstChildrenNamed(time, {"beats", "beat-type"}, timeParts);
    int beats = 0;
    int beatType = 0;
    if (readInt(timeParts[kBeats], beats) && readInt(timeParts[kBeatType], beatType)) {
      record->beats = static_cast<uint8_t>(std::clamp(beats, 0, 255));
      record->beatType = static_cast<uint8_t>(std::clamp(beatType, 0, 255));
    }
  }
}

void MusicXMLNoteReader::readTempo(SongMeasure* record) {
  for (const Child& child : children_) {
    if (child.kind != ChildKind::Direction) continue;
    const XMLElement* direction = child.element;
    int tempo = 0;
    double soundTempo = 0;
    const XMLElement* sound = direction->FirstChildElement("sound");
    if (sound && readTempoAttribute(sound, soundTempo)) {
      const double rounded = soundTempo + 0.5;
      if (rounded >= 1 && rounded < kTempoMax + 1) {
        tempo = static_cast<int>(rounded);
      } else {
        engine::log("MusicXMLParser: sound tempo %g ignored", soundTempo);
      }
    }
    if (tempo == 0) {
      for (const XMLElement* type = direction->FirstChildElement("direction-type"); type && tempo == 0;
           type = type->NextSiblingElement("direction-type")) {
        int perMinute = 0;
        if (!readInt(firstChildOf(type->FirstChildElement("metronome"), "per-minute"), perMinute)) continue;
        if (perMinute >= 1 && perMinute <= kTempoMax) {
          tempo = perMinute;
        } else {
          engine::log("MusicXMLParser: metronome per-minute %d ignored", perMinute);
        }
      }
    }
    if (tempo > 0) {
      tempo_ = tempo;
      record->tempo = static_cast<int16_t>(tempo);
      return;
    }
  }
}

void MusicXMLNoteReader::readDirection(XMLElement* direction) {
  for (const XMLElement* type = direction->FirstChildElement("direction-type"); type;
       type = type->NextSiblingElement("direction-type")) {
    if (const XMLElement* other = type->FirstChildElement("other-direction")) {
      if (other->GetText()) pendingSkill_ = other->GetText();
      return;
    }
  }
}

MusicXMLNoteReader::Pitch MusicXMLNoteReader::readPitch(XMLElement* pitch) {
  // One pass over the children, the first of each name counting.
  const XMLElement* stepElement = nullptr;
  const XMLElement* octaveElement = nullptr;
  const XMLElement* alterElement = nullptr;
  for (const XMLElement* child = pitch->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Name();
    switch (name[0]) {
      case 's': if (!stepElement && same(name, "step")) stepElement = child; break;
      case 'o': if (!octaveElement && same(name, "octave")) octaveElement = child; break;
      case 'a': if (!alterElement && same(name, "alter")) alterElement = child; break;
      default: break;
    }
  }
  Pitch result;
  size_t stepLength = 0;
  size_t octaveLength = 0;
  const char* step = trimmedText(stepElement, stepLength);
  const char* octave = trimmedText(octaveElement, octaveLength);
  if (!step || stepLength != 1 || step[0] < 'A' || step[0] > 'G' || !octave || octaveLength != 1 || octave[0] < '0' ||
      octave[0] > '9') {
    return result;
  }
  int alter = 0;
  readInt(alterElement, alter);
  // Kept to 8 bits as the field is; wide arithmetic so a huge alter cannot overflow.
  result.note = static_cast<uint8_t>(static_cast<long long>(parser_.pitchOfStep(step[0], octave[0] - '0')) + alter);
  result.valid = true;
  return result;
}

void MusicXMLNoteReader::readNote(XMLElement* element) {
  const int tempo = measure_->tempo;

  // One pass over the children: a note has a handful, and this runs for
  // every note of the song.
  XMLElement* voice = nullptr;
  XMLElement* staffElement = nullptr;
  XMLElement* durationElement = nullptr;
  XMLElement* notations = nullptr;
  XMLElement* pitchElement = nullptr;
  bool chord = false;
  bool grace = false;
  for (XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Name();
    switch (name[0]) {
      case 'v': if (!voice && same(name, "voice")) voice = child; break;
      case 's': if (!staffElement && same(name, "staff")) staffElement = child; break;
      case 'd': if (!durationElement && same(name, "duration")) durationElement = child; break;
      case 'n': if (!notations && same(name, "notations")) notations = child; break;
      case 'p': if (!pitchElement && same(name, "pitch")) pitchElement = child; break;
      case 'c': chord = chord || same(name, "chord"); break;
      case 'g': grace = grace || same(name, "grace"); break;
      default: break;
    }
  }

  int voiceNumber = 1;
  if (readInt(voice, voiceNumber) && voiceNumber != 1) {
    pendingSkill_.clear();
    return;
  }
  Pitch pitch;
  if (pitchElement) {
    pitch = readPitch(pitchElement);
    if (!pitch.valid) {
      engine::log("MusicXMLParser: note with an unreadable pitch skipped");
      pendingSkill_.clear();
      return;
    }
  }

  int staff = 1;
  if (readInt(staffElement, staff) && staff < 1) staff = 1;
  NoteList& list = (staff > 1 || partIndex_ > 0) ? accompaniment_ : melody_;
  const int group = staff > 1 ? 1 : 0;

  float length = 0;
  bool hasLength = false;
  double written = 0;
  if (durationElement && readDouble(durationElement, written)) {
    const double scaled = written * kDivisionsPerQuarter / divisions_;
    // Every time the reader keeps is finite: a length whose seconds, or
    // whose end, do not fit is as unreadable as one that is no number.
    if (scaled >= 0 && scaled <= FLT_MAX &&
        lengthFits(list, static_cast<float>(scaled), tempo, group, pitchElement && chord, pitchElement && grace)) {
      length = static_cast<float>(scaled);
      hasLength = true;
    } else {
      engine::log("MusicXMLParser: duration %g out of range ignored", written);
    }
  }
  if (!hasLength && grace) {
    length = kGraceLength;
    pendingSkill_ = kSkillSlash;
  }

  NotePtr note(new SongBook);
  SongBook* n = note.get();
  if (!grace && notations) {
    for (const XMLElement* mark = notations->FirstChildElement(); mark; mark = mark->NextSiblingElement()) {
      const char* name = mark->Name();
      if (same(name, "tied")) {
        if (const tinyxml2::XMLAttribute* type = mark->FirstAttribute()) {
          if (same(type->Value(), "stop")) n->tieStop = true;
          if (same(type->Value(), "start")) n->tieStart = true;
        }
      } else if (same(name, "arpeggiate")) {
        n->isArpeggiate = true;
      } else if (same(name, "glissando") || same(name, "slur")) {
        const char* type = mark->Attribute("type");
        if (!type) continue;
        const bool stop = same(type, "stop");
        if (name[0] == 'g') {
          n->glissando = true;
          n->glissandoStop = n->glissandoStop || stop;
        } else {
          n->slur = true;
          n->slurStop = n->slurStop || stop;
        }
        pendingSkill_ = kSkillGlissando;
      }
    }
  }

  n->measure = measure_;
  n->voiceTrack = partIndex_ > 0 ? 1 : 0;
  n->duration = length;
  n->durationTime = 60.0f / static_cast<float>(tempo) * (length / kDivisionsPerQuarter);
  n->skill = pendingSkill_;
  SongBook* last = list.notes->empty() ? nullptr : list.notes->back();

  if (!pitchElement) {
    // A rest always advances its staff, chord or not.
    n->handleTime(tempo, kDivisionsPerQuarter, running_[group]);
    running_[group] = n->endTime;
    if (!expandRunBetweenRests(list, n, tempo)) append(list, n);
    pendingSkill_.clear();
    return;
  }

  n->note = pitch.note;
  n->xian = static_cast<int8_t>(xianOfNote(mode_, fifths_, n->note));
  n->volume = (!grace && staff == 1 && partIndex_ == 0) ? 1.0f : 0.9f;
  n->fingerType = n->glissando ? FingerTypeMo : (n->slur ? FingerTypeTuo : FingerTypeNone);

  // Timing: a chord member sounds with the member before it; a grace note
  // steals its time from the note before; any other note takes the next
  // slot of its staff group.
  if (chord && last) {
    n->startTime = last->startTime;
    n->endTime = last->endTime;
  } else if (grace) {
    timeGraceNote(list, n, tempo, group);
  } else {
    n->handleTime(tempo, kDivisionsPerQuarter, running_[group]);
    running_[group] = n->endTime;
  }

  // A chord member that starts a tie is carried by the tie-stop member that
  // continues it, which takes the prolonged time of the chord's first note.
  if (chord && n->tieStart) {
    pendingSkill_.clear();
    return;
  }
  // A tie joins notes of one part, and never makes a note end before it starts.
  SongBook* partLast = lastOfPart(list);
  if (!chord && n->tieStop && partLast && partLast->tieStart && partLast->note == n->note &&
      n->endTime >= partLast->startTime) {
    partLast->endTime = n->endTime;
    pendingSkill_.clear();
    return;
  }
  if (n->isArpeggiate && chord && last && last->isArpeggiate) {
    n->startTime = last->startTime + kArpeggioStep;
    n->endTime = last->endTime + kArpeggioStep;
  }

  if (!expandRunBetweenNotes(list, n)) {
    if (isSkill(n->skill, kFlowerMeans)) {
      expandFlowerMeans(list, n, element);
    } else if (isSkill(n->skill, kFlowerFront)) {
      expandFlowerFront(list, n);
    } else {
      append(list, n);
    }
  }
  pendingSkill_.clear();
}

bool MusicXMLNoteReader::lengthFits(const NoteList& list, float length, int tempo, int group, bool chord,
                                    bool grace) const {
  // Both ways a length becomes seconds (the written length, and the timing).
  const float seconds = 60.0f / static_cast<float>(tempo) * (length / kDivisionsPerQuarter);
  const float timed = length * 60.0f / static_cast<float>(tempo * kDivisionsPerQuarter);
  if (!std::isfinite(seconds) || !std::isfinite(timed)) return false;
  const engine::RefVector<SongBook>& notes = *list.notes;
  // A chord member takes the times of the member before it.
  if (chord && !notes.empty()) return true;
  const long lean = notes.size() - list.graceTail - 1;
  if (grace && lean >= 0) {
    // The whole run of grace notes moves earlier by this one's length.
    const double run = (list.graceRunFirst == lean + 1 ? list.graceRunTotal : 0) + seconds;
    return std::isfinite(static_cast<float>(notes.raw()[static_cast<size_t>(lean)]->endTime - run));
  }
  return std::isfinite(running_[group] + timed);
}

SongBook* MusicXMLNoteReader::lastOfPart(const NoteList& list) {
  const engine::RefVector<SongBook>& notes = *list.notes;
  return notes.size() > list.partFirst ? notes.back() : nullptr;
}

void MusicXMLNoteReader::timeGraceNote(NoteList& list, SongBook* note, int tempo, int group) {
  engine::RefVector<SongBook>& notes = *list.notes;
  const long lean = notes.size() - list.graceTail - 1;  // the last note that is no grace note
  if (lean < 0) {
    note->handleTime(tempo, kDivisionsPerQuarter, running_[group]);
    running_[0] = running_[1] = note->endTime;
    return;
  }
  // The grace notes before this one move earlier to make room; the running
  // times stay, so the principal note still starts on its beat.
  if (list.graceRunFirst != lean + 1) {
    settleGraceRun(list);
    list.graceRunFirst = lean + 1;
    for (long i = lean + 1; i < notes.size(); ++i) {
      list.graceRun.pushBack(notes.raw()[static_cast<size_t>(i)]);
      list.graceRunMarks.push_back(0);
    }
  }
  // The note itself joins the run when it is appended.
  list.graceRunTotal += note->durationTime;
  const float end = notes.raw()[static_cast<size_t>(lean)]->endTime;
  note->startTime = end - note->durationTime;
  note->endTime = end;
}

void MusicXMLNoteReader::settleGraceRun(NoteList& list) {
  for (long i = 0; i < list.graceRun.size(); ++i) {
    const float shift = static_cast<float>(list.graceRunTotal - list.graceRunMarks[static_cast<size_t>(i)]);
    if (shift == 0) continue;
    SongBook* grace = list.graceRun.raw()[static_cast<size_t>(i)];
    grace->startTime -= shift;
    grace->endTime -= shift;
  }
  list.graceRun.clear();
  list.graceRunMarks.clear();
  list.graceRunTotal = 0;
  list.graceRunFirst = -1;
}

bool MusicXMLNoteReader::expandRunBetweenNotes(NoteList& list, SongBook* note) {
  // A run joins two notes of one part, the second ending after the first starts.
  SongBook* previous = lastOfPart(list);
  if (!previous || note->endTime < previous->startTime) return false;
  int step = 0;
  FingerType finger = FingerTypeNone;
  if (note->glissandoStop) {
    // A glissando runs up the strings; one that does not rise stays as written.
    if (!previous->glissando || previous->glissandoStop || note->xian <= previous->xian) return false;
    step = 1;
    finger = FingerTypeMo;
  } else if (note->slurStop) {
    // A slur runs down the strings.
    if (!previous->slur || previous->slurStop || note->xian >= previous->xian) return false;
    step = -1;
    finger = FingerTypeTuo;
  } else {
    return false;
  }
  const double start = previous->startTime;
  const int from = previous->xian;
  removeLast(list);
  const int count = (note->xian - from) * step + 1;
  // In double: the span of two far apart finite times may not fit a float.
  const double length = (note->endTime - start) / count;
  for (int i = 0; i < count; ++i) {
    const int xian = from + step * i;
    const char* phase = i == 0 ? kPhaseStart : (xian == note->xian ? kPhaseStop : kPhaseMiddle);
    generate(list, *note, xian, static_cast<float>(start + length * i), static_cast<float>(length), kSkillGlissando,
             finger, phase);
  }
  return true;
}

void MusicXMLNoteReader::expandFlowerMeans(NoteList& list, SongBook* note, XMLElement* element) {
  note->fingerType = FingerTypeTuo;
  // The ornament falls into the next note: this note moves one string above
  // it. Without a next note, or before a rest, it keeps its own pitch.
  if (XMLElement* next = element->NextSiblingElement("note")) {
    if (XMLElement* nextPitch = next->FirstChildElement("pitch")) {
      const Pitch pitch = readPitch(nextPitch);
      if (pitch.valid) {
        const int xian = std::min(xianOfNote(mode_, fifths_, pitch.note) + 1, kXianMax);
        note->xian = static_cast<int8_t>(xian);
        note->note = static_cast<uint8_t>(noteOfXian(mode_, fifths_, note->xian));
      }
    }
  }
  const double step = (static_cast<double>(note->endTime) - note->startTime) / 10;
  for (int i = 0; i < kFlowerSteps; ++i) {
    const int xian = note->xian + kFlowerSteps - i;
    const char* phase = (i == 0 || xian == kXianMax) ? kPhaseStart : kPhaseMiddle;
    generate(list, *note, xian, static_cast<float>(note->startTime + step * i), static_cast<float>(step), kFlowerMeans,
             FingerTypeTuo, phase);
  }
  note->skillPhase = kPhaseStop;
  note->startTime = static_cast<float>(note->startTime + kFlowerSteps * step);
  append(list, note);
}

void MusicXMLNoteReader::expandFlowerFront(NoteList& list, SongBook* note) {
  note->fingerType = FingerTypeTuo;
  const float lead = std::min((note->endTime - note->startTime) * 0.5f, kFlowerFrontMax);
  if (SongBook* previous = list.notes->empty() ? nullptr : list.notes->back()) {
    // The ornament takes its time from the note before, never more than
    // that note has.
    previous->endTime = std::max(previous->endTime - lead, previous->startTime);
  } else {
    note->startTime += lead;
    note->endTime += lead;
    running_[0] = running_[1] = note->endTime;
  }
  const float step = lead / kFlowerSteps;
  for (int i = 0; i < kFlowerSteps; ++i) {
    const int above = kFlowerSteps - i;
    const int xian = note->xian + above;
    const char* phase = (i == 0 || xian == kXianMax) ? kPhaseStart : (above == 1 ? kPhaseStop : kPhaseMiddle);
    generate(list, *note, xian, note->startTime - lead + step * static_cast<float>(i), step, kFlowerFront, FingerTypeTuo,
             phase);
  }
  append(list, note);
}

bool MusicXMLNoteReader::expandRunBetweenRests(NoteList& list, SongBook* rest, int tempo) {
  SongBook* previous = lastOfPart(list);
  if (!previous || previous->note != 0 || rest->endTime < previous->startTime) return false;
  bool rising = false;
  if (rest->glissandoStop) {
    if (!previous->glissando || previous->glissandoStop) return false;
    rising = true;
  } else if (rest->slurStop) {
    if (!previous->slur || previous->slurStop) return false;
  } else {
    return false;
  }
  const float start = previous->startTime;
  const float span = rest->endTime - start;
  const int strings = engine::saturatingInt(span * static_cast<float>(tempo) * kFreeRunStringsPerBeatMinute);
  if (strings < 1) return false;
  const int count = std::min(strings, kXianCount);
  const float length = span / static_cast<float>(count);
  removeLast(list);
  // A rising run is centred a little above the middle of the strings, a
  // falling one around the middle.
  const int top = static_cast<int>(static_cast<float>(count) * 0.5f + 11);
  const int bottom = (kXianCount - count) / 2;
  for (int i = 0; i < count; ++i) {
    const int xian = rising ? top - count + 1 + i : count - i + bottom - 1;
    const char* phase = i == 0 ? kPhaseStart : (i == count - 1 ? kPhaseStop : kPhaseMiddle);
    generate(list, *rest, xian, start + length * static_cast<float>(i), length, kSkillGlissando,
             rising ? FingerTypeMo : FingerTypeTuo, phase);
  }
  return true;
}

void MusicXMLNoteReader::generate(NoteList& list, const SongBook& source, int xian, float start, float length,
                                  const char* skill, FingerType finger, const char* phase) {
  // The guzheng has no string above 20: such a step is passed over.
  if (xian < 0 || xian > kXianMax) return;
  NotePtr generated(new SongBook);
  SongBook* g = generated.get();
  g->measure = measure_;
  g->voiceTrack = source.voiceTrack;
  g->volume = 0.9f;
  g->isGenerated = true;
  g->xian = static_cast<int8_t>(xian);
  g->note = static_cast<uint8_t>(noteOfXian(mode_, fifths_, g->xian));
  g->durationTime = length;
  // The same written length per second as the note it came from; a note of
  // no length gives none rather than a NaN.
  g->duration = source.durationTime == 0 ? 0 : length / source.durationTime * source.duration;
  g->startTime = start;
  g->endTime = start + length;
  g->skill = skill;
  g->fingerType = finger;
  g->skillPhase = phase;
  append(list, g);
}

void MusicXMLNoteReader::append(NoteList& list, SongBook* note) {
  list.notes->pushBack(note);
  const bool slash = isSkill(note->skill, kSkillSlash);
  list.graceTail = slash ? list.graceTail + 1 : 0;
  if (!slash) {
    settleGraceRun(list);
    return;
  }
  // Every grace note after the one leaned on moves with the run, the chord
  // partner of a grace note too; it moves by what joins after it.
  if (list.graceRunFirst >= 0) {
    list.graceRun.pushBack(note);
    list.graceRunMarks.push_back(list.graceRunTotal);
  }
}

void MusicXMLNoteReader::removeLast(NoteList& list) {
  settleGraceRun(list);
  engine::RefVector<SongBook>& notes = *list.notes;
  notes.erase(notes.size() - 1);
  // Only a marked note is removed, and marks never sit on a grace note, so
  // the tail before it is recounted only as far as it reaches.
  list.graceTail = 0;
  for (long i = notes.size() - 1; i >= 0 && isSkill(notes.raw()[static_cast<size_t>(i)]->skill, kSkillSlash); --i) {
    ++list.graceTail;
  }
}
