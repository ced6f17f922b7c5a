#include "editor/level_editor.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "editor/editor_class_lists.h"
#include "jas/globals.h"
#include "platform/mouse.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

struct ModeColumnEntry {
  const char* icon;
  int key;
};
// ORDER EDIT MODES: land, water, obstacle, character, region, light.
constexpr ModeColumnEntry kModeColumn[CLevelEditor::kModeCount] = {
    {"modeland.tga", KEY_F1},     {"modewater.tga", KEY_F2},  {"modeobstacle.tga", KEY_F3},
    {"modecharacter.tga", KEY_F4}, {"moderegion.tga", KEY_F5}, {"modelight.tga", KEY_F6},
};

}  // namespace

void SetUpEditorIconButton(CImageButton& button) {
  button.SetSize(CLevelEditor::kButtonSize, CLevelEditor::kButtonSize);
  button.image.SetPosition(4, 4);
  button.image.SetSize(32, 32);
  button.image.SetTexCoords(0, 1, 1, 0);
}

// Icons of the editor come from the folder that path_level_editor names; without it they stay blank.
void SetEditorIcon(CImageButton& button, const char* icon) {
  if (const std::string* folder = JasGlobalStore.GetString("path_level_editor"))
    button.SetImage((*folder + icon).c_str());
}

CModeButton::CModeButton() {
  SetUpEditorIconButton(*this);
  viewBox.SetSize(CLevelEditor::kButtonSize / 3, CLevelEditor::kButtonSize / 3);
  viewBox.fillColor = CColorRGBA{0.75f, 0.75f, 0.75f, 1.0f};
  viewBox.borderColor = CColorRGBA{0.5f, 0.5f, 0.5f, 1.0f};
  viewBox.markColor = CColorRGBA{0.25f, 0.25f, 0.25f, 1.0f};
}

void CModeButton::Attach(CGuiContainer& container) {
  if (!container.Contains(this)) container.AddChild(this);
  if (!container.Contains(&viewBox)) container.AddChild(&viewBox);
}

void CModeButton::Detach(CGuiContainer& container) {
  if (container.Contains(this)) container.RemoveChild(this);
  if (container.Contains(&viewBox)) container.RemoveChild(&viewBox);
}

CLevelEditor::CLevelEditor(CActionUniverse* session)
    : selectedMode(&landMode), enteredMode(&landMode), universe(session) {
  SetPosition(0, 0);
  SetSize(1000000, 1000000);
  for (int i = 0; i < kModeCount; ++i) {
    CModeButton& button = modeButtons[i];
    button.group = &selectedMode;
    button.value = ModeAt(i);
    button.key = static_cast<std::uint8_t>(kModeColumn[i].key);
    button.viewBox.boundFlag = &viewSwitches[i];
    button.viewBox.state = CCheckBox::kChecked;
  }
  // The toolbar lies behind every dialog of the editor: a command is given only while none waits.
  for (CEditorCommandButton* button : Toolbar()) button->requests = &requests;
}

CLevelEditor::~CLevelEditor() {
  RemoveToolbar();
  RemoveModeColumn();
  if (selectedMode != nullptr) {
    selectedMode->Cancel();
    selectedMode->Leave();
  }
  SetOrthoView(false);
  ClearHistory();
  DeleteDialogs();
}

CEditMode* CLevelEditor::ModeAt(int index) {
  CEditMode* const modes[kModeCount] = {&landMode, &waterMode, &obstacleMode, &characterMode, &regionMode, &lightMode};
  return index >= 0 && index < kModeCount ? modes[index] : nullptr;
}

CActionWorld& CLevelEditor::GetWorld() const { return universe->GetWorld(); }

void CLevelEditor::Begin() {
  CActionWorld& world = GetWorld();
  // What the level holds stays as the designer places it: only edits move, turn or remove it.
  world.editing = true;
  world.LoadTypeDescriptions(GetResourceCatalogue());
  BuildToolbar();
  BuildModeColumn();
  selectedMode->Enter();
  StartDefaultLevel();
}

void CLevelEditor::StartDefaultLevel() {
  CActionWorld& world = GetWorld();
  world.NewLevel("default", 80, 80);
  cameraTarget[2] = ViewGroundLevel();
  if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
    world.GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
  CActionWorld::Current = &world;
}

void CLevelEditor::End() {
  GetWorld().editing = false;
  GetWorld().UnloadTypeDescriptions(GetResourceCatalogue());
}

CVector3D CLevelEditor::GroundPoint(int screenX, int screenY) const {
  // The ground the editor looks at stands at the height of the camera target.
  return PointAtHeight(screenX, screenY, cameraTarget[2]);
}

CVector3D CLevelEditor::PointAtHeight(int screenX, int screenY, float z) const {
  // The camera meets the plane z = 0 with its view ray: for the plane at z the ray is taken from an eye
  // lowered by z.
  CCameraController& camera = GetWorld().GetCamera();
  const float eyeZ = camera.eye.z;
  camera.eye.z -= z;
  CVector3D p;
  camera.ScreenToGround(p, screenX, screenY);
  camera.eye.z = eyeZ;
  p.z = z;
  return p;
}

