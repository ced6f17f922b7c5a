// The program-wide list of loaded land types and the queue of names waiting to be loaded.
#include <algorithm>
#include <memory>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

// Built at the first call, so it is ready whenever it is first used. Entries are only appended or
// cleared together, which keeps each one's position equal to its index.
std::vector<std::unique_ptr<CLandType>>& Listed() {
  static std::vector<std::unique_ptr<CLandType>> list;
  return list;
}

std::vector<std::string>& Queue() {
  static std::vector<std::string> queue;
  return queue;
}

}  // namespace

bool CLandType::Request(std::string name) {
  // Lower-cased before the duplicate checks, so "Grass" after "grass" is refused.
  name = AsciiLower(std::move(name));
  if (!IsBareFileName(name)) return false;
  if (std::find(Queue().begin(), Queue().end(), name) != Queue().end()) return false;
  if (Find(name) != nullptr) return false;
  Queue().push_back(std::move(name));
  return true;
}

void CLandType::LoadRequested(CAudioSystem* audio) {
  while (!Queue().empty()) {
    const std::string name = std::move(Queue().back());
    Queue().pop_back();
    auto type = std::make_unique<CLandType>();
    // The result is not needed: Load stores the name before it can fail, so a failed type is still
    // found by name and a later request for it is refused.
    type->Load(name, audio);
    type->index = static_cast<std::int32_t>(Listed().size());
    Listed().push_back(std::move(type));
  }
}

// Pointers got from Find and AtIndex dangle after this, and indices start again at 0.
void CLandType::ClearAll() { Listed().clear(); }

CLandType* CLandType::Find(const std::string& name) {
  for (const auto& type : Listed())
    if (type->name == name) return type.get();
  return nullptr;
}

CLandType* CLandType::AtIndex(int index) {
  if (index < 0 || index == kNoLandType || static_cast<std::size_t>(index) >= Listed().size()) return nullptr;
  return Listed()[static_cast<std::size_t>(index)].get();
}

int CLandType::Count() { return static_cast<int>(Listed().size()); }

const std::vector<std::string>& CLandType::Requested() { return Queue(); }
