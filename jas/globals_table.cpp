/*
 * Keeps the variables in one vector sorted by name, each name once, so that lookups can use a
 * binary search. LowerBound gives the position, and Find, Add and Remove then check whether the
 * name is really there. LowerBound, Find and Add take no lock and leave that to their callers; the
 * mutex is recursive, so a holder can still call the methods that lock for themselves.
 */
#include <algorithm>
#include <ostream>

#include "jas/globals.h"
#include "platform/message_box.h"

// Goes through assignment, which copies the records under both locks and leaves each table its own
// mutex.
CJasGlobals::CJasGlobals(const CJasGlobals& other) { *this = other; }

CJasGlobals& CJasGlobals::operator=(const CJasGlobals& other) {
  if (this == &other) return *this;
  // Lock order: the destination's lock before the source's.
  std::lock_guard<std::recursive_mutex> mine(lock_);
  std::lock_guard<std::recursive_mutex> theirs(const_cast<CJasGlobals&>(other).lock_);
  records_ = other.records_;
  return *this;
}

std::vector<CJasGlobalVar>::iterator CJasGlobals::LowerBound(std::string_view name) {
  return std::lower_bound(records_.begin(), records_.end(), name,
                          [](const CJasGlobalVar& r, std::string_view n) { return std::string_view(r.GetName()) < n; });
}

bool CJasGlobals::Add(const CJasGlobalVar& record) { return Add(CJasGlobalVar(record)); }

bool CJasGlobals::Add(CJasGlobalVar&& record) {
  auto at = LowerBound(record.GetName());
  // A name already present keeps its record; otherwise inserting at the lower bound preserves the
  // order.
  if (at != records_.end() && at->GetName() == record.GetName()) return false;
  records_.insert(at, std::move(record));
  return true;
}

// The pointer leads into the vector, so it is good only until records are added or removed.
CJasGlobalVar* CJasGlobals::Find(std::string_view name) {
  auto at = LowerBound(name);
  return at != records_.end() && at->GetName() == name ? &*at : nullptr;
}

const CJasGlobalVar* CJasGlobals::Find(std::string_view name) const {
  return const_cast<CJasGlobals*>(this)->Find(name);
}

std::uint16_t CJasGlobals::GetType(std::string_view name) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const CJasGlobalVar* v = Find(name);
  return v ? v->GetCode() : 0;
}

double CJasGlobals::GetNumber(std::string_view name) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const CJasGlobalVar* v = Find(name);
  return v ? v->GetNumber() : 0.0;
}

bool CJasGlobals::Remove(std::string_view name) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  auto at = LowerBound(name);
  if (at == records_.end() || at->GetName() != name) return false;
  records_.erase(at);
  return true;
}

void CJasGlobals::Clear() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  records_.clear();
}

std::size_t CJasGlobals::Size() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return records_.size();
}

void CJasGlobals::Print(std::ostream& out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (const CJasGlobalVar& v : records_) {
    out << v.GetName() << ": ";
    // Characters as themselves, bools as 0 or 1, unsigned types unsigned: what the stream makes of each.
    if (const void* p = v.GetStorage(v.GetCode())) {
      JasGlobalVisit(v.GetCode(), 0, [&out, p](auto stored) {
        out << *static_cast<const typename decltype(stored)::type*>(p);
        return 0;
      });
    }
    out << ",    ";
  }
}

void* CJasGlobals::LookUp(std::string_view name, std::uint32_t code) {
  void* result = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    CJasGlobalVar* v = Find(name);
    // The code must match exactly, with no conversion: asking for a float finds nothing in a
    // double. The storage pointer outlasts the lock and survives other records shifting, since a
    // move hands the storage over, but not the removal or retyping of its own variable.
    if (v && code != 0 && v->GetCode() == code) result = v->GetStorage(code);
  }
  if (!result) {
    // Readers run every frame: the box comes once per name, later misses only reach the log.
    ShowBoxOnce("Global Var Error:" + std::string(name), "Global Var Error",
                std::string(name) + " does not exist or is of the incorrect type.");
  }
  return result;
}

bool CJasGlobals::DeclareCode(std::string name, std::uint32_t code, std::uint8_t saveFlag) {
  // SetType gives the new record a zero or empty value; if the name exists, Add returns false and
  // the old variable stays unchanged.
  CJasGlobalVar record(std::move(name));
  record.SetType(code);
  record.SetSaveFlag(saveFlag);
  std::lock_guard<std::recursive_mutex> g(lock_);
  return Add(std::move(record));
}
