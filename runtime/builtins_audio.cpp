// sound_play, sound_stop, music_play, music_stop, script_load and script_kill.
#include <algorithm>

#include "jas/errors.h"
#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/audio_system.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "runtime/builtins.h"
#include "runtime/number_limits.h"

namespace {

constexpr float kDefaultMinDistance = 12.0f;
// The maximum distance is this many times the minimum: the default of 12 gives 288.
constexpr float kMaxDistanceFactor = 24.0f;
constexpr int kSoundBuffers = 3;

// The audio built-ins need the game's audio system.
CAudioSystem* SoundHandler(const std::string& builtin) {
  CAudioSystem* audio = ActionScripts::GetSoundHandler();
  if (audio == nullptr) ReportJasError("JAS " + builtin + ": No Sound Handler Specified.");
  return audio;
}

// A folder global (path_sound, path_music); null after the store's own box when it is missing.
const std::string* Folder(const char* name) { return JasGlobalStore.Get<std::string>(name, kJasGlobalString); }

// Standard MIDI unless the text after the first "." is "wav" in any letter case.
bool IsMidiName(const std::string& name) {
  // The first dot decides, not the last: "theme.WAV" is wave audio, while "theme.old.wav" leaves
  // "old.wav" and counts as MIDI. A name without a dot is compared whole.
  const std::size_t dot = name.find('.');
  return AsciiLower(dot == std::string::npos ? name : name.substr(dot + 1)) != "wav";
}

}  // namespace

// Plays a sound flat with 1 or 2 arguments, or at a point with 4 to 6: name, x, y, z, minimum
// distance, loop flag. The script gets a key that sound_stop takes.
int ScriptSoundPlay(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "sound_play", 1, 6, masks) != 1) return -1;
  CAudioSystem* audio = SoundHandler("sound_play");
  if (audio == nullptr) return -1;
  const std::size_t n = call.args.size();
  // The range check lets 3 through, but x and y without z make no position.
  if (n == 3) {
    ReportJasError("JAS sound_play: Requires Exactly 1, 2, 4, 5, Or 6 Args.");
    return -1;
  }
  // The loop flag is argument 2 in the flat form and argument 6 in the positioned one. With 4 or 5
  // arguments the sound plays once, as argument 5 is the minimum distance.
  const bool loop = (n == 2 && call.args[1].GetNumber() != 0) || (n == 6 && call.args[5].GetNumber() != 0);
  const bool is3D = n >= 4;
  const std::string& name = call.args[0].GetString();
  const std::string* folder = Folder("path_sound");
  if (folder == nullptr) return -1;

  // Owned here until it enters the map, so each early return below also releases the emitter and
  // the instance.
  auto sound = std::make_unique<CScriptSound>();
  if (!audio->LoadSound(&sound->emitter, *folder + name, kSoundBuffers, is3D)) {
    ReportJasError("JAS sound_play: Failed Loading Sound: " + name + ".");
    return -1;
  }
  // All buffers of the sound busy: nothing plays, and -1 (which names no sound) tells the script.
  if (!sound->emitter.AddInstance(&sound->instance)) {
    call.result.SetNumber(-1);
    return 1;
  }
  if (is3D) {
    // Position and distances are set before Play, so the sound does not start at some other place.
    sound->instance.SetPosition(CVector3D{static_cast<float>(call.args[1].GetNumber()),
                                          static_cast<float>(call.args[2].GetNumber()),
                                          static_cast<float>(call.args[3].GetNumber())});
    const float minDistance = n >= 5 ? static_cast<float>(call.args[4].GetNumber()) : kDefaultMinDistance;
    sound->instance.SetMinDistance(minDistance);
    sound->instance.SetMaxDistance(kMaxDistanceFactor * minDistance);
  }
  auto& sounds = ActionScripts::State().sounds;
  // Draws again while the key is taken. With a duplicate, emplace would insert nothing, and the
  // script would hold the key of another sound.
  double key = GameRandom::DrawUnit();
  while (sounds.count(key) != 0) key = GameRandom::DrawUnit();
  CScriptSound& entered = *sounds.emplace(key, std::move(sound)).first->second;
  entered.instance.Play(loop);
  call.result.SetNumber(key);
  return 1;
}

