// The ground's tiles with their shine and dark rim, the water sheet and the heat shimmer.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/camera.h"
#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/terrain_maps.h"

namespace {

// Turns stored heights into world units. The grid's ground and water values are in stored units,
// so this factor must be applied before they are compared with world lengths such as kOpaqueWater.
constexpr float kStoredToWorld = CTerrainMaps::kMaxWorldHeight / CTerrainMaps::kMaxStoredHeight;
// Water this thick (world units) hides the ground completely.
constexpr float kOpaqueWater = 2.75f;
// How far dry vertices of the sheet sink under the ground.
constexpr float kSinkDepth = 0.5f;

// Whether a fragment of alpha 0 leaves the frame as it is: blended by its alpha (the caller's function),
// writing neither depth nor stencil, and with the alpha of its vertex colour (unlit, or lit with the
// colour material's diffuse) times the texture's.
bool ClearFragmentsChangeNothing() {
  // Every check here errs towards false, which costs only the drawing of quads that can't be seen.
  // A logic operation replaces blending and a stencil test may write, so with either one alpha 0
  // proves nothing.
  if (!glIsEnabled(GL_BLEND) || glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_COLOR_LOGIC_OP)) return false;
  GLint equation = GL_FUNC_ADD;
  glGetIntegerv(GL_BLEND_EQUATION, &equation);
  if (equation != GL_FUNC_ADD) return false;
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  // OpenGL writes depth only while the depth test is enabled, so an open mask with the test off
  // does no harm.
  if (depthWrites != GL_FALSE && glIsEnabled(GL_DEPTH_TEST)) return false;
  // Under lighting a fragment's alpha comes from the diffuse material, so glColor's alpha gets
  // through only while the colour material tracks diffuse.
  if (glIsEnabled(GL_LIGHTING)) {
    GLint face = 0, tracked = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &tracked);
    if (!glIsEnabled(GL_COLOR_MATERIAL) || (face != GL_FRONT && face != GL_FRONT_AND_BACK) ||
        (tracked != GL_DIFFUSE && tracked != GL_AMBIENT_AND_DIFFUSE))
      return false;
    GLint twoSided = GL_FALSE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    // Two-sided lighting shades back faces with the back material, which follows glColor only if
    // both faces are tracked.
    if (twoSided != GL_FALSE && face != GL_FRONT_AND_BACK) return false;
  }
  GLint mode = GL_MODULATE;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  // Modulation multiplies the alphas, so a vertex alpha of 0 stays 0 whatever the texture holds.
  // Other modes could let the texture's alpha through.
  return mode == GL_MODULATE;
}

}  // namespace

// Gives half-open tile ranges, clamped to the grid. With tiles 10 wide and a window from x 12 to
// 31, c0 is 1 and c1 is 4, so columns 1 to 3 are drawn. A window wholly off the grid leaves a
// start at or past its end, and the loops then do nothing.
void CTerrainMaps::VisibleTiles(int& c0, int& c1, int& r0, int& r1) const {
  c0 = c1 = r0 = r1 = 0;
  const float s = tileWorldSize_;
  // Written as a negated test so that a NaN size is turned away along with zero, before the
  // divisions below.
  if (!(s > 0.0f) || tiles_.empty()) return;
  const DrawWindow& w = drawWindow_;
  c0 = std::max(0, static_cast<int>(std::floor(w.x0 / s)));
  c1 = std::min(tilesAcross_, static_cast<int>(std::ceil(w.x1 / s)));
  r0 = std::max(0, static_cast<int>(std::floor(w.y0 / s)));
  r1 = std::min(tilesDown_, static_cast<int>(std::ceil(w.y1 / s)));
}

void CTerrainMaps::DrawVisibleTiles() const {
  int c0, c1, r0, r1;
  VisibleTiles(c0, c1, r0, r1);
  for (int c = c0; c < c1; ++c)
    for (int r = r0; r < r1; ++r) tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)]->Draw();
}

