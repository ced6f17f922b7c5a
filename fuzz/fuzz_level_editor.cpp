// Drives the level editor on the mode stack with random mouse, key and dialog input on a small level:
// moves, presses and releases of the three buttons (on the toolbar, the mode column, dialogs or the level),
// taps of the editor's keys, the modes' tool keys and the keys dialogs answer and text fields take, with
// Ctrl, Shift and Alt, tool changes recorded in the history (also in bursts past its 150 entries), and
// frames of varying length. Every mode is reached by F1 to F6 and its column button, every tool by its key
// or its button on the panel row, the palettes by right and left clicks on them and their open grids (21
// land types and 21 obstacle descriptions, so they have two pages), and each mode's tools by drags: one
// button pressed on the level, moved over it in steps and released, with a modifier held throughout.
// The dialogs are reached as a person reaches them: New Level, Open and Level Info by their keys and
// buttons, Ambient and the two property dialogs as the light and obstacle modes open them; their answers
// are clicked on their buttons, rows of the level list picked, and the file choosers (Level Info's, the
// character mode's and the region mode's) answered with files inside and outside their folders, missing
// or broken. The history must stay within 0 <= cursor <= entries <= 150 after every step, a drag may add
// at most one undo step, and nothing may crash or leak.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "editor/editor_dialogs.h"
#include "editor/level_editor.h"
#include "editor/light_properties_dialog.h"
#include "editor/obstacle_properties_dialog.h"
#include "effects/light_object.h"
#include "fuzz/fuzz_world_setup.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "tests/render/dam_writer.h"
#include "world/class_guids.h"
#include "gui/root.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "frontend/game_mode_manager.h"