// Stops the sound but leaves its entry to the ageing in Update, so the same key can be found again
// until then. The result is the key, or 0 when no sound has it.
int ScriptSoundStop(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber};
  if (CheckJasArgs(call, "sound_stop", 1, 1, masks) != 1) return -1;
  if (SoundHandler("sound_stop") == nullptr) return -1;
  auto& sounds = ActionScripts::State().sounds;
  const double key = call.args[0].GetNumber();
  // The doubles are compared exactly, so a script must pass back the very number sound_play
  // returned; a rounded copy finds nothing.
  auto it = sounds.find(key);
  if (it != sounds.end()) it->second->instance.Stop();
  call.result.SetNumber(it != sounds.end() ? key : 0.0);
  return 1;
}

int ScriptMusicPlay(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "music_play", 1, 4, masks) != 1) return -1;
  CAudioSystem* audio = SoundHandler("music_play");
  if (audio == nullptr) return -1;
  const std::size_t n = call.args.size();
  const std::string& name = call.args[0].GetString();
  const float fadeIn = n >= 2 ? static_cast<float>(call.args[1].GetNumber()) : 0.0f;
  // Left out, the volume is 0 hundredths of a decibel, the same as level 1.
  const short volume = n >= 3 ? ScriptMusicVolume(call.args[2].GetNumber()) : 0;
  const bool loop = n >= 4 && call.args[3].GetNumber() != 0;
  const std::string* folder = Folder("path_music");
  if (folder == nullptr) return -1;
  const short id = audio->LoadMusic(*folder + name, IsMidiName(name));
  audio->PlayMusic(id, volume, loop, fadeIn);
  // Enters the id so that Update can unload the music once it has ended and Reset can stop it. An
  // id already listed keeps its age.
  ActionScripts::State().music.try_emplace(id, 0.0f);
  call.result.SetNumber(id);
  return 1;
}

short ScriptMusicVolume(double level) {
  // Level 1 gives 0, 0.5 gives -4800 and 0 gives -9600. Level 2 would give 9600 and is clamped to
  // 0. Saturating first keeps huge levels from overflowing the integer conversion.
  return static_cast<short>(std::clamp(SaturateToInt<std::int32_t>((1.0 - level) * -9600.0), -9600, 0));
}

int ScriptMusicStop(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "music_stop", 1, 2, masks) != 1) return -1;
  CAudioSystem* audio = SoundHandler("music_stop");
  if (audio == nullptr) return -1;
  // Saturated because a plain cast of a number outside the range of short is undefined; 40000
  // becomes 32767.
  const short id = SaturateToInt<std::int16_t>(call.args[0].GetNumber());
  const float fadeOut = call.args.size() == 2 ? static_cast<float>(call.args[1].GetNumber()) : 0.0f;
  // The id stays in the music list; Update unloads it once it is at least a scaled second old and
  // no longer playing.
  audio->StopMusic(id, fadeOut);
  call.result.SetNumber(1);
  return 1;
}

int ScriptScriptLoad(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString};
  if (CheckJasArgs(call, "script_load", 1, 1, masks) != 1) return -1;
  // The 1 returned only says that the name was queued; a missing file or refused text does not
  // reach the script. Queued from a timer's code, the load runs in the same update; from a
  // script's tick, in the next.
  ActionScripts::QueueLoad(call.args[0].GetString());
  call.result.SetNumber(1);
  return 1;
}

int ScriptScriptKill(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString};
  if (CheckJasArgs(call, "script_kill", 1, 1, masks) != 1) return -1;
  // Runs at the end of the update, so the calling operation goes on even when a script names
  // itself. A name that no script has is ignored then.
  ActionScripts::QueueKill(call.args[0].GetString());
  call.result.SetNumber(1);
  return 1;
}
