/*
 * Owns one OpenAL buffer, the voices that play from it and the wave reader that supplies its
 * sound. Upload has ReadSamples build a block of exactly bytes_ bytes, repeated or padded with
 * silence as needed, and passes it to OpenAL.
 */
#include "platform/sys/openal_buffer_set.h"

#include <cstring>

#include "platform/sys/openal_internal.h"

CSoundBufferSet::CSoundBufferSet(unsigned buffer, int alFormat, int frequency, unsigned bytes,
                                 std::unique_ptr<CWaveReader> reader, unsigned flags)
    : buffer_(buffer), alFormat_(alFormat), frequency_(frequency), bytes_(bytes), reader_(std::move(reader)),
      flags_(flags) {}

CSoundBufferSet::~CSoundBufferSet() {
  voices_.clear();  // the sources let go of the buffer first
  ALuint buffer = buffer_;
  alDeleteBuffers(1, &buffer);
}

CSoundVoice* CSoundBufferSet::GetBuffer(int i) const {
  if (i < 0 || i >= static_cast<int>(voices_.size())) return nullptr;
  return voices_[static_cast<size_t>(i)].get();
}

AudioResult CSoundBufferSet::ReadSamples(std::vector<uint8_t>* samples, bool repeatIfLarger) {
  if (!reader_) return AudioResult::NotInitialized;
  samples->assign(bytes_, 0);
  AudioResult result = reader_->Reset();
  if (!AudioSucceeded(result)) return result;
  unsigned got = 0;
  result = reader_->Read(samples->data(), bytes_, &got);
  if (!AudioSucceeded(result)) return result;
  const WaveFormat* format = reader_->GetFormat();
  // Eight-bit samples are unsigned, with their middle at 128; wider ones rest at 0.
  const uint8_t silence = format && format->bitsPerSample == 8 ? 128 : 0;
  // An empty sound counts as success and gives a silent buffer, even when repeating was asked for.
  if (got == 0) {
    std::memset(samples->data(), silence, bytes_);
    return AudioResult::Ok;
  }
  // With 1000 bytes to fill and a 400-byte sound, repeating adds 400 and then 200 more; otherwise
  // the last 600 bytes become silence.
  while (got < bytes_) {
    if (!repeatIfLarger) {
      std::memset(samples->data() + got, silence, bytes_ - got);
      break;
    }
    result = reader_->Reset();
    if (!AudioSucceeded(result)) return result;
    unsigned more = 0;
    result = reader_->Read(samples->data() + got, bytes_ - got, &more);
    if (!AudioSucceeded(result)) return result;
    // Nothing read right after a reset would keep this loop running forever.
    if (more == 0) return AudioResult::Fail;
    got += more;
  }
  return AudioResult::Ok;
}

AudioResult CSoundBufferSet::Upload(bool repeatIfLarger) {
  std::vector<uint8_t> samples;
  AudioResult result = ReadSamples(&samples, repeatIfLarger);
  if (!AudioSucceeded(result)) return result;
  // Clears any earlier error, so the check below speaks only for this upload.
  alGetError();
  alBufferData(buffer_, alFormat_, samples.data(), static_cast<ALsizei>(samples.size()), frequency_);
  return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::Fail;
}

AudioResult CSoundBufferSet::FillBufferWithSound(CSoundVoice* voice, bool repeatIfLarger) {
  if (!voice) return AudioResult::NotInitialized;
  std::vector<uint8_t> samples;
  return ReadSamples(&samples, repeatIfLarger);
}
