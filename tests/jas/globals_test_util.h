/*
 * Builds a variable from its name, type code, value and save flag, then adds it under the table's
 * lock, ignoring whether Add refused it.
 */
#pragma once
// Shared helpers of the global-variable tests.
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

}  // namespace globals_test
