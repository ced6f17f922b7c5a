#pragma once
// The level editor: a game mode with a game session of its own, whose world is the level being edited,
// and the full-screen GUI container that edits it.
//
// Each frame the editor draws the world from its own camera, then the active edit mode's overlay, then
// its controls; its update writes the ground point under the mouse into mouse_x and mouse_y, runs the
// world, serves pending requests and, only while none is pending, moves the camera, carries out toolbar
// commands and updates the active edit mode. The mouse goes to a control of the editor when one takes it,
// otherwise to the active edit mode (also while a dialog is open).
//
// A command that needs an answer sets a bit of the request word; each frame the bit's handler opens,
// polls and finally applies or discards its dialog (level_editor_requests.cpp). The handlers run before
// the dialogs update, since the property dialogs set their answer back to 0 in every update.
//
// A waiting dialog is the only way on: no other request can replace it or go around it. The Ctrl shortcuts
// are read only while nothing waits, the toolbar takes no click meanwhile (editor/toolbar.h), and a dialog's
// answer keys ignore a key struck with Ctrl (Ctrl+N is no "No"). The mode column and the tools' keys still
// pick what takes over once the dialog has closed, and the mouse over the level still reaches the mode.
//
// The editor's operations are split by aspect: level_editor.cpp (life cycle, frame, mouse, mode column),
// editor_toolbar.cpp (toolbar, saving, camera, top view, test play), undo_history.cpp,
// level_editor_requests.cpp (the request handlers and their dialogs) and cursor_column.cpp.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/edit_mode.h"
#include "editor/edit_modes.h"
#include "editor/toolbar.h"
#include "gui/check_box.h"
#include "gui/container.h"
#include "gui/color.h"
#include "gui/game_mode.h"
#include "world/action_universe.h"

class CActionWorld;
class CAmbientLightDialog;
class CGameModeManager;
class CLevelInfoDialog;
class CLevelOpenPanel;
class CLightPropertiesDialog;
class CNewLevelDialog;
class CObstaclePropertiesDialog;
class CSavePromptDialog;

// A button of the editor's mode column: the radio button of one edit mode with the check box of the view
// switch that belongs to it.
class CModeButton : public TRadioToolButton<CEditMode*> {
 public:
  CModeButton();
  // The button, then its check box, each unless already a child of the container.
  void Attach(CGuiContainer& container);
  void Detach(CGuiContainer& container);

  CCheckBox viewBox;
};

// One entry of the undo history: a level body as CActionWorld::WriteLevelBody wrote it, held in slices of
// kSliceBytes. A slice whose bytes equal the same slice of the entry recorded before is shared with it, so
// that an edit of a large level takes the memory of the slices it changed, not a whole copy of the level.
class CLevelSnapshot {
 public:
  static constexpr std::size_t kSliceBytes = 4096;

  CLevelSnapshot() = default;
  // The bytes, sharing each slice equal to the same slice of `before` (none when null).
  CLevelSnapshot(const std::string& bytes, const CLevelSnapshot* before);

  // The whole body, in place of what `bytes` held.
  void CopyTo(std::string& bytes) const;
  std::string Bytes() const;
  std::size_t Size() const { return size_; }
  std::size_t SliceCount() const { return slices_.size(); }
  // The storage of slice i, the same for two entries that share it.
  const std::string* SliceAt(std::size_t i) const { return slices_[i].get(); }

 private:
  std::vector<std::shared_ptr<const std::string>> slices_;
  std::size_t size_ = 0;
};

class CLevelEditor : public CGuiContainer {
 public:
  // The request word's bits.
  enum Request : int {
    kRequestSavePrompt = 1,
    kRequestNewLevel = 2,
    kRequestOpen = 4,
    kRequestLevelInfo = 8,
    kRequestObstacleProperties = 16,
    kRequestAmbientLight = 32,
    kRequestLightProperties = 64,
  };
  // Indices of the mode column and of viewSwitches.
  enum ModeIndex : int { kLand = 0, kWater, kObstacle, kCharacter, kRegion, kLight, kModeCount };
  static constexpr int kMaxSnapshots = 150;
  static constexpr float kButtonSize = 40;

  explicit CLevelEditor(CActionUniverse* session);
  // Detaches toolbar and mode column, cancels and leaves the selected mode, restores the camera globals
  // of the top view, empties the history and deletes any dialog still open.
  ~CLevelEditor() override;

  // Loads the type descriptions, attaches the controls, enters the land mode, makes the "default" level of
  // 80 x 80 and makes this world the current one.
  void Begin();
  // Unloads the type descriptions.
  void End();
  // The empty "default" level of 80 x 80 with the terrain's texture detail, made the current world: the
  // level the editor begins with, and falls back on when a level cannot be opened.
  void StartDefaultLevel();

  CActionWorld& GetWorld() const;

  // The ground point under (screenX, the current mouse y) and under (the current mouse x, screenY), on
  // the ground level the editor looks at (the camera target's height).
  float GroundX(float screenX) const;
  float GroundY(float screenY) const;
  CVector3D GroundPoint(int screenX, int screenY) const;
  // Where the view ray through the screen point crosses the plane at the height z.
  CVector3D PointAtHeight(int screenX, int screenY, float z) const;
  // Points the world camera down at the camera target from the zoomed view height; drawing the world
  // then sets up its view from there.
  void AimCamera();

  void Draw() override;
  void Update(float dt) override;
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

  // Switches to the mode the column selected (Cancel and Leave the old one, Enter the new), then updates it.
  void UpdateEditMode(float dt);
  void BuildModeColumn();
  void RemoveModeColumn();

