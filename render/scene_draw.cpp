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

void CScene::LightPass(CLight* light, CDrawParams& params, const float combined[16]) {
  if (highlights) {
    CVector3D centre;
    const std::vector<CVector3D>& corners = frustum_.Vertices();
    for (const CVector3D& v : corners) centre += v;
    if (!corners.empty()) centre /= static_cast<float>(corners.size());
    const CVector3D point = centre + (centre - eye_) * 0.9f;
    params.highlightTexture = lightManager_.RenderHighlight(light, viewMatrix, point);
  } else {
    params.highlightTexture = nullptr;
  }

  int scissor[4] = {0, 0, 0, 0};
  bool scissored = false;
  const bool castsShadows = shadows && light->castsShadows;
  {
    CSceneCpuSection cpu(*this);
    const std::vector<CVector3D>& v = frustum_.Vertices();
    nearPyramid_.SetTruncatedPyramid(light->position, 0.001f, v[0], v[1], v[3], v[2]);
    if (light->spot) {
      light->EnsureVolume();
      scissored = SpotScissorRect(light->volume.Vertices(), combined, CCamera3D::GetScreenWidth(),
                                  CCamera3D::GetScreenHeight(), scissor);
    }
    // Casters first (outside the view, then the receivers that cast), each with its counting method: the
    // depth-pass count fails when the caster reaches between the light and the near rectangle.
    casters_.clear();
    if (castsShadows && !PointInHull(light->position, frustum_)) {
      const CConvexHull region = light->BuildCasterRegion(frustum_);
      for (CRenderable* r : outsideView_)
        if (r->castsShadows && BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), region)) casters_.push_back(r);
    }
    receivers_.clear();
    for (CRenderable* r : litInView_)
      if (!light->spot || BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), light->volume)) receivers_.push_back(r);
    if (castsShadows)
      for (CRenderable* r : receivers_)
        if (r->castsShadows) casters_.push_back(r);
    casterDepthPass_.clear();
    for (CRenderable* r : casters_)
      casterDepthPass_.push_back(!BoxTouchesHull(r->GetWorldMin(), r->GetWorldMax(), nearPyramid_));
  }
  if (scissored) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }

  lightManager_.SetLighting(false);
  glShadeModel(GL_FLAT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_LESS);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilMask(~0u);
  glClear(GL_STENCIL_BUFFER_BIT);
  for (std::size_t i = 0; i < casters_.size(); ++i) DrawShadowVolume(casters_[i], light, casterDepthPass_[i]);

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
    lightManager_.SetLighting(true);
    lightManager_.SetAmbientEnabled(true);
    lightManager_.SetMaxLights(0);
    lightManager_.ApplyLights(kOrigin, 1000);
    params.additive = false;
    params.ambientScale = params.emissionScale = params.diffuseScale = 1;
    params.highlightTexture = nullptr;
    b->Draw(params);
    if (!b->lit) continue;

    lightManager_.SetAmbientEnabled(false);
    SetUpAdditivePass(params);
    params.specularScale = 1;
    for (CLight* light : lightsInView_) {
      if (light->spot) {
        light->EnsureVolume();
        if (!BoxTouchesHull(b->boundsMin, b->boundsMax, light->volume)) continue;
      }
      if (LineOfSight(light->position, b->position, kIgnoreNone) &&
          lightManager_.ApplySingleLight(light, kOrigin, 100000))
        b->Draw(params);
    }
  }
}
