#pragma once
// The music objects below the music engine: the performance (the General MIDI synthesiser settings and
// the pump that keeps every playing piece's stream fed) and the pieces (one MIDI or WAVE file each, with
// its own stream and level envelope). No FluidSynth or OpenAL types are exposed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_types.h"

class CSoundDevice;
class CMusicPiece;
class CMusicStream;

enum class MusicLoadError { None, Unreadable, UnknownFormat, Segment, NoSoundFont, NoDevice };

class CMusicPerformance {
 public:
  explicit CMusicPerformance(CSoundDevice* device);
  ~CMusicPerformance();
  CMusicPerformance(const CMusicPerformance&) = delete;
  CMusicPerformance& operator=(const CMusicPerformance&) = delete;

  // Reads the file and makes a piece for it; null with the reason when it cannot be played.
  std::unique_ptr<CMusicPiece> CreatePieceFromFile(const std::string& fileName, MusicLoadError* error);
  // The same for a file's bytes already in memory.
  std::unique_ptr<CMusicPiece> CreatePieceFromBytes(std::vector<uint8_t> bytes, MusicLoadError* error);

  // The path of the General MIDI sound font, "" when none is installed.
  const std::string& SoundFontPath() const { return soundFont_; }
  int SampleRate() const;

  // Every piece that exists, fed by the pump; the lock guards the pieces against the pump's thread.
  std::recursive_mutex& Lock() { return lock_; }
  void Attach(CMusicPiece* piece);
  void Detach(CMusicPiece* piece);

  struct Synth;  // one General MIDI synthesiser, made for a MIDI piece when it first plays
  // A synthesiser with the sound font loaded: one a finished piece handed back, else a new one.
  std::unique_ptr<Synth> MakeSynth();
  // Keeps a piece's synthesiser for the next piece, so the sound font is read once, not at every load.
  void ReturnSynth(std::unique_ptr<Synth> synth);

 private:
  void Pump(double seconds);

  CSoundDevice* device_;
  std::string soundFont_;
  void* settings_ = nullptr;  // the synthesiser settings shared by every piece
  std::recursive_mutex lock_;
  std::vector<CMusicPiece*> pieces_;
  std::vector<std::unique_ptr<Synth>> spareSynths_;
};

class CMusicPiece {
 public:
  enum class Kind { Midi, Wave };

  // Derived pieces leave the performance first thing in their destructors, so that the pump never renders
  // a half-destroyed piece.
  virtual ~CMusicPiece();

  // Starts from the beginning (repeating forever once SetRepeats asked for it).
  virtual AudioResult Play();
  // Stops at once.
  AudioResult Stop();
  void SetRepeats(bool forever) { repeat_ = forever; }
  bool IsPlaying() const;
  // Hundredths of a decibel, 0 = full.
  void SetVolume(long volume);
  // Moves the level (0 silent .. 127 full, heard as MIDI channel volume) to `target` over `seconds`;
  // stopAtEnd stops the piece when the level arrives.
  void SendLevelCurve(float target, float seconds, bool stopAtEnd);

  Kind GetKind() const { return kind_; }
  float GetLevel() const { return level_; }

  // Called by the performance's pump with the seconds mixed since the last call: moves the level on (the
  // level works on what is heard now, not on samples queued ahead), keeps the stream fed and ends it after
  // the last sample or when a stopping fade arrives at silence.
  void Feed(double seconds);
  // Without a stream (no device) nothing can play.
  bool HasStream() const { return stream_ != nullptr; }

  int Channels() const { return channels_; }
  int Rate() const { return rate_; }

 protected:
  CMusicPiece(CMusicPerformance* performance, Kind kind, int channels, int rate);
  // The piece's own samples, before the level is applied.
  virtual int RenderSource(int16_t* out, int frames) = 0;
  // Back to the first sample.
  virtual void Restart() = 0;

  CMusicPerformance* performance_;
  bool repeat_ = false;

 private:
  Kind kind_;
  int channels_;
  int rate_;
  bool playing_ = false;
  void ApplyGain();

  float gain_ = 1.0f;  // from the volume
  float level_ = 127.0f;
  float target_ = 127.0f;
  float levelPerSecond_ = 0.0f;  // level change per second while moving to the target
  bool stopAtTarget_ = false;
  std::unique_ptr<CMusicStream> stream_;
};
