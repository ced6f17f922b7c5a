#include "platform/midi_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace {

// More tracks than this and the player refuses the file.
constexpr int kMaxTracks = 127;

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;

// A track's bytes, read forwards; every read stays inside them.
class TrackReader {
 public:
  TrackReader(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ == size_; }
  bool Byte(uint8_t& out) {
    if (pos_ >= size_) return false;
    out = data_[pos_++];
    return true;
  }
  // A variable-length number: at most four bytes, seven bits each, high bit set on all but the last.
  bool VarLen(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      out = (out << 7) | (b & 0x7Fu);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool Skip(uint64_t n) {
    if (n > size_ - pos_) return false;
    pos_ += n;
    return true;
  }
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t pos_ = 0;
};

// Meta events whose data the player reads with a fixed length, and refuses the file when it differs.
bool MetaLengthFits(uint8_t type, uint32_t length, const uint8_t* data) {
  switch (type) {
    case 0x2F: return length == 0;  // end of track
    case 0x51:                      // tempo in microseconds per quarter note; 0 would stop time
      return length == 3 && (data[0] | data[1] | data[2]) != 0;
    case 0x54: return length == 5;  // SMPTE offset
    case 0x58: return length == 4;  // time signature
    case 0x59: return length == 2;  // key signature
    default: return true;
  }
}

// Data bytes after a channel status byte.
int ChannelDataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// track -> {delta-time event} [end-of-track meta event {any byte}]
// Reports the tick of the track's last channel message or end of track: the player drops most meta
// events, and the time before a dropped event at the end of a track with it.
bool ReadTrack(TrackReader& track, uint64_t& lastTick) {
  uint8_t running = 0;  // the last channel status, 0 when none may be repeated
  uint64_t tick = 0;
  while (!track.AtEnd()) {
    uint32_t delta = 0;
    uint8_t first = 0;
    if (!track.VarLen(delta) || !track.Byte(first)) return false;
    tick += delta;
    if (first == kMetaEvent) {
      uint8_t type = 0;
      uint32_t length = 0;
      if (!track.Byte(type) || !track.VarLen(length)) return false;
      const uint8_t* data = track.Here();
      if (!track.Skip(length) || !MetaLengthFits(type, length, data)) return false;
      if (type == 0x2F) {
        lastTick = tick;
        return true;  // what follows the end of the track is never read
      }
      running = 0;  // meta and system-exclusive events end a running status
      continue;
    }
    if (first == kSysEx) {
      uint32_t length = 0;
      if (!track.VarLen(length) || !track.Skip(length)) return false;
      running = 0;
      continue;
    }
    uint8_t status = first;
    int data = ChannelDataBytes(status);
    if (first < 0x80) {
      if (running == 0) return false;
      status = running;
      data = ChannelDataBytes(status) - 1;  // the first data byte was already read
    } else if (first >= 0xF0) {
      return false;  // an escaped message (0xF7), system common and real-time messages: the player stops
    }
    for (int i = 0; i < data; ++i) {
      uint8_t b = 0;
      if (!track.Byte(b) || b >= 0x80) return false;
    }
    running = status;
    lastTick = tick;
  }
  return true;
}

}  // namespace

bool IsMidiFile(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0 || LoadBe32(bytes.data() + 4) != 6)
    return false;
  const unsigned format = LoadBe16(bytes.data() + 8);
  const int tracks = LoadBe16(bytes.data() + 10);
  const unsigned division = LoadBe16(bytes.data() + 12);
  // A division with its top bit set counts SMPTE frames, which the player cannot time.
  if (format > 2 || tracks < 1 || tracks > kMaxTracks || division == 0 || (division & 0x8000) != 0) return false;

  // The tracks follow the header directly: the player loses its way in a chunk of another kind before them,
  // and never reads what comes after them.
  uint64_t length = 0;
  uint64_t pos = 14;
  for (int t = 0; t < tracks; ++t) {
    if (pos + 8 > bytes.size() || std::memcmp(bytes.data() + pos, "MTrk", 4) != 0) return false;
    const uint64_t size = LoadBe32(bytes.data() + pos + 4);
    if (pos + 8 + size > bytes.size()) return false;
    TrackReader track(bytes.data() + pos + 8, size);
    uint64_t lastTick = 0;
    if (!ReadTrack(track, lastTick)) return false;
    length = std::max(length, lastTick);
    pos += 8 + size;
  }
  return length > 0;
}

bool IsSegmentFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "DMSG", 4) == 0;
}
