// The checks that sort music files: which MIDI files go to the synthesiser's player (it loops a piece by
// loading it again at once, so a file it cannot read through, or one that lasts no time, would hold it
// forever) and which files are music segments.
#include "platform/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/audio_system.h"
#include "platform/message_box.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The id must have at least four characters; its terminating NUL is not copied. The size counts
// the body alone.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  AppendBe32(out, static_cast<uint32_t>(body.size()));
  return Cat({out, body});
}

// The size is both written as the header's length and used to pad the body with zeros, so 8 gives
// two bytes past the three fields. It must not go below 6, the length of those fields.
Bytes Header(int format, int tracks, int division, uint32_t size = 6) {
  Bytes body;
  AppendBe16(body, static_cast<uint16_t>(format));
  AppendBe16(body, static_cast<uint16_t>(tracks));
  AppendBe16(body, static_cast<uint16_t>(division));
  while (body.size() < size) body.push_back(0);
  Bytes out = {'M', 'T', 'h', 'd'};
  AppendBe32(out, size);
  return Cat({out, body});
}

// A declared count below zero means the real number of tracks; another number makes the header
// disagree with the chunks that follow.
Bytes Midi(const std::vector<Bytes>& tracks, int format = 0, int division = 480, int declared = -1) {
  Bytes out = Header(format, declared < 0 ? static_cast<int>(tracks.size()) : declared, division);
  for (const Bytes& t : tracks) out = Cat({out, Chunk("MTrk", t)});
  return out;
}

// Leaves the lengths inside as they were, so a chunk then claims more than the file holds. n must
// not exceed the size, or the subtraction wraps.
Bytes Cut(Bytes bytes, size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

// Delta time 0, then the end-of-track meta event with a length of 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Middle C for 480 ticks.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00};

TEST(MidiCheck, PassesWhatThePlayerReadsThroughAndNothingElse) {
  const Bytes note = Cat({kNote, kEnd});
  // The largest number of tracks that passes; the table refuses 128.
  std::vector<Bytes> many(127, note);
  struct Case {
    const char* name;
    Bytes bytes;
    bool midi;
  };
  // Files that pass come first, refused ones after. Time decides several: a lone note-on with the
  // end of track at delta 0 lasts no time, while a delta of 1 before that event is enough. In the
  // running status case 0x68 is a delta of 104 and 0x10 a second program number under 0xC9, which
  // takes one data byte. Meta and system-exclusive events clear that status, so data bytes that
  // lean on it afterwards are refused. The division 0xE728 has its top bit set, which marks SMPTE
  // timing.
  const Case cases[] = {
      {"plain tune", Midi({note}), true},
      {"three tracks, format 1", Midi({kEnd, note, note}, 1), true},
      {"format 2", Midi({note, note}, 2), true},
      {"127 tracks", Midi(many, 1), true},
      {"no end-of-track event", Midi({kNote}), true},
      {"bytes after the end of the track", Midi({Cat({note, {0x00, 0x90}})}), true},
      {"running status", Midi({Cat({{0x00, 0xC9, 0x0E, 0x68, 0x10, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x00}, kEnd})}),
       true},
      {"empty system-exclusive message", Midi({Cat({{0x00, 0xF0, 0x00}, note})}), true},
      {"meta events of any other type and length",
       Midi({Cat({{0x00, 0xFF, 0x00, 0x01, 0x05, 0x00, 0xFF, 0x20, 0x03, 1, 2, 3, 0x00, 0xFF, 0x7F, 0x00}, note})}), true},
      {"anything after the tracks", Cat({Midi({note}), Chunk("XFIH", {'a', 'b'}), {'M', 'T'}}), true},
      {"one tick long", Midi({{0x00, 0x90, 0x3C, 0x64, 0x01, 0xFF, 0x2F, 0x00}}), true},

      {"a chunk of another kind before the track",
       Cat({Header(0, 1, 480), Chunk("XFIH", {'a', 'b'}), Chunk("MTrk", note)}), false},
      {"a chunk of another kind between the tracks",
       Cat({Header(1, 2, 480), Chunk("MTrk", note), Chunk("XFIH", {'a', 'b'}), Chunk("MTrk", note)}), false},
      {"too short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}, false},
      {"header of 8 bytes", Cat({Header(0, 1, 480, 8), Chunk("MTrk", note)}), false},
      {"format 3", Midi({note}, 3), false},
      {"no tracks declared", Midi({note}, 0, 480, 0), false},
      {"more tracks declared than present", Midi({note}, 1, 480, 2), false},
      {"128 tracks", Midi(std::vector<Bytes>(128, note), 1), false},
      {"SMPTE timing", Midi({note}, 0, 0xE728), false},
      {"zero ticks per quarter", Midi({note}, 0, 0), false},
      {"lasts no time", Midi({Cat({{0x00, 0x90, 0x3C, 0x64}, kEnd})}), false},
      {"empty track", Midi({{}}), false},
      {"only a dropped meta event after tick 0", Midi({{0x01, 0xFF, 0xAF, 0x00}}), false},
      {"event cut at the end of its track", Midi({{0x00, 0x90, 0x3C}}), false},
      {"track runs past the file", Cut(Midi({note}), 2), false},
      {"meta event runs past its track", Midi({{0x00, 0xFF, 0x01, 0x05, 'a', 'b', 'c'}}), false},
      {"delta time of five bytes", Midi({Cat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}, kEnd})}), false},
      {"running status with none set", Midi({Cat({{0x00, 0x3C, 0x64}, note})}), false},
      {"running status after a meta event",
       Midi({Cat({{0x00, 0xC9, 0x0E, 0x00, 0xFF, 0x01, 0x01, 'a', 0x68, 0x10, 0x60, 0x90, 0x3C, 0x64}, kEnd})}), false},
      {"running status after system exclusive",
       Midi({Cat({{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x60, 0x3C, 0x00}, kEnd})}), false},
      {"escaped message", Midi({Cat({{0x00, 0xF7, 0x02, 0x01, 0x02}, note})}), false},
      {"system common message", Midi({Cat({{0x00, 0xF1, 0x10}, note})}), false},
      {"real-time message", Midi({Cat({{0x00, 0xF8}, note})}), false},
      {"data byte with its top bit", Midi({Cat({{0x00, 0x90, 0xBC, 0x64, 0x60, 0x80, 0x3C, 0x00}, kEnd})}), false},
      {"end of track with data", Midi({Cat({kNote, {0x00, 0xFF, 0x2F, 0x01, 0x00}})}), false},
      {"tempo of two bytes", Midi({Cat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, note})}), false},
      {"tempo of zero", Midi({Cat({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, note})}), false},
      {"SMPTE offset of two bytes", Midi({Cat({{0x00, 0xFF, 0x54, 0x02, 1, 2}, note})}), false},
      {"time signature of two bytes", Midi({Cat({{0x00, 0xFF, 0x58, 0x02, 4, 2}, note})}), false},
      {"key signature of one byte", Midi({Cat({{0x00, 0xFF, 0x59, 0x01, 0}, note})}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsMidiFile(c.bytes), c.midi) << c.name;
    // The cases all begin with MThd, so none may pass for a segment either, whether or not the
    // player takes it.
    EXPECT_FALSE(IsSegmentFile(c.bytes)) << c.name;
  }
}