// Draws the visible tiles once with the pass's materials and, if there is a highlight texture, a
// second time to add the shine. A material whose scale is zero or negative is left as the caller
// set it.
void CTerrainMaps::DrawGround(const CDrawParams& params) {
  // The pass that asks for texturing is the one that may bake: bakes draw over the frame buffer.
  const bool update = params.textured;
  if (update) {
    // The parts the view shows are baked first.
    float projection[16], modelview[16], combined[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    MultiplyMatrices(projection, modelview, combined);
    // The frustum has to be set before UpdateVisibleTiles, which bakes by what the view shows
    // within the frame's budget of bakes and seconds.
    view_.SetFrustum(combined);
    viewKnown_ = true;
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    UpdateVisibleTiles(frameBakeBudget_, frameBakeSeconds_);
    glPopAttrib();
  }
  glPushAttrib(GL_POLYGON_BIT);
  // Culling is changed only in the texturing pass. DrawGroundStrokes comes in with textured off
  // and depends on its own culling being kept.
  if (update) glDisable(GL_CULL_FACE);
  if (params.ambientScale > 0) {
    const float a = params.ambientScale;
    // An override replaces the grey altogether, and the scale then acts only as a switch. Without
    // one, a scale of 0.4 gives a grey of 0.4.
    const CColorRGBA c = params.overrideAmbient ? params.overrideAmbientColour : CColorRGBA{a, a, a, 1};
    SetColourMaterial(GL_FRONT, GL_AMBIENT, c.r, c.g, c.b, 1.0f);
  }
  if (params.emissionScale > 0) {
    const CColorRGBA c = params.overrideEmission ? params.overrideEmissionColour : CColorRGBA{0, 0, 0, 1};
    SetColourMaterial(GL_FRONT, GL_EMISSION, c.r, c.g, c.b, 1.0f);
  }
  if (params.diffuseScale > 0) {
    const float d = params.diffuseScale;
    const CColorRGBA c = params.overrideDiffuse ? params.overrideDiffuseColour : CColorRGBA{d, d, d, 1};
    SetColourMaterial(GL_FRONT, GL_DIFFUSE, c.r, c.g, c.b, c.a * params.alphaScale);
  }
  if (params.additive) {
    glBlendFunc(GL_ONE, GL_ONE);
    // Alpha is masked off because adding would raise the shine mask already in the frame buffer,
    // which the highlight blend below reads.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  } else {
    // Writes the tile alpha, the shine mask, into the frame buffer for the sphere-map pass.
    glBlendFunc(GL_ONE, GL_ZERO);
  }
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  DrawVisibleTiles();
  if (params.highlightTexture != nullptr) {
    // Adds the highlight in proportion to the alpha in the frame buffer: where the mask is 0.25, a
    // quarter of it is added, and where it is 0, none.
    glBlendFunc(GL_DST_ALPHA, GL_ONE);
    // Saves the coordinate generation and the texture binding, so the matching pop undoes both
    // without separate calls.
    glPushAttrib(GL_TEXTURE_BIT);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // The specular colour goes in through the diffuse material, since the lit colour is what tints
    // the highlight texture. A specular scale of 0 is accepted and gives black, so the shine adds
    // nothing.
    if (params.diffuseScale > 0 && params.specularScale >= 0) {
      const float s = params.specularScale;
      const CColorRGBA c = params.overrideSpecular ? params.overrideSpecularColour : CColorRGBA{s, s, s, 1};
      SetColourMaterial(GL_FRONT, GL_DIFFUSE, c.r, c.g, c.b, c.a * params.alphaScale);
    }
    BindTexture(params.highlightTexture);
    // This setting is shared by all tiles and is false just for the highlight pass. It must be
    // true again before the next ordinary draw.
    CTerrainTile::bindTexture = false;
    DrawVisibleTiles();
    CTerrainTile::bindTexture = true;
    glPopAttrib();
  }
  // The pushed polygon state doesn't include the colour mask, so it is reopened by hand.
  if (params.additive) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPopAttrib();
}

// Draws the ground again in plain black, showing only the triangles that face away, and shifted a
// little so that they stand out as a dark rim.
void CTerrainMaps::DrawGroundStrokes(CVector3D) {
  // DrawGround restores only the polygon state. This wider set also brings back the blending,
  // enables, texture state and current colour that it changes.
  glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
  CDrawParams params;
  params.additive = false;
  params.textured = false;  // never bakes
  // Negative scales make DrawGround skip its material blocks, so the black materials set below
  // stay in force.
  params.ambientScale = params.diffuseScale = params.emissionScale = -1;
  params.specularScale = 1;
  params.alphaScale = 1;
  SetColourMaterial(GL_FRONT, GL_AMBIENT, 0, 0, 0, 0);
  SetColourMaterial(GL_FRONT, GL_DIFFUSE, 0, 0, 0, 1);
  SetColourMaterial(GL_FRONT, GL_EMISSION, 0, 0, 0, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glCullFace(GL_FRONT);
  glEnable(GL_CULL_FACE);
  glColor4f(0, 0, 0, 1);
  glPushMatrix();
  glTranslatef(0.0f, 0.3f, 0.42f);
  DrawGround(params);
  glPopMatrix();
  glPopAttrib();
}

// Gives half-open vertex ranges with a margin around the window. With cells 2 wide and a window
// from x 5 to 9, c0 is 1 and c1 is 6: vertices 1 to 5, spanning x 2 to 10. Without the added 1,
// the last vertex would be at 8, short of the edge.
bool CTerrainMaps::WaterSheetRange(int& c0, int& c1, int& r0, int& r1) const {
  c0 = c1 = r0 = r1 = 0;
  if (!HasGrid()) return false;
  const DrawWindow& w = drawWindow_;
  c0 = std::max(0, static_cast<int>(std::floor(w.x0 / cellWidth_)) - 1);
  c1 = std::min(cols_, static_cast<int>(std::ceil(w.x1 / cellWidth_)) + 1);
  r0 = std::max(0, static_cast<int>(std::floor(w.y0 / cellHeight_)) - 1);
  r1 = std::min(rows_, static_cast<int>(std::ceil(w.y1 / cellHeight_)) + 1);
  // A window of fewer than two columns or rows has no strip to draw.
  return c1 - c0 >= 2 && r1 - r0 >= 2;
}

bool CTerrainMaps::WaterSheetIsClear(int c0, int c1, int r0, int r1) const {
  // Wet vertices lie in the water box; the shore's two smoothing passes lift dry vertices up to two
  // vertices from them, and only those, wet or lifted, stand above the ground.
  if (waterC0_ > waterC1_) return true;
  // One vertex more than the smoothing can reach, as a margin.
  constexpr int kReach = 3;
  // The water box includes its last vertex while the range excludes its end, hence c1 - 1 and r1 -
  // 1. With waterC1_ at 20, a range starting at column 24 is clear, but one starting at 23 is not.
  return c1 - 1 < waterC0_ - kReach || c0 > waterC1_ + kReach || r1 - 1 < waterR0_ - kReach || r0 > waterR1_ + kReach;
}

// Fills the sheet in an order that matters: surface heights, shore lifting, sinking of what is
// still dry, then normals and alphas from the final heights. The vectors are reset on each call,
// so a sheet can be reused from frame to frame. On failure its size is 0 by 0.
bool CTerrainMaps::BuildWaterSheet(WaterSheet& sheet) const {
  sheet.cols = sheet.rows = 0;
  int c0, c1, r0, r1;
  if (!WaterSheetRange(c0, c1, r0, r1)) return false;
  const int cw = c1 - c0, rh = r1 - r0;
  sheet.c0 = c0;
  sheet.r0 = r0;
  sheet.cols = cw;
  sheet.rows = rh;
  const std::size_t n = static_cast<std::size_t>(cw) * static_cast<std::size_t>(rh);
  std::vector<CVector3D>& pos = sheet.positions;
  std::vector<CVector3D>& normal = sheet.normals;
  std::vector<float>& alpha = sheet.alphas;
  pos.assign(n, CVector3D(0, 0, 0));
  normal.assign(n, CVector3D(0, 0, 1));
  alpha.assign(n, 0.0f);
  auto at = [cw](int i, int j) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(j); };
  auto landType = [&](int i, int j) {
    return static_cast<float>(landTypes_[static_cast<std::size_t>((c0 + j) + (r0 + i) * cols_)]);
  };
  for (int i = 0; i < rh; ++i) {
    for (int j = 0; j < cw; ++j) {
      const int col = c0 + j, row = r0 + i;
      const float d = GetWaterAt(col, row);
      // A stored depth under 0.1 counts as dry. The negative height marks such a vertex for the
      // lifting and sinking steps, which tell dry from wet by height alone.
      const float z = d < 0.1f ? -0.1f : GetGroundAt(col, row) + d;
      pos[at(i, j)] = CVector3D(static_cast<float>(col) * cellWidth_, static_cast<float>(row) * cellHeight_, z * kStoredToWorld);
    }
  }
  // Dry shore vertices of a higher land type than their wet neighbours take the neighbours' surface, so
  // the sheet meets the bank instead of ending a cell short.
  std::vector<float>& lift = sheet.lift;
  lift.resize(n);
  for (int pass = 0; pass < 2; ++pass) {
    // Lifts are gathered apart and added after the scan, so each pass sees only the heights from
    // before it. Writing them straight away would let one lift feed the next along the scan.
    std::fill(lift.begin(), lift.end(), 0.0f);
    // The outermost vertices are passed over because each vertex reads all four neighbours.
    for (int i = 1; i <= rh - 2; ++i) {
      for (int j = 1; j <= cw - 2; ++j) {
        if (pos[at(i, j)].z > 0.1f) continue;
        float sumZ = 0, sumType = 0;
        int count = 0;
        const int ni[4] = {i, i, i + 1, i - 1}, nj[4] = {j + 1, j - 1, j, j};
        for (int k = 0; k < 4; ++k) {
          const float z = pos[at(ni[k], nj[k])].z;
          // In the second pass this also accepts vertices lifted by the first, which is how the
          // surface gets two vertices up the bank.
          if (z > 0.01f) {
            sumZ += z;
            sumType += landType(ni[k], nj[k]);
            ++count;
          }
        }
        // With neighbours at heights 2 and 3 and of types 1 and 2, the averages are 2.5 and 1.5: a
        // dry vertex of type 2 is lifted by 2.5, one of type 1 is not.
        if (count > 0 && landType(i, j) > sumType / static_cast<float>(count)) lift[at(i, j)] = sumZ / static_cast<float>(count);
      }
    }
    for (std::size_t k = 0; k < n; ++k)
      if (lift[k] > 0) pos[k].z += lift[k];
  }
  // Vertices still dry go below the ground, so their alpha comes out as 0 and the sheet's edge
  // dips into the bank.
  for (int i = 0; i < rh; ++i)
    for (int j = 0; j < cw; ++j)
      if (pos[at(i, j)].z < 0.01f) pos[at(i, j)].z = GetGroundAt(c0 + j, r0 + i) * kStoredToWorld - kSinkDepth;
  for (int i = 0; i < rh; ++i) {
    for (int j = 0; j < cw; ++j) {
      const float z = pos[at(i, j)].z;
      if (z < 0) continue;
      // Each term is the upward normal of the edge to one neighbour, and their sum averages the
      // slopes. With cells 2 wide and heights 0, 1, 2 from left to right, the x terms add up to
      // (-2, 0, 4), leaning to the low side. The range has at least two vertices each way, so the
      // sum is never zero.
      CVector3D sum(0, 0, 0);
      if (j > 0) sum = sum + CVector3D(pos[at(i, j - 1)].z - z, 0, cellWidth_);
      if (i > 0) sum = sum + CVector3D(0, pos[at(i - 1, j)].z - z, cellHeight_);
      if (j < cw - 1) sum = sum + CVector3D(z - pos[at(i, j + 1)].z, 0, cellWidth_);
      if (i < rh - 1) sum = sum + CVector3D(0, z - pos[at(i + 1, j)].z, cellHeight_);
      normal[at(i, j)] = sum.Normalize();
    }
  }
  for (int i = 0; i < rh; ++i) {
    for (int j = 0; j < cw; ++j) {
      // The water's thickness in world units sets its opacity in a straight line: 1.1 gives 1.1 /
      // 2.75 = 0.4.
      const float t = pos[at(i, j)].z - GetGroundAt(c0 + j, r0 + i) * kStoredToWorld;
      float& a = alpha[at(i, j)];
      if (t < 0)
        a = 0;
      else if (t < kOpaqueWater)
        a = t / kOpaqueWater;
      else
        a = 1.0f;
    }
  }
  return true;
}

// Draws the sheet with the sky texture mapped as a reflection and blended by the alphas from
// BuildWaterSheet. Additive passes are skipped, so light passes add nothing to the water.
void CTerrainMaps::DrawWater(const CDrawParams& params) {
  if (params.additive) return;
  int c0, c1, r0, r1;
  if (!WaterSheetRange(c0, c1, r0, r1)) return;
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  // Unlike the ground, a scale of 0 is applied here and sets black. Both faces are set because the
  // sheet is drawn without culling.
  if (params.ambientScale >= 0) {
    const float a = params.ambientScale;
    const CColorRGBA c = params.overrideAmbient ? params.overrideAmbientColour : CColorRGBA{a, a, a, a};
    SetColourMaterial(GL_FRONT_AND_BACK, GL_AMBIENT, c.r, c.g, c.b, 1.0f);
  }
  if (params.emissionScale >= 0) {
    const float e = params.emissionScale;
    const CColorRGBA c = params.overrideEmission ? params.overrideEmissionColour : CColorRGBA{0, 0, 0, e};
    SetColourMaterial(GL_FRONT_AND_BACK, GL_EMISSION, c.r, c.g, c.b, 1.0f);
  }
  if (params.diffuseScale >= 0) {
    const float d = params.diffuseScale;
    const CColorRGBA c = params.overrideDiffuse ? params.overrideDiffuseColour : CColorRGBA{d, d, d, 1.0f};
    SetColourMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE, c.r, c.g, c.b, c.a * params.alphaScale);
  }
  glEnable(GL_TEXTURE_2D);
  BindTexture(sky_);
  // The blend function and the materials must be in place before ClearFragmentsChangeNothing is
  // asked, since its answer rests on the GL state of this very pass.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // Where the pass leaves the frame as it is under fully clear water, clear quads are left out: a large
  // view over dry ground draws no water at all.
  const bool clearUnseen = ClearFragmentsChangeNothing();
  WaterSheet& sheet = waterSheet_;
  // The cheap box test comes first, so over dry ground the sheet is not even built.
  if ((!clearUnseen || !WaterSheetIsClear(c0, c1, r0, r1)) && BuildWaterSheet(sheet)) {
    const int cw = sheet.cols, rh = sheet.rows;
    const std::vector<CVector3D>& pos = sheet.positions;
    const std::vector<CVector3D>& normal = sheet.normals;
    const std::vector<float>& alpha = sheet.alphas;
    auto at = [cw](int i, int j) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(j); };
    // A quad can be left out only if all four corners are 0, as a single visible corner blends
    // across it. The exact comparison works because BuildWaterSheet stores a plain 0 for sunken
    // vertices.
    const auto clear = [&](int i, int j) {
      return alpha[at(i, j)] == 0 && alpha[at(i + 1, j)] == 0 && alpha[at(i, j + 1)] == 0 && alpha[at(i + 1, j + 1)] == 0;
    };
    for (int i = 0; i + 1 < rh; ++i) {
      // Each run of quads drawn is a strip of its own; a strip's quads are cut into triangles alike
      // wherever the strip begins.
      for (int first = 0; first + 1 < cw;) {
        // With six vertices in a row and quads 0 and 3 clear, the first strip runs over vertices 1
        // to 3, quad 3 is skipped, and the second strip covers vertices 4 and 5.
        if (clearUnseen && clear(i, first)) {
          ++first;
          continue;
        }
        int last = first + 1;
        while (last + 1 < cw && !(clearUnseen && clear(i, last))) ++last;
        glBegin(GL_QUAD_STRIP);
        for (int j = first; j <= last; ++j) {
          for (int k = i; k <= i + 1; ++k) {
            const std::size_t v = at(k, j);
            glColor4f(1, 1, 1, alpha[v]);
            glNormal3f(normal[v].x, normal[v].y, normal[v].z);
            glVertex3f(pos[v].x, pos[v].y, pos[v].z);
          }
        }
        glEnd();
        // Vertex last begins the next quad to look at, which is either a clear one or the end of
        // the row.
        first = last;
      }
    }
  }
  glEnable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// Copies the finished frame into a texture and draws it back cell by cell with the corners
