// The character body (hero_01) and the player's hand (hand_01): a stylised figure of rounded solids with a
// joint per limb, and a hand whose fingers curl.
#include <cmath>
#include <numbers>

#include "tools/frmgen/models.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Atlas regions of the body.
const UvRect kSkin{0.0f, 0.75f, 0.5f, 1.0f};
const UvRect kFace{0.5f, 0.5f, 1.0f, 1.0f};
const UvRect kShirt{0.0f, 0.25f, 0.5f, 0.75f};
const UvRect kTrousers{0.5f, 0.0f, 1.0f, 0.5f};
const UvRect kBoots{0.0f, 0.0f, 0.5f, 0.25f};

const CColorRGBA kSkinColour(0.93f, 0.74f, 0.58f);
const CColorRGBA kShirtColour(0.16f, 0.42f, 0.62f);
const CColorRGBA kTrimColour(0.95f, 0.78f, 0.25f);
const CColorRGBA kTrouserColour(0.33f, 0.27f, 0.22f);
const CColorRGBA kBootColour(0.2f, 0.13f, 0.09f);
const CColorRGBA kHairColour(0.35f, 0.18f, 0.08f);

// Joints of the rest pose. Side 0 is the figure's left (+x), side 1 its right (-x).
struct Body {
  // Shape numbers from Model::Add, used by Transforms as indices. boot[1] must stay the last shape
  // added, since the transform vector is sized from it.
  int torso, pelvis, head, neck;
  int upperArm[2], forearm[2], hand[2], thigh[2], shin[2], boot[2];
};

float SideX(int side, float x) { return side == 0 ? x : -x; }
// These joints serve both as limb ends in BuildBody and as pivots in Transforms, so limbs stay
// joined when bent. The anonymous namespace keeps Hip and Knee apart from the functions of the
// same names in creature.cpp.
CVector3D Shoulder(int s) { return CVector3D(SideX(s, 0.47f), 0, 2.42f); }
CVector3D Elbow(int s) { return CVector3D(SideX(s, 0.6f), 0.02f, 1.9f); }
CVector3D Wrist(int s) { return CVector3D(SideX(s, 0.66f), 0, 1.42f); }
CVector3D Hip(int s) { return CVector3D(SideX(s, 0.2f), 0, 1.45f); }
CVector3D Knee(int s) { return CVector3D(SideX(s, 0.22f), -0.03f, 0.82f); }
CVector3D Ankle(int s) { return CVector3D(SideX(s, 0.22f), 0, 0.2f); }
const CVector3D kWaist(0, 0, 1.5f);
const CVector3D kNeck(0, 0, 2.58f);
const CVector3D kChest(0, 0, 2.05f);

Body BuildBody(Model& m) {
  Body b{};
  b.torso = m.Add(Ellipsoid(kChest, CVector3D(0.42f, 0.27f, 0.52f), 10, 6, kShirt, 0));
  b.pelvis = m.Add(Ellipsoid(CVector3D(0, 0, 1.5f), CVector3D(0.36f, 0.24f, 0.22f), 8, 4, kTrousers, 0));
  b.head = m.Add(Ellipsoid(CVector3D(0, 0, 2.9f), CVector3D(0.25f, 0.27f, 0.31f), 10, 6, kFace, 0));
  b.neck = m.Add(Tube(CVector3D(0, 0, 2.5f), 0.12f, 0.1f, 0.2f, 6, kSkin, 0));
  for (int s = 0; s < 2; ++s) {
    b.upperArm[s] = m.Add(Rod(Shoulder(s), Elbow(s), 0.21f, 6, kShirt, 0));
    b.forearm[s] = m.Add(Rod(Elbow(s), Wrist(s), 0.17f, 6, kSkin, 0));
    b.hand[s] = m.Add(Ellipsoid(Wrist(s).Offset(0, 0, -0.1f), CVector3D(0.08f, 0.07f, 0.12f), 6, 3, kSkin, 0));
    b.thigh[s] = m.Add(Rod(Hip(s), Knee(s), 0.27f, 6, kTrousers, 0));
    b.shin[s] = m.Add(Rod(Knee(s), Ankle(s), 0.2f, 6, kTrousers, 0));
    b.boot[s] = m.Add(Box(CVector3D(SideX(s, 0.22f), -0.07f, 0.1f), CVector3D(0.2f, 0.36f, 0.2f), kBoots, 0));
  }
  return b;
}