TEST(MidiCheck, SegmentsAreRiffFilesOfFormDmsg) {
  // The form type follows the id and size, at bytes 8 to 11.
  Bytes segment = Chunk("RIFF", Cat({{'D', 'M', 'S', 'G'}, Chunk("segh", Bytes(8, 0))}));
  EXPECT_TRUE(IsSegmentFile(segment));
  EXPECT_FALSE(IsMidiFile(segment));
  Bytes wave = Chunk("RIFF", {'W', 'A', 'V', 'E'});
  EXPECT_FALSE(IsSegmentFile(wave));
  // Eleven bytes, so the form type lacks its last letter.
  EXPECT_FALSE(IsSegmentFile(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'D', 'M', 'S'}));
  EXPECT_FALSE(IsSegmentFile({}));
  EXPECT_FALSE(IsMidiFile({}));
}

TEST(MidiCheck, AFileThePlayerCannotReadIsRefusedWithABox) {
  // Boxes recorded by earlier tests would upset the count of one below.
  msgbox::ClearRecorded();
  const auto dir = audiotest::TestDir();
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  const std::string cut = (dir / "cut.mid").string();
  // A note-on without its velocity: the track's length is right, but its only event is cut, as in
  // the table above.
  wavetest::WriteFile(cut, Midi({{0x00, 0x90, 0x3C}}));
  EXPECT_EQ(audio.LoadMusic(cut, true), -1);
  // Stops the test on a wrong count, since the lines below index the first box.
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "DMusicEngine Error");
  EXPECT_EQ(msgbox::Recorded()[0].text, cut + "\nNot a MIDI file or a PCM WAVE file.");
  msgbox::ClearRecorded();
}

}  // namespace
