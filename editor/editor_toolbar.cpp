#include <algorithm>
#include <array>
#include <cmath>

#include "editor/level_editor.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "world/action_world.h"

namespace {

constexpr float kZoomMax = 2.0f;
constexpr float kZoomMin = 0.07f;
// World units a second that an arrow key scrolls.
constexpr float kScrollSpeed = 8.0f;

// The chords of Ctrl and the key this frame: each counts, however quickly both keys were let go.
int CtrlPresses(int key) { return Keyboard().PressesWith(KEY_CONTROL, key); }
bool CtrlPressed(int key) { return CtrlPresses(key) > 0; }

}  // namespace

void CLevelEditor::BuildToolbar() {
  if (Contains(&newButton)) return;
  struct Entry {
    CImageButton* button;
    const char* icon;
    float x, y;
  };
  const float b = kButtonSize;
  // ORDER TOOLBAR: new, open, save, undo, redo, zoom in, zoom out, info, ortho, test, testserv, testcli, quit.
  const Entry entries[] = {
      {&newButton, "new.tga", 0, 0},
      {&openButton, "open.tga", b, 0},
      {&saveButton, "save.tga", 2 * b, 0},
      {&undoButton, "undo.tga", 3 * b, 0},
      {&redoButton, "redo.tga", 4 * b, 0},
      {&zoomInButton, "zoomin.tga", 5 * b, 0},
      {&zoomOutButton, "zoomout.tga", 6 * b, 0},
      {&infoButton, "info.tga", 7 * b, 0},
      {&orthoToggle, "ortho.tga", 0, 8 * b},
      {&testButton, "test.tga", 0, 9.5f * b},
      {&testServToggle, "testserv.tga", 0, 10.5f * b},
      {&testCliToggle, "testcli.tga", 0, 11.5f * b},
      {&quitButton, "quit.tga", 0, 0},
  };
  for (const Entry& e : entries) {
    e.button->SetPosition(e.x, e.y);
    SetEditorIcon(*e.button, e.icon);
    AddChild(e.button);
  }
  quitButton.SetPosition(static_cast<float>(CCamera3D::GetScreenWidth()) - quitButton.width,
                         static_cast<float>(CCamera3D::GetScreenHeight()) - quitButton.height);
}

std::array<CEditorCommandButton*, 13> CLevelEditor::Toolbar() {
  return {&newButton,   &openButton, &saveButton, &undoButton,     &redoButton,    &zoomInButton, &zoomOutButton,
          &infoButton, &orthoToggle, &testButton, &testServToggle, &testCliToggle, &quitButton};
}

void CLevelEditor::RemoveToolbar() {
  if (!Contains(&newButton)) return;
  for (CEditorCommandButton* button : Toolbar()) RemoveChild(button);
}

void CLevelEditor::HandleToolbar(float) {
  // Also the mode still entered when the column picked another while a dialog was open: an outline it is
  // drawing or a light it holds belongs to the level an undo or a new level replaces.
  auto cancel = [this] { CancelActiveMode(); };
  auto askToSaveFirst = [this] {
    if (!saved) requests = kRequestSavePrompt;
  };
  if (newButton.clicked || CtrlPressed('N')) {
    cancel();
    askToSaveFirst();
    requests |= kRequestNewLevel;
    newButton.clicked = false;
  }
  if (openButton.clicked || CtrlPressed('O')) {
    cancel();
    askToSaveFirst();
    requests |= kRequestOpen;
    openButton.clicked = false;
  }
  if (saveButton.clicked || CtrlPressed('S')) {
    cancel();
    Save();
    saveButton.clicked = false;
  }
  // Ctrl+Z struck twice within one frame takes two steps back.
  if (const int undos = CtrlPresses('Z') + (undoButton.clicked ? 1 : 0); undos > 0) {
    cancel();
    for (int i = 0; i < undos; ++i) Undo();
    undoButton.clicked = false;
  }
  if (const int redos = CtrlPresses('R') + (redoButton.clicked ? 1 : 0); redos > 0) {
    cancel();
    for (int i = 0; i < redos; ++i) Redo();
    redoButton.clicked = false;
  }
  if (zoomInButton.clicked) {
    zoom = std::min(zoom * 1.1f, kZoomMax);
    zoomInButton.clicked = false;
  }
  if (zoomOutButton.clicked) {
    zoom = std::max(zoom * 0.91f, kZoomMin);
    zoomOutButton.clicked = false;
  }
  // Ctrl+I also switches the frame-timing overlay, which the frame loop reads on its own.
  if (infoButton.clicked || CtrlPressed('I')) {
    cancel();
    if (requests == 0) requests |= kRequestLevelInfo;
    infoButton.clicked = false;
  }
  SetOrthoView(orthoToggle.on);
  if (testButton.clicked || CtrlPressed('T')) {
    StartTestPlay();
    testButton.clicked = false;
  }
  if (quitButton.clicked) {
    cancel();
    askToSaveFirst();
    quitRequested = true;
    quitButton.clicked = false;
  }
  quitButton.SetPosition(static_cast<float>(CCamera3D::GetScreenWidth()) - quitButton.width,
                         static_cast<float>(CCamera3D::GetScreenHeight()) - quitButton.height);
}

