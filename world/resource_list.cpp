/*
 * Keeps an ordered list of kinds, each with its names, and moves it to and from a binary block.
 * Lookups are linear and go through FindKind; Add and Merge build on it to keep entries unique,
 * while Read takes entries as they come, duplicates included. Write checks the whole list before
 * its first byte goes out, and Read fills a separate vector before replacing anything.
 */
#include "world/resource_list.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>

#include "platform/binary_stream.h"
#include "platform/readable_text.h"

namespace {

// The block stores its counts as int16, so this bounds both the kinds and the names of one kind.
constexpr std::size_t kMaxCount = std::numeric_limits<std::int16_t>::max();

// Strings are stored up to their NUL, so one inside a name would end it early and shift everything
// read after it.
bool Storable(const std::string& text) { return text.find('\0') == std::string::npos; }

}  // namespace

// The first match wins, so a kind listed twice in a list read from a file is reached only at its
// first entry. The pointer leads into kinds_ and does not outlast an append that reallocates it.
CResourceList::Kind* CResourceList::FindKind(const std::string& kind) {
  for (Kind& entry : kinds_)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

const CResourceList::Kind* CResourceList::FindKind(const std::string& kind) const {
  for (const Kind& entry : kinds_)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

void CResourceList::AddKind(const std::string& kind) {
  if (FindKind(kind) == nullptr) kinds_.push_back(Kind{kind, {}});
}

void CResourceList::Add(const std::string& kind, const std::string& name) {
  Kind* entry = FindKind(kind);
  if (entry == nullptr) entry = &kinds_.emplace_back(Kind{kind, {}});
  if (std::find(entry->names.begin(), entry->names.end(), name) == entry->names.end()) entry->names.push_back(name);
}

std::vector<std::string>* CResourceList::GetKind(const std::string& kind) {
  Kind* entry = FindKind(kind);
  return entry != nullptr ? &entry->names : nullptr;
}

const std::vector<std::string>* CResourceList::GetKind(const std::string& kind) const {
  const Kind* entry = FindKind(kind);
  return entry != nullptr ? &entry->names : nullptr;
}

void CResourceList::Remove(const std::string& kind, const std::string& name) {
  // Every copy goes: a list read from a file may hold a name twice, and a name left behind would still
  // be reported missing.
  if (Kind* entry = FindKind(kind)) std::erase(entry->names, name);
}

void CResourceList::Merge(const CResourceList& other) {
  for (const Kind& entry : other.kinds_) {
    // Added before its names so that a kind without names is carried over too; LacksAnyOf counts
    // such kinds.
    AddKind(entry.kind);
    for (const std::string& name : entry.names) Add(entry.kind, name);
  }
}

void CResourceList::RemoveAll(const CResourceList& other) {
  for (const Kind& entry : other.kinds_)
    for (const std::string& name : entry.names) Remove(entry.kind, name);
}

bool CResourceList::LacksAnyOf(const CResourceList& required) const {
  // Entries are counted, not distinct kinds: a required list holding sound twice is lacking
  // against a list holding it once, before a name is compared.
  if (required.kinds_.size() > kinds_.size()) return true;
  for (const Kind& entry : required.kinds_) {
    const Kind* mine = FindKind(entry.kind);
    if (mine == nullptr) return true;
    for (const std::string& name : entry.names)
      if (std::find(mine->names.begin(), mine->names.end(), name) == mine->names.end()) return true;
  }
  return false;
}

std::string CResourceList::Describe(const std::string& separator) const {
  std::string text;
  for (const Kind& entry : kinds_) {
    if (entry.names.empty()) continue;
    // With separator "|", a kind sound holding a.wav gives "|sound resources:|a.wav|" when
    // ReadableText leaves both unchanged; a second kind then starts after a doubled separator.
    text += separator + ReadableText(entry.kind) + " resources:" + separator;
    for (const std::string& name : entry.names) text += ReadableText(name) + separator;
  }
  return text;
}

bool CResourceList::Write(std::ostream& out) const {
  if (kinds_.size() > kMaxCount) return false;
  // Checking every entry up front also keeps the casts below exact: 32768 names would be stored as
  // -32768, a count Read refuses.
  for (const Kind& entry : kinds_) {
    if (entry.names.size() > kMaxCount || !Storable(entry.kind)) return false;
    if (!std::all_of(entry.names.begin(), entry.names.end(), Storable)) return false;
  }
  WriteLeS16(out, static_cast<std::int16_t>(kinds_.size()));
  for (const Kind& entry : kinds_) {
    WriteCString(out, entry.kind);
    WriteLeS16(out, static_cast<std::int16_t>(entry.names.size()));
    for (const std::string& name : entry.names) WriteCString(out, name);
  }
  return static_cast<bool>(out);
}

bool CResourceList::Read(std::istream& in) {
  // Smallest kind: its NUL and a name count; smallest name: its NUL.
  std::int16_t kindCount = 0;
  // With 10 bytes left after the count, at most 3 kinds are accepted, which bounds the allocation
  // below by the size of the input.
  if (!ReadLeCount(in, kindCount, 3)) return false;
  std::vector<Kind> kinds(static_cast<std::size_t>(kindCount));
  for (Kind& entry : kinds) {
    std::int16_t nameCount = 0;
    if (!ReadCString(in, entry.kind) || !ReadLeCount(in, nameCount, 1)) return false;
    entry.names.resize(static_cast<std::size_t>(nameCount));
    for (std::string& name : entry.names)
      if (!ReadCString(in, name)) return false;
  }
  kinds_ = std::move(kinds);
  return true;
}

void InitResourceKinds(CResourceList& list) {
  list.Clear();
  // GetKind then finds each of these six even while empty; the resource catalogue dereferences its
  // result without a null check.
  for (const char* kind : {"sound", "texture", "model", "particle", "obstacle", "landtype"}) list.AddKind(kind);
}
