#include "platform/sound.h"

#include "platform/audio_error.h"
#include "platform/sys/openal_buffer_set.h"
#include "platform/sys/openal_device.h"
#include "platform/wave_reader.h"

namespace {
constexpr unsigned kFlags3D = soundcaps::kCtrl3D | soundcaps::kCtrlFrequency | soundcaps::kCtrlVolume |
                              soundcaps::kMute3DAtMaxDistance;
constexpr unsigned kFlags2D = soundcaps::kCtrlFrequency | soundcaps::kCtrlVolume;
}  // namespace

CSound::CSound() = default;

CSound::~CSound() {
  destroying_ = true;
  while (GetSize() > 0) RemoveEmitter(GetMember(0));
  Unload();
}

bool CSound::Load(const std::string& fileName, CSoundDevice* device, int bufferCount, bool is3D) {
  Unload();
  const unsigned flags = is3D ? kFlags3D : kFlags2D;
  if (!CheckFormat(fileName, flags)) {
    ShowAudioError(fileName + "\ninvalid format.");
    return false;
  }
  bufferCount_ = bufferCount;
  AudioResult result =
      device ? device->CreateBufferSet(&bufferSet_, fileName, flags, bufferCount) : AudioResult::NotInitialized;
  if (!AudioSucceeded(result)) {
    ShowAudioError("Could not create CSound object for\n" + fileName);
    return false;
  }
  fileName_ = fileName;
  return true;
}

void CSound::Unload() {
  bufferSet_.reset();
  bufferCount_ = 0;
  fileName_.clear();
}

bool CSound::CheckFormat(const std::string& fileName, unsigned flags) {
  CWaveReader reader;
  reader.Open(fileName);
  const WaveFormat* format = reader.GetFormat();
  if (!format) {
    ShowAudioError(fileName + "\nInvalid wave file format.");
    return false;
  }
  if (flags & soundcaps::kCtrl3D) {
    if (format->channels > 1) {
      ShowAudioError(fileName + "\nMust be mono for 3D playback.");
      return false;
    }
    if (format->formatTag != WaveFormat::kPcm) {
      ShowAudioError(fileName + "\nMust PCM format for 3D playback.");
      return false;
    }
  }
  return true;
}

CSoundVoice* CSound::GetFreeBuffer() const {
  if (!bufferSet_) return nullptr;
  for (int i = 0; i < bufferSet_->GetCount(); ++i) {
    CSoundVoice* voice = bufferSet_->GetBuffer(i);
    bool held = false;
    for (int e = 0; e < GetSize() && !held; ++e) {
      const CSoundEmitter* emitter = GetMember(e);
      for (int k = 0; k < emitter->GetSize() && !held; ++k) held = emitter->GetMember(k)->GetBuffer() == voice;
    }
    if (!held) return voice;
  }
  return nullptr;
}

bool CSound::AddEmitter(CSoundEmitter* emitter) {
  if (!emitter) return false;
  CSound* bound = emitter->GetSound();
  if (bound == this) return true;
  if (bound && !bound->RemoveEmitter(emitter)) return false;
  Add(emitter);
  return true;
}

bool CSound::RemoveEmitter(CSoundEmitter* emitter) {
  if (!Contains(emitter)) return false;
  Remove(emitter);
  while (emitter->GetSize() > 0) emitter->RemoveInstance(emitter->GetMember(0));
  if (GetSize() == 0 && !destroying_) delete this;
  return true;
}
