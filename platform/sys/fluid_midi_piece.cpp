#include <fluidsynth.h>

#include <algorithm>

#include "platform/sys/fluid_pieces.h"

namespace {
// Notes still sounding after the last event are given this long to die away.
constexpr double kTailSeconds = 2.0;
}  // namespace

CMidiPiece::CMidiPiece(CMusicPerformance* performance, std::vector<uint8_t> bytes)
    : CMusicPiece(performance, Kind::Midi, 2, performance->SampleRate()), bytes_(std::move(bytes)) {}

CMidiPiece::~CMidiPiece() {
  // Out of the pump's reach before anything of the piece goes.
  performance_->Detach(this);
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  if (player_) delete_fluid_player(static_cast<fluid_player_t*>(player_));
  player_ = nullptr;
  performance_->ReturnSynth(std::move(synth_));
}

void CMidiPiece::Restart() {
  if (player_) {
    delete_fluid_player(static_cast<fluid_player_t*>(player_));
    player_ = nullptr;
  }
  // The synthesiser and its instruments are made when the piece first plays, then kept.
  if (!synth_) synth_ = performance_->MakeSynth();
  if (!synth_) return;
  fluid_synth_system_reset(synth_->synth);
  fluid_player_t* player = new_fluid_player(synth_->synth);
  if (!player) return;
  if (fluid_player_add_mem(player, bytes_.data(), bytes_.size()) != FLUID_OK) {
    delete_fluid_player(player);
    return;
  }
  fluid_player_set_loop(player, repeat_ ? -1 : 1);
  fluid_player_play(player);
  player_ = player;
  tailFrames_ = 0;
}

int CMidiPiece::RenderSource(int16_t* out, int frames) {
  if (!player_ || !synth_) return 0;
  auto* player = static_cast<fluid_player_t*>(player_);
  if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) {
    const int tailLimit = static_cast<int>(kTailSeconds * Rate());
    if (fluid_synth_get_active_voice_count(synth_->synth) == 0 || tailFrames_ >= tailLimit) return 0;
    frames = std::min(frames, tailLimit - tailFrames_);
    tailFrames_ += frames;
  }
  if (fluid_synth_write_s16(synth_->synth, frames, out, 0, 2, out, 1, 2) != FLUID_OK) return 0;
  return frames;
}