// A pose in joint angles (degrees). Forward swings move a limb's end towards -y; out moves it away from
// the body's middle; knees and elbows bend the way they do.
struct BodyPose {
  // The defaults are not all neutral: arms stand 6 degrees out and elbows bend 12, and a pose that
  // leaves them alone keeps that. chest is a scale, bob a shift in z; positive lean and nod tip
  // forward.
  float lean = 0, sideLean = 0, twist = 0, nod = 0, chest = 1, bob = 0;
  float armForward[2] = {0, 0}, armOut[2] = {6, 6}, elbow[2] = {12, 12};
  float legForward[2] = {0, 0}, legOut[2] = {0, 0}, knee[2] = {0, 0};
};

// Two branches start at root: the pelvis and legs directly, and the torso, neck, head and arms
// through upper. So lean, sideLean and twist leave the feet where they are, while bob lifts the
// whole figure.
std::vector<Affine> Transforms(const Body& b, const BodyPose& p) {
  std::vector<Affine> t(static_cast<std::size_t>(b.boot[1] + 1));
  const Affine root = Affine::Translate(0, 0, p.bob);
  const Affine upper = root * Affine::About(kWaist, Affine::RotateX(p.lean) * Affine::RotateY(p.sideLean)) *
                       Affine::About(kChest, Affine::RotateZ(p.twist));
  // Height grows half as much as width and depth: a chest of 1.05 scales those by 1.05 and height
  // by 1.025. It goes on the torso shape alone, so the head and arms do not stretch with a breath.
  const Affine breathing = Affine::About(kChest, Affine::Scale(p.chest, p.chest, 1 + (p.chest - 1) * 0.5f));
  t[b.pelvis] = root;
  t[b.torso] = upper * breathing;
  t[b.neck] = upper;
  t[b.head] = upper * Affine::About(kNeck, Affine::RotateX(p.nod));
  for (int s = 0; s < 2; ++s) {
    const float outSign = s == 0 ? -1.0f : 1.0f;  // RotateY turns a hanging limb towards -x for positive angles
    // The outward turn acts first and the forward swing second, so an arm raised by 90 degrees
    // still points aside by armOut. Both are relative to the torso, so a lean lowers a raised arm:
    // 84 forward with a lean of 16 leaves it about 68 from straight down.
    const Affine arm = upper * Affine::About(Shoulder(s), Affine::RotateX(-p.armForward[s]) * Affine::RotateY(outSign * p.armOut[s]));
    t[b.upperArm[s]] = arm;
    // An elbow turns the forearm the same way as a forward swing; a knee has the opposite sign and
    // folds the shin back.
    t[b.forearm[s]] = arm * Affine::About(Elbow(s), Affine::RotateX(-p.elbow[s]));
    t[b.hand[s]] = t[b.forearm[s]];
    const Affine leg = root * Affine::About(Hip(s), Affine::RotateX(-p.legForward[s]) * Affine::RotateY(outSign * p.legOut[s]));
    t[b.thigh[s]] = leg;
    t[b.shin[s]] = leg * Affine::About(Knee(s), Affine::RotateX(p.knee[s]));
    t[b.boot[s]] = t[b.shin[s]];
  }
  return t;
}

