/*
 * Opens an OpenAL output, builds the mixing context on it, and makes the listener and the buffer
 * sets that play through it. Initialize comes first, then SetPrimaryBufferFormat, which creates
 * the context that Get3DListenerInterface and CreateBufferSet refuse to work without. From then on
 * time moves in one of two ways: a service thread runs the stream pump and, on a loopback device,
 * mixes into a scratch buffer, or, for memory output, the caller drives both through Render.
 * Listener and 3-D voice settings collect until a commit sends them to OpenAL together.
 */
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/openal_buffer_set.h"
#include "platform/sys/openal_internal.h"
#include "platform/sys/openal_voice.h"

namespace {

// A machine without a sound card runs silent; say so once per process, not at every open.
void NoteSilentOutput() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "Audio: no sound device could be opened; running with silent output.\n");
}

// ALSA's error handler: (file, line, function, errno, format, ...).
extern "C" void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// ALSA, which OpenAL Soft loads for its ALSA output, writes several lines of its own about a missing sound
// card. The library is loaded here first and kept loaded, so the handler set now is the one OpenAL's
// copy uses.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaReport);
}

// The game says in its own words, once, that it runs silent; the audio libraries' own reports of the same
// thing are kept off the terminal. A user who sets ALSOFT_LOGLEVEL asks for them, and gets them all.
// OpenAL Soft reads the variable when it first starts, so this runs before any call into it.
void QuietAudioLibraries() {
  // The static's initializer does the setup once per process, however many devices are
  // initialized.
  static const bool quiet = [] {
    if (std::getenv("ALSOFT_LOGLEVEL")) return false;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    QuietAlsa();
    return true;
  }();
  (void)quiet;
}

// The null device asks about the library as a whole, so this works before any device is open. A
// partial set of entry points counts as no loopback.
bool LoadLoopback(CSoundDevice::Impl& d) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  d.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  d.renderFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  d.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  return d.loopbackOpen && d.renderFormatSupported && d.renderSamples;
}

}  // namespace

void CSoundDevice::Impl::Unregister(CSoundVoice* voice) {
  auto it = std::find(voices.begin(), voices.end(), voice);
  if (it != voices.end()) voices.erase(it);
}

// The lock is held while the pump runs, so once SetStreamPump has returned, the old function is no
// longer running and what it used can be released. The pump itself must not call SetStreamPump:
// the mutex is not recursive.
void CSoundDevice::Impl::RunPump(double seconds) {
  std::lock_guard<std::mutex> lock(pumpMutex);
  if (pump) pump(seconds);
}

// No service thread may be running here, as assigning over a joinable std::thread ends the
// process.
void CSoundDevice::Impl::StartService() {
  running = true;
  service = std::thread([this] {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::milliseconds(10);
    std::vector<int16_t> scratch;
    auto lastPump = Clock::now();
    auto lastRender = lastPump;
    while (running) {
      auto now = Clock::now();
      RunPump(std::chrono::duration<double>(now - lastPump).count());
      lastPump = now;
      if (loopback) {
        // The silent output still has to move time on, so that sounds end and streams drain.
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - lastRender).count();
        // At 22050 Hz, 10000 microseconds give 220 frames. After a long stall the cap of a quarter
        // second, 5512 frames, bounds the work, and the time beyond it is dropped.
        int frames = static_cast<int>(std::min<long long>(elapsed * rate / 1000000, rate / 4));
        if (frames > 0) {
          scratch.resize(static_cast<size_t>(frames) * 2);
          renderSamples(device, scratch.data(), frames);
          // Moved only when something was mixed, so intervals too short for one frame add up.
          lastRender = now;
        }
      }
      std::this_thread::sleep_for(kPeriod);
    }
  });
}

// The join waits for the current pass and its sleep to end. It must not be reached from the pump,
// where the thread would join itself.
void CSoundDevice::Impl::StopService() {
  running = false;
  if (service.joinable()) service.join();
}

// The thread goes first because it mixes on the device, and the context goes before the device it
// was made on. Calling this with nothing open does no harm, which Initialize relies on.
void CSoundDevice::Impl::Close() {
  StopService();
  listener.reset();
  if (context) {
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    context = nullptr;
  }
  if (device) {
    alcCloseDevice(device);
    device = nullptr;
  }
  loopback = manual = false;
  rate = 0;
}

