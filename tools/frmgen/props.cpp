// Small things: the bomb (bomb_01), the thrown flare (flare_01) and a gem the player can pick up (gem_01).
#include <cmath>
#include <numbers>

#include "tools/frmgen/models.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

}  // namespace

bool MakeBomb() {
  // An iron ball with a riveted band and a fuse whose spark glows.
  const UvRect iron{0, 0.5f, 1, 1}, band{0, 0.25f, 1, 0.5f}, fuse{0, 0, 0.5f, 0.25f}, spark{0.5f, 0, 1, 0.25f};
  Model m;
  const CVector3D middle(0, 0, 0.5f);
  m.Add(Ellipsoid(middle, CVector3D(0.5f, 0.5f, 0.48f), 14, 10, iron, 0));
  // The band stands 0.01 proud of the ball, and both have 14 slices so that their corners line up:
  // the flats of a 14-sided ring of radius 0.51 come in to about 0.497, so corners of the ball at
  // 0.5 would poke through them.
  m.Add(Tube(middle.Offset(0, 0, -0.07f), 0.51f, 0.51f, 0.14f, 14, band, 0));
  m.Add(Tube(CVector3D(0, 0, 0.93f), 0.12f, 0.1f, 0.12f, 8, band, 0));
  const CVector3D fuseTop(0.06f, -0.05f, 1.32f);
  // Add numbers the shapes in call order, so rope is 3 and glow is 4; a pose holds each part's
  // transform at that index.
  const int rope = m.Add(Rod(CVector3D(0, 0, 1.0f), fuseTop, 0.05f, 5, fuse, 1));
  const int glow = m.Add(Ellipsoid(fuseTop, CVector3D(0.07f, 0.07f, 0.07f), 6, 4, spark, 2));
  Atlas atlas(64);
  atlas.Paint(iron, [](float s, float t) { return Mix(CColorRGBA(0.18f, 0.19f, 0.22f), CColorRGBA(0.3f, 0.31f, 0.35f), Noise(s * 20, t * 10, 31) * 0.6f); });
  atlas.Paint(band, [](float s, float t) {
    // Each rivet fills the first quarter of a twelfth of the way round. Tube walls span t from
    // 0.15 to 0.85, so the limits 0.32 and 0.68 keep rivets off the caps.
    const bool rivet = std::fmod(s * 12, 1.0f) < 0.25f && std::fabs(t - 0.5f) < 0.18f;
    return rivet ? CColorRGBA(0.7f, 0.62f, 0.4f) : CColorRGBA(0.42f, 0.36f, 0.22f);
  });
  atlas.Paint(fuse, [](float s, float t) { return std::fmod(s * 6 + t * 4, 1.0f) < 0.5f ? CColorRGBA(0.55f, 0.45f, 0.3f) : CColorRGBA(0.4f, 0.32f, 0.2f); });
  atlas.Paint(spark, [](float s, float t) { return CColorRGBA(1.0f, 0.85f, 0.4f); });
  FrameMaterial metal = AtlasMaterial("bomb_01", 0.7f);
  FrameMaterial cord = AtlasMaterial("bomb_01", 0.05f);
  FrameMaterial burning = AtlasMaterial("bomb_01", 0.0f, CColorRGBA(1.0f, 0.55f, 0.1f, 1));
  // frames keeps a reference to m, so m must outlive it. The materials stand in the order of the
  // numbers given to the shapes.
  FrameSet frames("bomb_01", m, {metal, cord, burning});
  // The fuse sways and the spark flickers.
  std::vector<Affine> still(static_cast<std::size_t>(glow + 1));
  frames.Write("rest", still);
  for (int i = 0; i < 2; ++i) {
    std::vector<Affine> t = still;
    const float sway = i == 0 ? 9.0f : -7.0f;
    // The pivot is the fuse's lower end, which therefore stays put in the collar.
    t[rope] = Affine::About(CVector3D(0, 0, 1.0f), Affine::RotateX(sway) * Affine::RotateY(sway * 0.5f));
    const CVector3D tip = t[rope].Apply(fuseTop);
    const float size = i == 0 ? 1.5f : 0.8f;
    // Read from the right: the spark's centre goes to the origin, is scaled there, then moves to
    // where the swayed fuse now ends. Scaling it in place would leave it behind the fuse.
    t[glow] = Affine::Translate(tip.x, tip.y, tip.z) * Affine::Scale(size, size, size) *
              Affine::Translate(-fuseTop.x, -fuseTop.y, -fuseTop.z);
    frames.Write("sway_" + std::to_string(i), t);
  }
  return frames.ok() && atlas.Save(kTextureFolder + "bomb_01.tga");
}

