/*
 * Gives the skills' level objects their common steps: leaving the world, finding the ground,
 * standing a model on it, linking a model by name and setting flicker colours. The model objects'
 * CalcMatrix chains two of them, passing the ground height plus an offset into the matrix. No
 * state is kept here, but the flicker colours use up draws of the game's generator.
 */
#include "skills/skill_objects.h"

#include <GL/gl.h>

#include <cmath>

#include "render/draw_params.h"
#include "render/random.h"

#include "render/model/model_desc.h"
#include "terrain/terrain_maps.h"

void CSkillWorldObject::RemoveSelf() {
  SetRemove(true);
  if (CCollidable* shape = GetShape()) shape->SetRemove(true);
}

float SkillGroundHeight(const CTerrainMaps* terrain, float x, float y) {
  return terrain != nullptr ? terrain->GetGroundHeight(x, y) : 0.0f;
}

void StandingModelMatrix(float x, float y, float z, float heading, float out[16]) {
  // Heading 0 keeps model x on world x and turns model y up to world z; a heading of pi / 2
  // becomes about -90 degrees and points model x along -y.
  const double degrees = static_cast<double>(heading * -57.2957763671875f);
  const double radians = degrees * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  // T(x, y, z) * Rz * Rx(90 degrees), column order.
  const float m[16] = {c, s, 0, 0, 0, 0, 1, 0, s, -c, 0, 0, x, y, z, 1};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void LinkNamedModel(const std::string& name, CModel& model) {
  CModelDesc::Request(name);
  CModelDesc::LoadRequested();
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (CModelDesc* desc = CModelDesc::Find(lower)) desc->Link(&model);
}

void SetFlickerColours(const CDrawParams& params, const CColorRGBA& emission, int first, int second) {
  if (params.emissionScale > 0) {
    // An overriding emission is used as it stands, without the pass's scale.
    CColorRGBA c = params.overrideEmission ? params.overrideEmissionColour : emission;
    if (!params.overrideEmission) {
      const float k = params.emissionScale;
      c = CColorRGBA{c.r * k, c.g * k, c.b * k, c.a * k};
    }
    SetColourMaterial(GL_FRONT, GL_EMISSION, c.r, c.g, c.b, 1.0f);
  }
  if (params.diffuseScale > 0) {
    float rgb[3] = {0, 0, 0};
    // Both draws are made even when the pass overrides the diffuse colour, so an override does not
    // shift the generator's later values.
    rgb[first] = static_cast<float>(GameRandom::Draw() % 1001) / 1000.0f;
    rgb[second] = static_cast<float>(GameRandom::Draw() % 1001) / 1000.0f;
    CColorRGBA c{rgb[0] * params.diffuseScale, rgb[1] * params.diffuseScale, rgb[2] * params.diffuseScale, 1.0f};
    if (params.overrideDiffuse) c = params.overrideDiffuseColour;
    SetColourMaterial(GL_FRONT, GL_DIFFUSE, c.r, c.g, c.b, c.a * params.alphaScale);
  }
  params.ApplyBlend();
}
