// Script start-up and reading cost beside Lua 5.4, each anchor in the same run. Every case that runs the
// same text again has two Lua anchors: loading and calling the chunk every time, and calling a chunk
// compiled once before the timing (Lua's own best form of running a text again).
//  - one sequence operation: a fresh environment given the 109 names a script context offers (the math
//    and logic sets, colorRGB and 93 names like the game's registry) runs a one-line statement with two
//    bound program variables, against Lua running `out = add(x, 1)` on a state holding as many
//    registered C functions, `add` among them:
//      - the same text every iteration (after its first runs the per-text cache knows it);
//      - a different text every iteration, 1,000 one-liners that differ in their constant, with the
//        cache emptied after each round of 1,000 so that no run is helped by it (a first reading),
//        against Lua loading and calling the 1,000 matching chunks;
//  - a 500-line script of declarations, assignments and calls, once with the per-text cache emptied
//    before every run (the first run of a text) and once with it warm from earlier runs of the same text.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/program.h"
#include "jas/text_cache.h"

namespace {

// The names of the game's built-in registry.
const char* const kRegistryNames[] = {
    "screenFX_fade", "screenFX_move", "screenFX_make", "screenFX_kill", "teleport_player", "repaint",
    "game_save", "game_load", "game_quit", "HUD_set_visible", "item_make", "char_get_x", "char_get_y",
    "char_get_z", "char_get_c_name", "char_get_paint", "char_set_paint", "char_get_attribute",
    "char_set_attribute", "char_set_vel", "char_control_jump", "char_control_push", "char_control_pop",
    "char_activate", "char_override_color", "char_item_make", "char_item_kill", "char_item_total",
    "char_damage", "char_heal", "char_clone", "char_make", "char_kill", "avar", "gvar", "rand", "num_to_str",
    "str_to_num", "timer_make", "timer_kill", "timer_start", "timer_stop", "timer_get", "timer_set",
    "sound_play", "sound_stop", "music_play", "music_stop", "script_load", "script_kill", "run_event",
    "load_event", "get_land_height", "get_water_height", "particle_make", "light_set_ambient",
    "decal_texture_make", "explosion_make", "get_window_width", "get_window_height", "floating_text_make",
    "time_get", "time_set", "time_set_rate", "indicator_pos_make", "indicator_char_make", "indicator_kill",
    "obs_total", "obs_get_x", "obs_get_y", "obs_move", "obs_move_to", "obs_rotate", "obs_rotate_to",
    "obs_make", "obs_kill", "camera_shake", "projectile_make", "push_circle_make", "vortex_make",
    "light_total", "light_get_x", "light_get_y", "light_move", "light_move_to", "light_height",
    "light_range", "light_soft", "light_spot", "light_shadows", "light_color", "light_make", "light_kill"};
constexpr std::size_t kRegistrySize = sizeof kRegistryNames / sizeof kRegistryNames[0];
static_assert(kRegistrySize == 93);

int Dummy(CJasCall& call) {
  call.result.SetNumber(0);
  return 1;
}

// What a script context offers before its run: 109 names, read-only and shared by every run.
const CJasSharedTable& ContextTable() {
  static const CJasSharedTable table = [] {
    CJasSharedTable shared;
    CJasFramework arithmetic;
    arithmetic.AddMathFunctions().AddLogicFunctions();
    for (const auto& [name, variable] : arithmetic.Variables())
      shared.AddFunction(variable.Value().GetFunctionRecord()->handler, name);
    shared.AddFunction(JasColorRGB, "colorRGB");
    for (const char* name : kRegistryNames) shared.AddFunction(Dummy, name);
    return shared;
  }();
  return table;
}

// A fresh environment given the context's names runs `text` with x and out bound.
double RunOneLine(std::string_view text, double x) {
  double out = 0;
  CJasFramework env;
  env.ShareTable(ContextTable());
  CJasBindings bindings;
  BindJasDouble(bindings, "x", &x);
  BindJasDouble(bindings, "out", &out);
  env.Run(text, bindings, "");
  return out;
}

void BM_JasOneLineSameText(benchmark::State& state) {
  if (ContextTable().Variables().size() != 109) state.SkipWithError("not 109 names");
  const std::string text = "*out = add(*x, 1);";
  double out = 0;
  for (auto _ : state) {
    out = RunOneLine(text, 41);
    benchmark::DoNotOptimize(out);
  }
  if (out != 42) state.SkipWithError("wrong result");
}
BENCHMARK(BM_JasOneLineSameText);

constexpr int kDifferentTexts = 1000;

// The 1,000 one-liners: `*out = add(*x, k);` (JAS) and `out = add(x, k)` (Lua) for k = 1000 ... 1999.
std::vector<std::string> OneLiners(const char* before, const char* after) {
  std::vector<std::string> texts;
  for (int k = 0; k < kDifferentTexts; ++k) texts.push_back(before + std::to_string(1000 + k) + after);
  return texts;
}

void BM_JasOneLineDifferentTexts(benchmark::State& state) {
  const std::vector<std::string> texts = OneLiners("*out = add(*x, ", ");");
  JasClearTextCache();
  int k = 0;
  bool right = true;
  for (auto _ : state) {
    const double out = RunOneLine(texts[k], 41);
    right = right && out == 41 + 1000 + k;
    if (++k == kDifferentTexts) {
      // A text is remembered from its second run on: the next round must find none of them.
      JasClearTextCache();
      k = 0;
    }
  }
  if (!right) state.SkipWithError("wrong result");
  if (JasTextCacheSize().texts != 0) state.SkipWithError("the cache helped");
}
BENCHMARK(BM_JasOneLineDifferentTexts);

int LuaDummy(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

int LuaAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}

// A state holding as many registered C functions as a script run offers (the 109 and the language's
// four), `add` a real one.
lua_State* NewLuaState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (const auto& [name, variable] : ContextTable().Variables()) lua_register(L, name.c_str(), LuaDummy);
  for (const char* name : {"nop", "push_back", "copy_framework", "message_box"}) lua_register(L, name, LuaDummy);
  lua_register(L, "add", LuaAdd);
  return L;
}

