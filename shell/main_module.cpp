/*
 * Sets up, steps and tears down the game on top of the platform layer. The JAS store ties the
 * steps together: MainDoOnce fills it from the settings script, then takes the faction path and
 * collision tuning from it, while MainUpdate reads gravity from it again at each step.
 * MainShutDown undoes the set-up of the dialog, modes and skills.
 */
#include "shell/main_module.h"

#include "collision/overlap_penalty.h"
#include "frontend/game_mode_manager.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "runtime/action_scripts.h"
#include "shell/open_file_host.h"
#include "skills/skill_desc.h"
#include "terrain/physics_gravity.h"
#include "world/factions.h"
#include "world/served_settings.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

const char* const kProfileTimes[] = {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"};

std::string WorkingFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  return folder;
}

}  // namespace

bool MainDoOnce() {
  CJasGlobals& store = JasGlobalStore;
  store.DeclareString("curr_directory", 0);
  if (std::string* dir = store.GetString("curr_directory")) {
    *dir = WorkingFolder() + "/";
    // Saves, levels and settings are written only inside the folder the game runs in.
    SetFileRoot(*dir);
  }

  // A relative path: the working folder must already be the game's root.
  const std::string settings = "Data/global_vars/vell_globals.jas";
  store.LoadScript(settings);
  ServeSettings(store, settings);

  store.DeclareInt("mouse_x", 0);
  store.DeclareInt("mouse_y", 0);
  for (const char* name : kProfileTimes) store.DeclareFloat(name, 0);

  // The file name is appended as it stands, so the global must end with its own slash; without the
  // global no factions are loaded.
  if (const std::string* factions = store.Get<std::string>("path_factions", 13)) {
    LoadFactions(*factions + "default.fac");
  }

  OverlapPenalty = static_cast<float>(store.GetNumber("coldet_overlap_penalty"));
  MaxOverlapPenalty = static_cast<float>(store.GetNumber("coldet_max_overlap_penalty"));

  GameModeManager().Init();
  CSkillDesc::LoadAll();
  InstallGameOpenFileDialog();
  return true;
}

bool MainWindowStartUp() {
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  return true;
}

bool MainUpdate(float dt) {
  dt = std::min(dt, mainmodule::kMaxStepTime);
  // Read before the modes update, so a changed value acts in the same step; when the global is
  // missing, the last gravity stays.
  if (const float* gravity = JasGlobalStore.Get<float>("env_gravity", 10)) PhysicsGravity = *gravity;
  if (!GameModeManager().Update(dt)) return false;
  if (Keyboard().IsPressed(KEY_F12)) {
    ShowMessageBox("Action Dump", ActionScripts::GetDumpText(), MsgButtons::Ok, MsgIcon::None);
  }
  // Gives up the processor for at least a millisecond per update, so the loop does not spin flat
  // out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

bool MainShutDown() {
  RemoveGameOpenFileDialog();
  // The modes go first, while the skill descriptions and script runtime are still in place.
  GameModeManager().Shutdown();
  CSkillDesc::UnloadAll();
  ActionScripts::Reset();
  return true;
}
