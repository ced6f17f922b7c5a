/*
 * Plays rendered 16-bit music through one OpenAL source by cycling a few buffers: they are filled
 * from a callback, queued, and taken back once played. Feed does the whole round and has to be
 * called often enough that the queue doesn't run dry. The free list holds the buffers outside the
 * queue.
 */
#include "platform/sys/openal_stream.h"

#include <algorithm>

#include "platform/sys/openal_internal.h"

CMusicStream::CMusicStream(int channels, int rate) : channels_(channels), rate_(rate) {
  if (channels < 1 || channels > 2 || rate < 1 || !alcGetCurrentContext()) return;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return;
  // Stored before the buffers are made, so the destructor deletes the source even if the next step
  // fails.
  source_ = source;
  ALuint ids[kBuffers];
  alGenBuffers(kBuffers, ids);
  if (alGetError() != AL_NO_ERROR) return;
  buffers_.assign(ids, ids + kBuffers);
  free_ = buffers_;
  // Music sits at the listener: never attenuated or panned by the 3-D scene.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
  scratch_.resize(static_cast<size_t>(kFramesPerBuffer) * static_cast<size_t>(channels_));
  valid_ = alGetError() == AL_NO_ERROR;
}

CMusicStream::~CMusicStream() {
  if (source_) {
    alSourceStop(source_);
    // Buffers can't be deleted while the source still holds them.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
}

void CMusicStream::SetGain(float gain) {
  if (valid_) alSourcef(source_, AL_GAIN, gain);
}

void CMusicStream::Reset() {
  if (!valid_) return;
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  free_ = buffers_;
  sourceDone_ = false;
}

bool CMusicStream::Feed(const std::function<int(int16_t*, int)>& render) {
  // An invalid stream counts as finished, so nobody waits for it.
  if (!valid_) return true;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint id = 0;
    alSourceUnqueueBuffers(source_, 1, &id);
    free_.push_back(id);
  }
  const ALenum format = channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  while (!free_.empty() && !sourceDone_) {
    int frames = std::clamp(render(scratch_.data(), kFramesPerBuffer), 0, kFramesPerBuffer);
    // A short piece is still queued: 300 stereo frames go in as 1200 bytes, and render isn't
    // called again until Reset.
    if (frames < kFramesPerBuffer) sourceDone_ = true;
    if (frames == 0) break;
    ALuint id = free_.back();
    free_.pop_back();
    alBufferData(id, format, scratch_.data(), frames * channels_ * static_cast<ALsizei>(sizeof(int16_t)), rate_);
    alSourceQueueBuffers(source_, 1, &id);
  }
  ALint queued = 0, state = AL_INITIAL;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran dry before its next buffer arrived has stopped: start it again.
  if (queued > 0 && state != AL_PLAYING) alSourcePlay(source_);
  // Played buffers count as queued until they are unqueued above, so the end may show one call
  // later.
  return sourceDone_ && queued == 0;
}
