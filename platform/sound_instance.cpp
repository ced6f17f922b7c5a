/*
 * Passes playback calls on to the one voice an instance holds. The emitter's AddInstance gives
 * that voice and its RemoveInstance clears it; without one, Stop, Rewind and the setters return
 * false. Position and distance go through Get3DBuffer first, which turns away voices without 3-D
 * control.
 */
#include "platform/audio_error.h"
#include "platform/sound.h"
#include "platform/sys/openal_voice.h"

CSoundInstance::CSoundInstance() = default;

CSoundInstance::~CSoundInstance() {
  // Leaving through the emitter stops and rewinds the voice, so its next holder starts from the
  // beginning.
  if (CSoundEmitter* emitter = GetEmitter()) emitter->RemoveInstance(this);
}

bool CSoundInstance::Play(bool loop) {
  if (!buffer_) {
    CSoundEmitter* emitter = GetEmitter();
    CSound* sound = emitter ? emitter->GetSound() : nullptr;
    if (!sound) return false;
    // Counts as held at once, since the sound's search reads buffer_ of its emitters' instances.
    buffer_ = sound->GetFreeBuffer();
    if (!buffer_) return false;
  }
  unsigned status = 0;
  if (!AudioSucceeded(buffer_->GetStatus(&status))) {
    ShowAudioError("Sound buffer GetStatus error.");
    return false;
  }
  // OpenAL keeps buffer memory while the buffer lives: there is no lost buffer to restore here.
  if (!AudioSucceeded(buffer_->Play(loop))) {
    ShowAudioError("Error playing sound.");
    return false;
  }
  return true;
}

bool CSoundInstance::Stop() { return buffer_ && AudioSucceeded(buffer_->Stop()); }

bool CSoundInstance::Rewind() { return buffer_ && AudioSucceeded(buffer_->Rewind()); }

bool CSoundInstance::SetVolume(long volume) { return buffer_ && AudioSucceeded(buffer_->SetVolume(volume)); }

bool CSoundInstance::IsPlaying() const {
  unsigned status = 0;
  // A failed status query counts as not playing and, unlike in Play, reports no error.
  return buffer_ && AudioSucceeded(buffer_->GetStatus(&status)) && (status & CSoundVoice::kStatusPlaying);
}

CSoundVoice* CSoundInstance::Get3DBuffer() const {
  if (!buffer_) return nullptr;
  unsigned caps = 0;
  if (!AudioSucceeded(buffer_->GetCaps(&caps))) {
    ShowAudioError("Error getting buffer caps.");
    return nullptr;
  }
  // A 2-D voice gives null without an error report, so the 3-D setters just return false.
  return (caps & soundcaps::kCtrl3D) ? buffer_ : nullptr;
}

bool CSoundInstance::SetPosition(const CVector3D& position) {
  CSoundVoice* voice = Get3DBuffer();
  return voice && AudioSucceeded(voice->SetPosition(position));
}

bool CSoundInstance::SetMinDistance(float distance) {
  CSoundVoice* voice = Get3DBuffer();
  return voice && AudioSucceeded(voice->SetMinDistance(distance));
}

bool CSoundInstance::SetMaxDistance(float distance) {
  CSoundVoice* voice = Get3DBuffer();
  return voice && AudioSucceeded(voice->SetMaxDistance(distance));
}