void CLevelEditor::AimCamera() {
  CCameraController& camera = GetWorld().GetCamera();
  camera.mode = CCameraController::kFixedBase;
  camera.basePoint = CVector3D(cameraTarget[0], cameraTarget[1], cameraTarget[2]);
  // Without the setting the camera keeps the height it has, still divided by the zoom.
  static const float kDefaultViewHeight = camera.viewHeight;
  const float* height = JasGlobalStore.Get<float>("cam_play_screen_height", kJasGlobalFloat);
  camera.viewHeight = (height != nullptr ? *height : kDefaultViewHeight) / zoom;
}

float CLevelEditor::GroundX(float screenX) const { return GroundPoint(static_cast<int>(screenX), Mouse().y).x; }

float CLevelEditor::GroundY(float screenY) const { return GroundPoint(Mouse().x, static_cast<int>(screenY)).y; }

void CLevelEditor::Draw() {
  GLfloat projection[16], modelview[16];
  GLint matrixMode = GL_MODELVIEW;
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);

  CActionWorld& world = GetWorld();
  world.ShowTerrain(viewSwitches[kLand]);
  world.ShowObstacles(viewSwitches[kObstacle]);

  CCameraController& camera = world.GetCamera();
  AimCamera();
  // The world lays spawn markers and light symbols at height 0, under a level's ground: the editor lays
  // them on the ground level it looks at, where the mouse point is taken (and a light is picked), over
  // whatever is drawn there.
  world.spawnsShown = false;
  world.lightIconsShown = false;
  world.Draw();
  world.spawnsShown = viewSwitches[kCharacter];
  world.lightIconsShown = viewSwitches[kLight];

  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(camera.projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(camera.modelview);
  if (world.spawnsShown || world.lightIconsShown) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslatef(0, 0, cameraTarget[2]);
    if (world.spawnsShown) world.DrawSpawns();
    if (world.lightIconsShown) world.DrawLightIcons();
    glPopMatrix();
    glPopAttrib();
  }
  if (selectedMode != nullptr) selectedMode->Draw();
  if (viewSwitches[kRegion]) {
    // Outlines lie on the ground plane; like the spawn markers they are laid on the ground level the
    // editor looks at, so that a vertex shows where it was clicked.
    glPushMatrix();
    glTranslatef(0, 0, cameraTarget[2]);
    TClassObjectList<CRegion>& regions = EditorRegionList(&world);
    for (int i = 0; i < regions.GetSize(); ++i) regions.GetMember(i)->Draw();
    glPopMatrix();
  }

  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview);
  glMatrixMode(static_cast<GLenum>(matrixMode));
  CGuiContainer::Draw();
}

void CLevelEditor::Update(float dt) {
  const CMouse& mouse = Mouse();
  if (std::int32_t* mx = JasGlobalStore.Get<std::int32_t>("mouse_x", kJasGlobalInt))
    *mx = static_cast<std::int32_t>(std::trunc(GroundX(static_cast<float>(mouse.x))));
  if (std::int32_t* my = JasGlobalStore.Get<std::int32_t>("mouse_y", kJasGlobalInt))
    *my = static_cast<std::int32_t>(std::trunc(GroundY(static_cast<float>(mouse.y))));

  if (testPlayState > 0) {
    Undo();
    testPlayState = 0;
  }
  universe->Update(dt);

  if (requests & kRequestSavePrompt) {
    HandleSavePrompt(dt);
  } else {
    if (requests & kRequestNewLevel) HandleNewLevel(dt);
    if (requests & kRequestOpen) HandleOpen(dt);
    if (requests & kRequestLevelInfo) HandleLevelInfo(dt);
    if (requests & kRequestObstacleProperties) HandleObstacleProperties(dt);
    if (requests & kRequestAmbientLight) HandleAmbientLight(dt);
    if (requests & kRequestLightProperties) HandleLightProperties(dt);
  }
  if (requests == 0) {
    UpdateCamera(dt);
    HandleToolbar(dt);
    UpdateEditMode(dt);
  }
  CGuiContainer::Update(dt);
}

void CLevelEditor::UpdateEditMode(float dt) {
  if (selectedMode != enteredMode) {
    if (enteredMode != nullptr) {
      enteredMode->Cancel();
      enteredMode->Leave();
    }
    if (selectedMode != nullptr) selectedMode->Enter();
    enteredMode = selectedMode;
  }
  if (selectedMode != nullptr) selectedMode->Update(dt);
}

bool CLevelEditor::HitTest(const CMouse& mouse, float originX, float originY) {
  originX += x;
  originY += y;
  const float px = static_cast<float>(mouse.x) - originX;
  const float py = static_cast<float>(mouse.y) - originY;
  if (!(px > 0 && px < width && py > 0 && py < height)) return false;
  childTookMouse = DispatchMouse(mouse, originX, originY);
  return true;
}

void CLevelEditor::HandleMouse(const CMouse& mouse, float originX, float originY) {
  if (!childTookMouse && selectedMode != nullptr) selectedMode->MouseInput(mouse, originX, originY);
}

void CLevelEditor::BuildModeColumn() {
  for (int i = 0; i < kModeCount; ++i) {
    CModeButton& button = modeButtons[i];
    SetEditorIcon(button, kModeColumn[i].icon);
    button.SetPosition(0, button.height * 1.5f + static_cast<float>(i) * kButtonSize);
    button.viewBox.SetPosition(button.x + button.width + 2, button.y + (button.height - button.viewBox.height) / 2);
    button.Attach(*this);
  }
}

void CLevelEditor::RemoveModeColumn() {
  for (CModeButton& button : modeButtons) button.Detach(*this);
}
