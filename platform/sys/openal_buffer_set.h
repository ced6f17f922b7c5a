#pragma once
// One sound file in one OpenAL buffer, with a fixed number of voices that can play it at once.
#include <memory>
#include <vector>

#include "platform/audio_types.h"
#include "platform/sys/openal_voice.h"
#include "platform/wave_reader.h"

class CSoundBufferSet {
 public:
  // Takes the OpenAL buffer, its sample format and the open reader; voices are attached after Upload.
  CSoundBufferSet(unsigned buffer, int alFormat, int frequency, unsigned bytes, std::unique_ptr<CWaveReader> reader,
                  unsigned flags);
  ~CSoundBufferSet();
  CSoundBufferSet(const CSoundBufferSet&) = delete;
  CSoundBufferSet& operator=(const CSoundBufferSet&) = delete;

  // Null when i is out of range.
  CSoundVoice* GetBuffer(int i) const;
  int GetCount() const { return static_cast<int>(voices_.size()); }
  unsigned GetSize() const { return bytes_; }
  unsigned GetFlags() const { return flags_; }

  // Loads the samples of the file into the set's buffer: what the file holds, then silence (or the file
  // again, with repeatIfLarger) up to the buffer's size. OpenAL keeps buffer memory for as long as the
  // buffer lives, so for a voice that already plays it this only checks that the file still reads.
  AudioResult FillBufferWithSound(CSoundVoice* voice, bool repeatIfLarger);
  // The first fill, made by the device before any voice is attached.
  AudioResult Upload(bool repeatIfLarger);
  void AttachVoices(std::vector<std::unique_ptr<CSoundVoice>> voices) { voices_ = std::move(voices); }
  unsigned GetAlBuffer() const { return buffer_; }

 private:
  AudioResult ReadSamples(std::vector<uint8_t>* samples, bool repeatIfLarger);

  unsigned buffer_;
  int alFormat_;
  int frequency_;
  unsigned bytes_;
  std::vector<std::unique_ptr<CSoundVoice>> voices_;
  std::unique_ptr<CWaveReader> reader_;
  unsigned flags_;
};
