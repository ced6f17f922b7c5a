#include <algorithm>
#include <string_view>
#include <vector>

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

  std::lock_guard<std::recursive_mutex> g(lock_);
  AddDeclared(PendingGlobalVars);
  return true;
}

void CJasGlobals::AddDeclared(std::vector<CJasGlobalVar>& declared) {
  auto byName = [](const CJasGlobalVar& a, const CJasGlobalVar& b) {
    return std::string_view(a.GetName()) < std::string_view(b.GetName());
  };
  // The table is always sorted by name with each name once (every lookup relies on it), so the
  // declarations join it in one merge instead of shifting the records for each: of two declarations of
  // one name the first stays; a declaration replaces a variable of its name unless that variable has no
  // type (which GetType reports as none, so nothing replaces it).
  std::vector<std::size_t> order(declared.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return byName(declared[a], declared[b]); });
  std::vector<CJasGlobalVar> merged;
  merged.reserve(records_.size() + order.size());
  std::size_t r = 0;
  std::string previous;
  for (std::size_t k = 0; k < order.size(); ++k) {
    CJasGlobalVar& next = declared[order[k]];
    if (k > 0 && previous == next.GetName()) continue;  // a later declaration of the same name
    previous = next.GetName();
    while (r < records_.size() && byName(records_[r], next)) merged.push_back(std::move(records_[r++]));
    if (r < records_.size() && records_[r].GetName() == next.GetName()) {
      if (records_[r].GetCode() == 0) {
        merged.push_back(std::move(records_[r++]));
        continue;
      }
      ++r;  // replaced: its storage goes with the old table
    }
    merged.push_back(std::move(next));
  }
  while (r < records_.size()) merged.push_back(std::move(records_[r++]));
  records_ = std::move(merged);
  declared.clear();
}
