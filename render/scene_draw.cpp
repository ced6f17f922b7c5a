// The frame draw of the scene: culling, the depth and ambient pass, one stencil-shadowed pass per light,
// the unlit objects, strokes, billboards and the scene drawables.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/texture.h"
#include "platform/thread_clock.h"
#include "render/intersect.h"
#include "render/scene.h"
#include "render/shadow_stencil.h"

// Adds the thread CPU time of a stretch of the renderer's own work to the frame's total while profiling.
class CSceneCpuSection {
 public:
  explicit CSceneCpuSection(CScene& scene) : scene_(scene), start_(scene.profiling_ ? ThreadCpuSeconds() : 0) {}
  ~CSceneCpuSection() {
    if (scene_.profiling_) scene_.cpuSeconds_ += ThreadCpuSeconds() - start_;
  }
  CSceneCpuSection(const CSceneCpuSection&) = delete;
  CSceneCpuSection& operator=(const CSceneCpuSection&) = delete;

 private:
  CScene& scene_;
  double start_;
};

namespace {

const CVector3D kOrigin(0, 0, 0);

// Far-plane elements of a perspective projection with the far plane at infinity (near plane at 1).
constexpr float kInfiniteFar10 = -0.99999797f;
constexpr float kInfiniteFar14 = -1.99999797f;

CVector3D BoxCentre(CRenderable* r) { return (r->GetWorldMin() + r->GetWorldMax()) * 0.5f; }

// The pass record of the additive light passes: the ambient and emission slots zeroed and left alone, only
// the diffuse colour of each object is set.
void SetUpAdditivePass(CDrawParams& params) {
  params.additive = true;
  SetColourMaterial(GL_FRONT, GL_AMBIENT, 0, 0, 0, 0);
  params.ambientScale = -1;
  SetColourMaterial(GL_FRONT, GL_EMISSION, 0, 0, 0, 0);
  params.emissionScale = -1;
  params.diffuseScale = 1;
}

}  // namespace

void CScene::DrawAmbientPass(CDrawParams& params, const std::vector<CRenderable*>& list) {
  lightManager_.SetLighting(true);
  const int maxLights = lightManager_.GetMaxLights();
  lightManager_.SetMaxLights(0);
  lightManager_.ApplyLights(kOrigin, 10000);
  params.additive = false;
  params.ambientScale = params.diffuseScale = params.emissionScale = 1;
  params.highlightTexture = nullptr;
  for (CRenderable* r : list) r->DrawInWorld(params);
  lightManager_.SetMaxLights(maxLights);
}

void CScene::CullAndSort(CDrawParams& params) {
  CSceneCpuSection cpu(*this);
  litInView_.clear();
  unlitInView_.clear();
  outsideView_.clear();
  for (int i = 0; i < renderables_.GetSize(); ++i) {
    CRenderable* r = renderables_.GetMember(i);
    if (BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), frustum_))
      (r->lit ? litInView_ : unlitInView_).push_back(r);
    else
      outsideView_.push_back(r);
  }
  const CVector3D eye = eye_;
  std::sort(unlitInView_.begin(), unlitInView_.end(), [&eye](CRenderable* a, CRenderable* b) {
    return (BoxCentre(a) - eye).LengthSquared() > (BoxCentre(b) - eye).LengthSquared();
  });

  billboardsInView_.clear();
  for (int i = 0; i < billboards_.GetSize(); ++i) {
    CBillboard* b = billboards_.GetMember(i);
    if (b->boundsDirty) {
      b->UpdateBounds();
      b->boundsDirty = false;
    }
    if (!BoxTouchesHull(b->boundsMin, b->boundsMax, frustum_)) continue;
    billboardsInView_.push_back(b);
    b->eyeDistance = (b->position - eye).Length();
    b->BuildGeometry(params);
  }
  std::sort(billboardsInView_.begin(), billboardsInView_.end(),
            [](CBillboard* a, CBillboard* b) { return a->eyeDistance > b->eyeDistance; });
}

void CScene::ChooseLights() {
  CSceneCpuSection cpu(*this);
  lightsInView_.clear();
  if (!lighting) return;
  for (int i = 0; i < lightManager_.LightCount(); ++i) {
    CLight* light = lightManager_.GetLight(i);
    if (light->spot) {
      light->EnsureVolume();
      if (!BoxTouchesHull(light->volumeMin, light->volumeMax, frustum_)) continue;
    }
    lightsInView_.push_back(light);
  }
}

