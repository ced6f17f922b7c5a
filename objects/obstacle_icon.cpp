// An obstacle type's palette icon: its model seen from above, scaled so that its larger horizontal size spans
// the type's icon size of the unit square, centred in it (its height flattened about the square's plane) and
// lit by a lamp of its own from above.
#include <GL/gl.h>

#include <algorithm>

#include "objects/obstacle_desc.h"
#include "render/draw_params.h"
#include "render/light.h"
#include "render/light_manager.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"

namespace {

// How much of the square's depth the flattened model may fill, centred on its plane: the GUI's projection
// keeps -1..1 of it, so a tall model keeps its top and its foot.
constexpr float kIconDepth = 1.0f;

// The square's depths set to the farthest: what was drawn here before (the world behind a palette, the
// icon of a panel under an opened one) hides no part of the model, which is hidden only by itself.
void ResetSquareDepth() {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDepthRange(1.0, 1.0);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(1, 1);
  glVertex2f(0, 1);
  glEnd();
  glPopAttrib();
}

}  // namespace

void CObstacleDesc::DrawIcon() {
  const float r = ModelRadius();
  if (!loaded || model == nullptr || !(r > 0.0f)) return;
  CModel icon;
  icon.SetScale(vis_res_model_scale);
  icon.sphereMap = vis_res_model_sphere_map != 0;
  model->Link(&icon);
  icon.RefreshLocalBox();
  icon.UpdateWorldBox();
  icon.worldBoxDirty = false;
  const CVector3D& lo = icon.worldMin;
  const CVector3D& hi = icon.worldMax;

  ResetSquareDepth();
  glTranslatef(0.5f, 0.5f, 0.0f);
  const float s = iconSize / r;
  const float height = hi.z - lo.z;
  const float flat = height > 0.0f ? std::min(0.075f * s, kIconDepth / height) : 0.075f * s;
  glScalef(s, s, flat);
  glTranslatef(-(lo.x + hi.x) / 2.0f, -(lo.y + hi.y) / 2.0f, -(lo.z + hi.z) / 2.0f);

  CLightManager lights;
  lights.SetLighting(true);
  float savedAmbient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, savedAmbient);
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  CLight lamp;
  lamp.position = CVector3D(50.0f, 50.0f, 1000.0f);
  lamp.diffuse = CColorRGBA(0.8f, 0.8f, 0.8f, 1.0f);
  lamp.highlight = CColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
  lights.AddLight(&lamp);
  lights.ApplyLights(CVector3D(0.0f, 0.0f, 0.0f), 100000.0f);

  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  CDrawParams params;
  icon.Draw(params);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);

  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, savedAmbient);
  lights.SetLighting(false);
  lights.RemoveLight(&lamp);
  model->Unlink(&icon);
}