bool CLevelEditor::Save() {
  CActionWorld& world = GetWorld();
  // The file keeps its characters active; in the editor they stand still.
  world.SetCharactersActive(true);
  const bool ok = world.SaveLevel("");
  world.SetCharactersActive(false);
  // A failed save leaves the level unsaved, so leaving still asks.
  saved = ok;
  return ok;
}

void CLevelEditor::UpdateCamera(float dt) {
  const CKeyboard& keys = Keyboard();
  if (keys.IsDown(KEY_LEFT)) cameraTarget[0] -= kScrollSpeed * dt;
  if (keys.IsDown(KEY_RIGHT)) cameraTarget[0] += kScrollSpeed * dt;
  if (keys.IsDown(KEY_UP)) cameraTarget[1] -= kScrollSpeed * dt;
  if (keys.IsDown(KEY_DOWN)) cameraTarget[1] += kScrollSpeed * dt;

  const CMouse& mouse = Mouse();
  if (mouse.IsDown(CMouse::kMiddle)) {
    const CVector3D p = GroundPoint(mouse.lastX, mouse.lastY);
    const CVector3D q = GroundPoint(mouse.x, mouse.y);
    cameraTarget[0] += p.x - q.x;
    cameraTarget[1] += p.y - q.y;
  }

  CTerrainMaps& terrain = GetWorld().GetTerrain();
  scrollLimitX = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth();
  scrollLimitY = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight();
  cameraTarget[0] = std::clamp(cameraTarget[0], 0.0f, std::max(scrollLimitX, 0.0f));
  cameraTarget[1] = std::clamp(cameraTarget[1], 0.0f, std::max(scrollLimitY, 0.0f));
  cameraTarget[2] = ViewGroundLevel();

  if (keys.IsDown('Q')) zoom *= 1.0f - 0.8f * dt;
  if (keys.IsDown('E')) zoom *= 1.0f + 1.25f * dt;
  zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  if (keys.PressesWith(KEY_SHIFT, 'E') > 0) zoom = kZoomMax;
  if (keys.PressesWith(KEY_SHIFT, 'Q') > 0) zoom = kZoomMin;
}

float CLevelEditor::ViewGroundLevel() const {
  // The median, not the height at the target alone nor a mean: a pit dug or a mound raised under the
  // target, or a narrow one scrolled over, leaves the view where it is, so the ground being shaped does not
  // drag the view (and the brush's ground point with it) up or down; a view brought over ground of another
  // height takes that height once it lies under more than half of the view. Each sample is blended from its
  // vertices, so the height changes smoothly as the view scrolls.
  const CTerrainMaps& terrain = GetWorld().GetTerrain();
  const CCameraController& camera = GetWorld().GetCamera();
  constexpr int kSamples = 17;
  const float side = std::isfinite(camera.viewHeight) ? std::max(camera.viewHeight, 0.0f) : 0.0f;
  // The last vertices: beyond them the grid blends toward the nothing outside it.
  const float lastX = std::max(static_cast<float>(terrain.GetCols() - 1) * terrain.GetCellWidth(), 0.0f);
  const float lastY = std::max(static_cast<float>(terrain.GetRows() - 1) * terrain.GetCellHeight(), 0.0f);
  std::array<float, kSamples * kSamples> heights;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      const float across = (static_cast<float>(i) / (kSamples - 1) - 0.5f) * side;
      const float along = (static_cast<float>(j) / (kSamples - 1) - 0.5f) * side;
      const float x = std::clamp(cameraTarget[0] + across, 0.0f, lastX);
      const float y = std::clamp(cameraTarget[1] + along, 0.0f, lastY);
      heights[static_cast<std::size_t>(i * kSamples + j)] = terrain.GetGroundHeight(x, y);
    }
  }
  auto middle = heights.begin() + heights.size() / 2;
  std::nth_element(heights.begin(), middle, heights.end());
  return *middle;
}

void CLevelEditor::SetOrthoView(bool on) {
  // Looked up only when the view changes, so a missing setting is reported once and then skipped.
  if (on ? savedFov >= 0 : savedFov < 0) return;
  float* fov = JasGlobalStore.Get<float>("cam_fov", kJasGlobalFloat);
  float* tilt = JasGlobalStore.Get<float>("cam_tilt", kJasGlobalFloat);
  if (fov == nullptr || tilt == nullptr) return;
  if (on) {
    savedFov = *fov;
    savedTilt = *tilt;
    // A nearly parallel view straight down.
    *fov = 3.0f;
    *tilt = 0.0f;
  } else {
    *fov = savedFov;
    *tilt = savedTilt;
    savedFov = savedTilt = -1.0f;
  }
}

void CLevelEditor::StartTestPlay() {
  CActionWorld& world = GetWorld();
  if (world.GetSpawns().empty()) {
    ShowMessageBox("Testing Error", "No Valid Spawns", MsgButtons::Ok, MsgIcon::Error);
    return;
  }
  // Also the mode still entered when the column picked another: an outline it is drawing would be
  // recorded half-drawn and come back with the level when the test ends.
  CancelActiveMode();
  SetOrthoView(false);
  // The level as it stands, characters still, comes back through Undo when the test ends.
  Snapshot();
  world.SetCharactersActive(true);
  testPlayState = 2;
}
