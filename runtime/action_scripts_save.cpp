// The script-state block of saves: action variables, timers, then the global scripts by name with their
// own state. The scripts' sequences are not in it: a load reads each script's ".gus" file again and
// puts the saved stack positions back onto its sequences by name.
#include <istream>
#include <ostream>

#include "platform/binary_stream.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"

namespace ActionScripts {

namespace {

// Smallest records: a timer is an empty name, seconds, an empty code and its running byte; a script an
// empty name, an empty stack, the wait record, no local variables and its killed byte.
constexpr std::uint64_t kSmallestTimer = 1 + 4 + 1 + 1;
constexpr std::uint64_t kSmallestScript = 1 + 4 + 8 + 4 + 1;

bool LoadTimers(std::istream& in) {
  std::int32_t count = 0;
  if (!ReadLeCount(in, count, kSmallestTimer)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    CActionTimer timer;
    std::uint8_t running = 1;
    if (!ReadCString(in, name) || !ReadLeFloat(in, timer.seconds) || !ReadCString(in, timer.code) ||
        !ReadBytes(in, &running, 1))
      return false;
    timer.running = running != 0;
    State().timers[name] = std::move(timer);
  }
  return true;
}

bool LoadScripts(std::istream& in) {
  std::int32_t count = 0;
  if (!ReadLeCount(in, count, kSmallestScript)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadCString(in, name)) return false;
    if (!LoadGlobalScript(name)) return false;
    auto it = State().scripts.find(name);
    if (it == State().scripts.end()) return false;
    CActionScript& script = *it->second;
    std::uint8_t killed = 0;
    if (!script.Load(in) || !ReadBytes(in, &killed, 1)) return false;
    script.killed = killed != 0;
  }
  return true;
}

}  // namespace

bool Save(std::ostream& out) {
  RuntimeState& state = State();
  if (!state.actionVars.SaveBinary(out)) return false;
  WriteLeS32(out, static_cast<std::int32_t>(state.timers.size()));
  for (const auto& [name, timer] : state.timers) {
    WriteCString(out, name);
    WriteLeFloat(out, timer.seconds);
    WriteCString(out, timer.code);
    out.put(timer.running ? 1 : 0);
  }
  WriteLeS32(out, static_cast<std::int32_t>(state.scripts.size()));
  for (const auto& [name, script] : state.scripts) {
    WriteCString(out, name);
    if (!script->Save(out)) return false;
    out.put(script->killed ? 1 : 0);
  }
  return !out.fail();
}

bool Load(std::istream& in) {
  Reset();
  if (!State().actionVars.LoadBinary(in)) return false;
  return LoadTimers(in) && LoadScripts(in);
}

}  // namespace ActionScripts
