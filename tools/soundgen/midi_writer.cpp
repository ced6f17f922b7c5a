/*
 * Builds a short tune in code and returns it as the bytes of a one-track MIDI file. The melody is
 * parsed from text first, because its total length decides how many bars of chords and bass are
 * laid under it. Notes may be added in any order: each event is stored with its absolute tick, and
 * only the final File call sorts them and turns ticks into the delta times the format needs.
 */
#include "tools/soundgen/midi_writer.h"

#include <algorithm>
#include <string>

#include "platform/byte_order.h"

namespace soundgen {

namespace {

constexpr int kTicksPerBeat = 480;

struct Event {
  // Absolute, counted from the start of the tune; File works out the deltas.
  int tick;
  int order;  // note-offs sort before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

class Track {
 public:
  void Program(int channel, int program) { Add(0, 0, {uint8_t(0xC0 | channel), uint8_t(program)}); }
  void Control(int channel, int control, int value) {
    Add(0, 0, {uint8_t(0xB0 | channel), uint8_t(control), uint8_t(value)});
  }
  // Times are in sixteenths, 120 ticks each. The note ends 10 ticks early, so a repeated key is
  // released before it sounds again: beat16 4 with length16 2 runs from tick 480 to 710.
  void Note(int channel, int beat16, int length16, int key, int velocity) {
    int start = beat16 * kTicksPerBeat / 4;
    int end = start + length16 * kTicksPerBeat / 4 - 10;
    Add(start, 2, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
    Add(end, 1, {uint8_t(0x80 | channel), uint8_t(key), 0});
  }
  void Add(int tick, int order, std::vector<uint8_t> bytes) { events_.push_back({tick, order, std::move(bytes)}); }

  // Call once, after everything is added: it appends a tempo event to the stored list. The tempo
  // has three bytes, so microsecondsPerBeat must fit in 24 bits.
  std::vector<uint8_t> File(int microsecondsPerBeat) {
    Add(0, 0, {0xFF, 0x51, 0x03, uint8_t(microsecondsPerBeat >> 16), uint8_t(microsecondsPerBeat >> 8),
               uint8_t(microsecondsPerBeat)});
    // Ascending ticks keep every delta below from going negative and wrapping in the unsigned
    // cast. Order 0 puts the setup events ahead of the notes at tick 0.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    int now = 0;
    for (const Event& e : events_) {
      VarLen(body, static_cast<uint32_t>(e.tick - now));
      now = e.tick;
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // The end-of-track event comes one beat after the last event.
    VarLen(body, kTicksPerBeat);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    AppendBe16(out, kTicksPerBeat);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, hence the separate body buffer.
    AppendBe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  // Seven bits a byte, highest group first, with the top bit set on all but the last. The groups
  // come out lowest first, so buf is emptied backwards: 480 becomes 0x83 0x60.
  static void VarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n) out.push_back(buf[--n]);
  }
  std::vector<Event> events_;
};

// Melody in sixteenths: note name and length per step, "-" a rest. Four bars a line.
struct Step {
  int key;  // 0 = rest
  int length16;
};

// Expects a capital A to G, an optional '#' and a one-digit octave. Octaves start at C: B4 is 71,
// C5 is 72.
int Key(const std::string& name) {
  static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int key = offsets[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') key += 1, ++i;
  int octave = name[i] - '0';
  return 12 * (octave + 1) + key;
}

std::vector<Step> Melody() {
  const char* text =
      "E5:4 G5:2 A5:2 G5:4 E5:4 D5:4 C5:2 D5:2 E5:8 "
      "C5:4 D5:2 E5:2 G5:4 A5:4 G5:6 E5:2 D5:8 "
      "E5:4 G5:2 A5:2 C6:4 B5:2 A5:2 G5:4 E5:2 G5:2 A5:8 "
      "G5:2 E5:2 D5:2 C5:2 D5:4 E5:4 C5:16 "
      "A5:4 C6:2 A5:2 G5:4 E5:4 F5:4 A5:2 F5:2 E5:8 "
      "D5:4 E5:2 F5:2 A5:4 G5:4 E5:6 D5:2 C5:8 "
      "E5:2 F5:2 G5:4 A5:2 G5:2 E5:4 D5:4 E5:2 D5:2 C5:8 "
      "D5:4 E5:2 D5:2 C5:4 B4:4 C5:16";
  std::vector<Step> steps;
  std::string s = text;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(' ', pos);
    // The last word has no space after it; left at npos, end + 1 would wrap to 0 and parsing would
    // start over.
    if (end == std::string::npos) end = s.size();
    std::string word = s.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    size_t colon = word.find(':');
    std::string note = word.substr(0, colon);
    int length = std::stoi(word.substr(colon + 1));
    steps.push_back({note == "-" ? 0 : Key(note), length});
  }
  return steps;
}

}  // namespace

std::vector<uint8_t> MorningWalk() {
  enum { kFlute = 0, kGuitar = 1, kBass = 2 };
  Track track;
  track.Program(kFlute, 73);
  track.Program(kGuitar, 24);
  track.Program(kBass, 32);
  track.Control(kFlute, 7, 110);
  track.Control(kGuitar, 7, 80);
  track.Control(kBass, 7, 100);
  track.Control(kGuitar, 10, 40);  // a little left
  track.Control(kFlute, 10, 80);   // a little right

  int at = 0;
  for (const Step& step : Melody()) {
    if (step.key) track.Note(kFlute, at, step.length16, step.key, 96);
    at += step.length16;
  }
  // The melody adds up to 256 sixteenths, so 16 bars.
  const int bars = at / 16;

  // One chord a bar.
  const char* chords[] = {"C", "G", "Am", "G", "C", "F", "G", "C", "F", "C", "Dm", "C", "F", "C", "G", "C"};
  for (int bar = 0; bar < bars; ++bar) {
    std::string c = chords[bar % 16];
    bool minor = c.size() > 1 && c[1] == 'm';
    int root = Key(c.substr(0, 1) + "3");
    // Keeps roots at or below G3 (55): Am drops from 57 to 45, giving the guitar 57, 60, 64 and
    // the bass 33, 40, 45, 40.
    if (root > Key("G3")) root -= 12;
    int third = root + (minor ? 3 : 4), fifth = root + 7;
    // Guitar strums on beats 1 and 3, notes a few ticks apart.
    for (int half = 0; half < 2; ++half) {
      int start16 = bar * 16 + half * 8;
      track.Note(kGuitar, start16, 8, root + 12, 70);
      track.Note(kGuitar, start16, 8, third + 12, 64);
      track.Note(kGuitar, start16, 8, fifth + 12, 64);
    }
    // Walking bass: root, fifth, octave, fifth.
    const int walk[] = {root - 12, fifth - 12, root, fifth - 12};
    for (int beat = 0; beat < 4; ++beat) track.Note(kBass, bar * 16 + beat * 4, 4, walk[beat], 90);
  }
  return track.File(500000);  // 120 beats a minute
}

}  // namespace soundgen
