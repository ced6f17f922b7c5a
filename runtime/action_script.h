#pragma once
// A global script: a sequence script of its own, read from a ".gus" file under path_script and kept by
// name in the script runtime. Its operations may also call kill_this, which marks it for deletion right
// after its tick.
#include "runtime/sequence_script.h"

class CActionScript final : public CSequenceScript {
 public:
  CActionScript() = default;
  CActionScript(const CActionScript&) = default;
  CActionScript& operator=(const CActionScript&) = default;
  ~CActionScript();

  // The sequence built-ins, then kill_this acting on this script.
  void RegisterBuiltins(CJasContext& context) override;

  bool killed = false;
};

// kill_this(): marks the global script whose operation runs now.
int KillThis(CJasCall& call);
