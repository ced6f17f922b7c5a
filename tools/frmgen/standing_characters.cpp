// Characters that have no legs: a sack of grain (sack_01), the signpost by the camp (sign_01) and the
// bandits' gun post (turret_01). Each is a character, so each has the body animations a character plays:
// "breathe" while it stands, and "runf", "runb", "runl" and "runr" while something shoves it about, as a
// rocking of the whole body on its foot; the turret also "shoot"s, a kick of its barrel with a flash at the
// muzzle. Each is built at its size in the game, footprint within the collision circle of its .npc file.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/frmgen/models.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// The shape with every vertex moved by the affine map (a rigid one, so the normals only turn).
Shape Placed(Shape shape, const Affine& a) {
  for (ShapeVertex& v : shape.vertices) {
    v.position = a.Apply(v.position);
    v.normal = a.ApplyLinear(v.normal).Normalized();
  }
  return shape;
}

// The same transform for each of the model's shapes, over the pose of each.
std::vector<Affine> Over(const Affine& whole, const std::vector<Affine>& pose) {
  std::vector<Affine> out;
  out.reserve(pose.size());
  for (const Affine& a : pose) out.push_back(whole * a);
  return out;
}

// The rocking of a body shoved about, four frames a cycle: it rocks on its foot, to and fro ("slide")
// or from side to side ("side"), and bounces at each end of the rock. The rock is even both ways, so that
// a cycle played backwards serves the other way. `tilt` is the largest lean in degrees.
bool WriteShoved(FrameSet& frames, const std::vector<Affine>& rest, float tilt) {
  for (int i = 0; i < 4; ++i) {
    const float phase = kTau * static_cast<float>(i) / 4;
    const float lean = tilt * std::sin(phase);
    const float bounce = 0.05f * std::fabs(std::sin(phase));
    const Affine squash = Affine::Scale(1 + bounce * 0.5f, 1 + bounce * 0.5f, 1 - bounce);
    frames.Write("slide_" + std::to_string(i), Over(Affine::RotateX(lean) * squash, rest));
    frames.Write("side_" + std::to_string(i), Over(Affine::RotateY(lean) * squash, rest));
  }
  return frames.ok();
}

// Burlap: a coarse weave, darker in patches.
CColorRGBA Burlap(float s, float t) {
  const float warp = std::fabs(std::sin(s * 180)), weft = std::fabs(std::sin(t * 120));
  CColorRGBA c = Mix(CColorRGBA(0.58f, 0.47f, 0.3f), CColorRGBA(0.78f, 0.67f, 0.46f), 0.5f * warp + 0.5f * weft);
  c = Mix(c, CColorRGBA(0.4f, 0.31f, 0.18f), Noise(s * 9, t * 7, 121) * 0.35f);
  return c;
}

}  // namespace

// A sack of grain, 0.47 from its axis at the widest: a bulging body on a flat bottom, its neck gathered and
// tied with a cord, the cloth flaring out above the knot.
bool MakeSack() {
  const UvRect cloth{0, 0.25f, 1, 1}, cord{0, 0, 0.5f, 0.25f}, band{0.5f, 0, 1, 0.25f};
  Model m;
  Shape body = Ellipsoid(CVector3D(0, 0, 0.42f), CVector3D(0.46f, 0.42f, 0.45f), 16, 10, cloth, 0);
  Roughen(body, CVector3D(0, 0, 0.42f), 0.035f, 131);
  // It sits on its bottom: the lower cap is pressed flat on the ground.
  for (ShapeVertex& v : body.vertices)
    if (v.position.z < 0.06f) v.position.z = 0.06f - (0.06f - v.position.z) * 0.15f;
  m.Add(std::move(body));
  // The merchant's band round the belly, standing a little proud of the cloth.
  m.Add(Tube(CVector3D(0, 0, 0.36f), 0.472f, 0.472f, 0.1f, 16, band, 0));
  m.Add(Tube(CVector3D(0, 0, 0.8f), 0.24f, 0.13f, 0.12f, 12, cloth, 0));
  m.Add(Tube(CVector3D(0, 0, 0.9f), 0.145f, 0.145f, 0.06f, 12, cord, 0));
  Shape top = Tube(CVector3D(0, 0, 0.95f), 0.12f, 0.21f, 0.14f, 12, cloth, 0);
  Roughen(top, CVector3D(0, 0, 1.0f), 0.03f, 132);
  const int tuft = m.Add(std::move(top));
  Atlas atlas(64);
  atlas.Paint(cloth, Burlap);
  atlas.Paint(cord, [](float s, float t) {
    return std::fmod(s * 10 + t * 3, 1.0f) < 0.5f ? CColorRGBA(0.5f, 0.38f, 0.2f) : CColorRGBA(0.36f, 0.26f, 0.13f);
  });
  atlas.Paint(band, [](float s, float t) {
    return Mix(CColorRGBA(0.55f, 0.16f, 0.12f), CColorRGBA(0.7f, 0.25f, 0.16f), Noise(s * 30, t * 6, 133));
  });
  FrameSet frames("sack_01", m, {AtlasMaterial("sack_01", 0.03f)});
  const std::vector<Affine> rest(static_cast<std::size_t>(tuft + 1));
  frames.Write("rest", rest);
  // Settling: the grain sinks a little and the sack spreads; the tuft flops to one side.
  std::vector<Affine> settle(rest.size(), Affine::Scale(1.025f, 1.025f, 0.965f));
  settle[tuft] = settle[tuft] * Affine::About(CVector3D(0, 0, 0.95f), Affine::RotateY(12) * Affine::RotateX(-6));
  frames.Write("settle", settle);
  return WriteShoved(frames, rest, 9) && atlas.Save(kTextureFolder + "sack_01.tga");
}

