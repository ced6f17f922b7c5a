#pragma once
// The brush-stroke print of a posed model: a copy of the model in the pose it had at one moment, flattened
// to a tenth of its height, drawn from straight above with ambient light only and, on top, its
// brush-stroke outline in the stroke texture. Like every ground mark it is handed to the terrain, baked
// into the tiles it overlaps and deleted. A character leaves one where it lay flattened.
#include "effects/decal.h"
#include "render/draw_params.h"
#include "render/model/model.h"

class CStrokeEffect;

// The printed model copy: placed and turned by its owner's position and rotation.
class CStrokeEffectModel : public CModel {
 public:
  explicit CStrokeEffectModel(const CStrokeEffect* owner) : owner_(owner) {}
  // Translation to the owner's (x, y, 0), then the owner's axis-angle rotation when it is longer than
  // 0.0001 radians.
  const float* CalcMatrix(float scratch[16]) override;

 private:
  const CStrokeEffect* owner_;
};

class CStrokeEffect : public CDecal {
 public:
  CStrokeEffect();

  // Links the copy to the source's description and, when their vertex counts agree, copies the source's
  // current pose into it; otherwise the copy keeps the description's frame 0. Returns this effect.
  CStrokeEffect* Init(const CModel& source);
  // The x-y range of the copy's world box, turned and placed as it is printed.
  void GetExtent(float min[2], float max[2]) override;
  // The flattened, unshaded model, then (when drawStrokes) its outline as seen from overhead.
  void Draw() override;

  // The stroke texture's file name inside the texture folder.
  static constexpr char kStrokeTexture[] = "stroke_01.tga";

  CStrokeEffectModel model;
  // Where the print lies on the ground plane.
  float x = 0, y = 0;
  // Axis-angle: the direction is the axis, the length the angle in radians.
  CVector3D rotation;
  CDrawParams params;
  bool drawStrokes = true;

 private:
  // The copy's world box and matrix recomputed at the next use, as after a draw.
  void MarkModelMoved();
};