bool MakeFlare() {
  // A stick with a burning head, lying where it was thrown.
  const UvRect stick{0, 0, 1, 0.5f}, head{0, 0.5f, 1, 1};
  Model m;
  // The stick ends at y = -0.3, inside the head, which reaches back to -0.38 + 0.13 = -0.25, so no
  // gap shows.
  m.Add(Rod(CVector3D(0, 0.45f, 0.07f), CVector3D(0, -0.3f, 0.09f), 0.11f, 6, stick, 0));
  const CVector3D top(0, -0.38f, 0.12f);
  const int flame = m.Add(Ellipsoid(top, CVector3D(0.11f, 0.13f, 0.11f), 8, 5, head, 1));
  Atlas atlas(32);
  atlas.Paint(stick, [](float s, float t) { return Mix(CColorRGBA(0.5f, 0.12f, 0.1f), CColorRGBA(0.85f, 0.8f, 0.7f), std::fmod(s * 4, 1.0f) < 0.15f ? 1.0f : 0.0f); });
  atlas.Paint(head, [](float s, float t) { return Mix(CColorRGBA(1, 0.95f, 0.6f), CColorRGBA(1, 0.4f, 0.15f), Noise(s * 8, t * 8, 41)); });
  FrameSet frames("flare_01", m, {AtlasMaterial("flare_01", 0.1f), AtlasMaterial("flare_01", 0.0f, CColorRGBA(1, 0.35f, 0.12f, 1))});
  const float sizes[] = {1.0f, 1.25f, 0.85f};
  for (int i = 0; i < 3; ++i) {
    std::vector<Affine> t(static_cast<std::size_t>(flame + 1));
    // Scaling about the head's own centre makes it swell where it lies. At size 1.25 its y radius
    // grows from 0.13 to 0.13 * 1.375, about 0.18.
    t[flame] = Affine::About(top, Affine::Scale(sizes[i], sizes[i] * 1.1f, sizes[i]));
    frames.Write("burn_" + std::to_string(i), t);
  }
  return frames.ok() && atlas.Save(kTextureFolder + "flare_01.tga");
}

bool MakeGem() {
  // A six-sided gem that floats, bobs and turns; flat faces, a faint glow.
  const UvRect facets{0, 0, 1, 1};
  Model m;
  const CVector3D base(0, 0, 0.45f);
  // Two cones meet at their wide ends at z = 0.73, where their caps lie hidden inside the gem.
  m.Add(Tube(base, 0.0f, 0.26f, 0.28f, 6, facets, 0));
  m.Add(Tube(base.Offset(0, 0, 0.28f), 0.26f, 0.0f, 0.22f, 6, facets, 0));
  Atlas atlas(32);
  atlas.Paint(facets, [](float s, float t) { return Mix(CColorRGBA(0.2f, 0.85f, 0.55f), CColorRGBA(0.6f, 1.0f, 0.85f), Noise(s * 6, t * 6, 51)); });
  FrameSet frames("gem_01", m, {AtlasMaterial("gem_01", 0.9f, CColorRGBA(0.05f, 0.2f, 0.12f, 1))});
  // Twelve steps of 30 degrees: a small step keeps the blend between two frames from shrinking the gem.
  const CVector3D axis = base.Offset(0, 0, 0.25f);
  for (int i = 0; i < 12; ++i) {
    // One whole sine wave spans the twelve frames, so the step from turn_11 back to turn_0 is like
    // the others. The peak, 0.08, comes at i = 3 and the trough at i = 9.
    const float bob = 0.08f * std::sin(kTau * static_cast<float>(i) / 12);
    const Affine a = Affine::Translate(0, 0, bob) * Affine::About(axis, Affine::RotateZ(30.0f * static_cast<float>(i)));
    // Both cones need the same transform, or the gem would come apart at its waist.
    frames.Write("turn_" + std::to_string(i), {a, a});
  }
  return frames.ok() && atlas.Save(kTextureFolder + "gem_01.tga");
}
