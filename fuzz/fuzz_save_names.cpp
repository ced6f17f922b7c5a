// A typed name on the new-game screen against the decision Play makes with it, in a scratch game root with
// saved games. Invariants: a name that starts a game names exactly one folder directly below path_save,
// inside the root by the confinement rule, never path_save itself nor the editor's "Level Editor" save in
// any letter case; the screen pushes a new game exactly for the names the check accepts; a refused name
// changes nothing on disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/game_mode_manager.h"
#include "frontend/new_game_mode.h"
#include "frontend/start_level_mode.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/confinement.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("MORVANE_HEADLESS", "1", 1);
  g_root = fs::temp_directory_path() / ("morvane-fuzz-save-names-" + std::to_string(::getpid()));
  fs::remove_all(g_root);
  fs::create_directories(g_root / "Data" / "saves" / "Kept");
  std::ofstream(g_root / "Data" / "saves" / "Kept" / "lump.sav") << "kept";
  fs::current_path(g_root);
  fuzzworld::SetFolder("curr_directory", g_root.string() + "\\");
  fuzzworld::SetFolder("path_save", "Data/saves/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  msgbox::ClearRecorded();
  // The text field holds at most 20 characters.
  const std::string name(reinterpret_cast<const char*>(data), size < 20 ? size : 20);
  const bool plays = IsPlayableSaveName(name);
  if (plays) {
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) std::abort();
    if (AsciiLower(name) == "level editor") std::abort();
    std::string resolved;
    if (!ResolveConfinedPath(g_root.string() + "/Data/saves/" + name + "/", resolved)) std::abort();
    fs::path folder = fs::path(resolved);
    if (!folder.has_filename()) folder = folder.parent_path();
    if (folder.parent_path() != g_root / "Data" / "saves") std::abort();
  }

  CGameModeManager manager;
  auto* screen = new CNewGameMode(&manager);
  manager.RequestPush(screen);
  if (!manager.Update(0.02f)) std::abort();
  screen->nameField.SetText(name.c_str());
  screen->nameField.CopyOut();
  // The field cuts at a NUL byte: the check must agree with what the screen hands on.
  const std::string typed = screen->TypedName();
  screen->playButton.OnClick();
  auto* start = dynamic_cast<CStartLevelMode*>(manager.PendingMode());
  if ((start != nullptr) != IsPlayableSaveName(typed)) std::abort();
  if (start != nullptr && (start->saveName != typed || !start->newGame)) std::abort();
  manager.RequestPop();
  manager.EndAllModes();
  if (!fs::is_regular_file(g_root / "Data" / "saves" / "Kept" / "lump.sav")) std::abort();
  return 0;
}
