/*
 * Owns the sound output and the loaded sounds, each shared by the emitters that ask for the same
 * file. Init opens the device, takes the listener from it and builds the music engine on it; until
 * it succeeds, the other calls do nothing or report failure. Update passes listener changes on in
 * batches. Shutdown takes everything down in dependency order, after which Init may run again.
 */
#include "platform/audio_system.h"

#include "platform/audio_error.h"
#include "platform/music_engine.h"
#include "platform/sys/openal_device.h"

CAudioSystem::CAudioSystem() = default;

CAudioSystem::~CAudioSystem() { Shutdown(); }

bool CAudioSystem::Init(void* window, SoundOutput output) {
  (void)window;
  if (initialised_) return true;
  // Held locally until every step has succeeded, so a failed Init leaves the members as they were
  // and can be tried again.
  auto device = std::make_unique<CSoundDevice>();
  AudioResult opened = device->Initialize(output);
  AudioResult formatted = AudioSucceeded(opened) ? device->SetPrimaryBufferFormat(2, 22050, 16) : opened;
  if (!AudioSucceeded(formatted)) {
    ShowAudioError("Could not initialize DirectSound manager.");
    return false;
  }
  CSoundListener* listener = nullptr;
  if (!AudioSucceeded(device->Get3DListenerInterface(&listener))) {
    ShowAudioError("Could not get 3DListenerInterface from DirectSound manager.");
    return false;
  }
  device_ = std::move(device);
  listener_ = listener;
  music_ = std::make_unique<DMusicEngine>(device_.get());
  commitTimer_ = 0.0f;
  commits_ = 0;
  initialised_ = true;
  return true;
}

// The loop deletes member 0 until none is left, so it relies on a sound leaving the registry when
// it is deleted.
bool CAudioSystem::Shutdown() {
  while (GetSize() > 0) delete GetMember(0);
  // Music streams are sources of the device's context: they go before it.
  if (music_) music_->Shutdown();
  music_.reset();
  listener_ = nullptr;
  device_.reset();
  initialised_ = false;
  return true;
}

void CAudioSystem::Update(float dt) {
  if (!initialised_) return;
  commitTimer_ += dt;
  // With frames of 0.016 s the third one commits (0.048 > 0.0333). The surplus is dropped, not
  // carried over.
  if (commitTimer_ > kCommitPeriod) {
    listener_->CommitDeferredSettings();
    ++commits_;
    commitTimer_ = 0.0f;
  }
}

bool CAudioSystem::LoadSound(CSoundEmitter* emitter, const std::string& fileName, int bufferCount, bool is3D) {
  if (!initialised_) return false;
  for (int i = 0; i < GetSize(); ++i) {
    CSound* sound = GetMember(i);
    if (sound->GetFileName() == fileName) return sound->AddEmitter(emitter);
  }
  auto* sound = new CSound();
  if (sound->Load(fileName, device_.get(), bufferCount, is3D)) {
    Add(sound);
    // A new sound that cannot take its emitter is deleted below, so no sound stays loaded without
    // having been bound.
    if (sound->AddEmitter(emitter)) return true;
  }
  delete sound;
  return false;
}

void CAudioSystem::SetListener(const CVector3D& position, const CVector3D& front, const CVector3D& top,
                               const CVector3D& velocity) {
  if (!initialised_) return;
  listener_->SetPosition(position);
  listener_->SetOrientation(front, top);
  listener_->SetVelocity(velocity);
}

short CAudioSystem::LoadMusic(const std::string& fileName, bool isMidi) {
  return music_ ? music_->Load(fileName, isMidi) : -1;
}

bool CAudioSystem::UnloadMusic(short id) { return music_ && music_->Unload(id); }

void CAudioSystem::PlayMusic(short id, short volume, bool loop, float fadeInSeconds) {
  if (music_) music_->Play(id, volume, loop, fadeInSeconds);
}

void CAudioSystem::StopMusic(short id, float fadeOutSeconds) {
  if (music_) music_->Stop(id, fadeOutSeconds);
}

bool CAudioSystem::IsMusicPlaying(short id) const { return music_ && music_->IsPlaying(id); }

bool CAudioSystem::RenderMix(int16_t* dst, int frames) { return device_ && device_->Render(dst, frames); }
