#pragma once
// Shared helpers of the global-variable tests.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "jas/globals.h"
#include "tests/support/read_file.h"

namespace globals_test {

template <class T>
inline void Put(CJasGlobals& table, const std::string& name, std::uint32_t code, const T& value,
                std::uint8_t saveFlag = 1) {
  CJasGlobalVar v(name);
  v.SetValue<T>(code, value);
  v.SetSaveFlag(saveFlag);
  std::lock_guard<CJasGlobals> g(table);
  table.Add(v);
}

inline std::filesystem::path TempDir(const std::string& tag) {
  auto dir = std::filesystem::temp_directory_path() / ("morvane_globals_" + tag + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace globals_test
