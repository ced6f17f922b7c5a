// Arbitrary text loaded as a settings script (add_var and the core built-ins), then the table saved as a
// script and loaded into a fresh table. The saved form must load back without a single report, keep every
// variable, and save again to exactly the same text. The files live in a scratch folder of the process,
// which is the working folder (and so the game's root) while an input runs.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"

namespace {

std::string scratchFolder;
// The folder the run started in: libFuzzer writes its corpus and artifacts relative to it, so the run goes
// back there after each input, also before it stops on a finding.
int startFolder = -1;

void RemoveScratchFolder() {
  std::error_code ignored;
  if (!scratchFolder.empty()) std::filesystem::remove_all(scratchFolder, ignored);
}

[[noreturn]] void Fail() {
  if (startFolder >= 0 && ::fchdir(startFolder) != 0) std::_Exit(2);
  std::abort();
}

void Check(bool holds) {
  if (!holds) Fail();
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  PendingGlobalVarsReady = true;
  scratchFolder = (std::filesystem::temp_directory_path() / "morvane_fuzz_globals_XXXXXX").string();
  startFolder = ::open(".", O_RDONLY | O_DIRECTORY);
  if (startFolder < 0 || ::mkdtemp(scratchFolder.data()) == nullptr) std::abort();
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(::chdir(scratchFolder.c_str()) == 0);
  {
    std::ofstream script("in.jas", std::ios::binary | std::ios::trunc);
    script.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CJasGlobals table;
  table.DeclareString("kept", 1);
  *table.GetString("kept") = "declared before the load";
  Check(table.LoadScript("in.jas"));
  Check(table.SaveScript("first.jas"));

  msgbox::ClearRecorded();
  CJasGlobals again;
  Check(again.LoadScript("first.jas"));
  Check(msgbox::Recorded().empty());
  Check(again.Size() == table.Size());
  Check(again.SaveScript("second.jas"));
  Check(ReadWhole("first.jas") == ReadWhole("second.jas"));
  msgbox::ClearRecorded();
  // A script's message_box texts are causes of their own: forget them, so a long run does not keep them all.
  msgbox::ResetOnceKeys();
  Check(::fchdir(startFolder) == 0);
  return 0;
}
