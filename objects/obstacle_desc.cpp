#include "objects/obstacle_desc.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/input_file.h"
#include "platform/paths.h"

namespace {

std::vector<std::unique_ptr<CObstacleDesc>>& Loaded() {
  static std::vector<std::unique_ptr<CObstacleDesc>> loaded;
  return loaded;
}

std::vector<std::string>& Pending() {
  static std::vector<std::string> pending;
  return pending;
}

}  // namespace

bool CObstacleDesc::Require(std::string name) {
  for (char& c : name) c = AsciiLower(c);
  if (!IsBareFileName(name) || Find(name) != nullptr) return false;
  if (std::find(Pending().begin(), Pending().end(), name) != Pending().end()) return false;
  Pending().push_back(std::move(name));
  return true;
}

void CObstacleDesc::LoadPending() {
  const std::string* folder = JasGlobalStore.GetString("path_obstacle");
  std::vector<std::string> pending;
  pending.swap(Pending());
  for (std::string& name : pending) {
    if (folder == nullptr || Find(name) != nullptr) continue;
    CInputFile file(ResolvePath(*folder + name + ".jas"));
    if (!file) continue;
    auto desc = std::make_unique<CObstacleDesc>();
    desc->name = std::move(name);
    Loaded().push_back(std::move(desc));
  }
}

void CObstacleDesc::DeleteAll() { Loaded().clear(); }

CObstacleDesc* CObstacleDesc::Find(const std::string& name) {
  for (const auto& desc : Loaded())
    if (desc->name == name) return desc.get();
  return nullptr;
}

CObstacleDesc* CObstacleDesc::AtIndex(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return Loaded()[static_cast<std::size_t>(index)].get();
}

int CObstacleDesc::Count() { return static_cast<int>(Loaded().size()); }
