// One frame of the world: the update that moves it on and the draw that shows it. While a dialogue is
// open the world stands still (and scripts run at time scale 0), but the camera shake, the graphics
// switches, the world's GUI and the draw go on. While a level is edited its objects stay as placed.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "collision/debug_draw.h"
#include "jas/globals.h"
#include "objects/obstacle.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/collision_outlines_gl.h"

namespace {

// A timed part of the frame: its milliseconds go into the float global of that name when the part is
// done. A missing global leaves the figure alone (the store shows its box once per name).
class CProfiledPart {
 public:
  explicit CProfiledPart(const char* global) : global_(global), start_(HiResTimer().GetMilliseconds()) {}
  ~CProfiledPart() {
    const double elapsed = HiResTimer().GetMilliseconds() - start_;
    if (float* slot = JasGlobalStore.Get<float>(global_, kJasGlobalFloat)) *slot = static_cast<float>(elapsed);
  }
  CProfiledPart(const CProfiledPart&) = delete;
  CProfiledPart& operator=(const CProfiledPart&) = delete;

 private:
  const char* global_;
  double start_;
};

// A gfx_* switch into its scene flag; a missing switch leaves the flag as it was.
void ReadSwitch(const char* global, bool& flag) {
  if (const std::int32_t* value = JasGlobalStore.Get<std::int32_t>(global, kJasGlobalInt)) flag = *value != 0;
}

// The spawn marker: three discs, each smaller one over the larger, as triangle fans from the centre.
void DrawSpawnDiscs() {
  constexpr float kPi = 3.141592f;
  for (int j = 0; j < 3; ++j) {
    glColor4f(0.5f + static_cast<float>(j) * 0.5f * 0.33333334f, 0.0f, 0.0f, 1.0f);
    const float r = 1.0f - static_cast<float>(j) / 5.0f;
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (int k = 0; k <= 30; ++k) {
      const float a = static_cast<float>(k) * kPi / 15.0f;
      const float b = static_cast<float>(k + 1) * kPi / 15.0f;
      glVertex3f(r * std::sin(a), r * std::cos(a), 0.0f);
      glVertex3f(r * std::sin(b), r * std::cos(b), 0.0f);
    }
    glEnd();
  }
}

}  // namespace

void CActionWorld::Update(float dt) {
  if (!pendingLevel.nextLevel.empty()) ServeLevelChange();

  // A finished dialogue closes before anything else moves, and the world goes on from the input as it
  // stands now: a key let go while the dialogue waited is let go for the character it steered.
  if (conversation_.Event().IsEnded() && gui_.Contains(&conversation_)) {
    EndEvent();
    for (int i = 0; i < GetCharacterCount(); ++i) GetCharacter(i)->ResumeControl();
  }
  if (!pendingEvent.text.empty()) {
    StartEvent(pendingEvent.text, pendingEvent.isFile, pendingEvent.textFile, pendingEvent.textPlace);
    pendingEvent.text.clear();
  }

  if (conversation_.Event().IsEnded()) {
    const bool held = editing && !playing;
    collision_.SetHeld(held);
    {
      CProfiledPart timed("maps_time");
      terrain_.Update(dt);
    }
    collision_.Update(dt);  // times itself into col_time
    {
      CProfiledPart timed("part_time");
      particles_.UpdateParticles(dt);
    }
    {
      CProfiledPart timed("light_time");
      lightSpirits_.Update(dt);
    }
    {
      CProfiledPart timed("world_time");
      // An object's update may add or remove level objects: the length is read again at every step.
      if (!held)
        for (int i = 0; i < GetLevelObjectCount(); ++i) GetLevelObject(i)->Update(dt);
    }
    if (playing) ApplyTimeOfDay(clock_.time);
    outline_.Update(dt);
    indicators_.Update(dt);
    floatingTexts_.Update(dt);
    screenEffects_.Update(dt);
    scene_.Update(dt);
    ActionScripts::SetTimeScale(1.0f);
  } else {
    ActionScripts::SetTimeScale(0.0f);
  }

  camera_.UpdateShake(dt);
  ReadSwitch("gfx_outlines", scene_.outlines);
  ReadSwitch("gfx_shadows", scene_.shadows);
  ReadSwitch("gfx_highlights", scene_.highlights);
  // Switched off, the world makes no particle (flames, sparks, dust, steam, debris) and those in the air
  // go at once: what they cost goes with them.
  bool particles = particlesOn_;
  ReadSwitch("gfx_world_particles", particles);
  if (particlesOn_ && !particles) particles_.KillAllParticles();
  particlesOn_ = particles;
  gui_.DispatchMouse(Mouse(), 0.0f, 0.0f);
  gui_.Update(dt);
}

