// Obstacles: a boulder (rock_01), a wooden crate (crate_01), a barrel (barrel_01), a leafy bush (bush_01)
// and a lamp post (lamp_01). Each stands idle, shakes when damaged, and can sink into the ground (hide) and
// rise again (unhide).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/frmgen/models.h"

namespace {

// The frames every obstacle has: standing, shaken both ways, squashed by a blow, half sunk and sunk.
bool WriteObstacleFrames(FrameSet& frames, std::size_t shapes, float height) {
  const auto all = [&](const Affine& a) { return std::vector<Affine>(shapes, a); };
  frames.Write("stand", all(Affine()));
  frames.Write("shake_0", all(Affine::Translate(0.06f, 0, 0) * Affine::About(CVector3D(0, 0, 0), Affine::RotateY(-4))));
  frames.Write("shake_1", all(Affine::Translate(-0.05f, 0.02f, 0) * Affine::About(CVector3D(0, 0, 0), Affine::RotateY(3) * Affine::RotateX(2))));
  frames.Write("squash", all(Affine::Scale(1.06f, 1.06f, 0.9f)));
  frames.Write("sink_0", all(Affine::Translate(0, 0, -height * 0.45f) * Affine::RotateZ(8)));
  frames.Write("sink_1", all(Affine::Translate(0, 0, -height * 1.02f) * Affine::RotateZ(15) * Affine::Scale(0.9f, 0.9f, 0.9f)));
  return frames.ok();
}

bool MakeRock() {
  const UvRect stone{0, 0, 1, 1};
  Model m;
  Shape boulder = Ellipsoid(CVector3D(0, 0, 0.8f), CVector3D(1.1f, 0.95f, 0.85f), 14, 9, stone, 0);
  Roughen(boulder, CVector3D(0, 0, 0.8f), 0.22f, 61);
  m.Add(std::move(boulder));
  Shape chip = Ellipsoid(CVector3D(0.85f, -0.6f, 0.3f), CVector3D(0.4f, 0.35f, 0.32f), 8, 5, stone, 0);
  Roughen(chip, CVector3D(0.85f, -0.6f, 0.3f), 0.1f, 62);
  m.Add(std::move(chip));
  Atlas atlas(64);
  atlas.Paint(stone, [](float s, float t) {
    const float n = Noise(s * 16, t * 12, 63) * 0.6f + Noise(s * 48, t * 36, 64) * 0.4f;
    CColorRGBA c = Mix(CColorRGBA(0.38f, 0.36f, 0.33f), CColorRGBA(0.6f, 0.58f, 0.52f), n);
    if (t > 0.75f) c = Mix(c, CColorRGBA(0.3f, 0.45f, 0.22f), (t - 0.75f) * 2.5f * Noise(s * 30, t * 30, 65));  // moss
    return c;
  });
  FrameSet frames("rock_01", m, {AtlasMaterial("rock_01", 0.1f)});
  return WriteObstacleFrames(frames, m.shapes.size(), 1.7f) && atlas.Save(kTextureFolder + "rock_01.tga");
}

bool MakeCrate() {
  const UvRect planks{0, 0.5f, 1, 1}, brace{0, 0, 1, 0.5f};
  Model m;
  m.Add(Box(CVector3D(0, 0, 0.6f), CVector3D(1.2f, 1.2f, 1.2f), planks, 0));
  // Braces along the edges of the four sides.
  for (float x : {-0.61f, 0.61f}) {
    m.Add(Box(CVector3D(x, 0, 1.13f), CVector3D(0.06f, 1.26f, 0.14f), brace, 0));
    m.Add(Box(CVector3D(x, 0, 0.07f), CVector3D(0.06f, 1.26f, 0.14f), brace, 0));
  }
  for (float y : {-0.61f, 0.61f}) {
    m.Add(Box(CVector3D(0, y, 1.13f), CVector3D(1.14f, 0.06f, 0.14f), brace, 0));
    m.Add(Box(CVector3D(0, y, 0.07f), CVector3D(1.14f, 0.06f, 0.14f), brace, 0));
  }
  Atlas atlas(64);
  atlas.Paint(planks, [](float s, float t) {
    const float board = std::floor(t * 5);
    CColorRGBA c = Mix(CColorRGBA(0.62f, 0.45f, 0.25f), CColorRGBA(0.75f, 0.58f, 0.34f), Hash2(static_cast<int>(board), 0, 71));
    c = Mix(c, CColorRGBA(0.45f, 0.3f, 0.16f), Noise(s * 3, t * 40, 72) * 0.35f);  // grain
    if (std::fmod(t * 5, 1.0f) < 0.07f) c = CColorRGBA(0.25f, 0.16f, 0.08f);         // gaps
    return c;
  });
  atlas.Paint(brace, [](float s, float t) { return Mix(CColorRGBA(0.4f, 0.27f, 0.14f), CColorRGBA(0.5f, 0.35f, 0.2f), Noise(s * 20, t * 4, 73)); });
  FrameSet frames("crate_01", m, {AtlasMaterial("crate_01", 0.05f)});
  return WriteObstacleFrames(frames, m.shapes.size(), 1.3f) && atlas.Save(kTextureFolder + "crate_01.tga");
}

bool MakeBarrel() {
  const UvRect staves{0, 0.25f, 1, 1}, hoop{0, 0, 1, 0.25f};
  Model m;
  m.Add(Tube(CVector3D(0, 0, 0), 0.45f, 0.55f, 0.7f, 14, staves, 0));
  m.Add(Tube(CVector3D(0, 0, 0.7f), 0.55f, 0.45f, 0.7f, 14, staves, 0));
  for (float z : {0.12f, 0.58f, 0.76f, 1.22f}) {
    const float r = z < 0.7f ? 0.45f + 0.1f * z / 0.7f : 0.55f - 0.1f * (z - 0.7f) / 0.7f;
    m.Add(Tube(CVector3D(0, 0, z - 0.04f), r + 0.02f, r + 0.02f, 0.08f, 14, hoop, 1));
  }
  Atlas atlas(64);
  atlas.Paint(staves, [](float s, float t) {
    const float stave = std::floor(s * 14);
    CColorRGBA c = Mix(CColorRGBA(0.55f, 0.34f, 0.18f), CColorRGBA(0.66f, 0.44f, 0.24f), Hash2(static_cast<int>(stave), 1, 81));
    if (std::fmod(s * 14, 1.0f) < 0.08f) c = CColorRGBA(0.3f, 0.18f, 0.09f);
    return Mix(c, CColorRGBA(0.4f, 0.25f, 0.12f), Noise(s * 14, t * 30, 82) * 0.3f);
  });
  atlas.Paint(hoop, [](float s, float t) { return Mix(CColorRGBA(0.25f, 0.25f, 0.27f), CColorRGBA(0.45f, 0.42f, 0.4f), Noise(s * 30, t * 4, 83)); });
  FrameSet frames("barrel_01", m, {AtlasMaterial("barrel_01", 0.1f), AtlasMaterial("barrel_01", 0.6f)});
  return WriteObstacleFrames(frames, m.shapes.size(), 1.4f) && atlas.Save(kTextureFolder + "barrel_01.tga");
}

// A clump of leafy lumps round a taller middle one, all within 0.55 of its axis so that a circle of a little
// more holds it; the leaves' bumps make its outline ragged. Its leaves are lighter than the meadow's grass.
bool MakeBush() {
  const UvRect leaves{0, 0, 1, 1};
  Model m;
  const auto lump = [&](const CVector3D& centre, const CVector3D& radii, float rough, std::uint32_t seed) {
    Shape s = Ellipsoid(centre, radii, 10, 7, leaves, 0);
    Roughen(s, centre, rough, seed);
    m.Add(std::move(s));
  };
  lump(CVector3D(0, 0, 0.5f), CVector3D(0.34f, 0.32f, 0.42f), 0.07f, 91);
  // Five lower lumps round it, of different sizes and heights, so that no side looks like another.
  const float sizes[] = {0.24f, 0.21f, 0.25f, 0.2f, 0.23f};
  const float heights[] = {0.3f, 0.36f, 0.27f, 0.4f, 0.33f};
  for (int i = 0; i < 5; ++i) {
    const float a = (static_cast<float>(i) * 72.0f + 20.0f) * std::numbers::pi_v<float> / 180.0f;
    const float r = sizes[i], out = 0.49f - r;
    const CVector3D centre(out * std::cos(a), out * std::sin(a), heights[i]);
    lump(centre, CVector3D(r, r, r * 1.1f), 0.05f, 92 + static_cast<std::uint32_t>(i));
  }
  lump(CVector3D(0.08f, -0.06f, 0.82f), CVector3D(0.22f, 0.2f, 0.2f), 0.05f, 97);
  Atlas atlas(64);
  atlas.Paint(leaves, [](float s, float t) {
    const float n = Noise(s * 10, t * 8, 101) * 0.5f + Noise(s * 32, t * 26, 102) * 0.5f;
    CColorRGBA c = Mix(CColorRGBA(0.22f, 0.45f, 0.12f), CColorRGBA(0.52f, 0.78f, 0.26f), n);
    // Single leaves catching the light, and a few berries.
    if (Hash2(static_cast<int>(s * 40), static_cast<int>(t * 40), 103) > 0.86f) c = Mix(c, CColorRGBA(0.72f, 0.92f, 0.4f), 0.7f);
    if (Hash2(static_cast<int>(s * 24), static_cast<int>(t * 24), 104) > 0.985f) c = CColorRGBA(0.7f, 0.12f, 0.15f);
    // Darker towards the ground, where the clump shades itself.
    return Mix(CColorRGBA(0.1f, 0.24f, 0.06f), c, 0.7f + 0.3f * t);
  });
  FrameSet frames("bush_01", m, {AtlasMaterial("bush_01", 0.05f)});
  return WriteObstacleFrames(frames, m.shapes.size(), 1.05f) && atlas.Save(kTextureFolder + "bush_01.tga");
}

// A lamp post: a stone footing, a thick iron post and a glass globe in an iron cage, capped, straight over
// it. The post is thick and the head narrower than the footing (0.34 from the axis, the farthest any part
// reaches), so the post stands under the middle of where the lamp is drawn; seen from above, the glowing
// globe rings the cap.
bool MakeLamp() {
  const UvRect stone{0, 0, 0.5f, 0.5f}, iron{0.5f, 0, 1, 0.5f}, glass{0, 0.5f, 1, 1};
  constexpr int kStone = 0, kIron = 1, kGlass = 2;
  Model m;
  m.Add(Tube(CVector3D(0, 0, 0), 0.34f, 0.27f, 0.24f, 12, stone, kStone));
  m.Add(Tube(CVector3D(0, 0, 0.24f), 0.14f, 0.11f, 1.86f, 10, iron, kIron));
  m.Add(Tube(CVector3D(0, 0, 2.06f), 0.12f, 0.2f, 0.12f, 10, iron, kIron));
  const CVector3D globe(0, 0, 2.4f);
  m.Add(Ellipsoid(globe, CVector3D(0.25f, 0.25f, 0.27f), 12, 8, glass, kGlass));
  for (int i = 0; i < 4; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 4;
    const float x = 0.26f * std::cos(a), y = 0.26f * std::sin(a);
    m.Add(Rod(CVector3D(x, y, 2.15f), CVector3D(x, y, 2.65f), 0.04f, 5, iron, kIron));
  }
  m.Add(Tube(CVector3D(0, 0, 2.6f), 0.13f, 0.0f, 0.16f, 10, iron, kIron));
  m.Add(Ellipsoid(CVector3D(0, 0, 2.79f), CVector3D(0.045f, 0.045f, 0.05f), 6, 4, iron, kIron));
  Atlas atlas(64);
  atlas.Paint(stone, [](float s, float t) {
    return Mix(CColorRGBA(0.42f, 0.4f, 0.37f), CColorRGBA(0.62f, 0.6f, 0.55f), Noise(s * 12, t * 12, 111) * 0.7f + 0.15f);
  });
  atlas.Paint(iron, [](float s, float t) {
    return Mix(CColorRGBA(0.16f, 0.17f, 0.19f), CColorRGBA(0.32f, 0.32f, 0.34f), Noise(s * 6, t * 30, 112));
  });
  atlas.Paint(glass, [](float s, float t) {
    // A warm globe, brightest round its middle where the flame shows through.
    const float d = std::min(1.0f, std::fabs(t - 0.5f) * 2.2f);
    return Mix(CColorRGBA(1.0f, 0.92f, 0.6f), CColorRGBA(0.88f, 0.62f, 0.28f), d);
  });
  FrameSet frames("lamp_01", m,
                  {AtlasMaterial("lamp_01", 0.05f), AtlasMaterial("lamp_01", 0.5f),
                   AtlasMaterial("lamp_01", 0.3f, CColorRGBA(0.45f, 0.32f, 0.1f, 1))});
  return WriteObstacleFrames(frames, m.shapes.size(), 2.85f) && atlas.Save(kTextureFolder + "lamp_01.tga");
}

}  // namespace

bool MakeObstacles() { return MakeRock() && MakeCrate() && MakeBarrel() && MakeBush() && MakeLamp(); }