void CScene::Draw() {
  cpuSeconds_ = 0;
  CDrawParams params;
  std::copy(viewMatrix, viewMatrix + 16, params.viewMatrix);

  float projection[16], combined[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  {
    CSceneCpuSection cpu(*this);
    MultiplyMatrices(projection, viewMatrix, combined);
    frustum_.SetFrustum(combined);
    eye_ = frustum_.GetFrustumEye();
  }
  // Shadow volumes reach to infinity; culling keeps the far plane the camera set.
  projection[10] = kInfiniteFar10;
  projection[14] = kInfiniteFar14;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);

  CullAndSort(params);
  ChooseLights();
  // Whatever the stencil holds from before this frame counts as written everywhere.
  stencilDirty_ = CScreenRect::Whole(CCamera3D::GetScreenWidth(), CCamera3D::GetScreenHeight());

  // Depth and ambient pass: lays down the depth of every lit object.
  const int maxLights = lightManager_.GetMaxLights();
  glEnable(GL_DEPTH_TEST);
  glLoadMatrixf(viewMatrix);
  DrawAmbientPass(params, litInView_);
  const bool ambientWasEnabled = lightManager_.IsAmbientEnabled();
  lightManager_.SetAmbientEnabled(false);
  SetUpAdditivePass(params);
  glDepthMask(GL_FALSE);

  for (CLight* light : lightsInView_) LightPass(light, params, combined);

  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  if (ambientWasEnabled) {
    lightManager_.SetAmbientEnabled(true);
    DrawAmbientPass(params, unlitInView_);
  }
  lightManager_.SetLighting(false);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  if (outlines) DrawStrokes();
  DrawBillboards(params);

  lightManager_.SetAmbientEnabled(ambientWasEnabled);
  lightManager_.SetMaxLights(maxLights);
  lightManager_.SetLighting(false);
  glDisable(GL_DEPTH_TEST);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);

  for (int i = 0; i < drawables_.GetSize(); ++i) {
    glPushMatrix();
    drawables_.GetMember(i)->Draw();
    glPopMatrix();
  }
  lastCpuMs_ = cpuSeconds_ * 1000.0;
}

bool SpotScissorRect(const std::vector<CVector3D>& corners, const float c[16], int screenWidth, int screenHeight,
                     int rect[4]) {
  const float hw = static_cast<float>(screenWidth) * 0.5f;
  const float hh = static_cast<float>(screenHeight) * 0.5f;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (const CVector3D& p : corners) {
    const float w = c[3] * p.x + c[7] * p.y + c[11] * p.z + c[15];
    // A corner at or behind the eye plane has no place on the screen: the light gets no rectangle.
    if (!(w > 0)) return false;
    const float sx = ((c[0] * p.x + c[4] * p.y + c[8] * p.z + c[12]) / w + 1) * hw;
    const float sy = ((c[1] * p.x + c[5] * p.y + c[9] * p.z + c[13]) / w + 1) * hh;
    if (first) {
      minX = maxX = sx;
      minY = maxY = sy;
      first = false;
    } else {
      minX = std::min(minX, sx);
      maxX = std::max(maxX, sx);
      minY = std::min(minY, sy);
      maxY = std::max(maxY, sy);
    }
  }
  if (first) return false;
  // Clamped to the screen before the integer conversion, which corners near the eye plane would overflow.
  minX = std::clamp(minX, 0.0f, 2 * hw);
  maxX = std::clamp(maxX, 0.0f, 2 * hw);
  minY = std::clamp(minY, 0.0f, 2 * hh);
  maxY = std::clamp(maxY, 0.0f, 2 * hh);
  rect[0] = static_cast<int>(minX);
  rect[1] = static_cast<int>(minY);
  rect[2] = static_cast<int>(maxX - minX);
  rect[3] = static_cast<int>(maxY - minY);
  return true;
}

void CScene::DrawShadowVolume(CRenderable* caster, const CLight* light, bool depthPass) {
  glPushMatrix();
  glMultMatrixf(caster->GetMatrix());
  const CVector3D local = TransformPoint(caster->GetInverseMatrix(), light->position);
  caster->DrawShadowVolume(local, depthPass);
  glPopMatrix();
}