namespace {

constexpr int kKeys[] = {'N', 'O', 'S', 'Z', 'R', 'I', 'T', 'Q', 'E', 'A', 'B', 'G', 'P', 'F', 'M', 'L', 'Y',
                         '0', '1', '2', '3', '4', '5', KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_F1, KEY_F2, KEY_F3,
                         KEY_F4, KEY_F5, KEY_F6, KEY_ESCAPE, KEY_RETURN, KEY_BACK, KEY_PERIOD, KEY_DELETE,
                         KEY_TAB, KEY_SPACE};
constexpr int kMaxSteps = 400;
constexpr int kOps = 14;

// The files the file choosers are answered with, below the scratch root's Data folder; "" cancels.
constexpr const char* kChosenFiles[] = {"",
                                        "scripts/patrol.gus",
                                        "textures/water_sparkle.tga",
                                        "textures/broken.tga",
                                        "textures/missing.tga",
                                        "levels/small.lvl",
                                        "textures/../levels/other.tga",
                                        "scripts/x",
                                        "characters/grunt.npc",
                                        "characters/player.npc",
                                        "characters/broken.npc",
                                        "characters/missing.npc",
                                        "levels/stray.npc",
                                        "characters/noext",
                                        "regions/gate.drd",
                                        "regions/town/well.drd",
                                        "regions/broken.drd",
                                        "regions/../levels/stray.drd"};
// Modifier bits of the key and drag ops.
constexpr int kModifiers[] = {KEY_CONTROL, KEY_SHIFT, KEY_ALT};

std::string& DataFolder() {
  static std::string data;
  return data;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  DataFolder() = fuzzworld::EnterScratchRoot("level_editor") + "/Data/";
  const std::string& data = DataFolder();
  fuzzworld::AddCharacterData();
  // An obstacle the editor's start loads from disk, a texture that does not read, and a level file cut
  // short for the level list.
  damtest::Model cube = damtest::Cube(0.5f);
  for (const char* animation : {"damage", "hide", "unhide"}) damtest::AddAnimation(cube, animation, {{0, 0.5f}});
  fuzzworld::WriteFile(data + "models/box.dam", damtest::Write(cube));
  fuzzworld::WriteFile(data + "obstacles/post.jas", "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n");
  // Twenty more descriptions and land types, so that both palettes have a second page; every other
  // description turns its obstacles at random.
  for (int n = 1; n <= 20; ++n) {
    const std::string name = "kind" + std::to_string(n);
    fuzzworld::WriteFile(data + "obstacles/" + name + ".jas",
                         "*shape = \"circle\";\n*rad = 0." + std::to_string(n % 9 + 1) + ";\n*vis_res_model = \"box\";\n" +
                             (n % 2 ? "*random_rot = 1;\n" : ""));
    if (n < 20) fuzzworld::WriteFile(data + "land_types/" + name + ".jas", "");
  }
  // NPC files in and out of the character folder, and region files for the region mode's action tool.
  fuzzworld::WriteFile(data + "characters/broken.npc", "#general\n*name = ");
  fuzzworld::WriteFile(data + "characters/noext", "#general\n*name = \"noext\";\n");
  fuzzworld::WriteFile(data + "levels/stray.npc", "#general\n*name = \"stray\";\n");
  std::filesystem::create_directories(data + "regions/town");
  fuzzworld::SetFolder("path_region", data + "regions/");
  fuzzworld::WriteFile(data + "regions/gate.drd", "#char_enter\n\"\";\n#action\nx = 1;\n");
  fuzzworld::WriteFile(data + "regions/town/well.drd", "#char_examine\n#action region();\n");
  fuzzworld::WriteFile(data + "regions/broken.drd", "#foo\n");
  fuzzworld::WriteFile(data + "levels/stray.drd", "#char_examine\n#action region();\n");
  fuzzworld::WriteFile(data + "textures/broken.tga", std::string("\0\0\2\0", 4));
  fuzzworld::WriteFile(data + "levels/cut.lvl", "LVL");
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

// The editor of the input being run while it is on top of the stack.
CLevelEditorMode*& EditorOnTop() {
  static CLevelEditorMode* mode = nullptr;
  return mode;
}

void Frame(CGameModeManager& manager, float dt) {
  if (!manager.Update(dt)) return;
  // Without a window nothing draws the world, which sets its view up from the editor's camera: it is set
  // up here, so that the mouse meets the ground where a person would see it.
  if (CLevelEditorMode* mode = EditorOnTop(); mode != nullptr && !manager.Empty() && manager.Top() == mode) {
    mode->editor.AimCamera();
    mode->editor.GetWorld().GetCamera().SetupView();
  }
  GuiRoot().DispatchMouse(Mouse(), 0, 0);
  GuiRoot().Update(dt);
  std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
  Mouse().RollOver(dt);
}

// A left click at the screen point, as a person gives it: move, press, release, a frame each.
void ClickAt(CGameModeManager& manager, float x, float y, CMouse::Button button = CMouse::kLeft) {
  Mouse().OnMove(static_cast<int>(x), static_cast<int>(y));
  Frame(manager, 0.02f);
  Mouse().OnButton(button, true);
  Frame(manager, 0.02f);
  Mouse().OnButton(button, false);
  Frame(manager, 0.02f);
}

void ClickOn(CGameModeManager& manager, const CGuiElement& element) {
  ClickAt(manager, element.ToScreenX(element.width / 2), element.ToScreenY(element.height / 2));
}

// Opens a dialog as its raiser does, while nothing is pending: the light mode's sun button, the obstacle
// mode's properties tool on an obstacle it places, or the light mode's properties on a light it makes
// (with the snapshot the light mode takes first).
void RaiseDialog(CLevelEditor& editor, std::uint8_t which, std::uint8_t where) {
  if (editor.requests != 0) return;
  CActionWorld& world = editor.GetWorld();
  const float x = static_cast<float>(where % 12), y = static_cast<float>(where / 12 % 10);
  switch (which % 3) {
    case 0:
      editor.requests |= CLevelEditor::kRequestAmbientLight;
      break;
    case 1: {
      const CObstacleDesc* post = CObstacleDesc::Find("post");
      if (post == nullptr) std::abort();
      CObstacle* obstacle = world.MakeObstacle(x, y, post->index);
      if (obstacle == nullptr) return;
      editor.Snapshot();
      editor.OpenPropertyDialog(obstacle);
      break;
    }
    default: {
      editor.Snapshot();
      auto* light = dynamic_cast<CLightObject*>(world.CreateObject(kLightObjectClassGuid));
      if (light == nullptr) std::abort();
      light->PlaceAt(x, y, static_cast<float>(which % 200), CColorRGBA(1, 1, 1, 1));
      editor.OpenPropertyDialog(light);
      break;
    }
  }
}

// Clicks a button of the front-most open dialog: one of its answers, a row of the level list and then
// Open or Cancel, or a file chooser of Level Info.
void AnswerDialog(CGameModeManager& manager, CLevelEditor& editor, std::uint8_t pick) {
  CDialogWindow* dialogs[] = {editor.savePrompt,     editor.newLevelDialog, editor.levelInfoDialog,
                              editor.obstacleDialog, editor.ambientDialog,  editor.lightDialog};
  if (CLevelOpenPanel* panel = editor.openPanel) {
    const int rows = panel->list.GetRowCount();
    if (rows > 0 && (pick & 1)) {
      const float header = panel->list.showColumnHeaders ? panel->list.columnHeaderHeight : 0;
      ClickAt(manager, panel->list.ToScreenX(panel->list.width / 3),
              panel->list.ToScreenY(header + (static_cast<float>(pick / 2 % rows) + 0.5f) * CFileListPanel::kRowHeight));
      if (editor.openPanel != panel) return;
    }
    ClickOn(manager, (pick & 2) ? panel->cancelButton : panel->openButton);
    return;
  }
  for (CDialogWindow* dialog : dialogs) {
    if (dialog == nullptr) continue;
    if (dialog == editor.levelInfoDialog && (pick & 1)) {
      ClickOn(manager, (pick & 2) ? editor.levelInfoDialog->waterButton : editor.levelInfoDialog->scriptButton);
      return;
    }
    if (dialog->GetButtonCount() > 0) ClickOn(manager, *dialog->GetButton(pick / 2 % dialog->GetButtonCount()));
    return;
  }
}

void ChooseFile(std::uint8_t pick) {
  const char* file = kChosenFiles[pick % std::size(kChosenFiles)];
  if (*file == '\0')
    unsetenv("MORVANE_OPEN_FILE");
  else
    setenv("MORVANE_OPEN_FILE", (DataFolder() + file).c_str(), 1);
}

void CheckHistory(const CLevelEditor& e) {
  const int entries = static_cast<int>(e.snapshots.size());
  if (e.snapshotCursor < 0 || e.snapshotCursor > entries || entries > CLevelEditor::kMaxSnapshots) std::abort();
}

void HoldModifiers(std::uint8_t bits, bool down) {
  for (std::size_t m = 0; m < std::size(kModifiers); ++m)
    if (bits & (1u << m)) Keyboard().now[kModifiers[m]] = down ? 1 : 0;
}

// The screen point over a ground point, by the camera's local map around the screen's centre: near enough
// to steer drags over the level, wherever the camera has been scrolled or zoomed to.
struct ScreenMap {
  explicit ScreenMap(const CLevelEditor& editor) {
    const CVector3D o = editor.GroundPoint(400, 300), u = editor.GroundPoint(500, 300), v = editor.GroundPoint(400, 400);
    ox = o.x, oy = o.y;
    a = (u.x - o.x) / 100, b = (v.x - o.x) / 100, c = (u.y - o.y) / 100, d = (v.y - o.y) / 100;
  }
  bool Map(float gx, float gy, int& sx, int& sy) const {
    const float det = a * d - b * c;
    if (!(std::fabs(det) > 1e-9f)) return false;
    const float px = 400 + (d * (gx - ox) - b * (gy - oy)) / det, py = 300 + (a * (gy - oy) - c * (gx - ox)) / det;
    if (!(px > -50 && px < 850 && py > -50 && py < 650)) return false;
    sx = static_cast<int>(px), sy = static_cast<int>(py);
    return true;
  }
  float ox, oy, a, b, c, d;
};

// A drag as a person makes it: the modifiers held, one button pressed over a ground point, moved over the
// level in steps of a frame each, released, and a frame for what the modes do after a release; nothing
// else happens in between. A tool records at most one undo step for it. A release over a control is that
// control's click as well (the toolkit clicks a button a held drag comes to rest on), and a command such as
// Undo or the dialogs' OK records a step of its own. The oldest steps are dropped first, as a full history
// drops them, so that a second step would show in the cursor.
void Drag(CGameModeManager& manager, CLevelEditorMode& mode, std::uint8_t how, std::uint8_t start,
          const std::uint8_t* steps, int count) {
  CLevelEditor& editor = mode.editor;
  // A button still held from before is let go first, and its release has its frames: a press and release
  // within one frame show as a press in it and as the release in the next.
  bool held = false;
  for (auto button : {CMouse::kLeft, CMouse::kRight, CMouse::kMiddle})
    if (Mouse().IsDown(button)) Mouse().OnButton(button, false), held = true;
  if (held) {
    Frame(manager, 0.02f);
    Frame(manager, 0.02f);
  }
  if (manager.Empty() || manager.Top() != &mode) return;
  const std::uint8_t modifiers = how / 3 % 8;
  HoldModifiers(modifiers, true);
  const ScreenMap map(editor);
  float gx = static_cast<float>(start % 16) - 1.5f, gy = static_cast<float>(start / 16) - 2.5f;
  int sx = 0, sy = 0;
  if (!map.Map(gx, gy, sx, sy)) sx = 100 + start * 2, sy = 100 + start;
  Mouse().OnMove(sx, sy);
  Frame(manager, 0.02f);
  if (editor.snapshotCursor > CLevelEditor::kMaxSnapshots - 4) {
    const int drop = editor.snapshotCursor - (CLevelEditor::kMaxSnapshots - 4);
    editor.snapshots.erase(editor.snapshots.begin(), editor.snapshots.begin() + drop);
    editor.snapshotCursor -= drop;
  }
  const int before = editor.snapshotCursor;
  const auto button = static_cast<CMouse::Button>(how % 3);
  Mouse().OnButton(button, true);
  Frame(manager, 0.02f);
  for (int n = 0; n < count && !manager.Empty(); ++n) {
    gx += static_cast<float>(steps[n] % 16) / 4 - 2, gy += static_cast<float>(steps[n] / 16) / 4 - 2;
    if (map.Map(gx, gy, sx, sy)) Mouse().OnMove(sx, sy);
    Frame(manager, 0.02f);
  }
  Mouse().OnButton(button, false);
  Frame(manager, 0.02f);
  const bool onControl = editor.childTookMouse;
  Frame(manager, 0.02f);
  if (!manager.Empty() && manager.Top() == &mode && editor.snapshotCursor - before > (onControl ? 2 : 1))
    std::abort();
  HoldModifiers(modifiers, false);
}

// A click of the left or right button somewhere on the modes' panel row or the open palette grids below it.
void PanelClick(CGameModeManager& manager, bool right, std::uint8_t x, std::uint8_t y) {
  ClickAt(manager, static_cast<float>(std::min(340 + x * 2, 799)), static_cast<float>(y * 2),
          right ? CMouse::kRight : CMouse::kLeft);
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
  EditorOnTop() = mode;
  editor.GetWorld().NewLevel("small", 12, 10);
  editor.GetWorld().AddSpawn(3, 4);

  std::size_t i = 0;
  for (int step = 0; step < kMaxSteps && i + 2 < size && !manager->Empty(); ++step, i += 3) {
    const std::uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    const bool editorOnTop = manager->Top() == mode;
    switch (op % kOps) {
      case 0:
        Mouse().OnMove(a * 4 - 100, b * 3 - 50);
        break;
      case 1:
        Mouse().OnButton(static_cast<CMouse::Button>(a % 3), (b & 1) != 0);
        break;
      case 2:
      case 3: {
        const int key = kKeys[a % std::size(kKeys)];
        HoldModifiers(b, true);
        Keyboard().now[key] = 1;
        Frame(*manager, 0.02f);
        if (op % kOps == 2) Keyboard().now[key] = 0;  // a tap; otherwise held until the next frame op
        HoldModifiers(b, false);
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
      case 7:
        // Answers of the message boxes a step may raise.
        msgbox::PresetAnswers({(a & 1) ? MsgAnswer::Yes : MsgAnswer::No});
        Frame(*manager, 0.02f);
        break;
      case 8:
        if (editorOnTop) RaiseDialog(editor, a, b);
        Frame(*manager, 0.02f);
        break;
      case 9:
        if (editorOnTop) AnswerDialog(*manager, editor, a);
        break;
      case 10:
        ChooseFile(a);
        break;
      case 11:
        if (editorOnTop) {
          const int count = std::min<int>(op / kOps % 12, static_cast<int>(size - i - 3));
          Drag(*manager, *mode, a, b, data + i + 3, count);
          i += static_cast<std::size_t>(count);
        }
        break;
      case 12:
        PanelClick(*manager, op / kOps % 2 != 0, a, b);
        break;
      default:
        // A run of tool changes, enough to fill the history.
        if (editorOnTop && editor.requests == 0)
          for (int n = 0; n <= a % 80; ++n) {
            editor.Snapshot();
            editor.GetWorld().AddSpawn(static_cast<float>(n % 12), static_cast<float>(b % 10));
            CheckHistory(editor);
          }
        break;
    }
    // The editor lives while the stack does: under a test play too.
    if (!manager->Empty()) CheckHistory(editor);
  }
  msgbox::PresetAnswers({});
  unsetenv("MORVANE_OPEN_FILE");
  EditorOnTop() = nullptr;
  manager->EndAllModes();
  manager.reset();
  Keyboard().Clear();
  Mouse() = CMouse();
  return 0;
}