// Between the defer and process calls OpenAL holds the changes back, so the mixer never hears the
// listener moved but the voices not. Without that extension each call takes effect by itself.
void CSoundDevice::Impl::Commit(const CSoundListener& l) {
  if (!context) return;
  if (deferUpdates) deferUpdates();
  ALfloat v[3];
  ToAl(l.position_, v);
  alListenerfv(AL_POSITION, v);
  ToAl(l.velocity_, v);
  alListenerfv(AL_VELOCITY, v);
  // OpenAL wants the front vector first, then the top, as six values in a row.
  ALfloat orientation[6];
  ToAl(l.front_, orientation);
  ToAl(l.top_, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  // Kept in the game's own frame, since the voices measure their distance from it with unconverted
  // positions. It must be set before they commit.
  listenerPosition = l.position_;
  for (CSoundVoice* voice : voices) voice->Commit(listenerPosition);
  if (processUpdates) processUpdates();
}

CSoundDevice::CSoundDevice() : impl_(std::make_unique<Impl>()) {}

CSoundDevice::~CSoundDevice() { impl_->Close(); }

// Whatever was open is closed first, so after a second call the context has to be created again.
// For ordinary output the loopback device is only the fallback when no real one opens.
AudioResult CSoundDevice::Initialize(SoundOutput output) {
  QuietAudioLibraries();
  Impl& d = *impl_;
  d.Close();
  bool haveLoopback = LoadLoopback(d);
  if (output == SoundOutput::Memory) {
    if (!haveLoopback) return AudioResult::Fail;
    d.device = d.loopbackOpen(nullptr);
    d.loopback = d.manual = d.device != nullptr;
  } else {
    d.device = alcOpenDevice(nullptr);
    if (!d.device && haveLoopback) {
      d.device = d.loopbackOpen(nullptr);
      d.loopback = d.device != nullptr;
      if (d.loopback) NoteSilentOutput();
    }
  }
  return d.device ? AudioResult::Ok : AudioResult::Fail;
}

// Of the format only the rate reaches OpenAL; the channels and bits are just checked. Once a
// context exists, another call returns Ok and changes nothing.
AudioResult CSoundDevice::SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bitsPerSample) {
  Impl& d = *impl_;
  if (!d.device) return AudioResult::NotInitialized;
  if (channels < 1 || samplesPerSecond < 1 || (bitsPerSample != 8 && bitsPerSample != 16)) return AudioResult::InvalidArg;
  if (d.context) return AudioResult::Ok;
  // Key and value pairs, ended by the 0 pushed last. The source counts are requests, not
  // guarantees.
  std::vector<ALCint> attrs = {ALC_FREQUENCY, samplesPerSecond, ALC_MONO_SOURCES, 1000, ALC_STEREO_SOURCES, 24};
  if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (d.loopback) {
    // The mix is always rendered as 16-bit stereo, whatever the primary format asks.
    if (!d.renderFormatSupported(d.device, samplesPerSecond, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return AudioResult::Fail;
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
  }
  attrs.push_back(0);
  d.context = alcCreateContext(d.device, attrs.data());
  // A context that can't be made current is destroyed again, so IsReady stays false and the call
  // can be repeated on the open device.
  if (!d.context || !alcMakeContextCurrent(d.context)) {
    if (d.context) alcDestroyContext(d.context);
    d.context = nullptr;
    return AudioResult::Fail;
  }
  ALCint rate = samplesPerSecond;
  // The device may run at another rate than the one asked. The real one matters, because frames
  // are turned into seconds, and back, with it.
  alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &rate);
  d.rate = rate > 0 ? rate : samplesPerSecond;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    d.deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    d.processUpdates = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
  }
  // Started last, since the thread reads the rate without a lock.
  if (!d.manual) d.StartService();
  return AudioResult::Ok;
}

// The listener is made on the first request and committed at once, so that OpenAL holds its
// defaults. The device owns it; the pointer ends with Close.
AudioResult CSoundDevice::Get3DListenerInterface(CSoundListener** listener) {
  Impl& d = *impl_;
  if (!listener) return AudioResult::InvalidArg;
  if (!d.context) return AudioResult::NotInitialized;
  if (!d.listener) {
    d.listener = std::make_unique<CSoundListener>(&d);
    d.Commit(*d.listener);
  }
  *listener = d.listener.get();
  return AudioResult::Ok;
}

