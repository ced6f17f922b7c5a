// The scripting runtime's hot path: one sequence operation, which runs in a fresh context offering every
// built-in, measured side by side with Lua 5.4 loading and calling the same statement; the same
// operation with every built-in inserted into the context's own map (as each run did before contexts
// shared one table); and one update of 50 global scripts that each run 300 operations, the last a
// blocking wait. The operation and the tick run the same texts again, so each also stands beside Lua
// calling chunks it compiled before the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "runtime/builtin_registry.h"
#include "runtime/context.h"
#include "runtime/sequence_builtins.h"
#include "tests/runtime/literal_context.h"

namespace {

const char* const kOperation = "avar(\"n\", add(avar(\"n\"), 1));";
const char* const kLuaOperation = "avar(\"n\", avar(\"n\") + 1)";
constexpr int kRegistrySize = 93;

int Dummy(CJasCall& call) {
  call.result.SetNumber(0);
  return 1;
}

// The game's registry holds 93 built-ins; those of later subsystems are stood in for by dummies.
void FillRegistry() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  setenv("MORVANE_HEADLESS", "1", 1);
  for (int i = static_cast<int>(GetActionBuiltInList().size()); i < kRegistrySize; ++i)
    AddActionBuiltIn(Dummy, "builtin_" + std::to_string(i));
}

double Counter() { return ActionScripts::ActionVars().GetNumber("n"); }

void BM_RuntimeOperation(benchmark::State& state) {
  FillRegistry();
  ActionScripts::Reset();
  CActionScript script;
  script.LoadText("#sequence \"main\";\n# " + std::string(kOperation) + "\n", "bench");
  for (auto _ : state) script.RunOperation(kOperation);
  if (Counter() != static_cast<double>(state.iterations())) state.SkipWithError("wrong result");
  ActionScripts::Reset();
}
BENCHMARK(BM_RuntimeOperation);

// The same operation with the 113 shared built-ins and the sequence's own inserted into the run's map
// one by one and removed again afterwards.
void BM_RuntimeOperationInsertingEveryBuiltin(benchmark::State& state) {
  FillRegistry();
  ActionScripts::Reset();
  for (auto _ : state) {
    CJasFramework env;
    for (const auto& [name, variable] : SequenceBuiltinTable().Variables())
      env.AddFunction(variable.Value().GetFunctionRecord()->handler, name);
    env.AddFunction(KillThis, "kill_this");
    literal_context::InsertEveryBuiltin(env);
    CJasBindings none;
    std::istringstream in(kOperation);
    literal_context::Run(env, none, in);
  }
  if (Counter() != static_cast<double>(state.iterations())) state.SkipWithError("wrong result");
  ActionScripts::Reset();
}
BENCHMARK(BM_RuntimeOperationInsertingEveryBuiltin);

// avar on the same action variables as the script's.
int LuaAvar(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CJasGlobals& vars = ActionScripts::ActionVars();
  if (vars.GetType(name) == 0) vars.DeclareDouble(name, 1);
  double* value = vars.Get<double>(name);
  if (lua_gettop(L) >= 2) *value = luaL_checknumber(L, 2);
  lua_pushnumber(L, *value);
  return 1;
}

void BM_LuaLoadAndCall(benchmark::State& state) {
  ActionScripts::Reset();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "avar", LuaAvar);
  for (int i = 0; i < kRegistrySize; ++i) lua_register(L, ("builtin_" + std::to_string(i)).c_str(), LuaAvar);
  for (auto _ : state) {
    if (luaL_loadstring(L, kLuaOperation) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
  }
  if (Counter() != static_cast<double>(state.iterations())) state.SkipWithError("wrong result");
  lua_close(L);
  ActionScripts::Reset();
}
BENCHMARK(BM_LuaLoadAndCall);

lua_State* NewAvarState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "avar", LuaAvar);
  for (int i = 0; i < kRegistrySize; ++i) lua_register(L, ("builtin_" + std::to_string(i)).c_str(), LuaAvar);
  return L;
}

void BM_LuaCompiledChunk(benchmark::State& state) {
  ActionScripts::Reset();
  lua_State* L = NewAvarState();
  if (luaL_loadstring(L, kLuaOperation) != LUA_OK) state.SkipWithError("lua");
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
  }
  if (Counter() != static_cast<double>(state.iterations())) state.SkipWithError("wrong result");
  lua_close(L);
  ActionScripts::Reset();
}
BENCHMARK(BM_LuaCompiledChunk);

constexpr int kScripts = 50;

void BM_RuntimeTickOf50Scripts(benchmark::State& state) {
  FillRegistry();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("morvane_bench_runtime_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string text = "#sequence \"main\";\n";
  for (int i = 0; i < 299; ++i) text += "# " + std::string(kOperation) + "\n";
  text += "# wait(0.001);\n";
  for (int i = 0; i < kScripts; ++i) std::ofstream(dir / ("s" + std::to_string(i) + ".gus")) << text;
  JasGlobalStore.Remove("path_script");
  JasGlobalStore.DeclareString("path_script", 0);
  *JasGlobalStore.GetString("path_script") = dir.string() + "/";

  ActionScripts::Reset();
  for (int i = 0; i < kScripts; ++i) ActionScripts::QueueLoad("s" + std::to_string(i));
  ActionScripts::Update(0.02f);
  msgbox::ClearRecorded();
  for (auto _ : state) ActionScripts::Update(0.02f);
  const double expected = 299.0 * kScripts * static_cast<double>(state.iterations() + 1);
  if (ActionScripts::State().scripts.size() != kScripts || Counter() != expected)
    state.SkipWithError("wrong result");
  if (!msgbox::Recorded().empty()) state.SkipWithError("a box was shown");
  state.SetItemsProcessed(state.iterations() * kScripts * 300);
  ActionScripts::Reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RuntimeTickOf50Scripts)->Unit(benchmark::kMillisecond);

int LuaWait(lua_State*) { return 0; }

// The same tick in Lua: 50 scripts of 300 chunks each, every chunk compiled once before the timing and
// called in turn, the last a wait.
void BM_LuaTickOf50Scripts(benchmark::State& state) {
  ActionScripts::Reset();
  lua_State* L = NewAvarState();
  lua_register(L, "wait", LuaWait);
  std::vector<int> chunks;
  for (int i = 0; i < kScripts * 300; ++i) {
    const char* text = i % 300 == 299 ? "wait(0.001)" : kLuaOperation;
    if (luaL_loadstring(L, text) != LUA_OK) state.SkipWithError("lua");
    chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  for (auto _ : state) {
    for (const int chunk : chunks) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
      if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
    }
  }
  if (Counter() != 299.0 * kScripts * static_cast<double>(state.iterations())) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * kScripts * 300);
  lua_close(L);
  ActionScripts::Reset();
}
BENCHMARK(BM_LuaTickOf50Scripts)->Unit(benchmark::kMillisecond);

}  // namespace
