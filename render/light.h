#pragma once
// One OpenGL light of a scene: always positional, optionally a spot, with attenuation, ambient and diffuse
// colours and the colour of the highlight a shiny object shows. It belongs to at most one light manager.
// Its holder (a light spirit, a level object, a GUI view with a light of its own) moves and recolours it
// through the fields, and sets volumeDirty when position, direction, range or cutoff change.
//
// The light record of level files (98 bytes, little-endian):
//   0 range | 4 position x, y, z | 16 direction or target x, y, z | 28 aim-at-target byte (0 or 1)
//   29 flags (bit 0 spot, bit 1 casts no shadows) | 30 cutoff | 34 exponent | 38 constant, 42 linear,
//   46 quadratic attenuation | 50 diffuse rgba | 66 ambient rgba | 82 highlight rgba
#include <cstdint>
#include <istream>
#include <ostream>

#include "gui/color.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"
#include "render/convex_hull.h"

class CLightManager;
class CTexture;

// (largest + smallest of r, g, b) / 2.
float Lightness(const CColorRGBA& colour);

class CLight : public CRefRegistrant<CLightManager> {
 public:
  static constexpr std::size_t kRecordSize = 98;

  CLight() = default;
  ~CLight() override = default;

  // How strongly the light reaches a sphere; below 0.01 counts as 0.
  float GetInfluence(const CVector3D& centre, float radius) const;
  // Programs and enables one GL light (GL_LIGHT0 + n); the position is taken in the current modelview.
  void Apply(unsigned glLight) const;
  // Lowers the change countdown toward 0.
  void Update(float dt);

  // Draws this light's highlight, as seen on a shiny object at `point` through `modelview`, into the
  // texture (nothing for a null texture).
  void RenderHighlightMap(const float modelview[16], const CVector3D& point, CTexture* texture) const;
  // The level editor's icon: a symbol in the ground plane under the light with its height printed on it,
  // blended over what lies there (the backing is a tint, the glyph cells are clear round their letters).
  void DrawIcon2D() const;

  // The light record. Save: false when the stream failed. Load: the whole record or nothing; a short
  // record fails and leaves the light as it was.
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in);
  void ToRecord(std::uint8_t record[kRecordSize]) const;
  void FromRecord(const std::uint8_t record[kRecordSize]);

  // target - position when aiming at a target, else the direction field (not normalised).
  CVector3D SpotDirection() const;
  // The spot volume: a truncated pyramid around the cone, and its box. Does not clear volumeDirty.
  void UpdateVolume();
  // UpdateVolume when volumeDirty, then clears the flag.
  void EnsureVolume();
  // The region from which casters outside the frustum can throw shadows into it, for a light outside it.
  CConvexHull BuildCasterRegion(const CConvexHull& frustum) const;

  CLightManager* GetManager() const { return GetOwner(); }

  CConvexHull volume;
  CVector3D volumeMin, volumeMax;
  bool volumeDirty = true;
  float range = 100.0f;
  bool castsShadows = true;
  std::int32_t changeCountdown = 2;
  CVector3D position;
  CVector3D direction{0, 0, -1};  // the target point when aimAtTarget
  bool aimAtTarget = false;
  bool spot = false;
  float cutoff = 30.0f;  // degrees
  float exponent = 2.0f;
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
  CColorRGBA diffuse{1, 1, 1, 1};
  CColorRGBA ambient{0, 0, 0, 1};
  CColorRGBA highlight{1, 1, 1, 1};
};
