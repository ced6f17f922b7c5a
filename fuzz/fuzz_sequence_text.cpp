// Runs arbitrary text as a global script: read as sequence blocks and ticked once; a copy is saved and
// loaded back onto the same text, and one runtime update runs the timers and scripts it asked for.
// Headless: boxes are recorded, and the record and the terminal's memory of causes are cleared after
// each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "runtime/action_script.h"
#include "runtime/action_scripts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  JasGlobalStore.DeclareString("path_script", 0);
  *JasGlobalStore.GetString("path_script") = "/nonexistent/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    CActionScript script;
    const bool read = script.LoadText(text, "fuzz");
    script.Tick(0.05f);
    CActionScript copy(script);
    // A name or text holding a NUL byte cannot be saved; whatever saves must load back, onto the text
    // read again (its names may now come out differently: they are script expressions) or onto none.
    std::ostringstream out;
    if (copy.Save(out)) {
      CActionScript restored;
      if (read) restored.LoadText(text, "fuzz");
      std::istringstream in(out.str());
      if (!restored.Load(in)) std::abort();
    }
  }
  ActionScripts::Update(0.05f);
  ActionScripts::Reset();
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
