/*
 * Lends the bound sound's voices to instances, keeping registry membership and buffer_ in step,
 * because the sound judges a voice free by the buffers of registered instances.
 */
#include "platform/audio_error.h"
#include "platform/sound.h"
#include "platform/sys/openal_buffer_set.h"

CSoundEmitter::CSoundEmitter() = default;

CSoundEmitter::~CSoundEmitter() {
  while (CRefRegistry<CSoundInstance, CSoundEmitter>::GetSize() > 0) RemoveInstance(GetMember(0));
  // The sound deletes itself inside this call when this was its last emitter, so it must not be
  // touched afterwards.
  if (CSound* sound = GetSound()) sound->RemoveEmitter(this);
}

bool CSoundEmitter::AddInstance(CSoundInstance* instance) {
  CSound* sound = GetSound();
  if (!sound || !instance) return false;
  // Picked before the old voice is given up: an instance added again while it holds voice 0 of two
  // moves to voice 1 if that is free; otherwise the call fails and it keeps voice 0.
  CSoundVoice* voice = sound->GetFreeBuffer();
  if (!voice) return false;
  if (CSoundEmitter* old = instance->GetEmitter()) {
    if (!old->RemoveInstance(instance)) return false;
  }
  Add(instance);
  instance->buffer_ = voice;
  return true;
}

bool CSoundEmitter::RemoveInstance(CSoundInstance* instance) {
  if (!Contains(instance)) return false;
  Remove(instance);
  if (instance->buffer_) {
    instance->buffer_->Stop();
    instance->buffer_->Rewind();
  }
  instance->buffer_ = nullptr;
  return true;
}

std::string CSoundEmitter::GetSoundName() const {
  CSound* sound = GetSound();
  return sound ? sound->GetFileName() : std::string();
}

bool CSoundEmitter::FillBuffer(CSoundVoice* voice) {
  CSound* sound = GetSound();
  if (!sound || !voice || !sound->GetBufferSet()) return false;
  if (!AudioSucceeded(sound->GetBufferSet()->FillBufferWithSound(voice, false))) {
    ShowAudioError("Could not fill sound buffer with sound.");
    return false;
  }
  return true;
}
