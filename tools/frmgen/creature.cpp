// The heavy creature 50_01: a horned four-legged beast with a long body, a swinging tail and a head low
// at the front, that gallops and butts with its head.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/frmgen/models.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Rectangles are u0, v0, u1, v1. The five tile the atlas without overlap, and their edges fall on
// whole texels of the 128 atlas (0.25 * 128 = 32), so painting one never touches another.
const UvRect kHide{0, 0.5f, 1, 1};
const UvRect kBelly{0, 0.25f, 0.5f, 0.5f};
const UvRect kHorn{0.5f, 0.25f, 1, 0.5f};
const UvRect kFace{0, 0, 0.5f, 0.25f};
const UvRect kHoof{0.5f, 0, 1, 0.25f};

// Shape numbers from Model::Add. hoof[3] has to stay the last one added, because BeastTransforms
// sizes its vector from it.
struct Beast {
  int body, neck, head, jaw, horn[2], tail[2];
  int thigh[4], shin[4], hoof[4];
};

// Legs: 0 front left, 1 front right, 2 back left, 3 back right (left is +x).
CVector3D Hip(int l) { return CVector3D(l % 2 == 0 ? 0.52f : -0.52f, l < 2 ? -0.95f : 0.95f, 1.5f); }
CVector3D Knee(int l) { return Hip(l).Offset(0, l < 2 ? 0.05f : -0.12f, -0.75f); }
CVector3D Foot(int l) { return Knee(l).Offset(0, l < 2 ? 0.0f : 0.1f, -0.62f); }
const CVector3D kShoulders(0, -1.1f, 1.85f);
const CVector3D kHeadPivot(0, -1.65f, 2.05f);
const CVector3D kJawPivot(0, -1.85f, 1.85f);
const CVector3D kTailRoot(0, 1.45f, 1.9f);
const CVector3D kTailMiddle(0, 2.2f, 1.55f);
const CVector3D kBodyMiddle(0, 0, 1.75f);

Beast BuildBeast(Model& m) {
  Beast b{};
  b.body = m.Add(Ellipsoid(kBodyMiddle, CVector3D(0.75f, 1.55f, 0.62f), 12, 8, kHide, 0));
  b.neck = m.Add(Rod(kShoulders, kHeadPivot, 0.65f, 8, kHide, 0));
  b.head = m.Add(Ellipsoid(CVector3D(0, -2.0f, 2.05f), CVector3D(0.42f, 0.5f, 0.36f), 10, 6, kFace, 0));
  b.jaw = m.Add(Ellipsoid(CVector3D(0, -2.15f, 1.8f), CVector3D(0.3f, 0.36f, 0.15f), 8, 4, kBelly, 0));
  for (int s = 0; s < 2; ++s) {
    const float x = s == 0 ? 0.3f : -0.3f;
    b.horn[s] = m.Add(Rod(CVector3D(x, -1.9f, 2.3f), CVector3D(x * 2.4f, -2.45f, 2.75f), 0.17f, 6, kHorn, 0));
  }
  b.tail[0] = m.Add(Rod(kTailRoot, kTailMiddle, 0.22f, 6, kHide, 0));
  b.tail[1] = m.Add(Rod(kTailMiddle, kTailMiddle.Offset(0, 0.7f, -0.45f), 0.14f, 6, kHide, 0));
  for (int l = 0; l < 4; ++l) {
    b.thigh[l] = m.Add(Rod(Hip(l).Offset(0, 0, 0.15f), Knee(l), 0.42f, 6, kHide, 0));
    b.shin[l] = m.Add(Rod(Knee(l), Foot(l), 0.26f, 6, kHide, 0));
    b.hoof[l] = m.Add(Tube(Foot(l).Offset(0, 0, -0.17f), 0.2f, 0.14f, 0.22f, 8, kHoof, 0));
  }
  return b;
}

// Angles are in degrees, breath is a scale and bob a shift in z; the defaults give the rest pose.
// Positive pitch and headNod lower the front end, and positive legForward moves a foot towards -y.
struct BeastPose {
  float pitch = 0, roll = 0, bob = 0, breath = 1;
  float headNod = 0, jaw = 0, tailSwing = 0;
  float legForward[4] = {0, 0, 0, 0}, legOut[4] = {0, 0, 0, 0}, knee[4] = {0, 0, 0, 0};
};

