/*
 * Advances the script state held in one RuntimeState, which the built-ins also reach through
 * State(). Update drives it: timers fire first, so loads queued by their code run in the same
 * update, and a script loaded there ticks straight away. Code run from timers and ticks can call
 * back into this state, so the loops work on copies or look their place up again by name.
 */
#include "runtime/action_scripts.h"

#include <sstream>
#include <utility>

#include "jas/numeric.h"
#include "platform/audio_system.h"
#include "platform/binary_stream.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "runtime/action_state.h"
#include "runtime/builtins.h"
#include "runtime/context.h"

namespace ActionScripts {

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

namespace {

// Deletes a global script that left the map, unless it is the one in the middle of its tick.
void Dispose(std::unique_ptr<CActionScript> script) {
  RuntimeState& state = State();
  // A script that is not ticking is destroyed when this parameter goes out of scope. The ticking
  // one moves to retired, as its own Tick is still on the call stack.
  if (script && script.get() == state.ticking) state.retired.push_back(std::move(script));
}

void RunCode(const std::string& code, const std::string& name = {}) {
  CJasContext context;
  context.SetName(name);
  context.Run(std::string_view(code));
}

void CountDownTimers(float d) {
  RuntimeState& state = State();
  // Due timers are copied out first, since their code may add, change or erase entries of the map
  // being walked.
  std::vector<std::pair<std::string, CActionTimer>> fired;
  for (auto& [name, timer] : state.timers) {
    if (timer.running) timer.seconds -= d;
    // The test stands outside the running check, so a paused timer whose time is already below 0
    // fires too.
    if (timer.seconds < 0) fired.emplace_back(name, timer);
  }
  // In name order; each code runs even when an earlier one removed or changed its timer. A timer that
  // its code gave time again stays.
  for (const auto& [name, timer] : fired) {
    RunCode(timer.code, timer.runName.empty() ? "timer \"" + name + "\"" : timer.runName);
    // Looked up afresh because the code may have removed the timer. One set to 5 seconds by its
    // own code stays; one left at -0.01 goes.
    auto it = state.timers.find(name);
    if (it != state.timers.end() && it->second.seconds <= 0) state.timers.erase(it);
  }
}

void AgeSounds(float d) {
  RuntimeState& state = State();
  for (auto it = state.sounds.begin(); it != state.sounds.end();) {
    CScriptSound& sound = *it->second;
    // A sound is kept for its first scaled second whether or not it plays. At time scale 0 the age
    // stands still, so a young sound is not dropped then.
    if (sound.age < 1.0f) {
      sound.age += d;
      ++it;
    } else if (sound.instance.IsPlaying()) {
      ++it;
    } else {
      it = state.sounds.erase(it);
    }
  }
}

void AgeMusic(float d) {
  RuntimeState& state = State();
  for (auto it = state.music.begin(); it != state.music.end();) {
    if (it->second < 1.0f) {
      it->second += d;
      ++it;
    } else if (state.soundHandler != nullptr && !state.soundHandler->IsMusicPlaying(it->first)) {
      state.soundHandler->StopMusic(it->first, 0.0f);
      state.soundHandler->UnloadMusic(it->first);
      it = state.music.erase(it);
    } else {
      ++it;
    }
  }
}

void LoadPending() {
  // Loads queued while these run (by a sequence name's expression) wait for the next update.
  std::vector<std::string> names = std::exchange(State().pendingLoads, {});
  for (const std::string& name : names) LoadGlobalScript(name);
}

void TickScripts(float d) {
  RuntimeState& state = State();
  for (auto it = state.scripts.begin(); it != state.scripts.end();) {
    // A copy, because the tick may erase the map entry together with its key.
    const std::string name = it->first;
    CActionScript* script = it->second.get();
    state.ticking = script;
    script->Tick(d);
    state.ticking = nullptr;
    const bool killed = script->killed;
    // A parked script means the tick already took this one out of the map. Removing by name would
    // then hit a replacement loaded under the same name.
    const bool removed = !state.retired.empty();
    state.retired.clear();
    if (killed && !removed) RemoveGlobalScript(name);
    // The old iterator may be gone, so the walk resumes at the next greater name. If "b" ticks and
    // loads "a" and "c" directly, "c" still ticks in this update and "a" waits for the next.
    it = state.scripts.upper_bound(name);
  }
}

void KillPending() {
  std::vector<std::string> names = std::exchange(State().pendingKills, {});
  // Kills run last, so a script queued for removal during the ticks still ticks if its turn has
  // not come. If a tick queues both a load and a kill of one name, the kill runs now and the load
  // at the next update.
  for (const std::string& name : names) RemoveGlobalScript(name);
}

}  // namespace

void Update(float dt) {
  // Written as a negated comparison so that NaN, which compares false with everything, returns
  // here as well.
  if (!(dt > 0)) return;
  const float d = dt * State().timeScale;
  CountDownTimers(d);
  AgeSounds(d);
  AgeMusic(d);
  LoadPending();
  TickScripts(d);
  KillPending();
}

void SetTimeScale(float scale) { State().timeScale = scale; }

float GetTimeScale() { return State().timeScale; }

void SetSoundHandler(CAudioSystem* audio) { State().soundHandler = audio; }

CAudioSystem* GetSoundHandler() { return State().soundHandler; }

CJasGlobals& ActionVars() { return State().actionVars; }

void Reset() {
  RuntimeState& state = State();
  state.actionVars.Clear();
  state.timers.clear();
  state.sounds.clear();
  for (const auto& [id, seconds] : state.music) {
    if (state.soundHandler != nullptr) {
      state.soundHandler->StopMusic(id, 0.0f);
      state.soundHandler->UnloadMusic(id);
    }
  }
  state.music.clear();
  // The scripts leave the shared map before the first is disposed of, so their destruction never
  // happens inside a map that is still in use.
  auto scripts = std::move(state.scripts);
  state.scripts.clear();
  for (auto& [name, script] : scripts) Dispose(std::move(script));
  state.pendingLoads.clear();
  state.pendingKills.clear();
}

bool QueueLoad(const std::string& name) {
  State().pendingLoads.push_back(name);
  return true;
}

bool QueueKill(const std::string& name) {
  State().pendingKills.push_back(name);
  return true;
}

bool RemoveGlobalScript(const std::string& name) {
  RuntimeState& state = State();
  auto it = state.scripts.find(name);
  if (it == state.scripts.end()) return false;
  std::unique_ptr<CActionScript> script = std::move(it->second);
  // The entry goes before the script does; a load that follows finds the name free even while the
  // old script is parked.
  state.scripts.erase(it);
  Dispose(std::move(script));
  return true;
}

bool LoadGlobalScript(const std::string& name) {
  // Comes before the checks, so a refused name or an unreadable file still ends the old script.
  RemoveGlobalScript(name);
  // Names come from scripts, levels and saves: they stay inside path_script (sub-folders are fine).
  if (!IsPlainRelativeName(name)) return false;
  const std::string* folder = JasGlobalStore.Get<std::string>("path_script", kJasGlobalString);
  if (folder == nullptr) return false;
  const std::string path = *folder + name + ".gus";
  CInputFile file(ResolvePath(path));
  if (!file.IsOpen()) return false;
  std::string text;
  if (!ReadRestOfStream(file, text)) return false;
  auto script = std::make_unique<CActionScript>();
  // The runs of its operations name the file, as the person who wrote it knows it.
  script->SetTextOrigin(path, {});
  if (!script->LoadText(text, name)) return false;
  std::unique_ptr<CActionScript>& slot = State().scripts[name];
  // Loading the text may have filled the slot again; whatever it holds goes through Dispose, in
  // case it is the ticking script.
  Dispose(std::exchange(slot, std::move(script)));
  return true;
}

void PlaySoundAt(const std::string& name, const CVector3D& position) {
  CJasCall call;
  // Four arguments select the positioned form of sound_play with its default minimum distance and
  // no looping. The result is dropped, so the caller gets no key to stop the sound with.
  call.args.resize(4);
  call.args[0].SetString(name);
  call.args[1].SetNumber(position.x);
  call.args[2].SetNumber(position.y);
  call.args[3].SetNumber(position.z);
  ScriptSoundPlay(call);
}

std::string GetDumpText() {
  RuntimeState& state = State();
  std::ostringstream out;
  out << "Avars:\n\n";
  state.actionVars.Print(out);
  out << "\n\nTimers:\n\n";
  for (const auto& [name, timer] : state.timers) {
    out << "Name: " << name << '\n';
    out << "Time: " << JasFormatNumber(timer.seconds) << (timer.running ? "" : " (paused)") << '\n';
    out << "Code: \n" << timer.code << "\n\n";
  }
  return out.str();
}

}  // namespace ActionScripts