void PaintBody(Atlas& atlas) {
  atlas.Paint(kSkin, [](float s, float t) { return Mix(kSkinColour, CColorRGBA(0.85f, 0.62f, 0.5f), Noise(s * 8, t * 8, 1) * 0.3f); });
  atlas.Paint(kShirt, [](float s, float t) {
    // A tunic with a gold band at the hem and a lighter weave.
    CColorRGBA c = Mix(kShirtColour, CColorRGBA(0.22f, 0.5f, 0.72f), Noise(s * 24, t * 24, 2) * 0.5f);
    // The upper arms are mapped to this region as well, so the sleeves carry the same two bands.
    if (t < 0.12f || (t > 0.46f && t < 0.52f)) c = kTrimColour;
    return c;
  });
  atlas.Paint(kTrousers, [](float s, float t) {
    CColorRGBA c = Mix(kTrouserColour, CColorRGBA(0.42f, 0.36f, 0.3f), Noise(s * 16, t * 40, 3) * 0.5f);
    if (std::fmod(s * 8, 1.0f) < 0.06f) c = Mix(c, CColorRGBA(0.2f, 0.16f, 0.12f), 0.6f);  // seams
    return c;
  });
  atlas.Paint(kBoots, [](float s, float t) { return Mix(kBootColour, CColorRGBA(0.34f, 0.22f, 0.14f), t * 0.6f); });
  atlas.Paint(kFace, [](float s, float t) {
    // u runs round the head from +x; the face looks along -y, at s = 0.75.
    if (t > 0.62f) return Mix(kHairColour, CColorRGBA(0.45f, 0.25f, 0.1f), Noise(s * 30, t * 6, 4));
    CColorRGBA c = kSkinColour;
    const float ds = s - 0.75f;
    // Each eye is a disc in region units: 900 * d * d < 1.2 means a radius of about 0.037, around
    // centres at s = 0.705 and 0.795. Rows above 0.62 have already returned hair, so the features
    // lie below that.
    for (float eye : {-0.045f, 0.045f})
      if ((ds - eye) * (ds - eye) * 900 + (t - 0.5f) * (t - 0.5f) * 900 < 1.2f) c = CColorRGBA(0.1f, 0.08f, 0.06f);
    if (std::fabs(ds) < 0.04f && std::fabs(t - 0.33f) < 0.015f) c = CColorRGBA(0.6f, 0.25f, 0.2f);  // mouth
    if (std::fabs(ds) > 0.2f && t > 0.45f) c = Mix(kHairColour, c, 0.3f);  // hair over the ears and back
    return c;
  });
}

// Each arm swings against the leg on its own side. At phase 0.25 the left leg is 38 forward with
// its knee at 12, the right leg 38 back with its knee at 62, and the right arm 32 forward. fabs
// makes the body rise twice per cycle, at phases 0 and 0.5, when the legs pass each other.
BodyPose Run(float phase) {
  BodyPose p;
  const float w = std::sin(kTau * phase);
  p.lean = 10;
  p.bob = 0.08f * std::fabs(std::cos(kTau * phase));
  p.legForward[0] = 38 * w;
  p.legForward[1] = -38 * w;
  p.knee[0] = 12 + 50 * std::max(0.0f, -w);
  p.knee[1] = 12 + 50 * std::max(0.0f, w);
  p.armForward[0] = -32 * w;
  p.armForward[1] = 32 * w;
  p.elbow[0] = p.elbow[1] = 70;
  p.twist = -8 * w;
  return p;
}

// One side steps out per half cycle. At phase 0.25 the left leg is 22 out, the left arm 24 against
// 14 on the right, and the upper body leans 6 the other way.
BodyPose Side(float phase) {
  BodyPose p;
  const float w = std::sin(kTau * phase);
  p.bob = 0.06f * std::fabs(std::cos(kTau * phase));
  p.legOut[0] = 22 * std::max(0.0f, w);
  p.legOut[1] = 22 * std::max(0.0f, -w);
  p.knee[0] = p.knee[1] = 10;
  p.sideLean = -6 * w;
  p.armOut[0] = 14 + 10 * std::max(0.0f, w);
  p.armOut[1] = 14 + 10 * std::max(0.0f, -w);
  p.elbow[0] = p.elbow[1] = 40;
  return p;
}

}  // namespace

