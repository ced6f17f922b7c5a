/*
 * Turns a list of notes into the bytes of a one-track MIDI file. Tune first collects timed events,
 * then sorts them by tick, since a track stores the time between events and not their absolute
 * times. The track is built apart from the header because its length has to stand ahead of it.
 */
#pragma once
// Writes small standard MIDI files (format 0) for the music tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace miditest {

struct Note {
  int startTicks;
  int lengthTicks;
  int key;
  int velocity = 100;
};

// 480 ticks per quarter note at 120 beats a minute: 960 ticks a second.
inline std::vector<uint8_t> Tune(int program, const std::vector<Note>& notes) {
  struct Event {
    int tick;
    int order;  // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
  };
  std::vector<Event> events;
  events.push_back({0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});  // 500000 us per quarter
  events.push_back({0, 0, {0xC0, static_cast<uint8_t>(program)}});
  for (const Note& n : notes) {
    events.push_back({n.startTicks, 2, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)}});
    events.push_back({n.startTicks + n.lengthTicks, 1, {0x80, static_cast<uint8_t>(n.key), 0}});
  }
  // The order field releases a key before it is struck again at the same tick; stable sorting
  // keeps the tempo ahead of the program change.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> track;
  int now = 0;
  auto varlen = [&](uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    // Groups of seven bits are gathered lowest first and written out backwards: 480 gives 0x60,
    // then 0x83, and lands in the track as 83 60.
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n) track.push_back(buf[--n]);
  };
  for (const Event& e : events) {
    varlen(static_cast<uint32_t>(e.tick - now));
    now = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  varlen(0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  AppendBe32(out, static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

}  // namespace miditest
