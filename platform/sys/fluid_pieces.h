#pragma once
// The two kinds of music piece: a standard MIDI file played by a General MIDI synthesiser, and a WAVE
// file played as it is.
#include <fluidsynth.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/midi_file.h"
#include "platform/sys/fluid_music.h"

struct CMusicPerformance::Synth {
  fluid_synth_t* synth = nullptr;
  ~Synth() {
    if (synth) delete_fluid_synth(synth);
  }
};

class CMidiPiece final : public CMusicPiece {
 public:
  CMidiPiece(CMusicPerformance* performance, std::vector<uint8_t> bytes);
  ~CMidiPiece() override;

 protected:
  int RenderSource(int16_t* out, int frames) override;
  void Restart() override;

 private:
  std::vector<uint8_t> bytes_;
  std::unique_ptr<CMusicPerformance::Synth> synth_;
  void* player_ = nullptr;
  int tailFrames_ = 0;  // rendered after the last event, while notes die away
};

class CWavePiece final : public CMusicPiece {
 public:
  // Null (with the reason) for a file that is not PCM WAVE of 8 or 16 bits, 1 or 2 channels.
  static std::unique_ptr<CWavePiece> Make(CMusicPerformance* performance, std::vector<uint8_t> bytes,
                                          MusicLoadError* error);
  ~CWavePiece() override { performance_->Detach(this); }

 protected:
  int RenderSource(int16_t* out, int frames) override;
  void Restart() override { cursor_ = 0; }

 private:
  CWavePiece(CMusicPerformance* performance, int channels, int rate, std::vector<int16_t> samples);

  std::vector<int16_t> samples_;  // interleaved
  size_t cursor_ = 0;             // next frame
};
