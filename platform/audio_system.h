#pragma once
// The game's sound: the output device and its 3-D listener, every loaded sound file (kept once, shared by
// exact file name), the commit of deferred 3-D settings about thirty times a second, and the music engine.
// Owned by the game-mode manager; every operation is safe (false or nothing) while it is not initialised.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_types.h"
#include "platform/ref_registry.h"
#include "platform/sound.h"

class CSoundDevice;
class CSoundListener;
class DMusicEngine;

class CAudioSystem : public CRefRegistry<CSound, CAudioSystem> {
 public:
  // Seconds between two commits of the deferred 3-D settings.
  static constexpr float kCommitPeriod = 0.0333f;

  CAudioSystem();
  ~CAudioSystem() override;
  CAudioSystem(const CAudioSystem&) = delete;
  CAudioSystem& operator=(const CAudioSystem&) = delete;

  // Opens the output (stereo, 22050 Hz, 16 bits), the listener and the music engine. The window is not
  // needed here; it is taken for callers that pass it. A machine without a sound card gets a silent
  // output, so this fails only when no output at all can be made (with an "Audio Error" box).
  bool Init(void* window = nullptr, SoundOutput output = SoundOutput::Device);
  // Deletes every loaded sound (its emitters survive unbound), the listener, the music and the device.
  bool Shutdown();
  // Commits the deferred 3-D settings once more than kCommitPeriod seconds have gathered.
  void Update(float dt);

  // Binds the emitter to the sound of that file, loading the file when no sound of that exact name is
  // loaded (the count and 3-D flag of a later call for the same name are ignored).
  bool LoadSound(CSoundEmitter* emitter, const std::string& fileName, int bufferCount, bool is3D);

  // Deferred to the next commit. Vectors in the game's left-handed frame.
  void SetListener(const CVector3D& position, const CVector3D& front, const CVector3D& top,
                   const CVector3D& velocity);

  short LoadMusic(const std::string& fileName, bool isMidi);
  bool UnloadMusic(short id);
  void PlayMusic(short id, short volume, bool loop, float fadeInSeconds);
  void StopMusic(short id, float fadeOutSeconds);
  bool IsMusicPlaying(short id) const;

  bool IsInitialized() const { return initialised_; }
  DMusicEngine* GetMusicEngine() const { return music_.get(); }
  float GetCommitTimer() const { return commitTimer_; }
  // How many times the deferred settings were committed since Init.
  int GetCommitCount() const { return commits_; }
  // Memory output only: renders the next `frames` stereo frames of the mix (16-bit, interleaved).
  bool RenderMix(int16_t* dst, int frames);

 private:
  bool initialised_ = false;
  float commitTimer_ = 0.0f;
  int commits_ = 0;
  std::unique_ptr<CSoundDevice> device_;
  CSoundListener* listener_ = nullptr;
  std::unique_ptr<DMusicEngine> music_;
};