// A signpost: a squared post on a footing of stones, a pointed cap, and two painted boards shaped as
// arrows pointing opposite ways.
bool MakeSign() {
  const UvRect board{0, 0.5f, 1, 1}, post{0, 0, 0.5f, 0.5f}, stone{0.5f, 0, 1, 0.5f};
  constexpr int kWood = 0, kStone = 1;
  Model m;
  Shape foot = Tube(CVector3D(0, 0, 0), 0.3f, 0.2f, 0.16f, 9, stone, kStone);
  Roughen(foot, CVector3D(0, 0, 0.05f), 0.05f, 141);
  m.Add(std::move(foot));
  m.Add(Box(CVector3D(0, 0, 0.9f), CVector3D(0.24f, 0.24f, 1.8f), post, kWood));
  m.Add(Tube(CVector3D(0, 0, 1.8f), 0.18f, 0.0f, 0.16f, 4, post, kWood));
  // The boards stand in front of the post; each ends in a point, a square turned on its corner. They reach
  // as far each way, so that the middle of what is drawn of the sign is its post.
  struct Arrow {
    float height, turn, length, direction;
  };
  const Arrow arrows[] = {{1.46f, 0, 0.86f, 1}, {1.14f, 0, 0.86f, -1}};
  std::vector<int> boards;
  for (const Arrow& a : arrows) {
    const Affine place = Affine::Translate(0, 0, a.height) * Affine::RotateZ(a.turn);
    const float middle = a.direction * (a.length / 2 - 0.14f);
    const float end = a.direction * (a.length - 0.14f);
    boards.push_back(m.Add(Placed(Box(CVector3D(middle, -0.15f, 0), CVector3D(a.length - 0.12f, 0.05f, 0.24f), board, kWood), place)));
    boards.push_back(m.Add(Placed(Box(CVector3D(0, 0, 0), CVector3D(0.17f, 0.05f, 0.17f), board, kWood),
                                  place * Affine::Translate(end - a.direction * 0.06f, -0.15f, 0) * Affine::RotateY(45))));
  }
  Atlas atlas(64);
  atlas.Paint(board, [](float s, float t) {
    // A pale painted board, its grain showing, with a line of dark letters along it.
    CColorRGBA c = Mix(CColorRGBA(0.78f, 0.68f, 0.5f), CColorRGBA(0.88f, 0.8f, 0.62f), Noise(s * 3, t * 30, 142));
    const float column = s * 9, row = t;
    const bool inLine = row > 0.32f && row < 0.68f && s > 0.1f && s < 0.9f;
    const bool gap = std::fmod(column, 1.0f) > 0.78f;
    if (inLine && !gap && Hash2(static_cast<int>(column * 3), static_cast<int>(row * 9), 143) > 0.42f)
      c = CColorRGBA(0.2f, 0.13f, 0.08f);
    return c;
  });
  atlas.Paint(post, [](float s, float t) {
    return Mix(CColorRGBA(0.32f, 0.21f, 0.12f), CColorRGBA(0.48f, 0.33f, 0.19f), Noise(s * 4, t * 40, 144));
  });
  atlas.Paint(stone, [](float s, float t) {
    return Mix(CColorRGBA(0.4f, 0.39f, 0.36f), CColorRGBA(0.6f, 0.58f, 0.53f), Noise(s * 10, t * 10, 145));
  });
  FrameSet frames("sign_01", m, {AtlasMaterial("sign_01", 0.05f), AtlasMaterial("sign_01", 0.1f)});
  const std::vector<Affine> rest(m.shapes.size());
  frames.Write("rest", rest);
  // The wind works the boards on their nails: each swings a little about the post, the two apart.
  for (int i = 0; i < 2; ++i) {
    std::vector<Affine> creak = rest;
    for (std::size_t b = 0; b < boards.size(); ++b) {
      const float swing = (b < 2 ? 1.0f : -1.0f) * (i == 0 ? 3.0f : -2.5f);
      creak[static_cast<std::size_t>(boards[b])] = Affine::About(CVector3D(0, 0, 0), Affine::RotateZ(swing));
    }
    frames.Write("creak_" + std::to_string(i), creak);
  }
  return WriteShoved(frames, rest, 5) && atlas.Save(kTextureFolder + "sign_01.tga");
}

