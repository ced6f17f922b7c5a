/*
 * Turns MIDI and WAVE files into playable pieces and keeps their streams fed. The performance
 * hands the sound device a pump; each call walks the attached pieces, and a playing piece moves
 * its level on, then lets its stream draw samples through RenderSource. One lock, shared by the
 * performance and its pieces, guards the piece list, the spare synthesisers and the playback
 * state; it is recursive because Play and Pump hold it while calling Feed, which takes it again.
 * The performance must outlive its pieces, since their destructors call back into it.
 */
#include "platform/sys/fluid_music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/paths.h"
#include "platform/sys/files.h"
#include "platform/sys/fluid_pieces.h"
#include "platform/sys/openal_device.h"
#include "platform/sys/openal_stream.h"

namespace {

// The General MIDI sound font: MORVANE_SOUNDFONT when set, else the one the distribution installs.
std::string FindSoundFont() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("MORVANE_SOUNDFONT"); env && *env) candidates.push_back(env);
  candidates.push_back("/usr/share/sounds/sf2/TimGM6mb.sf2");
  candidates.push_back("/usr/share/sounds/sf2/default-GM.sf2");
  std::error_code ec;
  // The error_code form returns false for a missing path instead of throwing, so a wrong
  // MORVANE_SOUNDFONT falls through to the installed fonts.
  for (const std::string& path : candidates)
    if (std::filesystem::is_regular_file(path, ec)) return path;
  return "";
}

// Music files are read whole, however long.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// The synthesiser's own chatter (warnings about the sound font, timers) is not the game's business.
void QuietFluidLogs() {
  static bool done = false;
  if (done) return;
  done = true;
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

}  // namespace

CMusicPerformance::CMusicPerformance(CSoundDevice* device) : device_(device), soundFont_(FindSoundFont()) {
  QuietFluidLogs();
  fluid_settings_t* settings = new_fluid_settings();
  if (settings) {
    // The player keeps time by the samples rendered, so music is in step with the mix and repeatable.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // CMidiPiece opens its stream at this same rate; a different one here would shift pitch and
    // tempo.
    fluid_settings_setnum(settings, "synth.sample-rate", SampleRate());
  }
  settings_ = settings;
  if (device_) device_->SetStreamPump([this](double seconds) { Pump(seconds); });
}

CMusicPerformance::~CMusicPerformance() {
  // The pump's lambda holds this object, so it is taken out before any member goes.
  if (device_) device_->SetStreamPump({});
  spareSynths_.clear();  // before the settings they were made with
  if (settings_) delete_fluid_settings(static_cast<fluid_settings_t*>(settings_));
}

int CMusicPerformance::SampleRate() const {
  int rate = device_ ? device_->SampleRate() : 0;
  return rate > 0 ? rate : 22050;
}

void CMusicPerformance::Attach(CMusicPiece* piece) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  pieces_.push_back(piece);
}

// Detaching twice is harmless, which the pieces rely on: the derived destructor detaches first and
// the base destructor again.
void CMusicPerformance::Detach(CMusicPiece* piece) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  pieces_.erase(std::remove(pieces_.begin(), pieces_.end(), piece), pieces_.end());
}

void CMusicPerformance::Pump(double seconds) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  for (CMusicPiece* piece : pieces_) piece->Feed(seconds);
}

std::unique_ptr<CMusicPerformance::Synth> CMusicPerformance::MakeSynth() {
  if (!settings_ || soundFont_.empty()) return nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (!spareSynths_.empty()) {
      std::unique_ptr<Synth> spare = std::move(spareSynths_.back());
      spareSynths_.pop_back();
      return spare;
    }
  }
  auto made = std::make_unique<Synth>();
  made->synth = new_fluid_synth(static_cast<fluid_settings_t*>(settings_));
  // On failure the Synth destructor deletes the half-made synthesiser.
  if (!made->synth || fluid_synth_sfload(made->synth, soundFont_.c_str(), 1) == FLUID_FAILED) return nullptr;
  return made;
}

void CMusicPerformance::ReturnSynth(std::unique_ptr<Synth> synth) {
  // The next piece resets it when it starts, so nothing of this piece is heard in it.
  if (!synth || !synth->synth) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  spareSynths_.push_back(std::move(synth));
}

std::unique_ptr<CMusicPiece> CMusicPerformance::CreatePieceFromFile(const std::string& fileName,
                                                                   MusicLoadError* error) {
  std::vector<uint8_t> bytes;
  if (fileName.empty() || !sysfiles::ReadWholeFile(ResolvePath(fileName), kNoLimit, bytes)) {
    if (error) *error = MusicLoadError::Unreadable;
    return nullptr;
  }
  return CreatePieceFromBytes(std::move(bytes), error);
}

