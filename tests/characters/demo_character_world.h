#pragma once
// A world of its own in the source tree, under the demo's settings and factions, in which the demo's
// characters are made from the game's own data.
#include <filesystem>
#include <memory>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "world/action_world.h"
#include "world/factions.h"

class DemoCharacterWorld {
 public:
  // The world, or null when the demo's settings or factions do not load.
  CActionWorld* Enter() {
    msgbox::ClearRecorded();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    PendingGlobalVarsReady = true;
    if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) return nullptr;
    if (!LoadFactions(*JasGlobalStore.GetString("path_factions") + "default.fac")) return nullptr;
    world_ = std::make_unique<CActionWorld>(nullptr);
    return world_.get();
  }
  // Drops the world, its models and factions, and goes back to the folder it was entered from.
  void Leave() {
    world_.reset();
    CModelDesc::ResetRegistry();
    ClearFactions();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    previous_.clear();
  }

 private:
  std::filesystem::path previous_;
  std::unique_ptr<CActionWorld> world_;
};