namespace {

CVector3D Lower(const CVector3D& a, const CVector3D& b) {
  return CVector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
CVector3D Upper(const CVector3D& a, const CVector3D& b) {
  return CVector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Grows the box lo-hi (empty while `any` is false) to hold another.
void GrowBox(bool& any, CVector3D& lo, CVector3D& hi, const CVector3D& addLo, const CVector3D& addHi) {
  lo = any ? Lower(lo, addLo) : addLo;
  hi = any ? Upper(hi, addHi) : addHi;
  any = true;
}

}  // namespace

bool CScene::LimitLightPass(const CLight* light, const float combined[16], bool scissored, const int scissor[4]) {
  const float reach = LightReach(*light);
  const float reachSquared = reach * reach;
  std::size_t kept = 0;
  for (CRenderable* r : receivers_)
    if (BoxDistanceSquared(light->position, r->GetWorldMin(), r->GetWorldMax()) <= reachSquared)
      receivers_[kept++] = r;
  receivers_.resize(kept);
  if (receivers_.empty()) return false;
  // Nothing beyond the reach matters: the box of the reach bounds everything below.
  constexpr float kBig = 1e30f;
  const float r = std::isfinite(reach) ? reach : kBig;
  reachMin_ = light->position - CVector3D(r, r, r);
  reachMax_ = light->position + CVector3D(r, r, r);
  hasPlain_ = false;
  surfaceReceivers_.clear();
  surfaceBoxes_.clear();
  bool any = false;
  CVector3D& allMin = receiversMin_;
  CVector3D& allMax = receiversMax_;
  for (CRenderable* receiver : receivers_) {
    const CVector3D lo = Upper(receiver->GetWorldMin(), reachMin_), hi = Lower(receiver->GetWorldMax(), reachMax_);
    CVector3D surfaceMin, surfaceMax;
    if (receiver->GetSurfaceBoxOver(lo, hi, &surfaceMin, &surfaceMax)) {
      surfaceReceivers_.push_back(receiver);
      surfaceBoxes_.push_back(Upper(surfaceMin, lo));
      surfaceBoxes_.push_back(Lower(surfaceMax, hi));
      GrowBox(any, allMin, allMax, surfaceBoxes_[surfaceBoxes_.size() - 2], surfaceBoxes_.back());
    } else {
      GrowBox(hasPlain_, plainMin_, plainMax_, lo, hi);
      GrowBox(any, allMin, allMax, lo, hi);
    }
  }
  const int width = CCamera3D::GetScreenWidth(), height = CCamera3D::GetScreenHeight();
  lightRect_ = BoxScreenRect(allMin, allMax, combined, width, height);
  if (scissored)
    lightRect_.Intersect({scissor[0], scissor[1], scissor[0] + scissor[2], scissor[1] + scissor[3]});
  return !lightRect_.Empty();
}

CScreenRect CScene::CasterRect(const CLight* light, CRenderable* caster, const float combined[16]) {
  const CVector3D& lo = caster->GetWorldMin();
  const CVector3D& hi = caster->GetWorldMax();
  // The shadow's part over the plain receivers' box and over each surface's box under the part found
  // before; each round can only shrink it, since the surfaces lie under it.
  CVector3D partMin = receiversMin_, partMax = receiversMax_;
  for (int round = 0; round < 3; ++round) {
    bool any = false;
    CVector3D nextMin, nextMax, m, n;
    if (hasPlain_ && ShadowPartInBox(light->position, lo, hi, Upper(plainMin_, partMin), Lower(plainMax_, partMax), &m, &n))
      GrowBox(any, nextMin, nextMax, m, n);
    for (std::size_t i = 0; i < surfaceReceivers_.size(); ++i) {
      CVector3D sMin = surfaceBoxes_[2 * i], sMax = surfaceBoxes_[2 * i + 1];
      if (round > 0) surfaceReceivers_[i]->GetSurfaceBoxOver(partMin, partMax, &sMin, &sMax);
      if (ShadowPartInBox(light->position, lo, hi, Upper(sMin, partMin), Lower(sMax, partMax), &m, &n))
        GrowBox(any, nextMin, nextMax, m, n);
    }
    if (!any) return {};
    partMin = nextMin;
    partMax = nextMax;
    if (surfaceReceivers_.empty()) break;
  }
  const int width = CCamera3D::GetScreenWidth(), height = CCamera3D::GetScreenHeight();
  CScreenRect rect = BoxScreenRect(partMin, partMax, combined, width, height);
  // The shadow within the part also lies in the hull of the caster's corners and their images where it
  // leaves the part, whose screen rectangle is often much smaller than the part's box.
  rect.Intersect(ShadowScreenRect(light->position, lo, hi, ShadowEnd(light->position, lo, hi, partMin, partMax),
                                  combined, width, height));
  rect.Intersect(lightRect_);
  return rect;
}

namespace {

void Scissor(const CScreenRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

}  // namespace

void CScene::LightPass(CLight* light, CDrawParams& params, const float combined[16]) {
  const bool limited = shortcuts.lightRects;
  int scissor[4] = {0, 0, 0, 0};
  bool scissored = false;
  const bool castsShadows = shadows && light->castsShadows;
  {
    CSceneCpuSection cpu(*this);
    if (light->spot) {
      light->EnsureVolume();
      scissored = SpotScissorRect(light->volume.Vertices(), combined, CCamera3D::GetScreenWidth(),
                                  CCamera3D::GetScreenHeight(), scissor);
    }
    receivers_.clear();
    for (CRenderable* r : litInView_)
      if (!light->spot || BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), light->volume)) receivers_.push_back(r);
    // Nothing within the light's reach and rectangle: no pixel would change.
    if (limited && !LimitLightPass(light, combined, scissored, scissor)) return;
  }

  if (highlights) {
    CVector3D centre;
    const std::vector<CVector3D>& corners = frustum_.Vertices();
    for (const CVector3D& v : corners) centre += v;
    if (!corners.empty()) centre /= static_cast<float>(corners.size());
    const CVector3D point = centre + (centre - eye_) * 0.9f;
    params.highlightTexture = lightManager_.RenderHighlight(light, viewMatrix, point, shortcuts.keptHighlights);
  } else {
    params.highlightTexture = nullptr;
  }

  {
    CSceneCpuSection cpu(*this);
    const std::vector<CVector3D>& v = frustum_.Vertices();
    nearPyramid_.SetTruncatedPyramid(light->position, 0.001f, v[0], v[1], v[3], v[2]);
    // Casters first (outside the view, then the receivers that cast), each with its counting method: the
    // depth-pass count fails when the caster reaches between the light and the near rectangle, or when the
    // eye may stand in its shadow.
    casters_.clear();
    if (castsShadows && !PointInHull(light->position, frustum_)) {
      const CConvexHull region = light->BuildCasterRegion(frustum_);
      for (CRenderable* r : outsideView_)
        if (r->castsShadows && BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), region)) casters_.push_back(r);
    }
    if (castsShadows)
      for (CRenderable* r : receivers_)
        if (r->castsShadows) casters_.push_back(r);
    casterDepthPass_.clear();
    casterRects_.clear();
    std::size_t kept = 0;
    for (CRenderable* r : casters_) {
      const CVector3D& lo = r->GetWorldMin();
      const CVector3D& hi = r->GetWorldMax();
      if (limited) {
        // Only the part of the shadow that can fall on a receiver needs counting.
        const CScreenRect rect = CasterRect(light, r, combined);
        if (rect.Empty()) continue;
        casterRects_.push_back(rect);
      }
      casters_[kept++] = r;
      casterDepthPass_.push_back(!BoxTouchesHull(lo, hi, nearPyramid_) && !SegmentHitsBox(light->position, eye_, lo, hi));
    }
    casters_.resize(kept);
  }

  lightManager_.SetLighting(false);
  glShadeModel(GL_FLAT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_LESS);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilMask(~0u);
  SetTwoSidedStencil(shortcuts.twoSidedStencil && TwoSidedStencilAvailable());
  if (limited) {
    // The stencil is 0 outside what the previous light's volumes wrote; this light's volumes write only
    // inside their rectangles.
    CScreenRect written;
    for (const CScreenRect& r : casterRects_) written.Unite(r);
    CScreenRect clear = stencilDirty_;
    clear.Unite(written);
    glEnable(GL_SCISSOR_TEST);
    if (!clear.Empty()) {
      Scissor(clear);
      glClear(GL_STENCIL_BUFFER_BIT);
    }
    stencilDirty_ = written;
    for (std::size_t i = 0; i < casters_.size(); ++i) {
      Scissor(casterRects_[i]);
      DrawShadowVolume(casters_[i], light, casterDepthPass_[i]);
    }
    Scissor(lightRect_);
  } else {
    if (scissored) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glClear(GL_STENCIL_BUFFER_BIT);
    stencilDirty_ = CScreenRect::Whole(CCamera3D::GetScreenWidth(), CCamera3D::GetScreenHeight());
    for (std::size_t i = 0; i < casters_.size(); ++i) DrawShadowVolume(casters_[i], light, casterDepthPass_[i]);
  }
  SetTwoSidedStencil(false);

  glShadeModel(GL_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_EQUAL);
  glStencilFunc(GL_EQUAL, 0, ~0u);
  glStencilMask(0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  lightManager_.SetLighting(true);
  // A light too dark to reach anything adds nothing; drawing anyway would add GL_LIGHT0's previous light.
  if (!lightManager_.ApplySingleLight(light, kOrigin, 100000)) return;
  for (CRenderable* r : receivers_) r->DrawInWorld(params);
}

