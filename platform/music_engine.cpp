/*
 * Keeps loaded pieces in a fixed table whose index is the ID handed out, and passes play, stop and
 * fade requests on to the piece in that slot. Every lookup by ID goes through GetPiece, which
 * answers null for an empty slot or a number out of range. A failed file load and a play with an
 * unknown ID show a box; the other calls take an unknown ID silently.
 */
#include "platform/music_engine.h"

#include "platform/message_box.h"
#include "platform/sys/fluid_music.h"

namespace {

constexpr const char* kCaption = "DMusicEngine Error";

void ShowMusicError(const std::string& text) { ShowMessageBox(kCaption, text, MsgButtons::Ok, MsgIcon::None); }

std::string LoadErrorText(const std::string& fileName, MusicLoadError error) {
  switch (error) {
    case MusicLoadError::Segment:
      return fileName + "\nMusic segments are not supported; use a MIDI or WAVE file.";
    case MusicLoadError::NoSoundFont:
      return fileName + "\nNo General MIDI sound font is installed to play MIDI music.";
    case MusicLoadError::NoDevice:
      return fileName + "\nMusic cannot play without a sound device.";
    case MusicLoadError::UnknownFormat:
      return fileName + "\nNot a MIDI file or a PCM WAVE file.";
    case MusicLoadError::Unreadable:
    // None arrives here when no piece was made and no reason was given, since Load starts from it.
    case MusicLoadError::None:
      break;
  }
  return fileName + "\nCould not load music file.";
}

}  // namespace

DMusicEngine::DMusicEngine(CSoundDevice* device) : performance_(std::make_unique<CMusicPerformance>(device)) {}

DMusicEngine::~DMusicEngine() { Shutdown(); }

short DMusicEngine::Load(const std::string& fileName, bool isMidi) {
  // The file's own bytes tell MIDI from WAVE; isMidi is kept for callers written against the flag.
  (void)isMidi;
  if (!performance_) return -1;
  int slot = 0;
  while (slot < kSlots && pieces_[static_cast<size_t>(slot)]) ++slot;
  // A full table gives -1 without a box, as does a call after Shutdown.
  if (slot == kSlots) return -1;
  MusicLoadError error = MusicLoadError::None;
  std::unique_ptr<CMusicPiece> piece = performance_->CreatePieceFromFile(fileName, &error);
  if (!piece) {
    ShowMusicError(LoadErrorText(fileName, error));
    return -1;
  }
  // A slot emptied by Unload is filled again, so an ID kept past its Unload may name another
  // piece.
  pieces_[static_cast<size_t>(slot)] = std::move(piece);
  return static_cast<short>(slot);
}

bool DMusicEngine::Unload(short id) {
  if (!GetPiece(id)) return false;
  pieces_[static_cast<size_t>(id)].reset();
  return true;
}

CMusicPiece* DMusicEngine::GetPiece(short id) const {
  if (id < 0 || id >= kSlots) return nullptr;
  return pieces_[static_cast<size_t>(id)].get();
}

bool DMusicEngine::IsPlaying(short id) const {
  CMusicPiece* piece = GetPiece(id);
  return piece && piece->IsPlaying();
}

void DMusicEngine::Play(short id, short volume, bool loop, float fadeInSeconds) {
  CMusicPiece* piece = GetPiece(id);
  if (!piece) {
    ShowMusicError("Could not play given musicID, because musicID does not exist.");
    return;
  }
  piece->SetVolume(volume);
  if (loop) piece->SetRepeats(true);
  if (fadeInSeconds > 0) {
    // A fade starts from the present level, so the level drops to silence first; a piece already
    // at full would otherwise have nothing to rise through.
    SendVolumeCurve(id, false, 0.0f);
    SendVolumeCurve(id, true, fadeInSeconds);
  } else {
    // A fade-out's silence does not carry into the next play.
    SendVolumeCurve(id, true, 0.0f);
  }
  piece->Play();
}

void DMusicEngine::Stop(short id, float fadeOutSeconds) {
  CMusicPiece* piece = GetPiece(id);
  if (!piece) return;
  if (fadeOutSeconds <= 0) {
    piece->Stop();
    return;
  }
  piece->SendLevelCurve(0.0f, fadeOutSeconds, true);
}

void DMusicEngine::SendVolumeCurve(short slot, bool toFull, float seconds) {
  if (CMusicPiece* piece = GetPiece(slot)) piece->SendLevelCurve(toFull ? 127.0f : 0.0f, seconds, false);
}

void DMusicEngine::Shutdown() {
  // The pieces go before the performance that created them. Running this again from the destructor
  // finds empty pointers and does nothing.
  for (auto& piece : pieces_) piece.reset();
  performance_.reset();
}