std::unique_ptr<CMusicPiece> CMusicPerformance::CreatePieceFromBytes(std::vector<uint8_t> bytes,
                                                                    MusicLoadError* error) {
  // Lets the code below, and CWavePiece::Make, write the reason without testing for null.
  MusicLoadError ignored;
  if (!error) error = &ignored;
  *error = MusicLoadError::None;
  std::unique_ptr<CMusicPiece> piece;
  if (IsMidiFile(bytes)) {
    if (soundFont_.empty()) {
      *error = MusicLoadError::NoSoundFont;
      return nullptr;
    }
    piece = std::make_unique<CMidiPiece>(this, std::move(bytes));
  } else if (IsSegmentFile(bytes)) {
    *error = MusicLoadError::Segment;
    return nullptr;
  } else {
    piece = CWavePiece::Make(this, std::move(bytes), error);
    if (!piece) return nullptr;
  }
  if (!piece->HasStream()) {
    *error = MusicLoadError::NoDevice;
    return nullptr;
  }
  return piece;
}

// ---- CMusicPiece ----

CMusicPiece::CMusicPiece(CMusicPerformance* performance, Kind kind, int channels, int rate)
    : performance_(performance), kind_(kind), channels_(channels), rate_(rate) {
  auto stream = std::make_unique<CMusicStream>(channels, rate);
  if (stream->Valid()) stream_ = std::move(stream);
  // From here the pump may call Feed while the derived part is still unbuilt; playing_ is false,
  // so Feed returns before it reaches the pure virtual RenderSource.
  performance_->Attach(this);
}

CMusicPiece::~CMusicPiece() {
  performance_->Detach(this);
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  stream_.reset();
}

AudioResult CMusicPiece::Play() {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  if (!stream_) return AudioResult::NotInitialized;
  stream_->Reset();
  Restart();
  playing_ = true;
  // Feeds the stream now instead of at the next pump; zero seconds moves no level.
  Feed(0.0);
  return AudioResult::Ok;
}

AudioResult CMusicPiece::Stop() {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  if (!stream_) return AudioResult::NotInitialized;
  playing_ = false;
  // Otherwise a stopping fade cut short here would end the piece after a later Play.
  stopAtTarget_ = false;
  stream_->Reset();
  return AudioResult::Ok;
}

bool CMusicPiece::IsPlaying() const {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  return playing_;
}

void CMusicPiece::SetVolume(long volume) {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  gain_ = GainFromVolume(volume);
  ApplyGain();
}

void CMusicPiece::ApplyGain() {
  // The level is heard as MIDI channel volume is: 40 log10(level / 127) dB.
  const float scale = (level_ / 127.0f) * (level_ / 127.0f);
  // Squaring the ratio turns 20 log10 into 40 log10: level 64 gives 0.504 squared, about 0.254 or
  // -11.9 dB, before the volume's gain.
  if (stream_) stream_->SetGain(gain_ * scale);
}

void CMusicPiece::SendLevelCurve(float target, float seconds, bool stopAtEnd) {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  target_ = std::clamp(target, 0.0f, 127.0f);
  stopAtTarget_ = stopAtEnd;
  // The negated test sends a NaN duration, like zero or a negative one, straight to the target.
  if (!(seconds > 0.0f)) {
    level_ = target_;
    levelPerSecond_ = 0.0f;
  } else {
    // From 127 to 0 over 2 seconds this is -63.5, so Feed(0.5) takes the level to 95.25.
    levelPerSecond_ = (target_ - level_) / seconds;
  }
  ApplyGain();
}

void CMusicPiece::Feed(double seconds) {
  std::lock_guard<std::recursive_mutex> lock(performance_->Lock());
  if (!playing_ || !stream_) return;
  if (levelPerSecond_ != 0.0f) {
    level_ += static_cast<float>(levelPerSecond_ * seconds);
    // The slope's sign tells which side counts as past the target; a step that overshoots, say
    // from 20 to -11.75 on the way to 0, lands on it exactly.
    if ((levelPerSecond_ < 0.0f && level_ <= target_) || (levelPerSecond_ > 0.0f && level_ >= target_)) {
      level_ = target_;
      levelPerSecond_ = 0.0f;
    }
    ApplyGain();
  }
  // A zero slope means the level has arrived, by curve or by jump. The flag is cleared so that the
  // next Play is not ended too.
  if (stopAtTarget_ && levelPerSecond_ == 0.0f) {
    stopAtTarget_ = false;
    playing_ = false;
    stream_->Reset();
    return;
  }
  if (stream_->Feed([this](int16_t* out, int frames) { return RenderSource(out, frames); })) playing_ = false;
}
