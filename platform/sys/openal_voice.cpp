/*
 * Wraps one OpenAL source as a voice that can be played, paused, rewound and, when 3-D, placed in
 * the scene. Playback and volume calls act at once, while positions and distances stay pending
 * until the device's commit reaches the voice through its list of registered voices. The set
 * volume and the muting by distance are kept apart and meet only in ApplyGain, so neither
 * overwrites the other.
 */
#include "platform/sys/openal_voice.h"

#include "platform/sys/openal_internal.h"

CSoundVoice::CSoundVoice(CSoundDevice::Impl* device, unsigned source, bool is3D)
    : device_(device), source_(source), is3D_(is3D) {
  if (is3D_) {
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    // With a reference distance and rolloff of 1, the gain beyond 1 unit is 1 / distance: 0.5 at 2
    // units, 0.25 at 4.
    alSourcef(source_, AL_REFERENCE_DISTANCE, kDefaultMinDistance);
    alSourcef(source_, AL_MAX_DISTANCE, kDefaultMaxDistance);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Plain stereo or mono playback: at the listener, never attenuated or panned.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
  }
  device_->Register(this);
}

// The device's Impl must outlive the voice, which takes itself off the list here so that no later
// commit reaches a deleted source.
CSoundVoice::~CSoundVoice() {
  device_->Unregister(this);
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
}

AudioResult CSoundVoice::GetStatus(unsigned* status) const {
  if (!status) return AudioResult::InvalidArg;
  alGetError();
  ALint state = AL_INITIAL, looping = AL_FALSE;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_LOOPING, &looping);
  if (alGetError() != AL_NO_ERROR) return AudioResult::Fail;
  *status = 0;
  // Looping is reported only together with playing: a looping voice gives 5, and the same voice
  // paused gives 0.
  if (state == AL_PLAYING) *status |= kStatusPlaying | (looping ? kStatusLooping : 0);
  return AudioResult::Ok;
}

AudioResult CSoundVoice::GetCaps(unsigned* flags) const {
  if (!flags) return AudioResult::InvalidArg;
  if (!alIsSource(source_)) return AudioResult::Fail;
  *flags = soundcaps::kCtrlFrequency | soundcaps::kCtrlVolume;
  if (is3D_) *flags |= soundcaps::kCtrl3D | soundcaps::kMute3DAtMaxDistance;
  return AudioResult::Ok;
}

AudioResult CSoundVoice::Play(bool loop) {
  alGetError();
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Playing again while playing only changes the looping, as with a hardware buffer.
  if (state != AL_PLAYING) alSourcePlay(source_);
  return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::Fail;
}

AudioResult CSoundVoice::Stop() {
  alGetError();
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(source_);
  return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::Fail;
}

AudioResult CSoundVoice::Rewind() {
  alGetError();
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Rewinding a playing source would also silence it, so that one is moved by its offset instead.
  if (state == AL_PLAYING)
    alSourcei(source_, AL_SAMPLE_OFFSET, 0);
  else
    alSourceRewind(source_);
  return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::Fail;
}

AudioResult CSoundVoice::SetVolume(long volume) {
  // Remembered even while the voice is muted, and heard once it is back in range.
  gain_ = GainFromVolume(volume);
  alGetError();
  ApplyGain();
  return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::Fail;
}

void CSoundVoice::ApplyGain() { alSourcef(source_, AL_GAIN, muted_ ? 0.0f : gain_); }

AudioResult CSoundVoice::SetPosition(const CVector3D& position) {
  if (!is3D_) return AudioResult::Fail;
  pendingPosition_ = position;
  dirty_ = true;
  return AudioResult::Ok;
}

AudioResult CSoundVoice::SetMinDistance(float distance) {
  if (!is3D_) return AudioResult::Fail;
  // Written as a negation so that NaN is refused too.
  if (!(distance > 0.0f)) return AudioResult::InvalidArg;
  pendingMin_ = distance;
  dirty_ = true;
  return AudioResult::Ok;
}

AudioResult CSoundVoice::SetMaxDistance(float distance) {
  if (!is3D_) return AudioResult::Fail;
  if (!(distance > 0.0f)) return AudioResult::InvalidArg;
  pendingMax_ = distance;
  dirty_ = true;
  return AudioResult::Ok;
}

void CSoundVoice::Commit(const CVector3D& listener) {
  if (!is3D_) return;
  if (dirty_) {
    position_ = pendingPosition_;
    minDistance_ = pendingMin_;
    maxDistance_ = pendingMax_;
    ALfloat p[3];
    ToAl(position_, p);
    alSourcefv(source_, AL_POSITION, p);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    dirty_ = false;
  }
  // The clamped inverse model holds the level constant beyond the max distance; the game's sounds fall
  // silent there instead.
  double dx = position_.x - listener.x, dy = position_.y - listener.y, dz = position_.z - listener.z;
  // Worked out even when nothing is pending, since the listener may have moved. Squares are
  // compared, in double so that large distances don't overflow: with a max of 10 and the listener
  // at the origin, (6, 8, 0) gives 100 and is heard, (6, 8, 1) gives 101 and is muted.
  bool muted = dx * dx + dy * dy + dz * dz > static_cast<double>(maxDistance_) * maxDistance_;
  if (muted != muted_) {
    muted_ = muted;
    ApplyGain();
  }
}