void BM_LuaOneLineLoadAndCall(benchmark::State& state) {
  lua_State* L = NewLuaState();
  lua_pushnumber(L, 41);
  lua_setglobal(L, "x");
  const char* chunk = "out = add(x, 1)";
  for (auto _ : state) {
    if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
  }
  lua_getglobal(L, "out");
  if (lua_tonumber(L, -1) != 42) state.SkipWithError("wrong result");
  lua_close(L);
}
BENCHMARK(BM_LuaOneLineLoadAndCall);

void BM_LuaOneLineCompiledChunk(benchmark::State& state) {
  lua_State* L = NewLuaState();
  lua_pushnumber(L, 41);
  lua_setglobal(L, "x");
  if (luaL_loadstring(L, "out = add(x, 1)") != LUA_OK) state.SkipWithError("lua");
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
  }
  lua_getglobal(L, "out");
  if (lua_tonumber(L, -1) != 42) state.SkipWithError("wrong result");
  lua_close(L);
}
BENCHMARK(BM_LuaOneLineCompiledChunk);

void BM_LuaOneLineDifferentTexts(benchmark::State& state) {
  const std::vector<std::string> texts = OneLiners("out = add(x, ", ")");
  lua_State* L = NewLuaState();
  lua_pushnumber(L, 41);
  lua_setglobal(L, "x");
  int k = 0;
  bool right = true;
  for (auto _ : state) {
    if (luaL_loadstring(L, texts[k].c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
    lua_getglobal(L, "out");
    right = right && lua_tonumber(L, -1) == 41 + 1000 + k;
    lua_pop(L, 1);
    if (++k == kDifferentTexts) k = 0;
  }
  if (!right) state.SkipWithError("wrong result");
  lua_close(L);
}
BENCHMARK(BM_LuaOneLineDifferentTexts);

// 500 lines: declarations, assignments and calls in turn.
std::string JasScript500() {
  std::string text;
  for (int i = 0; i < 125; ++i) {
    const std::string v = "v" + std::to_string(i);
    text += "var " + v + " = add(" + std::to_string(i) + ", 1);\n";
    text += v + " = mult(" + v + ", 2);\n";
    text += "*out = add(*out, " + v + ");\n";
    text += "nop(" + v + ", \"text\", less(" + v + ", 10));\n";
  }
  return text;
}

std::string LuaScript500() {
  std::string text;
  for (int i = 0; i < 125; ++i) {
    const std::string v = "v" + std::to_string(i);
    text += v + " = " + std::to_string(i) + " + 1\n";
    text += v + " = " + v + " * 2\n";
    text += "out = out + " + v + "\n";
    text += "nop(" + v + ", \"text\", " + v + " < 10)\n";
  }
  return text;
}

double RunJas500(const std::string& text) {
  double out = 0;
  CJasFramework env;
  env.ShareTable(ContextTable());
  CJasBindings bindings;
  BindJasDouble(bindings, "out", &out);
  env.Run(text, bindings, "");
  return out;
}

void BM_Jas500LinesCold(benchmark::State& state) {
  const std::string text = JasScript500();
  double out = 0;
  for (auto _ : state) {
    JasClearTextCache();
    out = RunJas500(text);
  }
  if (out != 125 * 126) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Jas500LinesCold);

void BM_Jas500LinesWarm(benchmark::State& state) {
  const std::string text = JasScript500();
  JasClearTextCache();
  for (int i = 0; i < 3; ++i) RunJas500(text);
  double out = 0;
  for (auto _ : state) out = RunJas500(text);
  if (out != 125 * 126) state.SkipWithError("wrong result");
  state.counters["compiled_items"] = static_cast<double>(JasLastRunCounters().compiledItems);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Jas500LinesWarm);

// Runs the 500-line Lua script once per iteration through `run` (which answers false on a Lua error) and
// checks the sum it leaves in `out`.
template <typename Run>
void RunLua500(benchmark::State& state, lua_State* L, Run run) {
  double out = 0;
  for (auto _ : state) {
    lua_pushnumber(L, 0);
    lua_setglobal(L, "out");
    if (!run()) state.SkipWithError("lua");
    lua_getglobal(L, "out");
    out = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  if (out != 125 * 126) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * 500);
}

void BM_Lua500Lines(benchmark::State& state) {
  const std::string text = LuaScript500();
  lua_State* L = NewLuaState();
  RunLua500(state, L, [&] { return luaL_loadstring(L, text.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK; });
  lua_close(L);
}
BENCHMARK(BM_Lua500Lines);

void BM_Lua500LinesCompiledChunk(benchmark::State& state) {
  const std::string text = LuaScript500();
  lua_State* L = NewLuaState();
  if (luaL_loadstring(L, text.c_str()) != LUA_OK) state.SkipWithError("lua");
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  RunLua500(state, L, [&] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    return lua_pcall(L, 0, 0, 0) == LUA_OK;
  });
  lua_close(L);
}
BENCHMARK(BM_Lua500LinesCompiledChunk);

}  // namespace
