#pragma once
// The sound objects of the game, three levels linked by owner/member registries:
//   CSound: one WAVE file loaded once into a fixed number of voices, alive while an emitter is bound to it;
//   CSoundEmitter: the sound holder of a game object, bound to one CSound, handing its free voices out;
//   CSoundInstance: one use of a sound, holding one voice while it plays.
#include <memory>
#include <string>

#include "platform/audio_types.h"
#include "platform/ref_registry.h"

class CAudioSystem;
class CSoundBufferSet;
class CSoundDevice;
class CSoundEmitter;
class CSoundInstance;
class CSoundVoice;

class CSound : public CRefRegistry<CSoundEmitter, CSound>, public CRefRegistrant<CAudioSystem> {
 public:
  CSound();
  // Releases every emitter (which survive unbound), then the voices and the file.
  ~CSound() override;

  // A file the game cannot play shows one box, once for the file and its fault, and the terminal is told
  // first which file it is and what is wrong with it; a file whose data is cut short loads what it holds,
  // and the terminal says so once.
  bool Load(const std::string& fileName, CSoundDevice* device, int bufferCount, bool is3D);
  void Unload();
  // Opens the file only to look at its format; 3-D sounds must be mono PCM. `problem` gets what the file's
  // reader found wrong with it, in words for a person (empty for nothing).
  bool CheckFormat(const std::string& fileName, unsigned flags, std::string& problem);
  // The voice of lowest index that no instance of any bound emitter holds, or null.
  CSoundVoice* GetFreeBuffer() const;
  bool AddEmitter(CSoundEmitter* emitter);
  // Unbinds the emitter and takes back its instances' voices; the sound deletes itself when this was its
  // last emitter.
  bool RemoveEmitter(CSoundEmitter* emitter);

  const std::string& GetFileName() const { return fileName_; }
  int GetBufferCount() const { return bufferCount_; }
  CSoundBufferSet* GetBufferSet() const { return bufferSet_.get(); }

 private:
  std::string fileName_;
  std::unique_ptr<CSoundBufferSet> bufferSet_;
  int bufferCount_ = 0;
  bool destroying_ = false;
};

class CSoundEmitter : public CRefRegistry<CSoundInstance, CSoundEmitter>, public CRefRegistrant<CSound> {
 public:
  CSoundEmitter();
  // Takes back every instance's voice, then leaves its sound (deleting it when this was its last emitter).
  ~CSoundEmitter() override;

  // Gives the instance the first free voice of the bound sound, moving it from any emitter it is in.
  bool AddInstance(CSoundInstance* instance);
  // Stops and rewinds the instance's voice and takes it back.
  bool RemoveInstance(CSoundInstance* instance);
  // The bound sound's file name, or "" when unbound.
  std::string GetSoundName() const;
  bool FillBuffer(CSoundVoice* voice);
  CSound* GetSound() const { return CRefRegistrant<CSound>::GetOwner(); }
};

class CSoundInstance : public CRefRegistrant<CSoundEmitter> {
 public:
  CSoundInstance();
  ~CSoundInstance() override;

  bool Play(bool loop);
  bool Stop();
  bool Rewind();
  // Hundredths of a decibel: 0 = full, negative = quieter (down to -10000).
  bool SetVolume(long volume);
  bool IsPlaying() const;

  // 3-D settings wait for the audio system's next commit; false without a voice or for a 2-D sound.
  bool SetPosition(const CVector3D& position);
  bool SetMinDistance(float distance);
  bool SetMaxDistance(float distance);
  // The voice when it is a 3-D one, else null.
  CSoundVoice* Get3DBuffer() const;

  CSoundEmitter* GetEmitter() const { return GetOwner(); }
  CSoundVoice* GetBuffer() const { return buffer_; }

 private:
  friend class CSoundEmitter;
  CSoundVoice* buffer_ = nullptr;
};
