// What a level needs on disk, gathered before it is saved so that a reader can refuse a level whose files
// are missing instead of failing half-way through it.
#include <algorithm>
#include <deque>
#include <set>

#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/file_handler.h"
#include "platform/texture.h"
#include "terrain/land_type.h"
#include "world/action_world.h"

namespace {

// Works through the names of one kind: each is expanded once, and what expanding adds under the same kind
// is worked through in turn, so a chain that leads back to an earlier name ends.
template <class Expand>
bool ExpandKind(CResourceList& list, const char* kind, Expand expand) {
  std::deque<std::string> pending;
  if (const auto* names = list.GetKind(kind)) pending.assign(names->begin(), names->end());
  std::set<std::string> seen(pending.begin(), pending.end());
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.pop_front();
    CResourceList needs;
    if (!expand(name, needs)) return false;
    list.Merge(needs);
    if (const auto* more = needs.GetKind(kind))
      for (const std::string& next : *more)
        if (seen.insert(next).second) pending.push_back(next);
  }
  return true;
}

}  // namespace

bool CActionWorld::GetRequiredResources(CResourceList& list) {
  for (const CTexture* texture :
       {terrain_.GetSkyTexture(), terrain_.GetWaterRippleTexture(), terrain_.GetWaterSparkleTexture()}) {
    // A level is saved with all three; one that is missing is not looked at through a null texture.
    if (texture == nullptr) return false;
    list.Add("texture", CFileHandler::GetFileName(texture->GetName()));
  }

  if (!terrain_.HasGrid()) return false;
  // Each index once, in the order the grid first names it; a vertex with no land type (or one no longer
  // listed) adds nothing.
  std::vector<bool> listed(static_cast<std::size_t>(std::max(CLandType::Count(), 0)), false);
  for (std::uint16_t index : terrain_.GetLandTypeGrid()) {
    if (index >= listed.size() || listed[index]) continue;
    listed[index] = true;
    if (const CLandType* landType = CLandType::AtIndex(index)) list.Add("landtype", landType->name);
  }

  for (int i = 0; i < GetObstacleCount(); ++i) {
    const CObstacleDesc* desc = GetObstacle(i)->GetDesc();
    if (desc == nullptr) return false;
    list.Add("obstacle", desc->GetName());
  }

  for (int i = 0; i < GetLevelObjectCount(); ++i) list.Merge(GetLevelObject(i)->GetRequiredResources());

  return ExpandRequiredResources(list);
}

bool CActionWorld::ExpandRequiredResources(CResourceList& list) {
  const bool obstacles = ExpandKind(list, "obstacle", [](const std::string& name, CResourceList& needs) {
    const CObstacleDesc* desc = CObstacleDesc::Find(name);
    if (desc == nullptr) return false;
    desc->CollectResources(needs);
    return true;
  });
  if (!obstacles) return false;
  return ExpandKind(list, "landtype", [](const std::string& name, CResourceList& needs) {
    const CLandType* landType = CLandType::Find(name);
    if (landType == nullptr) return false;
    landType->AddResources(needs);
    return true;
  });
}
