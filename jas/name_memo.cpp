/*
 * Builds the character table for names, keeps each thread's memo tables and run counter, and
 * copies a shared variable into the map whose own lookup missed.
 */
#include "jas/name_memo.h"

#include <memory>

CJasNameClasses::CJasNameClasses() {
  for (int c = 0; c < 256; ++c) {
    const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '<' || c == '>' ||
                       c == '!' || c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '?';
    const bool digit = c >= '0' && c <= '9';
    // A letter gets 3, a digit only 2 (it may follow but not begin a name), and a dot 0.
    bits[c] = static_cast<unsigned char>((start ? 1 : 0) | (start || digit ? 2 : 0));
  }
}

const CJasNameClasses kJasNameClasses;

namespace {

thread_local std::uint64_t t_run = 0;
thread_local std::unique_ptr<CJasPathMemo[]> t_pathMemo;
thread_local std::unique_ptr<CJasNameMemo[]> t_nameMemo;
thread_local std::unique_ptr<CJasRootName[]> t_rootNames;
thread_local std::vector<CJasRootName> t_recordNames;

}  // namespace

CJasThreadMemos JasThreadMemos() {
  if (!t_pathMemo) {
    t_pathMemo = std::make_unique<CJasPathMemo[]>(kJasPathMemoSlots);
    t_nameMemo = std::make_unique<CJasNameMemo[]>(kJasNameMemoSlots);
    t_rootNames = std::make_unique<CJasRootName[]>(kJasRootNameSlots);
  }
  return {t_pathMemo.get(), t_nameMemo.get(), t_rootNames.get(), &t_recordNames};
}

constinit thread_local std::uint64_t g_jasEpoch = 0;
// Counts up before returning, so the first run is 1 and a fresh slot, whose run is 0, never
// matches.
std::uint64_t JasNextRun() { return ++t_run; }

CJasValue* CJasRootNames::CopyShared(JasVarMap* map, std::string_view name) {
  const CJasVariable* variable = shared_->Find(name);
  if (variable == nullptr) return nullptr;
  // StillMissing compares the map's size with the counted gains, so a copy into the environment's
  // own map must be counted too.
  if (map == root_) Inserted(name);
  return &map->try_emplace(map->end(), std::string(name), *variable)->second.Value();
}
