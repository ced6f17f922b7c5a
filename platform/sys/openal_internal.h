#pragma once
// What the OpenAL files of the sound device share; included by platform/sys only.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/openal_device.h"

struct CSoundDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;  // a loopback device: rendered by Render or by the service thread
  bool manual = false;    // rendered only by Render (memory output)
  int rate = 0;
  std::unique_ptr<CSoundListener> listener;
  std::vector<CSoundVoice*> voices;  // every live voice, for the commits
  CVector3D listenerPosition;        // as last committed

  std::mutex pumpMutex;
  std::function<void(double)> pump;
  std::thread service;
  std::atomic<bool> running{false};

  LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT renderFormatSupported = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALDEFERUPDATESSOFT deferUpdates = nullptr;
  LPALPROCESSUPDATESSOFT processUpdates = nullptr;

  void Register(CSoundVoice* voice) { voices.push_back(voice); }
  void Unregister(CSoundVoice* voice);
  void RunPump(double seconds);
  void StartService();
  void StopService();
  void Close();
  void Commit(const CSoundListener& l);
};

// The game is left-handed, OpenAL right-handed: z changes sign between them.
inline void ToAl(const CVector3D& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