void CScene::DrawStrokes() {
  BindTexture(GetTexture("Data/textures/stroke_01.tga"));
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const std::vector<CRenderable*>* list : {&litInView_, &unlitInView_})
    for (CRenderable* r : *list) r->DrawStrokesInWorld(eye_);
}

void CScene::DrawBillboards(CDrawParams& params) {
  lightManager_.SetLighting(true);
  glEnable(GL_BLEND);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glDepthMask(GL_FALSE);
  static const std::vector<CRenderable*> kIgnoreNone;
  bool textureSet = false;  // the first billboard always sets texturing, a null texture included
  CTexture* current = nullptr;
  const bool keepState = shortcuts.billboardState;
  // What the GL lighting state is known to be: the ambient draw's (no light, ambient on), every GL light
  // off but litSlot, and which light each GL light holds.
  bool ambientOnly = false, lightsOff = false;
  int litSlot = -1;
  const CLight* programmed[CLightManager::kGlLights] = {};
  for (CBillboard* b : billboardsInView_) {
    if (!textureSet || b->texture != current) {
      current = b->texture;
      textureSet = true;
      if (current != nullptr) {
        glEnable(GL_TEXTURE_2D);
        BindTexture(current);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
    }
    // The lighting of the ambient draw: set in full each time, or only where the last draw changed it (a
    // light on GL_LIGHT0 and the ambient off).
    if (!keepState || !ambientOnly) {
      if (!keepState) lightManager_.SetLighting(true);
      lightManager_.SetAmbientEnabled(true);
      lightManager_.SetMaxLights(0);
      if (!keepState || !lightsOff)
        lightManager_.ApplyLights(kOrigin, 1000);
      else if (litSlot >= 0)
        glDisable(GL_LIGHT0 + static_cast<GLenum>(litSlot));
      litSlot = -1;
      ambientOnly = lightsOff = true;
    }
    params.additive = false;
    params.ambientScale = params.emissionScale = params.diffuseScale = 1;
    params.highlightTexture = nullptr;
    b->Draw(params);
    if (!b->lit) continue;

    lightManager_.SetAmbientEnabled(false);
    ambientOnly = false;
    SetUpAdditivePass(params);
    params.specularScale = 1;
    for (std::size_t i = 0; i < lightsInView_.size(); ++i) {
      CLight* light = lightsInView_[i];
      if (light->spot) {
        light->EnsureVolume();
        if (!BoxTouchesHull(b->boundsMin, b->boundsMax, light->volume)) continue;
      }
      if (!LineOfSight(light->position, b->position, kIgnoreNone)) continue;
      if (keepState) {
        // One GL light on at a time, as ApplySingleLight leaves it; each of the first eight lights keeps
        // a GL light of its own, programmed once, the others share the last.
        if (light->GetInfluence(kOrigin, 100000) <= 0) continue;
        const int slot = static_cast<int>(std::min<std::size_t>(i, CLightManager::kGlLights - 1));
        if (litSlot >= 0 && litSlot != slot) glDisable(GL_LIGHT0 + static_cast<GLenum>(litSlot));
        if (programmed[slot] != light) {
          light->Apply(GL_LIGHT0 + static_cast<GLenum>(slot));
          programmed[slot] = light;
        } else if (litSlot != slot) {
          glEnable(GL_LIGHT0 + static_cast<GLenum>(slot));
        }
        litSlot = slot;
        lightsOff = true;
      } else if (!lightManager_.ApplySingleLight(light, kOrigin, 100000)) {
        continue;
      }
      b->Draw(params);
    }
  }
}
