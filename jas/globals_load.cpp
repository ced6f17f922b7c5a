#include "jas/bindings.h"
#include "jas/framework.h"
#include "jas/globals.h"

bool CJasGlobals::LoadScript(const std::string& path) {
  if (!PendingGlobalVarsReady.load()) return false;
  CJasFramework environment;
  CJasBindings noBindings;
  environment.AddFunction(JasAddVar, "add_var");

  std::lock_guard<std::recursive_mutex> pending(PendingGlobalVarsLock);
  PendingGlobalVars.clear();
  if (!environment.RunFile(path, noBindings, std::string())) return false;

  // Taken from the back, so of two declarations of one name the first is the one that stays.
  std::lock_guard<std::recursive_mutex> g(lock_);
  while (!PendingGlobalVars.empty()) {
    CJasGlobalVar& last = PendingGlobalVars.back();
    if (GetType(last.GetName()) != 0) Remove(last.GetName());
    Add(std::move(last));
    PendingGlobalVars.pop_back();
  }
  return true;
}