// The bandits' gun post: an eight-sided stone footing, a column, and on its turntable an iron head with
// shields at its sides and a gun barrel pointing the way it faces, the muzzle 1.02 ahead of its axis and 1.2
// over the ground, where its shots leave it (its shooting script starts them there: from inside the head they
// would strike the breech); a red pennant flies from a staff at its back.
bool MakeTurret() {
  const UvRect stone{0, 0, 0.5f, 0.5f}, iron{0.5f, 0, 1, 0.5f}, wood{0, 0.5f, 0.5f, 0.75f}, pennant{0, 0.75f, 0.5f, 1},
               flash{0.5f, 0.5f, 1, 1};
  constexpr int kStone = 0, kIron = 1, kFlash = 2;
  const float muzzleZ = 1.2f;
  Model m;
  Shape footing = Tube(CVector3D(0, 0, 0), 0.58f, 0.5f, 0.32f, 8, stone, kStone);
  Roughen(footing, CVector3D(0, 0, 0.1f), 0.03f, 151);
  m.Add(std::move(footing));
  m.Add(Tube(CVector3D(0, 0, 0.32f), 0.3f, 0.25f, 0.55f, 10, wood, kStone));
  m.Add(Tube(CVector3D(0, 0, 0.85f), 0.42f, 0.42f, 0.08f, 12, iron, kIron));
  // The parts that move with the head.
  std::vector<int> head;
  head.push_back(m.Add(Ellipsoid(CVector3D(0, 0.05f, muzzleZ), CVector3D(0.36f, 0.4f, 0.3f), 12, 8, iron, kIron)));
  for (float x : {-0.36f, 0.36f})
    head.push_back(m.Add(Box(CVector3D(x, -0.05f, muzzleZ), CVector3D(0.06f, 0.5f, 0.42f), iron, kIron)));
  head.push_back(m.Add(Box(CVector3D(0, -0.08f, muzzleZ + 0.33f), CVector3D(0.05f, 0.28f, 0.1f), iron, kIron)));
  // The barrel, along -y from inside the head; RotateX(90) lays a tube up z along -y.
  const Affine alongFront = Affine::Translate(0, -0.2f, muzzleZ) * Affine::RotateX(90);
  std::vector<int> gun;
  gun.push_back(m.Add(Placed(Tube(CVector3D(0, 0, 0), 0.13f, 0.1f, 0.78f, 10, iron, kIron), alongFront)));
  gun.push_back(m.Add(Placed(Tube(CVector3D(0, 0, 0.7f), 0.14f, 0.14f, 0.1f, 10, iron, kIron), alongFront)));
  const CVector3D muzzle(0, -1.02f, muzzleZ);
  const int blaze = m.Add(Ellipsoid(muzzle, CVector3D(0.16f, 0.24f, 0.16f), 8, 5, flash, kFlash));
  // The pennant's staff and cloth at the back of the head.
  const CVector3D staffFoot(0.22f, 0.34f, muzzleZ + 0.15f), staffTop(0.22f, 0.34f, muzzleZ + 0.8f);
  head.push_back(m.Add(Rod(staffFoot, staffTop, 0.04f, 5, wood, kStone)));
  const int cloth = m.Add(Box(CVector3D(0.22f, 0.53f, muzzleZ + 0.68f), CVector3D(0.02f, 0.36f, 0.2f), pennant, kStone));
  Atlas atlas(64);
  atlas.Paint(stone, [](float s, float t) {
    CColorRGBA c = Mix(CColorRGBA(0.42f, 0.4f, 0.36f), CColorRGBA(0.64f, 0.61f, 0.55f), Noise(s * 12, t * 10, 152));
    if (std::fmod(t * 3, 1.0f) < 0.06f) c = CColorRGBA(0.3f, 0.28f, 0.25f);  // courses of the masonry
    return c;
  });
  atlas.Paint(iron, [](float s, float t) {
    CColorRGBA c = Mix(CColorRGBA(0.3f, 0.31f, 0.34f), CColorRGBA(0.5f, 0.5f, 0.52f), Noise(s * 8, t * 8, 153));
    // Rivets in rows, and a bloom of rust here and there.
    if (std::fmod(s * 8, 1.0f) < 0.18f && std::fmod(t * 6, 1.0f) < 0.18f) c = CColorRGBA(0.7f, 0.68f, 0.62f);
    return Mix(c, CColorRGBA(0.5f, 0.28f, 0.14f), std::max(0.0f, Noise(s * 5, t * 5, 154) - 0.55f) * 1.5f);
  });
  atlas.Paint(wood, [](float s, float t) {
    return Mix(CColorRGBA(0.36f, 0.24f, 0.13f), CColorRGBA(0.52f, 0.36f, 0.2f), Noise(s * 4, t * 30, 155));
  });
  atlas.Paint(pennant, [](float s, float t) {
    return Mix(CColorRGBA(0.75f, 0.12f, 0.1f), CColorRGBA(0.92f, 0.22f, 0.14f), Noise(s * 6, t * 6, 156));
  });
  atlas.Paint(flash, [](float s, float t) {
    return Mix(CColorRGBA(1.0f, 0.95f, 0.7f), CColorRGBA(1.0f, 0.6f, 0.2f), Noise(s * 6, t * 6, 157));
  });
  FrameSet frames("turret_01", m,
                  {AtlasMaterial("turret_01", 0.08f), AtlasMaterial("turret_01", 0.6f),
                   AtlasMaterial("turret_01", 0.0f, CColorRGBA(1.0f, 0.7f, 0.3f, 1))});
  // The flash is out, shrunk to nothing inside the muzzle, but when the gun fires.
  const Affine flashOut = Affine::About(muzzle.Offset(0, 0.12f, 0), Affine::Scale(0.02f, 0.02f, 0.02f));
  std::vector<Affine> rest(m.shapes.size());
  rest[static_cast<std::size_t>(blaze)] = flashOut;
  frames.Write("rest", rest);
  // Idle: the pennant flaps to one side and back, the head hums round a touch.
  std::vector<Affine> flap = rest;
  flap[static_cast<std::size_t>(cloth)] = Affine::About(staffFoot, Affine::RotateZ(-25) * Affine::RotateY(4));
  const Affine hum = Affine::About(CVector3D(0, 0, muzzleZ), Affine::RotateZ(2.5f));
  for (int part : head) flap[static_cast<std::size_t>(part)] = hum * flap[static_cast<std::size_t>(part)];
  flap[static_cast<std::size_t>(cloth)] = hum * flap[static_cast<std::size_t>(cloth)];
  for (int part : gun) flap[static_cast<std::size_t>(part)] = hum;
  frames.Write("flap", flap);
  // Firing: the barrel kicks back into the head, the head rocks up, the flash bursts from the muzzle.
  std::vector<Affine> fire = rest;
  const Affine rock = Affine::About(CVector3D(0, 0, muzzleZ), Affine::RotateX(-6));
  for (int part : head) fire[static_cast<std::size_t>(part)] = rock;
  fire[static_cast<std::size_t>(cloth)] = rock;
  for (int part : gun) fire[static_cast<std::size_t>(part)] = rock * Affine::Translate(0, 0.18f, 0);
  fire[static_cast<std::size_t>(blaze)] = rock;
  frames.Write("fire", fire);
  return WriteShoved(frames, rest, 4) && atlas.Save(kTextureFolder + "turret_01.tga");
}
