#include "characters/paint_anim_state.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_sprite.h"
#include "effects/texture_decal.h"
#include "jas/globals.h"
#include "platform/texture.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

// rand() % 1001, the draw every painted mark is placed with.
float R() { return static_cast<float>(GameRandom::Draw() % 1001); }

CTexture* InkTexture() {
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  return folder != nullptr ? GetTexture((*folder + "decals/ink_01.tga").c_str()) : nullptr;
}

CTextureDecal* MakeInk(CTexture* texture, float x, float y, float size, float angle, float alpha) {
  auto* mark = new CTextureDecal;
  mark->texture = texture;
  mark->x = x;
  mark->y = y;
  mark->width = mark->height = size;
  mark->angle = angle;
  mark->colour = CColorRGBA{1, 1, 1, alpha};
  mark->additive = false;
  mark->alphaAmount = 1.0f;
  return mark;
}

}  // namespace

bool CPaintAnimState::Enter(CActionWorld* world) {
  owner->grasperModel.paintingActive = 1;
  CGlyphMatcher& stroke = owner->stroke;
  stroke.points.clear();
  std::fill(stroke.tint, stroke.tint + 3, 0.0f);
  stroke.tint[3] = 0.45f;
  if (CPaintingList* list = stroke.GetOwner()) list->Remove(&stroke);
  if (world != nullptr) world->GetPaintingList().Add(&stroke);
  return true;
}

bool CPaintAnimState::Leave(CActionWorld* world) {
  owner->grasperModel.paintingActive = 0;
  owner->stroke.MatchSpell(world, owner->spellHandlers, &owner->spellOrigin);
  owner->stroke.points.clear();
  return true;
}

void CPaintAnimState::Update(float dt, CActionWorld* world) {
  // A hand outside any world has no ground to paint on.
  if (world == nullptr) return;
  CGrasperModel& g = owner->grasperModel;
  CTerrainMaps& terrain = world->GetTerrain();
  CVector3D& aim = g.aimPoint;
  aim.z = terrain.GetGroundHeight(aim.x, aim.y);
  g.position = aim;
  g.paintRefillTimer = 0;
  if (g.paintAmount <= 0) return;

  const int laid = owner->stroke.AddPoint(aim.x, aim.y);
  owner->stroke.AddTime(dt);
  g.paintAmount = std::max(0.0f, g.paintAmount - static_cast<float>(laid) * owner->paintRate);

  if (g.history.empty()) return;
  const CVector3D previous = g.history.back();
  const float dx = aim.x - previous.x, dy = aim.y - previous.y;
  if (std::fabs(dx) < 0.00001f && std::fabs(dy) < 0.00001f) return;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float dirX = dx / length, dirY = dy / length;

  // The ground swirls where the hand passed.
  auto* swirl = new CEffectSprite;
  swirl->radial = (R() - 150.0f) * 0.3f * 0.001f;
  swirl->twist = (R() - 500.0f) * 80.0f * 0.001f;
  swirl->x = previous.x + (R() - 500.0f) * 0.45f * 0.001f;
  swirl->y = previous.y + (R() - 500.0f) * 0.45f * 0.001f;
  swirl->radius = 0.45f * 3.0f + 0.5f * 0.45f * R() * 0.001f;

  CTexture* ink = InkTexture();
  terrain.AddMark(swirl->CaptureGround(&terrain));

  // A trail of ink along the path; a nearly empty hand leaves it broken. A hand that jumps farther than
  // across the whole map in one frame lays the trail over the first map's diagonal of the jump only (the
  // rest could never lie on the ground), so a wild aim point never stalls the frame; an endless jump
  // lays none.
  const float f = g.paintMax != 0 ? g.paintAmount / g.paintMax : 0.0f;
  const float step = std::min(0.3f * f + 0.1f, 0.25f);
  const float mapWidth = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth();
  const float mapHeight = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight();
  const float longest = std::sqrt(mapWidth * mapWidth + mapHeight * mapHeight) + step;
  const float trail = std::isfinite(length) ? std::min(length, longest) : 0.0f;
  float qx = previous.x, qy = previous.y;
  for (float remaining = trail; remaining > 0; remaining -= step) {
    if (f > 0.15f || R() * (f + 0.025f) * 0.001f > 0.015f) {
      const float size = 3.0f * step + 2.0f * step * R() * 0.001f;
      const float x = qx + (R() - 500.0f) * step * 0.001f;
      const float y = qy + (R() - 500.0f) * step * 0.001f;
      terrain.AddMark(MakeInk(ink, x, y, size, R() * 6.28318f * 0.001f, 0.333f));
    }
    qx += dirX * step;
    qy += dirY * step;
  }

  for (int i = 0; i < 3; ++i) {
    const float size = static_cast<float>(GameRandom::Draw() % 3 + 2);
    const float x = aim.x + (R() - 500.0f) * 0.001f * 3.0f;
    const float y = aim.y + (R() - 500.0f) * 0.001f * 3.0f;
    terrain.AddMark(MakeInk(ink, x, y, size, R() * 6.28318f * 0.001f, 0.0666f));
  }

  // Steam rises from the hand; a hand without vertices sends it from its position, with the same draws.
  const std::vector<CVector3D>& vertices = g.GetVertices().positions;
  for (int i = 0; i < 3; ++i) {
    const int pick = GameRandom::Draw();
    CVector3D p = g.position;
    if (!vertices.empty()) p = TransformPoint(g.GetMatrix(), vertices[static_cast<std::size_t>(pick) % vertices.size()]);
    p.x += (0.5f - R() * 0.001f) * 0.5f;
    p.y += (0.5f - R() * 0.001f) * 0.5f;
    p.z += R() * 0.5f * 0.001f;
    const float spin = (R() - 500.0f) * 6.0f * 0.001f;
    CParticleRef puff = world->MakeParticles("steam_01");
    if (CParticle* made = puff.GetParticle()) {
      made->position = p;
      made->boundsDirty = true;
      made->velocity = CVector3D(0, 0, 2.0f);
      made->spin = spin;
    }
  }
}
