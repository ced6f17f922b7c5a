// Reads arbitrary bytes as a global-variable block. A load either fails and leaves the table as it was,
// or succeeds and saves back to exactly the bytes it consumed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jas/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CJasGlobals table;
  table.DeclareString("sentinel", 1);
  *table.GetString("sentinel") = "kept";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  if (!table.LoadBinary(in)) {
    std::string* kept = table.GetString("sentinel");
    if (table.Size() != 1 || !kept || *kept != "kept") std::abort();
    return 0;
  }
  in.clear();
  std::streamoff used = in.tellg();
  if (used < 0) used = static_cast<std::streamoff>(size);
  std::ostringstream out;
  table.SaveBinary(out);
  // Same length as what was read (an empty input is a count of 0, saved as four zero bytes); bool bytes
  // other than 0 and 1 come back as 1, so the bytes themselves are compared after a second pass.
  const size_t expected = size == 0 ? 4 : static_cast<size_t>(used);
  if (out.str().size() != expected) std::abort();
  CJasGlobals again;
  std::istringstream second(out.str());
  if (!again.LoadBinary(second)) std::abort();
  std::ostringstream out2;
  again.SaveBinary(out2);
  if (out2.str() != out.str()) std::abort();
  std::ostringstream dump;
  again.Print(dump);
  return 0;
}