// Each pose goes through Transforms into one FrameSet, which remembers a failed write. Later
// frames are still tried after a failure, but the texture is saved only if all of them succeeded.
bool MakeHero() {
  Model model;
  const Body body = BuildBody(model);
  Atlas atlas(128);
  PaintBody(atlas);
  FrameSet frames("hero_01", model, {AtlasMaterial("hero_01")});

  BodyPose rest;
  frames.Write("rest", Transforms(body, rest));
  BodyPose inhale;
  inhale.chest = 1.05f;
  inhale.armOut[0] = inhale.armOut[1] = 9;
  inhale.nod = -3;
  inhale.bob = 0.02f;
  frames.Write("inhale", Transforms(body, inhale));
  for (int i = 0; i < 4; ++i) {
    frames.Write("run_" + std::to_string(i), Transforms(body, Run(static_cast<float>(i) / 4)));
    frames.Write("side_" + std::to_string(i), Transforms(body, Side(static_cast<float>(i) / 4)));
  }
  // Attack: wind the right arm back, strike forward, follow through.
  BodyPose windUp;
  windUp.armForward[1] = -40;
  windUp.elbow[1] = 95;
  windUp.twist = 22;
  windUp.lean = -4;
  frames.Write("attack_0", Transforms(body, windUp));
  BodyPose strike;
  strike.armForward[1] = 88;
  strike.elbow[1] = 4;
  strike.twist = -18;
  strike.lean = 12;
  strike.legForward[1] = -15;
  strike.legForward[0] = 15;
  strike.knee[0] = 20;
  frames.Write("attack_1", Transforms(body, strike));
  // Starting from a copy keeps the stance of the strike, so the legs do not move between the two
  // frames.
  BodyPose follow = strike;
  follow.armForward[1] = 60;
  follow.elbow[1] = 25;
  follow.twist = -8;
  follow.lean = 6;
  frames.Write("attack_2", Transforms(body, follow));
  // Push: both arms drawn in, then thrust out.
  BodyPose drawIn;
  drawIn.armForward[0] = drawIn.armForward[1] = 65;
  drawIn.elbow[0] = drawIn.elbow[1] = 80;
  drawIn.armOut[0] = drawIn.armOut[1] = 2;
  drawIn.lean = 4;
  frames.Write("push_0", Transforms(body, drawIn));
  // armOut stays at the 2 set in drawIn, which keeps the arms nearly parallel as they straighten.
  BodyPose thrust = drawIn;
  thrust.armForward[0] = thrust.armForward[1] = 84;
  thrust.elbow[0] = thrust.elbow[1] = 0;
  thrust.lean = 16;
  thrust.legForward[0] = 22;
  thrust.legForward[1] = -18;
  thrust.knee[0] = 25;
  frames.Write("push_1", Transforms(body, thrust));
  // Shoot: the right arm aims straight ahead, then kicks up.
  BodyPose aim;
  aim.armForward[1] = 90;
  aim.elbow[1] = 0;
  aim.armOut[1] = -8;
  aim.twist = 10;
  aim.armForward[0] = 20;
  aim.elbow[0] = 40;
  frames.Write("shoot_0", Transforms(body, aim));
  // The copy holds the left arm and the twist still, so the kick shows only in the right arm, 14
  // degrees higher and bent, and in the lean.
  BodyPose recoil = aim;
  recoil.armForward[1] = 104;
  recoil.elbow[1] = 12;
  recoil.lean = -4;
  frames.Write("shoot_1", Transforms(body, recoil));
  return frames.ok() && atlas.Save(kTextureFolder + "hero_01.tga");
}