// Chains each part's turn onto its parent's transform, so pivots can stay rest-pose points however
// the parent has moved. Head, tail and legs hang from the body, so pitch and roll carry the feet
// along too.
std::vector<Affine> BeastTransforms(const Beast& b, const BeastPose& p) {
  std::vector<Affine> t(static_cast<std::size_t>(b.hoof[3] + 1));
  const Affine root = Affine::Translate(0, 0, p.bob);
  const Affine body = root * Affine::About(kBodyMiddle, Affine::RotateX(p.pitch) * Affine::RotateY(p.roll));
  // Only the trunk's own shape swells; the other parts build on the unscaled body, so a breath
  // does not push the head or legs about. The length along y is kept.
  t[b.body] = body * Affine::About(kBodyMiddle, Affine::Scale(p.breath, 1, p.breath));
  t[b.neck] = body;
  const Affine head = body * Affine::About(kHeadPivot, Affine::RotateX(p.headNod));
  t[b.head] = head;
  t[b.horn[0]] = t[b.horn[1]] = head;
  t[b.jaw] = head * Affine::About(kJawPivot, Affine::RotateX(-p.jaw));
  t[b.tail[0]] = body * Affine::About(kTailRoot, Affine::RotateZ(p.tailSwing));
  // The turns add up along the tail: a swing of 18 turns the root piece by 18 and the end piece by
  // 18 + 14.4 = 32.4 degrees.
  t[b.tail[1]] = t[b.tail[0]] * Affine::About(kTailMiddle, Affine::RotateZ(p.tailSwing * 0.8f));
  for (int l = 0; l < 4; ++l) {
    const float outSign = l % 2 == 0 ? -1.0f : 1.0f;
    const Affine leg = body * Affine::About(Hip(l), Affine::RotateX(-p.legForward[l]) * Affine::RotateY(outSign * p.legOut[l]));
    t[b.thigh[l]] = leg;
    // Front knees bend back, hind hocks forward.
    t[b.shin[l]] = leg * Affine::About(Knee(l), Affine::RotateX(l < 2 ? p.knee[l] : -p.knee[l]));
    t[b.hoof[l]] = t[b.shin[l]];
  }
  return t;
}

// At phase 0.25 the front left leg is 32 forward with its knee at 10, and the back left leg is 32
// back with its joint at 50: a joint bends beyond 10 only while its leg is behind the hip.
BeastPose Gallop(float phase) {
  BeastPose p;
  const float w = std::sin(kTau * phase), c = std::cos(kTau * phase);
  p.pitch = 6 * w;
  p.bob = 0.12f * std::fabs(c);
  // Front and hind pairs swing against each other, the two sides slightly apart.
  for (int l = 0; l < 4; ++l) {
    // Added to the phase, so the right legs run 0.12 of a cycle ahead of the left ones.
    const float lag = (l % 2) ? 0.12f : 0.0f;
    const float s = std::sin(kTau * (phase + lag)) * (l < 2 ? 1.0f : -1.0f);
    p.legForward[l] = 32 * s;
    p.knee[l] = 10 + 40 * std::max(0.0f, -s);
  }
  p.headNod = -6 * c;
  p.tailSwing = 18 * w;
  return p;
}

// The left legs swing out while w is positive, the right ones while it is negative. At phases 0
// and 0.5 w is about zero, so frames 0 and 2 are nearly the same gathered pose.
BeastPose Sidestep(float phase) {
  BeastPose p;
  const float w = std::sin(kTau * phase);
  p.roll = 5 * w;
  p.bob = 0.06f * std::fabs(std::cos(kTau * phase));
  for (int l = 0; l < 4; ++l) {
    const bool left = l % 2 == 0;
    p.legOut[l] = 18 * std::max(0.0f, left ? w : -w);
    p.knee[l] = 8;
  }
  p.tailSwing = -12 * w;
  return p;
}

}  // namespace

