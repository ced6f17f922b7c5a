#pragma once
// A script context: an environment that offers every built-in of the game for one run of a code text.
// Users build one on the stack, may add built-ins of their own (AddFunction or ShareTable) and bindings
// of program variables, run it once and drop it:
//
//   CJasContext context;
//   double speed = 0;
//   std::istringstream in("*speed = mult(2, gvar(\"ch_speed\"));");
//   context.RunWithNumber(in, &speed, "speed");
//
// Each run offers the arithmetic and logic built-ins, colorRGB and the whole built-in registry (the
// first registration of a name wins; all of them hide same-named built-ins the user added), then the
// bindings, then the language's own four. The built-ins come from one read-only table that every
// context shares, so a run costs only what its script names. Nothing a script defines outlives its run.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jas/bindings.h"
#include "jas/framework.h"

class CJasContext : public CJasFramework {
 public:
  // Something a registration changed for this run only: built-in families that point a program-wide
  // pointer at the run's subject hand the old value to one of these, whose destructor puts it back. A run
  // nested inside another (a damage script started by a built-in) thus leaves the outer run's subject as
  // it found it.
  class CRunScope {
   public:
    virtual ~CRunScope() = default;
  };

  CJasContext() = default;
  // Ends the scopes of a context that never ran.
  ~CJasContext();

  // The scope ends, after the ones added later, when the next run ends.
  void AddRunScope(std::unique_ptr<CRunScope> scope) { m_scopes.push_back(std::move(scope)); }

  // The bindings of the next run; every run consumes and empties them.
  CJasBindings& Bindings() { return m_bindings; }

  // Runs the code read from `in`; the framework's result (false only for an unusable stream setup).
  bool Run(std::istream& in);
  bool Run(std::string_view text);
  // As Run, with *target bound under `name`: the script sees its value, and what the script leaves in
  // it is copied back when the run ends (even after an error).
  bool RunWithString(std::istream& in, std::string* target, const std::string& name);
  bool RunWithNumber(std::istream& in, double* target, const std::string& name);

 private:
  template <class Source>
  bool RunShared(Source& source);
  // Last added first.
  void EndScopes();

  CJasBindings m_bindings;
  std::vector<std::unique_ptr<CRunScope>> m_scopes;
};

// The read-only table every context shares: add, sub, mult, div, mod, sqrt, the logic set, colorRGB and
// the registry (built again should a registrar run after the first context did).
const CJasSharedTable& ContextBuiltinTable();