bool CSoundDevice::IsReady() const { return impl_->context != nullptr; }

int CSoundDevice::SampleRate() const { return impl_->rate; }

bool CSoundDevice::RendersToMemory() const { return impl_->manual && impl_->context; }

bool CSoundDevice::Render(int16_t* dst, int frames) {
  Impl& d = *impl_;
  if (!d.manual || !d.context || !dst || frames < 0) return false;
  // Small pieces, so that streams are fed as they would be by the service thread.
  constexpr int kPiece = 256;
  // Lets streams queue their first samples before anything is mixed. For 600 frames the pieces are
  // 256, 256 and 88, and the pump runs four times in all.
  d.RunPump(0.0);
  for (int done = 0; done < frames;) {
    int n = std::min(kPiece, frames - done);
    d.renderSamples(d.device, dst + static_cast<size_t>(done) * 2, n);
    d.RunPump(static_cast<double>(n) / d.rate);
    done += n;
  }
  return true;
}

void CSoundDevice::SetStreamPump(std::function<void(double)> pump) {
  std::lock_guard<std::mutex> lock(impl_->pumpMutex);
  impl_->pump = std::move(pump);
}

// Before a listener exists nothing is sent; pending voice settings wait for the commit made when
// it is first requested.
void CSoundDevice::CommitDeferredSettings() {
  if (impl_->listener) impl_->Commit(*impl_->listener);
}

// The caller's set is assigned only when every step has succeeded.
AudioResult CSoundDevice::CreateBufferSet(std::unique_ptr<CSoundBufferSet>* set, const std::string& fileName,
                                          unsigned flags, int count) {
  Impl& d = *impl_;
  if (!d.context) return AudioResult::NotInitialized;
  if (fileName.empty() || !set || count < 1) return AudioResult::InvalidArg;
  auto reader = std::make_unique<CWaveReader>();
  reader->Open(fileName);
  const WaveFormat* format = reader->GetFormat();
  // The outcome of Open is judged by what the reader reports afterwards.
  if (reader->GetSize() == 0 || !format) return AudioResult::Fail;

  if (!format->IsPlainPcm()) return AudioResult::Fail;
  const bool mono = format->channels == 1, eightBit = format->bitsPerSample == 8;
  const ALenum alFormat = mono ? (eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                               : (eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
  // OpenAL takes whole sample frames only.
  unsigned frameBytes = format->channels * format->bitsPerSample / 8u;
  // With 16-bit stereo a frame is 4 bytes, so 1003 bytes become 1000.
  unsigned bytes = reader->GetSize() / frameBytes * frameBytes;
  if (bytes == 0) return AudioResult::Fail;
  const bool is3D = (flags & soundcaps::kCtrl3D) != 0;
  const int frequency = static_cast<int>(format->samplesPerSec);

  // Clears an older error, so that the check below sees only its own.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return AudioResult::Fail;
  auto made = std::make_unique<CSoundBufferSet>(buffer, alFormat, frequency, bytes, std::move(reader), flags);
  // The samples go in before any source holds the buffer, because OpenAL refuses to change a
  // buffer in use.
  AudioResult result = made->Upload(false);
  if (!AudioSucceeded(result)) return result;

  // Declared after the set, so that on an early return the voices let go of the buffer before the
  // set is destroyed.
  std::vector<std::unique_ptr<CSoundVoice>> voices;
  for (int i = 0; i < count; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return AudioResult::Fail;
    // The voice owns the source from here, so a failure below still deletes it.
    voices.push_back(std::make_unique<CSoundVoice>(&d, source, is3D));
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (alGetError() != AL_NO_ERROR) return AudioResult::Fail;
  }
  made->AttachVoices(std::move(voices));
  *set = std::move(made);
  return AudioResult::Ok;
}

void CSoundListener::SetPosition(const CVector3D& position) { position_ = position; }

void CSoundListener::SetOrientation(const CVector3D& front, const CVector3D& top) {
  front_ = front;
  top_ = top;
}

void CSoundListener::SetVelocity(const CVector3D& velocity) { velocity_ = velocity; }

// Commits the whole device, pending voice settings included.
void CSoundListener::CommitDeferredSettings() { device_->Commit(*this); }