  // ---- toolbar, saving, camera, test play (editor_toolbar.cpp) ----
  void BuildToolbar();
  void RemoveToolbar();
  void HandleToolbar(float dt);
  // Writes the level into path_level with every character active; `saved` becomes the result.
  bool Save();
  void UpdateCamera(float dt);
  // The height the view and the mouse point keep to at the camera target: the median ground height over
  // the stretch of ground the view shows around it.
  float ViewGroundLevel() const;
  void SetOrthoView(bool on);
  // The test command: refused with a box when the level has no spawn point.
  void StartTestPlay();

  // ---- undo history (undo_history.cpp) ----
  bool Snapshot();
  bool Undo();
  bool Redo();
  void ClearHistory();

  // ---- requests (level_editor_requests.cpp) ----
  void HandleSavePrompt(float dt);
  void HandleNewLevel(float dt);
  void HandleOpen(float dt);
  void HandleLevelInfo(float dt);
  void HandleObstacleProperties(float dt);
  void HandleAmbientLight(float dt);
  void HandleLightProperties(float dt);
  // Removes and deletes every open dialog and clears its slot.
  void DeleteDialogs();
  // Empties the obstacle mode's selection before the level is replaced.
  void ClearObstacleSelection();
  // Cancels the mode the mouse goes to, and the one still entered when the column picked another: the
  // grabs and half-drawn shapes they hold belong to the level about to be replaced.
  void CancelActiveMode();
  // Closes the obstacle and light property dialogs and drops their requests before the level is read
  // anew: they point into the level that goes (a dialog opened in the frame a test play returns would
  // otherwise write into a deleted light).
  void ClosePropertyDialogs();
  // Shows the properties dialog of an obstacle or a light in the middle of the screen, in place of one still
  // open, and makes it the pending request. The caller records the undo step its Cancel goes back to.
  void OpenPropertyDialog(CObstacle* obstacle);
  void OpenPropertyDialog(CLightObject* light);

  // The mode the mode column's index stands for.
  CEditMode* ModeAt(int index);
  // The 13 toolbar buttons, in the order they are built.
  std::array<CEditorCommandButton*, 13> Toolbar();

  // ---- the editor's state, in this order ----
  CSavePromptDialog* savePrompt = nullptr;
  CNewLevelDialog* newLevelDialog = nullptr;
  CLevelOpenPanel* openPanel = nullptr;
  CLevelInfoDialog* levelInfoDialog = nullptr;
  CObstaclePropertiesDialog* obstacleDialog = nullptr;
  CAmbientLightDialog* ambientDialog = nullptr;
  CLightPropertiesDialog* lightDialog = nullptr;

  CToolbarButton newButton, openButton, saveButton, undoButton, redoButton, zoomInButton, zoomOutButton,
      infoButton, testButton, quitButton;
  CToolbarToggle orthoToggle, testServToggle, testCliToggle;

  CEditMode* selectedMode;
  CEditMode* enteredMode;
  CModeButton modeButtons[kModeCount];

  CLandEditMode landMode{this};
  CWaterEditMode waterMode{this};
  CObstacleEditMode obstacleMode{this};
  CCharacterEditMode characterMode{this};
  CRegionEditMode regionMode{this};
  CLightEditMode lightMode{this};

  int requests = 0;
  bool childTookMouse = false;
  std::vector<CLevelSnapshot> snapshots;
  int snapshotCursor = 0;
  // Where Snapshot writes the level body and Undo and Redo put an entry together to read it; it keeps its
  // room between steps, so that a large level's steps neither grow a buffer nor touch new memory for it.
  std::string snapshotBuffer;
  bool saved = true;
  CActionUniverse* universe;
  // x and y scroll; z follows the level's ground around them (ViewGroundLevel), so that the view and the
  // mouse point keep to that ground whatever its height.
  float cameraTarget[3] = {0, 0, 0};
  float zoom = 1.0f;
  float savedFov = -1.0f, savedTilt = -1.0f;
  float scrollLimitX = 0, scrollLimitY = 0;
  bool viewSwitches[kModeCount] = {true, true, true, true, true, true};
  // 0 idle, 2 requested, 1 running.
  int testPlayState = 0;
  bool quitRequested = false;
};

class CLevelEditorMode : public CGameMode {
 public:
  explicit CLevelEditorMode(CGameModeManager& manager);
  // The editor first, then its session.
  ~CLevelEditorMode() override = default;

  bool Begin() override;
  bool End() override;
  // The editor draws in the GUI pass.
  bool Draw() override { return true; }
  // Pops the mode once a quit was asked for and nothing is pending; pushes the playing mode of a test.
  bool Update(float dt) override;

  CActionUniverse universe;
  CLevelEditor editor;
};

// The cursor of the edit modes: a translucent column of the radius from height 0 to 22 over (x, y) and a
// disc on the current world's ground there.
inline constexpr float kCursorColumnTop = 22.0f;
void DrawCursorColumn(float x, float y, float radius, const CColorRGBA& colour);
// The state the cursor columns draw in, after a dark sleeve of the radius over (x, y): blended and added,
// untextured, unlit, depth-tested and not written. The caller pops the attributes it pushes.
void BeginCursorColumns(float x, float y, float sleeveRadius);
void DrawCylinder(float x, float y, float z0, float z1, float radius, const CColorRGBA& colour);
void DrawDisc(float x, float y, float z, float radius, const CColorRGBA& colour);
