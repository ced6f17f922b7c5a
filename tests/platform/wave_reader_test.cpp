/*
 * Checks CWaveReader against wave files built in memory, and against one on disk. A table pairs
 * the bytes of each file with the result, format and data size expected of it, and a single loop
 * opens and compares them. The sample data is a ramp, so a byte's value shows whether it came from
 * the right position. The other tests look at format fields, reads in pieces with a rewind,
 * refused arguments, calls on a reader that is not open, and file names.
 */
#include "platform/wave_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/audio_wave_builder.h"

using namespace wavetest;

namespace {

// One row of the table. The data size is compared even when the open fails, but the tag and extra
// size only when a format is expected, so rows without one keep the defaults.
struct WaveCase {
  const char* name;
  std::vector<uint8_t> bytes;
  AudioResult open;
  bool hasFormat;
  uint16_t tag = 1;
  uint16_t extraSize = 0;
  unsigned dataSize = 0;
};

std::vector<uint8_t> Truncate(std::vector<uint8_t> bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

std::vector<WaveCase> Cases() {
  std::vector<uint8_t> adpcmExtra = Ramp(32);
  std::vector<WaveCase> cases;
  cases.push_back({"pcm_fmt16", Riff({Fmt(1, 1, 22050, 16), Data(Ramp(600))}), AudioResult::Ok, true, 1, 0, 600});
  cases.push_back({"pcm_fmt18", Riff({Fmt(1, 2, 22050, 16, 0), Data(Ramp(600))}), AudioResult::Ok, true, 1, 0, 600});
  // The format chunk gives an extra count of 7 with no such bytes behind it. For PCM the count is
  // ignored, so an extra size of 0 is expected.
  cases.push_back({"pcm_fmt18_count_ignored", Riff({Fmt(1, 1, 8000, 8, 7), Data(Ramp(10))}), AudioResult::Ok, true, 1,
                   0, 10});
  cases.push_back({"adpcm_extra", Riff({Fmt(2, 1, 22050, 4, 32, adpcmExtra), Data(Ramp(100))}), AudioResult::Ok,
                   true, 2, 32, 100});
  cases.push_back({"nonpcm_no_count", Riff({Fmt(3, 1, 22050, 32), Data(Ramp(100))}), AudioResult::Fail, false});
  // The count claims 40 extra bytes where the chunk carries 8, which must fail the open instead of
  // reading on into the data chunk.
  cases.push_back({"nonpcm_count_past_chunk", Riff({Fmt(2, 1, 22050, 4, 40, Ramp(8)), Data(Ramp(100))}),
                   AudioResult::Fail, false});
  {
    Chunk fmt = Fmt(1, 1, 22050, 16);
    // Two bytes short of the 16 that a PCM format takes.
    fmt.body.resize(14);
    cases.push_back({"fmt14", Riff({fmt, Data(Ramp(10))}), AudioResult::Fail, false});
  }
  cases.push_back({"not_riff", Riff({Fmt(1, 1, 22050, 16), Data(Ramp(10))}, "WAVE", "RIFX"), AudioResult::Fail,
                   false});
  cases.push_back({"not_wave", Riff({Fmt(1, 1, 22050, 16), Data(Ramp(10))}, "AVI "), AudioResult::Fail, false});
  cases.push_back({"no_fmt", Riff({Data(Ramp(10))}), AudioResult::Fail, false});
  // The format is read, so callers see a format but no data.
  cases.push_back({"no_data", Riff({Fmt(1, 1, 22050, 16)}), AudioResult::Fail, true, 1, 0, 0});
  // RIFF pads a chunk of odd length to an even one, so the 3-byte body takes 4 bytes. A reader
  // that skipped only 3 would look for the next header one byte early.
  cases.push_back({"odd_chunk_before_fmt",
                   Riff({Chunk{"LIST", {1, 2, 3}, std::nullopt}, Fmt(1, 1, 22050, 8), Data(Ramp(5))}),
                   AudioResult::Ok, true, 1, 0, 5});
  cases.push_back({"odd_chunks_before_data",
                   Riff({Fmt(1, 1, 22050, 8), Chunk{"junk", Ramp(7), std::nullopt}, Data(Ramp(9))}),
                   AudioResult::Ok, true, 1, 0, 9});
  // The chunks may come in either order: the reader has to go on past the data to find the format,
  // and still read from the data's start.
  cases.push_back({"data_before_fmt", Riff({Data(Ramp(8)), Fmt(1, 1, 22050, 16)}), AudioResult::Ok, true, 1, 0, 8});
  {
    // The data chunk claims 1000 bytes, 600 are present.
    Chunk data = Data(Ramp(600));
    // The size reported must be the 600 bytes present, not the 1000 claimed.
    data.declaredSize = 1000;
    cases.push_back({"data_truncated", Riff({Fmt(1, 1, 22050, 16), data}), AudioResult::Ok, true, 1, 0, 600});
  }
  std::vector<uint8_t> whole = Riff({Fmt(1, 1, 22050, 16), Data(Ramp(64))});
  cases.push_back({"cut_in_riff_header", Truncate(whole, 10), AudioResult::Fail, false});
  // The cuts are counted in whole parts: 12 bytes of RIFF header, 24 of format chunk (8 of header,
  // 16 of body), 8 of data header. This one leaves 10 of the 16 format bytes.
  cases.push_back({"cut_in_fmt", Truncate(whole, 12 + 8 + 10), AudioResult::Fail, false});
  cases.push_back({"cut_in_data_header", Truncate(whole, 12 + 24 + 4), AudioResult::Fail, true, 1, 0, 0});
  // 64 bytes remain, of which the last 20 are sample data; a cut inside the data still opens, with
  // the shorter size.
  cases.push_back({"cut_in_data", Truncate(whole, 12 + 24 + 8 + 20), AudioResult::Ok, true, 1, 0, 20});
  cases.push_back({"empty", {}, AudioResult::Fail, false});
  {
    // A RIFF size that ends before the data chunk hides it.
    std::vector<uint8_t> shortRiff = whole;
    // The RIFF size counts from offset 8: 4 bytes for the form type and 24 for the format chunk
    // put the end at offset 36, where the data chunk's header starts.
    shortRiff[4] = 4 + 24;
    shortRiff[5] = shortRiff[6] = shortRiff[7] = 0;
    cases.push_back({"riff_size_excludes_data", shortRiff, AudioResult::Fail, true, 1, 0, 0});
  }
  return cases;
}

}  // namespace

TEST(WaveReader, FixtureTable) {
  for (const WaveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    CWaveReader reader;
    EXPECT_EQ(reader.OpenMemory(c.bytes), c.open);
    // Must stop the test on a mismatch, as the format pointer is dereferenced below.
    ASSERT_EQ(reader.GetFormat() != nullptr, c.hasFormat);
    EXPECT_EQ(reader.GetSize(), c.dataSize);
    if (!c.hasFormat) continue;
    const WaveFormat& f = *reader.GetFormat();
    EXPECT_EQ(f.formatTag, c.tag);
    EXPECT_EQ(f.extraSize, c.extraSize);
    EXPECT_EQ(f.extra.size(), c.extraSize);
    if (c.open != AudioResult::Ok) continue;
    // Every byte the header promises can be read, and it is the data itself.
    std::vector<uint8_t> got(c.dataSize + 16);
    unsigned n = 0;
    ASSERT_EQ(reader.Read(got.data(), static_cast<unsigned>(got.size()), &n), AudioResult::Ok);
    ASSERT_EQ(n, c.dataSize);
    // The ramp repeats every 251 bytes, not 256, so data shifted by 256 is noticed: byte 256 must
    // be 5, not 0.
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(got[i], i % 251) << "byte " << i;
  }
}

TEST(WaveReader, AdpcmExtraBytesAndPcmFields) {
  CWaveReader reader;
  ASSERT_EQ(reader.OpenMemory(Riff({Fmt(2, 2, 44100, 4, 4, {9, 8, 7, 6}), Data(Ramp(4))})), AudioResult::Ok);
  const WaveFormat* f = reader.GetFormat();
  EXPECT_EQ(f->channels, 2);
  EXPECT_EQ(f->samplesPerSec, 44100u);
  EXPECT_EQ(f->bitsPerSample, 4);
  EXPECT_EQ(f->extra, (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(WaveReader, ReadsInPiecesAndRewinds) {
  CWaveReader reader;
  ASSERT_EQ(reader.OpenMemory(Riff({Fmt(1, 1, 22050, 16), Data(Ramp(600))})), AudioResult::Ok);
  std::vector<uint8_t> buf(1000);
  // Starts at a value no read here returns, so the 600 below must have been written by the call.
  unsigned n = 99;
  ASSERT_EQ(reader.Read(buf.data(), 1000, &n), AudioResult::Ok);
  EXPECT_EQ(n, 600u);
  // At the end of the data a read still succeeds and reports 0 bytes.
  ASSERT_EQ(reader.Read(buf.data(), 1000, &n), AudioResult::Ok);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(reader.Reset(), AudioResult::Ok);
  ASSERT_EQ(reader.Read(buf.data(), 10, &n), AudioResult::Ok);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[9], 9);
  // Goes on where the last read stopped, so the first byte is now 10.
  ASSERT_EQ(reader.Read(buf.data(), 10, &n), AudioResult::Ok);
  EXPECT_EQ(buf[0], 10);
}

TEST(WaveReader, BadArguments) {
  CWaveReader reader;
  uint8_t buf[4];
  unsigned n = 7;
  EXPECT_EQ(reader.Read(buf, 4, &n), AudioResult::NotInitialized);
  EXPECT_EQ(reader.Reset(), AudioResult::NotInitialized);
  EXPECT_EQ(reader.Open(""), AudioResult::InvalidArg);
  EXPECT_EQ(reader.OpenMemory(PcmWave(1, 8000, 8, Ramp(4)), 2), AudioResult::InvalidArg);
  // The same reader opens normally after the refused attempts.
  ASSERT_EQ(reader.OpenMemory(PcmWave(1, 8000, 8, Ramp(4))), AudioResult::Ok);
  EXPECT_EQ(reader.Read(buf, 4, nullptr), AudioResult::InvalidArg);
  EXPECT_EQ(reader.Read(nullptr, 4, &n), AudioResult::InvalidArg);
  ASSERT_EQ(reader.Read(buf, 4, &n), AudioResult::Ok);  // nothing was consumed by the failed calls
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(reader.Close(), AudioResult::Ok);
  EXPECT_EQ(reader.Read(buf, 4, &n), AudioResult::NotInitialized);
}

TEST(WaveReader, OpensFilesWhateverTheSlashesAndCase) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(MORVANE_BINARY_DIR) / "test-wave-reader";
  fs::create_directories(dir / "Sounds");
  WriteFile((dir / "Sounds" / "Click.wav").string(), PcmWave(1, 22050, 16, Ramp(40)));
  CWaveReader reader;
  // The file on disk is Sounds/Click.wav; the folder, the separator and the extension are all
  // spelled differently here.
  EXPECT_EQ(reader.Open((dir / "sounds").string() + "\\click.WAV"), AudioResult::Ok);
  EXPECT_EQ(reader.GetSize(), 40u);
  // A failed open must also drop the format of the file opened before it.
  EXPECT_EQ(reader.Open((dir / "missing.wav").string()), AudioResult::Fail);
  EXPECT_EQ(reader.GetFormat(), nullptr);
}
