// Random frames of mouse moves, presses and releases, key taps and typed letters over the menu screens on
// a stack whose bottom is the main menu: buttons push and pop screens, the name field takes text, the
// game list and the options take clicks and drags ("Kerrow" is not pressed: the editor has its own). Starting a game fails at once (the start level is
// missing), after which a fresh stack is built. Invariants: a new game is only ever asked for under a
// name the check accepts and under the name the screen holds; the name buffer keeps its 20 characters;
// the options leave every switch 0 or 1 and the terrain detail 1 to 11 or as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/level_editor.h"
#include "frontend/game_mode_manager.h"
#include "frontend/main_menu_mode.h"
#include "frontend/new_game_mode.h"
#include "frontend/options_mode.h"
#include "frontend/start_level_mode.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/mouse.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeys[] = {KEY_BACK, KEY_DELETE, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_RETURN, KEY_ESCAPE,
                         KEY_SPACE, 'A', 'L', 'E', 'V', 'D', 'I', 'T', 'O', 'R', KEY_PERIOD, KEY_BACKSLASH,
                         KEY_SHIFT, '0', '9', KEY_MINUS};

void Declare(const char* name, int value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareInt(name);
  *JasGlobalStore.Get<int>(name, kJasGlobalInt) = value;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("MORVANE_HEADLESS", "1", 1);
  const fs::path root = fs::temp_directory_path() / ("morvane-fuzz-menus-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* sub : {"saves/Kept", "saves/old.copy", "levels", "vars", "textures"})
    fs::create_directories(root / "Data" / sub);
  fs::current_path(root);
  fuzzworld::SetFolder("curr_directory", root.string() + "\\");
  for (const auto& [name, sub] : {std::pair{"path_save", "saves"}, std::pair{"path_level", "levels"},
                                  std::pair{"path_var", "vars"}, std::pair{"path_texture", "textures"}})
    fuzzworld::SetFolder(name, std::string("Data/") + sub + "/");
  fuzzworld::SetFolder("sp_start_level", "missing");
  CCamera3D::SetScreenSize(800, 600);
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ == end_; }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

void CheckPending(const CGameModeManager& manager, const CGameMode* top) {
  const auto* start = dynamic_cast<const CStartLevelMode*>(manager.PendingMode());
  if (start == nullptr) return;
  if (start->newGame) {
    const auto* screen = dynamic_cast<const CNewGameMode*>(top);
    if (screen == nullptr || start->saveName != screen->TypedName() || !IsPlayableSaveName(start->saveName))
      std::abort();
  } else if (start->saveName.empty() || dynamic_cast<const CSelectGameMode*>(top) == nullptr) {
    std::abort();
  }
}

void CheckSwitches() {
  for (const char* name : COptionsMode::kSwitchNames) {
    const int value = *JasGlobalStore.Get<int>(name, kJasGlobalInt);
    if (value != 0 && value != 1) std::abort();
  }
  const int detail = *JasGlobalStore.Get<int>(COptionsMode::kDetailName, kJasGlobalInt);
  if (detail < 1 || detail > 11) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  msgbox::ClearRecorded();
  for (const char* name : COptionsMode::kSwitchNames) Declare(name, 1);
  Declare(COptionsMode::kDetailName, 4);
  Keyboard().Clear();
  Mouse() = CMouse();
  auto manager = std::make_unique<CGameModeManager>();
  manager->RequestPush(new CMainMenuMode(manager.get()));
  if (!manager->Update(0.02f)) std::abort();

  Reader in(data, size);
  int frames = 0;
  while (!in.Empty() && frames < 400) {
    const std::uint8_t op = in.Byte();
    switch (op % 6) {
      case 0:
        Mouse().OnMove(in.Byte() * 800 / 256, in.Byte() * 600 / 256);
        break;
      case 1: {
        // The level editor is a world of its own with fuzz targets of its own: its button is left alone.
        const auto* menu = dynamic_cast<const CMainMenuMode*>(manager->Top());
        const CGuiButton* editor = menu != nullptr ? &menu->editorButton : nullptr;
        const bool onEditor = editor != nullptr && Mouse().x >= editor->x && Mouse().x <= editor->x + editor->width &&
                              Mouse().y >= editor->y && Mouse().y <= editor->y + editor->height;
        if (!onEditor) Mouse().OnButton(CMouse::kLeft, true);
        break;
      }
      case 2:
        Mouse().OnButton(CMouse::kLeft, false);
        break;
      case 3:
        Keyboard().now[kKeys[in.Byte() % std::size(kKeys)]] = 1;
        break;
      case 4:
        for (int key : kKeys) Keyboard().now[key] = 0;
        break;
      default: {
        ++frames;
        CGameMode* top = manager->Top();
        if (top == nullptr) {
          // "Quit" ended the program: a new run.
          manager = std::make_unique<CGameModeManager>();
          manager->RequestPush(new CMainMenuMode(manager.get()));
          if (!manager->Update(0.02f)) std::abort();
          break;
        }
        const float dt = static_cast<float>(op >> 3) * 0.005f;
        top->Screen().DispatchMouse(Mouse(), 0, 0);
        top->Screen().Update(dt);
        CheckPending(*manager, top);
        if (dynamic_cast<CLevelEditorMode*>(manager->PendingMode()) != nullptr) {
          manager->EndAllModes();
          manager = std::make_unique<CGameModeManager>();
          manager->RequestPush(new CMainMenuMode(manager.get()));
          if (!manager->Update(0.02f)) std::abort();
          break;
        }
        if (auto* screen = dynamic_cast<CNewGameMode*>(top))
          if (screen->name.size() != CNewGameMode::kNameLength || screen->TypedName().size() > 20) std::abort();
        // A game that cannot start fails its Begin: the stack is built anew.
        if (!manager->Update(dt)) {
          manager->EndAllModes();
          manager = std::make_unique<CGameModeManager>();
          manager->RequestPush(new CMainMenuMode(manager.get()));
          if (!manager->Update(0.02f)) std::abort();
        }
        if (dynamic_cast<COptionsMode*>(manager->Top()) == nullptr) CheckSwitches();
        std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
        Mouse().RollOver(dt);
        break;
      }
    }
  }
  manager->EndAllModes();
  return 0;
}