namespace {

// The hand: a palm with four fingers of two joints each and a thumb, reaching from the wrist at the
// origin towards -y, palm down.
struct Hand {
  // Shape numbers, as in Body; thumb[1] is added last and sizes the vector in HandTransforms.
  // finger[f][0] is the piece at the knuckle, finger[f][1] the one beyond it.
  int palm;
  int finger[4][2];
  int thumb[2];
};

const UvRect kPalm{0, 0.5f, 1, 1};
const UvRect kFinger{0, 0, 1, 0.5f};

// Four knuckles centred on the palm, from x = -0.105 to 0.105; finger 0 is the one on the thumb's
// side.
CVector3D Knuckle(int f) { return CVector3D(-0.105f + 0.07f * static_cast<float>(f), -0.3f, 0); }
// The two inner fingers are longer, and the second piece is 0.8 of the first: 0.13 and 0.104,
// against 0.11 and 0.088 for the outer ones.
float FingerLength(int f, int joint) { return (f == 1 || f == 2 ? 0.13f : 0.11f) * (joint == 0 ? 1.0f : 0.8f); }
const CVector3D kThumbBase(-0.15f, -0.08f, -0.01f);

Hand BuildHand(Model& m) {
  Hand h{};
  h.palm = m.Add(Box(CVector3D(0, -0.16f, 0), CVector3D(0.29f, 0.3f, 0.08f), kPalm, 0));
  for (int f = 0; f < 4; ++f) {
    const CVector3D a = Knuckle(f);
    const CVector3D b = a.Offset(0, -FingerLength(f, 0), 0);
    const CVector3D c = b.Offset(0, -FingerLength(f, 1), 0);
    // Each piece starts slightly behind its joint, overlapping the part before it, so that curling
    // does not open a gap; the pivots in HandTransforms stay at the joints themselves.
    h.finger[f][0] = m.Add(Rod(a.Offset(0, 0.02f, 0), b, 0.065f, 6, kFinger, 0));
    h.finger[f][1] = m.Add(Rod(b.Offset(0, 0.015f, 0), c, 0.06f, 6, kFinger, 0));
  }
  // HandTransforms repeats this offset as the pivot of the thumb's second piece, so the two must
  // change together.
  const CVector3D t1 = kThumbBase.Offset(-0.08f, -0.07f, -0.01f);
  h.thumb[0] = m.Add(Rod(kThumbBase, t1, 0.075f, 6, kFinger, 0));
  h.thumb[1] = m.Add(Rod(t1, t1.Offset(-0.02f, -0.09f, 0), 0.065f, 6, kFinger, 0));
  return h;
}

// curl: degrees at each finger joint (towards the palm); thumb: degrees the thumb folds across.
std::vector<Affine> HandTransforms(const Hand& h, float curl, float thumb, float squeeze) {
  std::vector<Affine> t(static_cast<std::size_t>(h.thumb[1] + 1));
  // Narrows along x only. The fingers and thumb build on it, so they move in with the palm.
  const Affine palm = Affine::Scale(squeeze, 1, 1);
  t[h.palm] = palm;
  for (int f = 0; f < 4; ++f) {
    // The fan closes as the hand does: at curl 5 the outer fingers stand 1.5 * 5.75 = 8.6 degrees
    // out, at curl 100 only 1.5.
    const float spread = (static_cast<float>(f) - 1.5f) * (6 - curl * 0.05f);
    const Affine first = palm * Affine::About(Knuckle(f), Affine::RotateX(curl) * Affine::RotateZ(spread));
    const CVector3D middle = Knuckle(f).Offset(0, -FingerLength(f, 0), 0);
    t[h.finger[f][0]] = first;
    // Comes on top of the first joint's turn: at curl 92 the second piece bends by another 101.2,
    // about 193 in all, so it folds back over the palm.
    t[h.finger[f][1]] = first * Affine::About(middle, Affine::RotateX(curl * 1.1f));
  }
  const Affine base = palm * Affine::About(kThumbBase, Affine::RotateZ(-thumb * 0.6f) * Affine::RotateY(thumb * 0.5f));
  t[h.thumb[0]] = base;
  t[h.thumb[1]] = base * Affine::About(kThumbBase.Offset(-0.08f, -0.07f, -0.01f), Affine::RotateX(thumb * 0.5f));
  return t;
}

}  // namespace

bool MakeHand() {
  Model model;
  const Hand hand = BuildHand(model);
  Atlas atlas(64);
  atlas.Paint(kPalm, [](float s, float t) { return Mix(kSkinColour, CColorRGBA(0.86f, 0.6f, 0.48f), Noise(s * 6, t * 6, 7) * 0.4f); });
  atlas.Paint(kFinger, [](float s, float t) {
    CColorRGBA c = Mix(kSkinColour, CColorRGBA(0.88f, 0.66f, 0.52f), Noise(s * 10, t * 4, 8) * 0.4f);
    if (t > 0.8f) c = Mix(c, CColorRGBA(0.97f, 0.86f, 0.8f), 0.6f);  // nails at the tips
    return c;
  });
  FrameSet frames("hand_01", model, {AtlasMaterial("hand_01", 0.15f)});
  // The five frames tighten step by step from open to clench. Only the last two squeeze the palm:
  // 0.94 takes its width from 0.29 to about 0.27.
  frames.Write("open", HandTransforms(hand, 5, 0, 1));
  frames.Write("relax", HandTransforms(hand, 16, 10, 1));
  frames.Write("half", HandTransforms(hand, 48, 30, 1));
  frames.Write("fist", HandTransforms(hand, 92, 60, 0.97f));
  frames.Write("clench", HandTransforms(hand, 100, 66, 0.94f));
  return frames.ok() && atlas.Save(kTextureFolder + "hand_01.tga");
}
