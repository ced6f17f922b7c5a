// Script start-up cost: a one-line statement in a fresh environment with about 100 built-ins, as the
// scripting runtime compiles every operation of a sequence; beside it Lua 5.4 loading and calling the
// same statement, and a 500-line script of declarations, assignments and calls.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <sstream>
#include <string>

#include "jas/bindings.h"
#include "jas/builtins_core.h"

namespace {

int Dummy(CJasCall& call) {
  call.result.SetNumber(0);
  return 1;
}

// The math and logic sets, colorRGB and dummies up to 100 built-ins.
void RegisterHundredBuiltins(CJasFramework& env) {
  env.AddMathFunctions().AddLogicFunctions();
  env.AddFunction(JasColorRGB, "colorRGB");
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (int i = 0; list.size() + 16 < 100; ++i) list.push_back("builtin_" + std::to_string(i));
    return list;
  }();
  for (const std::string& name : names) env.AddFunction(Dummy, name);
}

void BM_JasOneLineFreshEnvironment(benchmark::State& state) {
  const std::string text = "*out = add(*x, 1);";
  double x = 41, out = 0;
  for (auto _ : state) {
    CJasFramework env;
    RegisterHundredBuiltins(env);
    CJasBindings bindings;
    BindJasDouble(bindings, "x", &x);
    BindJasDouble(bindings, "out", &out);
    std::istringstream in(text);
    env.Run(in, bindings, "");
    benchmark::DoNotOptimize(out);
  }
  if (out != 42) state.SkipWithError("wrong result");
}
BENCHMARK(BM_JasOneLineFreshEnvironment);

// Only the run, with the environment filled again as every caller must do before a run.
void BM_JasOneLineRunOnly(benchmark::State& state) {
  const std::string text = "*out = add(*x, 1);";
  double x = 41, out = 0;
  CJasFramework env;
  CJasBindings bindings;
  BindJasDouble(bindings, "x", &x);
  BindJasDouble(bindings, "out", &out);
  for (auto _ : state) {
    state.PauseTiming();
    RegisterHundredBuiltins(env);
    std::istringstream in(text);
    state.ResumeTiming();
    env.Run(in, bindings, "");
  }
  if (out != 42) state.SkipWithError("wrong result");
}
BENCHMARK(BM_JasOneLineRunOnly);

int LuaDummy(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

void RegisterLuaHundred(lua_State* L) {
  luaL_openlibs(L);
  for (int i = 0; i < 100; ++i) lua_register(L, ("builtin_" + std::to_string(i)).c_str(), LuaDummy);
}

void BM_LuaOneLineLoadAndCall(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  RegisterLuaHundred(L);
  lua_pushnumber(L, 41);
  lua_setglobal(L, "x");
  const char* chunk = "out = x + 1";
  for (auto _ : state) {
    if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
  }
  lua_getglobal(L, "out");
  if (lua_tonumber(L, -1) != 42) state.SkipWithError("wrong result");
  lua_close(L);
}
BENCHMARK(BM_LuaOneLineLoadAndCall);

void BM_LuaOneLineFreshState(benchmark::State& state) {
  const char* chunk = "out = x + 1";
  double out = 0;
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    RegisterLuaHundred(L);
    lua_pushnumber(L, 41);
    lua_setglobal(L, "x");
    if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
    lua_getglobal(L, "out");
    out = lua_tonumber(L, -1);
    lua_close(L);
  }
  if (out != 42) state.SkipWithError("wrong result");
}
BENCHMARK(BM_LuaOneLineFreshState);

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
    text += "builtin_0(" + v + ", \"text\", " + v + " < 10)\n";
  }
  return text;
}

void BM_Jas500Lines(benchmark::State& state) {
  const std::string text = JasScript500();
  double out = 0;
  for (auto _ : state) {
    CJasFramework env;
    RegisterHundredBuiltins(env);
    CJasBindings bindings;
    out = 0;
    BindJasDouble(bindings, "out", &out);
    std::istringstream in(text);
    env.Run(in, bindings, "");
  }
  if (out != 125 * 126) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Jas500Lines);

void BM_Lua500Lines(benchmark::State& state) {
  const std::string text = LuaScript500();
  lua_State* L = luaL_newstate();
  RegisterLuaHundred(L);
  double out = 0;
  for (auto _ : state) {
    lua_pushnumber(L, 0);
    lua_setglobal(L, "out");
    if (luaL_loadstring(L, text.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
    lua_getglobal(L, "out");
    out = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  if (out != 125 * 126) state.SkipWithError("wrong result");
  state.SetItemsProcessed(state.iterations() * 500);
  lua_close(L);
}
BENCHMARK(BM_Lua500Lines);

}  // namespace
