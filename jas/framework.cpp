#include "jas/framework.h"

CJasVariable& JasDefineVariable(JasVarMap& map, const std::string& name) {
  return map.try_emplace(name, name).first->second;
}

CJasValue* JasFindValue(JasVarMap& map, const std::string& name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second.Value();
}

void CJasFramework::AddFunction(JasBuiltin handler, std::string name) {
  CJasFunction function;
  function.handler = handler;
  function.flag = 1;
  JasDefineVariable(m_variables, name).Value().SetFunction(function);
}

void CJasFramework::CopyTo(JasVarMap& destination) const { CopyNames(m_variables, destination); }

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
