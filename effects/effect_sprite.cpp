/*
 * Copies a square of ground into a private texture, then paints it back as a bent disc.
 * LeaveGroundSwirl fills in the fields, captures and queues the sprite; the terrain draws it
 * later, so centre and radius must stay as they were at the capture. BuildMesh keeps the texture
 * coordinates regular and displaces only the positions, which is what bends the picture.
 */
#include "effects/effect_sprite.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/screen_fx.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "render/light_manager.h"
#include "terrain/terrain_maps.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// (u, v) turned by t degrees: (u cos t + v sin t, v cos t - u sin t).
void Turn(float& u, float& v, float degrees) {
  const float t = degrees * kDegToRad, c = std::cos(t), s = std::sin(t);
  // The new u waits in nu because the next line still needs the old one. Positive angles turn
  // clockwise: (0, 1) by 90 degrees becomes (1, 0).
  const float nu = u * c + v * s;
  v = v * c - u * s;
  u = nu;
}

}  // namespace

CEffectSprite::~CEffectSprite() {
  if (texture != nullptr) ReleaseTexture(texture->GetName());
}

// Below the 512 cap the side is at least twice radius x 75: radius 1 gives 75, so 256 texels.
int CEffectSprite::CaptureSize(float radius) {
  const float s = radius * 75;
  if (s > 128) return 512;
  if (s > 64) return 256;
  if (s > 32) return 128;
  if (s > 16) return 64;
  return 32;
}

CEffectSprite* CEffectSprite::CaptureGround(CTerrainMaps* terrain) {
  if (texture != nullptr) {
    ReleaseTexture(texture->GetName());
    texture = nullptr;
  }
  const int size = CaptureSize(radius);
  texture = CreateAnonymousTexture(size, size);
  // Without a context or a ground square to draw there is nothing to capture; the blank texture stays.
  if (terrain == nullptr || texture == nullptr || !glwin::GlContextExists()) return this;
  // The negated test also turns away a NaN radius; the scale below divides by the radius.
  if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y)) return this;
  terrain->SetDrawWindow(x - radius, y - radius, x + radius, y + radius);
  // Tiles bake through render-to-texture passes of their own, which cannot open inside this one.
  std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();
  terrain->UpdateVisibleTiles(unbounded);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  CScreenFX& fx = ScreenFX();
  fx.SetPreserveScreen(true);
  fx.SetDrawTargetFirst(false);
  fx.SetLinearFilter(false);
  fx.BeginRenderToTexture(texture);
  const float w = static_cast<float>(texture->GetWidth()), h = static_cast<float>(texture->GetHeight());
  {
    CLightManager lights;
    lights.SetLighting(true);
    lights.SetAmbientEnabled(true);
    lights.SetAmbient(CColorRGBA{1, 1, 1, 1}, 0);
    lights.ApplyLights(CVector3D(0, 0, 0), 1000000.0f);
    CDrawParams params;
    params.emissionScale = -1;
    params.overrideAmbient = true;
    params.overrideAmbientColour = CColorRGBA{1, 1, 1, 1};
    params.overrideDiffuse = true;
    params.overrideDiffuseColour = CColorRGBA{0, 0, 0, 1};
    SetColourMaterial(GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The translation reaches the vertices first and moves the square's lower corner to the
    // origin; the scale then stretches its side to the texture's. For radius 2 the texture is 512
    // wide, the scale 128, and the centre lands at 256.
    glScalef(w / (2 * radius), h / (2 * radius), 0.01f);
    glTranslatef(radius - x, radius - y, 0);
    terrain->DrawGround(params);
    glPopMatrix();
    lights.SetAmbientEnabled(false);
    lights.SetLighting(false);
  }
  glDisable(GL_DEPTH_TEST);
  fx.EndRenderToTexture();
  glDisable(GL_TEXTURE_2D);
  return this;
}

void CEffectSprite::GetExtent(float min[2], float max[2]) {
  min[0] = x - radius;
  min[1] = y - radius;
  max[0] = x + radius;
  max[1] = y + radius;
}

void CEffectSprite::BuildMesh(Mesh& mesh) const {
  for (int i = 0; i < kSectors; ++i) {
    const float angle = static_cast<float>(i) / kSectors * 360.0f;
    for (int j = 0; j < kRings; ++j) {
      // Runs from 0 on the rim to 5/6 on the innermost ring, so a twist of 90 turns that ring by
      // 25/36 of it, 62.5 degrees. At 0 nothing moves, which keeps the disc's edge joined to the
      // ground around it.
      const float a = static_cast<float>(j) / kRings;
      float px = 0, py = 1 - a;
      Turn(px, py, angle);
      mesh.tex[i * kRings + j][0] = (px + 1) / 2;
      mesh.tex[i * kRings + j][1] = 1 - (py + 1) / 2;
      // The twist and the radial push grow with the square of the distance from the rim.
      float qx = 0, qy = (1 - a) + a * a * radial;
      Turn(qx, qy, a * a * twist);
      Turn(qx, qy, angle);
      // Added after both turns, so every sector is dragged the same way.
      mesh.pos[i * kRings + j][0] = qx + a * offsetX;
      mesh.pos[i * kRings + j][1] = qy + a * offsetY;
    }
  }
}

void CEffectSprite::DrawMesh(const Mesh& mesh) const {
  for (int i = 0; i < kSectors; ++i) {
    const int next = (i + 1) % kSectors;
    glBegin(GL_TRIANGLE_STRIP);
    for (int j = 0; j < kRings; ++j) {
      for (int k : {i * kRings + j, next * kRings + j}) {
        glTexCoord2fv(mesh.tex[k]);
        glVertex2fv(mesh.pos[k]);
      }
    }
    glEnd();
  }
  // The hub stands where a would be 1 and takes the whole offset; the loop ends on sector 0 again
  // to close the fan.
  glBegin(GL_TRIANGLE_FAN);
  glTexCoord2f(0.5f, 0.5f);
  glVertex2f(offsetX, offsetY);
  for (int i = 0; i <= kSectors; ++i) {
    const int k = (i % kSectors) * kRings + (kRings - 1);
    glTexCoord2fv(mesh.tex[k]);
    glVertex2fv(mesh.pos[k]);
  }
  glEnd();
}

void CEffectSprite::Draw() {
  // Built afresh for every draw: a sprite is drawn into a few tiles once and then deleted.
  auto mesh = std::make_unique<Mesh>();
  BuildMesh(*mesh);
  BindTexture(texture);
  // Filters belong to the texture and are not among the attributes pushed below, hence the
  // explicit return to linear at the end.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  // Twist and push can flip a triangle's winding, and culling could then leave holes.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(radius, radius, 1);
  glColor4f(1, 1, 1, 1);
  DrawMesh(*mesh);
  glPopMatrix();
  glPopAttrib();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void LeaveGroundSwirl(CTerrainMaps* terrain, float x, float y, float radius, float twist, float radial,
                      float offsetX, float offsetY) {
  // The capture draws the ground anew: none is made for a mark that would not be kept.
  if (terrain == nullptr || !terrain->HasRoomForMark()) return;
  auto* sprite = new CEffectSprite;
  sprite->x = x;
  sprite->y = y;
  sprite->radius = radius;
  sprite->twist = twist;
  sprite->radial = radial;
  sprite->offsetX = offsetX;
  sprite->offsetY = offsetY;
  // CaptureGround reads the centre and radius, so they are set before it.
  terrain->AddMark(sprite->CaptureGround(terrain));
}