bool MakeCreature() {
  Model model;
  const Beast beast = BuildBeast(model);
  // The beast's own dark red, and a pale hide for beasts tinted by a colour of their own: a tint multiplies
  // the texture, and over dark red any tint shows as black.
  Atlas atlas(128), pale(128);
  // Runs the same colour function for both atlases, so the pale hide keeps the red one's pattern
  // texel for texel.
  const auto paint = [&](const UvRect& rect, const std::function<CColorRGBA(float s, float t)>& colour) {
    atlas.Paint(rect, colour);
    pale.Paint(rect, [&](float s, float t) {
      const CColorRGBA c = colour(s, t);
      // Average brightness is lifted and capped: hide red (0.42, 0.1, 0.08) averages 0.2 and gives
      // 0.69, black would give 0.45, and pale horn stops at 0.95.
      const float v = std::min(0.45f + 1.2f * (c.r + c.g + c.b) / 3, 0.95f);
      return CColorRGBA(v, v, v);
    });
  };
  paint(kHide, [](float s, float t) {
    // Dark red hide with blotches and a darker ridge along the back.
    const float blotch = Noise(s * 14, t * 10, 21);
    CColorRGBA c = Mix(CColorRGBA(0.42f, 0.1f, 0.08f), CColorRGBA(0.26f, 0.05f, 0.05f), blotch);
    if (std::fabs(s - 0.25f) < 0.04f || std::fabs(s - 0.75f) < 0.02f) c = Mix(c, CColorRGBA(0.1f, 0.03f, 0.03f), 0.5f);
    return Mix(c, CColorRGBA(0.1f, 0.02f, 0.02f), t * 0.35f);
  });
  paint(kBelly, [](float s, float t) { return Mix(CColorRGBA(0.6f, 0.35f, 0.25f), CColorRGBA(0.45f, 0.2f, 0.15f), Noise(s * 8, t * 8, 22)); });
  paint(kHorn, [](float s, float t) {
    const float ring = std::fmod(t * 9, 1.0f) < 0.2f ? 0.25f : 0.0f;
    return Mix(CColorRGBA(0.92f, 0.86f, 0.7f), CColorRGBA(0.35f, 0.3f, 0.25f), t * 0.7f + ring);
  });
  paint(kFace, [](float s, float t) {
    CColorRGBA c = Mix(CColorRGBA(0.4f, 0.09f, 0.07f), CColorRGBA(0.3f, 0.06f, 0.05f), Noise(s * 10, t * 10, 23));
    // Glowing eyes where the head looks forward (s = 0.75), above its middle.
    for (float eye : {-0.07f, 0.07f})
      if (std::fabs(s - 0.75f - eye) < 0.03f && std::fabs(t - 0.62f) < 0.05f) c = CColorRGBA(1.0f, 0.85f, 0.2f);
    return c;
  });
  paint(kHoof, [](float s, float t) { return Mix(CColorRGBA(0.12f, 0.1f, 0.09f), CColorRGBA(0.25f, 0.22f, 0.2f), Noise(s * 6, t * 20, 24)); });

  FrameSet frames("50_01", model, {AtlasMaterial("50_01", 0.2f)});
  frames.Write("rest", BeastTransforms(beast, BeastPose()));
  BeastPose inhale;
  inhale.breath = 1.05f;
  inhale.headNod = 4;
  inhale.jaw = 6;
  inhale.tailSwing = 8;
  frames.Write("inhale", BeastTransforms(beast, inhale));
  // Phase 1 would repeat phase 0, so four frames at 0, 0.25, 0.5 and 0.75 close the loop.
  for (int i = 0; i < 4; ++i) {
    frames.Write("gallop_" + std::to_string(i), BeastTransforms(beast, Gallop(static_cast<float>(i) / 4)));
    frames.Write("side_" + std::to_string(i), BeastTransforms(beast, Sidestep(static_cast<float>(i) / 4)));
  }
  // The butt: rear back with the head up, lunge with the head down, open the jaw.
  BeastPose rear;
  rear.pitch = -10;
  // Head and body turn about the same axis, so their angles add: -10 - 18 = -28 here, against 12 +
  // 28 = 40 in the lunge.
  rear.headNod = -18;
  rear.legForward[0] = rear.legForward[1] = 25;
  rear.knee[0] = rear.knee[1] = 35;
  frames.Write("butt_0", BeastTransforms(beast, rear));
  BeastPose lunge;
  lunge.pitch = 12;
  lunge.headNod = 28;
  lunge.jaw = 22;
  lunge.bob = -0.1f;
  lunge.legForward[2] = lunge.legForward[3] = -20;
  lunge.tailSwing = 20;
  frames.Write("butt_1", BeastTransforms(beast, lunge));
  // The textures are saved only when all frames were written, and the pale one only after the red
  // one; a false result makes main return 1.
  return frames.ok() && atlas.Save(kTextureFolder + "50_01.tga") && pale.Save(kTextureFolder + "50_01_pale.tga");
}
