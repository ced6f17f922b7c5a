// An obstacle type's palette icon: its model, scaled so that its larger horizontal size spans the type's
// icon size of the unit square, centred in it and lit by a lamp of its own from above.
#include <GL/gl.h>

#include <algorithm>

#include "objects/obstacle_desc.h"
#include "render/draw_params.h"
#include "render/light.h"
#include "render/light_manager.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"

void CObstacleDesc::DrawIcon() {
  const float r = ModelRadius();
  if (!loaded || model == nullptr || !(r > 0.0f)) return;
  CModel icon;
  icon.SetScale(vis_res_model_scale);
  icon.sphereMap = vis_res_model_sphere_map != 0;
  model->Link(&icon);

  glTranslatef(0.5f, 0.5f, 0.0f);
  const float s = iconSize / r;
  glScalef(s, s, 0.075f * s);
  icon.RefreshLocalBox();
  icon.UpdateWorldBox();
  icon.worldBoxDirty = false;
  const CVector3D& lo = icon.worldMin;
  const CVector3D& hi = icon.worldMax;
  glTranslatef(-(lo.x + hi.x) / 2.0f, -(lo.y + hi.y) / 2.0f, 0.0f);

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
  CDrawParams params;
  icon.Draw(params);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);

  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, savedAmbient);
  lights.SetLighting(false);
  lights.RemoveLight(&lamp);
  model->Unlink(&icon);
}
