#include "platform/sound.h"

#include "platform/message_box.h"
#include "platform/readable_text.h"
#include "platform/sys/openal_buffer_set.h"
#include "platform/sys/openal_device.h"
#include "platform/wave_reader.h"

namespace {
constexpr unsigned kFlags3D = soundcaps::kCtrl3D | soundcaps::kCtrlFrequency | soundcaps::kCtrlVolume |
                              soundcaps::kMute3DAtMaxDistance;
constexpr unsigned kFlags2D = soundcaps::kCtrlFrequency | soundcaps::kCtrlVolume;

// The terminal's line for a sound file with a fault: the file and what is wrong with it.
std::string FaultLine(const std::string& fileName, const std::string& problem) {
  return "Sound " + ReadableText(fileName) + ": " + problem + ".";
}

// A sound is loaded again wherever it is asked for (every script call, every object of a kind): the box of
// a file's fault comes once, and the terminal's line, when there is one, counts the repeats.
void ShowFault(const std::string& fileName, const std::string& text, const std::string& problem) {
  ShowBoxOnce("sound\n" + fileName + '\0' + text, "Audio Error", text,
              problem.empty() ? std::string() : FaultLine(fileName, problem), MsgIcon::Error);
}

// What keeps a format that was read from playing, when the reader found nothing wrong with the file.
std::string UnplayedFormat(const WaveFormat& format) {
  if (format.IsPlainPcm()) return {};
  return "its samples are in a form the game does not play (format " + std::to_string(format.formatTag) + ", " +
         std::to_string(format.channels) + (format.channels == 1 ? " channel" : " channels") + " of " +
         std::to_string(format.bitsPerSample) + " bits, " + std::to_string(format.samplesPerSec) + " a second)";
}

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
  // The check's own box says why the format is refused: a second one ("invalid format.") would only tell
  // the same fault again.
  std::string problem;
  if (!CheckFormat(fileName, flags, problem)) return false;
  bufferCount_ = bufferCount;
  AudioResult result =
      device ? device->CreateBufferSet(&bufferSet_, fileName, flags, bufferCount) : AudioResult::NotInitialized;
  if (!AudioSucceeded(result)) {
    if (problem.empty() && device != nullptr) {
      CWaveReader reader;
      reader.Open(fileName);
      if (const WaveFormat* format = reader.GetFormat()) problem = UnplayedFormat(*format);
    }
    ShowFault(fileName, "Could not create CSound object for\n" + fileName, problem);
    return false;
  }
  // What a file cut short holds plays; the terminal says once that it is not all there.
  if (!problem.empty()) LogLineOnce(FaultLine(fileName, problem + "; what is there plays"));
  fileName_ = fileName;
  return true;
}

void CSound::Unload() {
  bufferSet_.reset();
  bufferCount_ = 0;
  fileName_.clear();
}

bool CSound::CheckFormat(const std::string& fileName, unsigned flags, std::string& problem) {
  CWaveReader reader;
  reader.Open(fileName);
  problem = reader.Problem();
  const WaveFormat* format = reader.GetFormat();
  if (!format) {
    ShowFault(fileName, fileName + "\nInvalid wave file format.", problem);
    return false;
  }
  if (flags & soundcaps::kCtrl3D) {
    if (format->channels > 1) {
      ShowFault(fileName, fileName + "\nMust be mono for 3D playback.",
                "it has " + std::to_string(format->channels) + " channels, where a sound placed in the world has one");
      return false;
    }
    if (format->formatTag != WaveFormat::kPcm) {
      ShowFault(fileName, fileName + "\nMust PCM format for 3D playback.",
                "its samples are in format " + std::to_string(format->formatTag) +
                    ", where a sound placed in the world has PCM (format 1)");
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