// shifted, which bends the picture where the heat moves.
void CTerrainMaps::DrawHeat() {
  if (!heatOn) return;
  const int records = std::min(heatRecordCount, static_cast<int>(heatGrid.size()));
  bool moving = false;
  for (int k = 0; k < records && !moving; ++k) {
    const HeatRecord& h = heatGrid[static_cast<std::size_t>(k)];
    moving = h.startX != 0 || h.startY != 0 || h.endX != 0 || h.endY != 0;
  }
  // With no offsets the copy would be drawn back unchanged, so the cost of copying the screen is
  // spared.
  if (!moving) return;
  const int sw = CCamera3D::GetScreenWidth(), sh = CCamera3D::GetScreenHeight();
  const int tw = heatLayer_ ? heatLayer_->GetWidth() : 0, th = heatLayer_ ? heatLayer_->GetHeight() : 0;
  // A cell needs two points each way. The product is taken in size_t so that large sizes can't
  // overflow an int before the comparison with the grid.
  if (sw <= 0 || sh <= 0 || heatGridWidth < 2 || heatGridHeight < 2 ||
      static_cast<std::size_t>(heatGridWidth) * static_cast<std::size_t>(heatGridHeight) > heatGrid.size())
    return;
  const GLboolean blend = glIsEnabled(GL_BLEND), lighting = glIsEnabled(GL_LIGHTING), tex = glIsEnabled(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  CScreenFX& fx = ScreenFX();
  fx.SetSourceInPixels(true);
  fx.SetDestInTexels(true);
  fx.SetPreserveScreen(true);
  fx.SetLinearFilter(false);
  // The copy must come before any quad is drawn, since the quads read from it.
  fx.CopyScreenToTexture(0, 0, sw, sh, heatLayer_, 0, 0, tw, th);
  CCamera3D::SetOrtho2D(1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
  glLoadIdentity();
  BindTexture(heatLayer_);
  // Points near the window's edge can have coordinates outside 0 to 1. Clamping keeps the opposite
  // side of the screen from wrapping in.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glColor4f(1, 1, 1, 1);
  const DrawWindow& w = drawWindow_;
  const float spanX = w.x1 - w.x0, spanY = w.y1 - w.y0;
  // Places the first point at its cell's centre, as a fraction of the window. With cells 2 wide,
  // origin column 10 and a window from 11 to 51, sx is (1 + 20 - 11) / 40 = 0.25 and dx is 0.05.
  const float sx = (0.5f * cellWidth_ + cellWidth_ * static_cast<float>(heatOriginCol) - w.x0) / spanX;
  const float sy = (0.5f * cellHeight_ + cellHeight_ * static_cast<float>(heatOriginRow) - w.y0) / spanY;
  const float dx = cellWidth_ / spanX, dy = cellHeight_ / spanY;
  // An offset of 1 moves a corner by a quarter of a cell.
  const float ax = 0.25f * dx, ay = 0.25f * dy;
  auto offset = [&](int k, float& ox, float& oy) {
    const HeatRecord& h = heatGrid[static_cast<std::size_t>(k)];
    // Moves linearly from start to end: 0.5 elapsed of a duration of 2 gives a quarter of the way.
    // A duration of 0 stays at the start and avoids the division.
    const float f = h.duration != 0 ? h.elapsed / h.duration : 0.0f;
    ox = h.startX + (h.endX - h.startX) * f;
    oy = h.startY + (h.endY - h.startY) * f;
  };
  auto still = [&](int k) {
    const HeatRecord& h = heatGrid[static_cast<std::size_t>(k)];
    return h.startX == 0 && h.startY == 0 && h.endX == 0 && h.endY == 0;
  };
  glBegin(GL_QUADS);
  for (int j = 0; j + 1 < heatGridWidth; ++j) {
    for (int k = 0; k + 1 < heatGridHeight; ++k) {
      // Points are stored row by row. With a width of 5, j = 2 and k = 1 give a = 7, b = 8, c = 12
      // and d = 13.
      const int a = j + k * heatGridWidth, b = a + 1, c = a + heatGridWidth, d = c + 1;
      // A cell is skipped only if all its corners are still. Every cell touching a moving point is
      // drawn with the same shift there, so no gaps open between them.
      if (still(a) && still(b) && still(c) && still(d)) continue;
      const float nx = sx + static_cast<float>(j) * dx, ox = nx + dx;
      const float ry = sy + static_cast<float>(k) * dy, py = ry + dy;
      // Texture coordinates stay put; each corner's position moves by its point's offset.
      const auto corner = [&](int k, float x, float y) {
        float shiftX, shiftY;
        offset(k, shiftX, shiftY);
        glTexCoord2f(x, 1 - y);
        glVertex2f(x + shiftX * ax, y + shiftY * ay);
      };
      corner(c, nx, py);
      corner(d, ox, py);
      corner(b, ox, ry);
      corner(a, nx, ry);
    }
  }
  glEnd();
  if (blend) glEnable(GL_BLEND);
  if (lighting) glEnable(GL_LIGHTING);
  if (!tex) glDisable(GL_TEXTURE_2D);
}
