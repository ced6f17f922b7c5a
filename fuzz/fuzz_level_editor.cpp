// Drives the level editor on the mode stack with random mouse, key and dialog input on a small level:
// moves, presses and releases of the three buttons (on the toolbar, the mode column, dialogs or the level),
// taps of the editor's keys and of the keys dialogs answer and text fields take, with Ctrl and Shift, tool
// changes recorded in the history, and frames of varying length. The history must stay within
// 0 <= cursor <= entries <= 150 after every step, and nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "editor/level_editor.h"
#include "fuzz/fuzz_world_setup.h"
#include "gui/root.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "shell/game_mode_manager.h"

namespace {

constexpr int kKeys[] = {'N', 'O', 'S', 'Z', 'R', 'I', 'T', 'Q', 'E', 'A', 'B', 'G', 'P', 'F', 'M', 'L', 'Y',
                         '0', '1', '2', '5', KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_F1, KEY_F2, KEY_F3,
                         KEY_F4, KEY_F5, KEY_F6, KEY_ESCAPE, KEY_RETURN, KEY_BACK, KEY_PERIOD, KEY_DELETE,
                         KEY_TAB, KEY_SPACE};
constexpr int kMaxSteps = 400;

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzworld::EnterScratchRoot("level_editor");
  fuzzworld::AddCharacterData();
  for (const char* name : {"mouse_x", "mouse_y", "gfx_terrain_detail"}) JasGlobalStore.DeclareInt(name, 0);
  *JasGlobalStore.Get<std::int32_t>("gfx_terrain_detail", kJasGlobalInt) = 1;
  for (const auto& [name, value] : {std::pair{"cam_fov", 40.0f}, {"cam_tilt", 35.0f}, {"cam_play_screen_height", 20.0f}}) {
    JasGlobalStore.DeclareFloat(name, 0);
    *JasGlobalStore.Get<float>(name, kJasGlobalFloat) = value;
  }
  fuzzworld::SetFolder("path_level_editor", "Data/editor/");
  // The folder settings are absolute: a saved game's folder is path_save + its name.
  fuzzworld::SetFolder("curr_directory", "");
  CCamera3D::SetScreenSize(800, 600);
}

void Frame(CGameModeManager& manager, float dt) {
  if (!manager.Update(dt)) return;
  GuiRoot().DispatchMouse(Mouse(), 0, 0);
  GuiRoot().Update(dt);
  std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
  Mouse().RollOver(dt);
}

void CheckHistory(const CLevelEditor& e) {
  const int entries = static_cast<int>(e.snapshots.size());
  if (e.snapshotCursor < 0 || e.snapshotCursor > entries || entries > CLevelEditor::kMaxSnapshots) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUp();
  Keyboard().Clear();
  Mouse() = CMouse();
  msgbox::ClearRecorded();
  auto manager = std::make_unique<CGameModeManager>();
  auto* mode = new CLevelEditorMode(*manager);
  manager->RequestPush(mode);
  Frame(*manager, 0.02f);
  CLevelEditor& editor = mode->editor;
  editor.GetWorld().NewLevel("small", 12, 10);
  editor.GetWorld().AddSpawn(3, 4);

  std::size_t i = 0;
  for (int step = 0; step < kMaxSteps && i + 2 < size && !manager->Empty(); ++step, i += 3) {
    const std::uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    const bool editorOnTop = manager->Top() == mode;
    switch (op % 8) {
      case 0:
        Mouse().OnMove(a * 4 - 100, b * 3 - 50);
        break;
      case 1:
        Mouse().OnButton(static_cast<CMouse::Button>(a % 3), (b & 1) != 0);
        break;
      case 2:
      case 3: {
        const int key = kKeys[a % std::size(kKeys)];
        if (b & 1) Keyboard().now[KEY_CONTROL] = 1;
        if (b & 2) Keyboard().now[KEY_SHIFT] = 1;
        Keyboard().now[key] = 1;
        Frame(*manager, 0.02f);
        if (op % 8 == 2) Keyboard().now[key] = 0;  // a tap; otherwise held until the next frame op
        Keyboard().now[KEY_CONTROL] = Keyboard().now[KEY_SHIFT] = 0;
        break;
      }
      case 4:
        Frame(*manager, static_cast<float>(a) / 1000.0f);
        if (b & 1) Keyboard().Clear();
        break;
      case 5:
        // A click on a toolbar button or a mode button, which ends with the release frame.
        Mouse().OnMove(a % 2 ? 20 : 20 + 40 * (b % 8), a % 2 ? 60 + 40 * (b % 12) : 20);
        Mouse().OnButton(CMouse::kLeft, true);
        Frame(*manager, 0.02f);
        Mouse().OnButton(CMouse::kLeft, false);
        Frame(*manager, 0.02f);
        break;
      case 6:
        // A tool's change: one undo step, then a spawn point added or removed.
        if (editorOnTop && editor.requests == 0) {
          editor.Snapshot();
          if (b & 1)
            editor.GetWorld().AddSpawn(static_cast<float>(a % 12), static_cast<float>(b % 10));
          else
            editor.GetWorld().RemoveSpawn(static_cast<float>(a % 12), static_cast<float>(b % 10));
        }
        break;
      default:
        // Answers of the message boxes a step may raise.
        msgbox::PresetAnswers({(a & 1) ? MsgAnswer::Yes : MsgAnswer::No});
        Frame(*manager, 0.02f);
        break;
    }
    if (!manager->Empty() && manager->Top() == mode) CheckHistory(editor);
  }
  msgbox::PresetAnswers({});
  manager->EndAllModes();
  manager.reset();
  Keyboard().Clear();
  Mouse() = CMouse();
  return 0;
}
