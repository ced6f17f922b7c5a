#include "jas/framework.h"

#include <atomic>
#include <iterator>
#include <memory>

CJasVariable& JasDefineVariable(JasVarMap& map, const std::string& name) {
  return map.try_emplace(name, name).first->second;
}

CJasValue* JasFindValue(JasVarMap& map, const std::string& name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second.Value();
}

void CJasFramework::AddFunction(JasBuiltin handler, std::string name) {
  JasReachEnvironment(&m_variables);
  CJasFunction function;
  function.handler = handler;
  function.flag = 1;
  JasDefineVariable(m_variables, name).Value().SetFunction(function);
}

CJasSharedTable::CJasSharedTable(std::initializer_list<std::pair<JasBuiltin, const char*>> builtins) {
  for (const auto& [handler, name] : builtins) AddFunction(handler, name);
}

void CJasSharedTable::AddFunction(JasBuiltin handler, const std::string& name) {
  CJasFunction function;
  function.handler = handler;
  function.flag = 1;
  JasDefineVariable(m_variables, name).Value().SetFunction(function);
  m_version = NextVersion();
}

std::uint64_t CJasSharedTable::NextVersion() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

const CJasVariable* CJasSharedTable::Find(std::string_view name) const {
  auto it = m_variables.find(name);
  return it == m_variables.end() ? nullptr : &it->second;
}

namespace {

// What names a set of shared tables gave last, by the tables' versions: runs share the same few tables
// again and again and ask them for the same few names. A name has two places, so the names of one text
// (a script declares a hundred or more) seldom push each other out.
struct SharedAnswer {
  std::uint64_t versions[4] = {};
  std::size_t count = 0;
  std::string name;
  const CJasVariable* variable = nullptr;
  bool recent = false;  // the one of its pair asked for last
};
constexpr std::size_t kSharedAnswers = 512;

}  // namespace

const CJasVariable* CJasSharedLayers::Find(std::string_view name) const {
  static_assert(kInline == 4);
  thread_local std::unique_ptr<SharedAnswer[]> answers;
  SharedAnswer* answer = nullptr;
  if (m_count <= kInline && name.size() <= 64) {
    if (!answers) answers = std::make_unique<SharedAnswer[]>(kSharedAnswers);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    for (std::size_t i = 0; i < m_count; ++i) hash = (hash ^ m_inline[i]->Version()) * 0x100000001b3ull;
    SharedAnswer* pair = &answers[(hash ^ (hash >> 31)) & (kSharedAnswers - 2)];
    for (int way = 0; way < 2; ++way) {
      const SharedAnswer& candidate = pair[way];
      bool same = candidate.count == m_count && candidate.name == name;
      for (std::size_t i = 0; same && i < m_count; ++i) same = candidate.versions[i] == m_inline[i]->Version();
      if (same) {
        pair[way].recent = true;
        pair[1 - way].recent = false;
        return candidate.variable;
      }
    }
    answer = pair[0].recent ? &pair[1] : &pair[0];
    pair[0].recent = answer == &pair[0];
    pair[1].recent = answer == &pair[1];
  }
  const CJasVariable* found = nullptr;
  for (std::size_t i = m_count; i-- > 0;) {
    if ((found = Table(i)->Find(name)) != nullptr) break;
  }
  if (answer != nullptr) {
    for (std::size_t i = 0; i < m_count; ++i) answer->versions[i] = m_inline[i]->Version();
    answer->count = m_count;
    answer->name.assign(name);
    answer->variable = found;
  }
  return found;
}

void CJasSharedLayers::FlattenInto(JasVarMap& own) const {
  for (std::size_t i = m_count; i-- > 0;) {
    for (const auto& [name, variable] : Table(i)->Variables()) own.try_emplace(name, variable);
  }
}

void CJasFramework::ShareTable(const CJasSharedTable& table) {
  JasReachEnvironment(&m_variables);
  // The table hides what was defined before it; walk whichever side is shorter.
  const JasVarMap& entries = table.Variables();
  if (m_variables.size() < entries.size()) {
    for (auto it = m_variables.begin(); it != m_variables.end();)
      it = entries.count(it->first) != 0 ? m_variables.erase(it) : std::next(it);
  } else {
    for (const auto& entry : entries) m_variables.erase(entry.first);
  }
  m_shared.Push(&table);
}

JasVarMap& CJasFramework::Flatten() const {
  // Whoever asks may change the variables, also in the middle of a run of them.
  JasReachEnvironment(&m_variables);
  if (!m_shared.Empty()) {
    m_shared.FlattenInto(m_variables);
    m_shared.Clear();
  }
  return m_variables;
}

void CJasFramework::CopyTo(JasVarMap& destination) const { CopyNames(Variables(), destination); }

void CJasFramework::CopyNames(const JasVarMap& source, JasVarMap& destination) {
  // The destination is emptied before the source is read, so the same map for both ends up empty.
  if (&source == &destination) {
    destination.clear();
    return;
  }
  // The source may live inside the destination (a Container variable of it): take the names first.
  std::vector<std::string> names;
  names.reserve(source.size());
  for (const auto& entry : source) names.push_back(entry.first);
  destination.clear();
  for (std::string& name : names) destination.try_emplace(destination.end(), name, name);
}

static bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsValidContainerName(std::string name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsAsciiAlnum(name[i])) continue;
    if (i == 0 && name[i] == '_') continue;
    return false;
  }
  return true;
}
