// Reads arbitrary bytes as the script-state block of a save, against a folder of global scripts. Every
// runtime that loads is ticked once, must save again, and what it saves must load. Headless: boxes are
// recorded, and the record and the terminal's memory of causes are cleared after each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "runtime/action_scripts.h"

namespace {

// Scripts the blocks may name: "a" waits, calls and keeps local variables, "b" never waits and kills
// itself, "c" makes timers and loads and kills scripts, "d" in a sub-folder has an empty block.
void WriteScripts(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "a.gus") << "#sequence \"main\";\n# lvar(\"v\", add(lvar(\"v\"), 1));\n"
                                  "# seq_push(\"side\");\n# wait(0.5);\n"
                                  "#sequence \"side\";\n# avar(\"s\", \"x\");\n# seq_pop();\n";
  std::ofstream(dir / "b.gus") << "#sequence \"spin\";\n# avar(\"n\", add(avar(\"n\"), 1));\n# kill_this();\n";
  std::ofstream(dir / "c.gus") << "#sequence \"t\";\n# timer_make(\"t1\", 0.01, \"script_load(\\\"a\\\");\");\n"
                                  "# script_kill(\"b\");\n# seq_jump(\"u\", 1);\n"
                                  "#sequence \"u\";\n# wait(1, 1);\n# wait(0.2);\n";
  std::ofstream(dir / "sub" / "d.gus") << "#sequence \"empty\";\n#sequence \"full\";\n# nop();\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("morvane_fuzz_scripts_" + std::to_string(::getpid()));
  WriteScripts(dir);
  JasGlobalStore.DeclareString("path_script", 0);
  *JasGlobalStore.GetString("path_script") = dir.string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (ActionScripts::Load(in)) {
    ActionScripts::Update(0.05f);
    std::ostringstream out;
    if (!ActionScripts::Save(out)) std::abort();
    std::istringstream again(out.str());
    if (!ActionScripts::Load(again)) std::abort();
  }
  ActionScripts::Reset();
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