void CActionWorld::ShowObjectsAsTheyStand() {
  // Each object's held update, as the held frame of the collision world runs it, moves nothing by itself:
  // with no time it only poses, measures and stands the object on its ground.
  for (int i = 0; i < GetObstacleCount(); ++i) GetObstacle(i)->UpdateHeld(0.0f);
  for (int i = 0; i < GetCharacterCount(); ++i) GetCharacter(i)->UpdateHeld(0.0f);
  for (int i = 0; i < GetLevelObjectCount(); ++i)
    if (auto* object = dynamic_cast<CCollidable*>(GetLevelObject(i))) object->UpdateHeld(0.0f);
  // A holder's lamp joins the scene only when the manager places it.
  lightSpirits_.Update(0.0f);
}

void CActionWorld::Draw() {
  camera_.SetupView();
  std::copy(std::begin(camera_.modelview), std::end(camera_.modelview), scene_.viewMatrix);
  std::copy(std::begin(camera_.modelview), std::end(camera_.modelview), scene_.cameraMatrix);
  InvertMatrix(scene_.cameraMatrix);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // The ground the screen shows, with a margin: the top edge is the widest part of the tilted view.
  const int width = CCamera3D::GetScreenWidth();
  const int height = CCamera3D::GetScreenHeight();
  CVector3D a, b, c;
  camera_.ScreenToGround(a, 0, 0);
  camera_.ScreenToGround(b, width, height);
  camera_.ScreenToGround(c, width, 0);
  const float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x);
  const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  const float w = x1 - x0, h = y1 - y0;
  terrain_.SetDrawWindow(x0 - 0.15f * w, y0 - 0.1f * h, x1 + 0.15f * w, y1 + 0.1f * h);

  // The player's hand glows (once it has a model to draw), its body is drawn with it.
  CCharacter* player = FindCharacter("player");
  outline_.renderable = player;
  CModel* hand = player != nullptr ? &player->model.grasperModel : nullptr;
  outline_.model = hand != nullptr && hand->IsLinked() ? hand : nullptr;
  outline_.colour = CColorRGBA{1.0f, 1.0f, 0.75f, 0.04f};

  scene_.Draw();

  if (obstacleShapesShown) DrawObstacleOutlines();

  glDisable(GL_TEXTURE_2D);
  if (spawnsShown) DrawSpawns();
  if (lightIconsShown) DrawLightIcons();
  glEnable(GL_TEXTURE_2D);

  CCamera3D::PushMatrices();
  CCamera3D::SetOrtho2D(1.0f, 1.0f);
  glLoadIdentity();
  gui_.Draw();
  CCamera3D::PopMatrices();
}

void CActionWorld::DrawObstacleOutlines() {
  // Shown where nothing else draws them (a test may have put a recorder in their place).
  if (GetCollisionDebugDraw() == nullptr) SetCollisionDebugDraw(&GLCollisionOutlines());
  // Flat lines over everything: an outline on the ground under a boulder shows through it, so a designer
  // sees where a press picks the obstacle.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(camera_.modelview);
  for (int i = 0; i < GetObstacleCount(); ++i) GetObstacle(i)->DrawShapeOutline();
  glPopAttrib();
}

void CActionWorld::DrawSpawns() {
  // The discs are flat colour whatever the scene left switched on. The word is blended through the font's
  // alpha, so only its letters darken the discs and the ground its glyph cells reach past them.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_STENCIL_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_MODELVIEW);
  for (const CSpawnPoint& spawn : spawns_) {
    glPushMatrix();
    glTranslatef(spawn.x, spawn.y, 0.0f);
    glDisable(GL_BLEND);
    DrawSpawnDiscs();
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glScalef(0.025f, 0.08f, 1.0f);
    FontPrintfInt(-35, -7, 1, "SPAWN");
    glPopMatrix();
  }
  glPopAttrib();
}

void CActionWorld::DrawLightIcons() {
  CClassObjectList* lights = GetClassObjectList(kLightObjectClassGuid);
  if (lights == nullptr) return;
  for (int i = 0; i < lights->GetObjectCount(); ++i) lights->GetObjectAt(i)->DrawIcon2D();
}
