/*
 * Builds solids as indexed triangle meshes and poses the models made of them. Ellipsoid, Box and
 * Tube lay out vertices with normals and atlas coordinates, then hand each triangle to Face, which
 * settles its winding from a point inside the solid, so the builders need not care about corner
 * order. Rod turns and moves an Ellipsoid into place, and Roughen displaces the vertices of a
 * finished shape. Model::Add numbers the shapes, and Pose applies the transform of the same number
 * to each one, giving one flat list of positions and normals per frame.
 */
#include "tools/frmgen/shapes.h"

#include "tools/frmgen/frame_writer.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// Appends the triangle wound so that it faces away from `inside`; a triangle of no area is dropped.
void Face(Shape& s, std::uint32_t a, std::uint32_t b, std::uint32_t c, const CVector3D& inside) {
  const CVector3D& p0 = s.vertices[a].position;
  const CVector3D& p1 = s.vertices[b].position;
  const CVector3D& p2 = s.vertices[c].position;
  const CVector3D n = (p0 - p1).Cross(p2 - p1);
  // The cross product's length is twice the area. Triangles collapse at the poles of an ellipsoid
  // and the tip of a cone; the small threshold allows for rounding there, since the sine of a
  // float pi is not exactly 0.
  if (n.LengthSquared() < 1e-14f) return;
  const CVector3D middle = (p0 + p1 + p2) * (1.0f / 3.0f);
  // This outward test holds for convex solids with `inside` within them. Swapping b and c reverses
  // the normal.
  if (n.Dot(middle - inside) >= 0)
    s.corners.insert(s.corners.end(), {a, b, c});
  else
    s.corners.insert(s.corners.end(), {a, c, b});
}

std::uint32_t AddVertex(Shape& s, const CVector3D& p, const CVector3D& n, float u, float v) {
  s.vertices.push_back({p, n, u, v});
  return static_cast<std::uint32_t>(s.vertices.size() - 1);
}

}  // namespace

CVector3D Affine::ApplyLinear(const CVector3D& v) const {
  return CVector3D(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

CVector3D Affine::Apply(const CVector3D& p) const { return ApplyLinear(p) + t; }

Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  // The other map's translation must pass through this one too: this(other(p)) = M(N p + u) + t =
  // M N p + (M u + t). So Translate(1, 0, 0) * Scale(2, 2, 2) takes x = 1 to 3, while the reverse
  // order takes it to 4.
  r.t = Apply(o.t);
  return r;
}

Affine Affine::Translate(float x, float y, float z) {
  Affine a;
  a.t = CVector3D(x, y, z);
  return a;
}

Affine Affine::Scale(float x, float y, float z) {
  Affine a;
  a.m[0][0] = x;
  a.m[1][1] = y;
  a.m[2][2] = z;
  return a;
}

// The rotation in the plane of axes a and b that turns a towards b.
static Affine PlaneRotation(int a, int b, float degrees) {
  const float c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  Affine r;
  // Column a is the image of the unit vector along a: c along a and s along b. At 90 degrees that
  // is b itself.
  r.m[a][a] = c;
  r.m[a][b] = -s;
  r.m[b][a] = s;
  r.m[b][b] = c;
  return r;
}

Affine Affine::RotateX(float degrees) { return PlaneRotation(1, 2, degrees); }
// The axis pairs go in cyclic order, y to z, z to x, x to y, which keeps all three rotations
// right-handed; (0, 2) here would turn the other way.
Affine Affine::RotateY(float degrees) { return PlaneRotation(2, 0, degrees); }
Affine Affine::RotateZ(float degrees) { return PlaneRotation(0, 1, degrees); }

// The pivot goes to the origin, the map acts, and the pivot goes back, so it stays fixed. Any map
// will do, not only a rotation: MakeFlare passes a scaling.
Affine Affine::About(const CVector3D& pivot, const Affine& rotation) {
  return Translate(pivot.x, pivot.y, pivot.z) * rotation * Translate(-pivot.x, -pivot.y, -pivot.z);
}

// Both slices and stacks are divisors, so they must be above 0.
Shape Ellipsoid(const CVector3D& centre, const CVector3D& radii, int slices, int stacks, const UvRect& uv, int material) {
  Shape s;
  s.material = material;
  // Rings from the top pole to the bottom one; the seam column is doubled for the texture.
  for (int i = 0; i <= stacks; ++i) {
    const float theta = kPi * static_cast<float>(i) / static_cast<float>(stacks);
    for (int j = 0; j <= slices; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
      const CVector3D d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      const CVector3D p(centre.x + d.x * radii.x, centre.y + d.y * radii.y, centre.z + d.z * radii.z);
      // V is flipped so that t is 1 at the top pole and 0 at the bottom; painters that shade by
      // height, such as the moss in MakeRock, count on it.
      AddVertex(s, p, d, uv.U(static_cast<float>(j) / static_cast<float>(slices)),
                uv.V(1.0f - static_cast<float>(i) / static_cast<float>(stacks)));
    }
  }
  // A ring holds slices + 1 vertices because of the doubled seam: with 14 slices, at(1, 0) is 15.
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (slices + 1) + j); };
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      Face(s, at(i, j), at(i + 1, j), at(i + 1, j + 1), centre);
      // Each cell is split along one diagonal. In the top row this second triangle collapses at
      // the pole, in the bottom row the first one does, and Face drops them.
      Face(s, at(i, j), at(i + 1, j + 1), at(i, j + 1), centre);
    }
  return s;
}

Shape Box(const CVector3D& centre, const CVector3D& size, const UvRect& uv, int material) {
  Shape s;
  s.material = material;
  const CVector3D h = size * 0.5f;
  // Each face: its normal axis and sign; its corners go round the face.
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      std::uint32_t q[4];
      for (int k = 0; k < 4; ++k) {
        float c[3];
        c[axis] = sign;
        // For k = 0 to 3 the signs along (a, b) run (-,-), (+,-), (+,+), (-,+), so the two
        // triangles below share the diagonal from q[0] to q[2].
        c[a] = (k == 1 || k == 2) ? 1.0f : -1.0f;
        c[b] = (k >= 2) ? 1.0f : -1.0f;
        float n[3] = {0, 0, 0};
        n[axis] = sign;
        // Every face gets its own four vertices, 24 in all, because corners shared between faces
        // could not carry a flat normal for each.
        q[k] = AddVertex(s, CVector3D(centre.x + c[0] * h.x, centre.y + c[1] * h.y, centre.z + c[2] * h.z),
                         CVector3D(n[0], n[1], n[2]), uv.U((c[a] + 1) / 2), uv.V((c[b] + 1) / 2));
      }
      Face(s, q[0], q[1], q[2], centre);
      Face(s, q[0], q[2], q[3], centre);
    }
  return s;
}

Shape Tube(const CVector3D& base, float r0, float r1, float height, int slices, const UvRect& uv, int material) {
  Shape s;
  s.material = material;
  const CVector3D inside = base.Offset(0, 0, height * 0.5f);
  // The normal leans up where the tube narrows and down where it widens: radii 0.45 to 0.55 over
  // 0.7 give about -0.14. The height must not be 0.
  const float slope = (r0 - r1) / height;
  std::vector<std::uint32_t> bottom, top;
  for (int j = 0; j <= slices; ++j) {
    const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
    const float c = std::cos(phi), sn = std::sin(phi);
    const CVector3D n = CVector3D(c, sn, slope).Normalized();
    const float u = uv.U(static_cast<float>(j) / static_cast<float>(slices));
    bottom.push_back(AddVertex(s, base.Offset(c * r0, sn * r0, 0), n, u, uv.V(0.15f)));
    top.push_back(AddVertex(s, base.Offset(c * r1, sn * r1, height), n, u, uv.V(0.85f)));
  }
  for (int j = 0; j < slices; ++j) {
    Face(s, bottom[j], top[j], top[j + 1], inside);
    Face(s, bottom[j], top[j + 1], bottom[j + 1], inside);
  }
  // Caps: a fan around a centre vertex, textured from the rectangle's top and bottom strips.
  for (int end = 0; end < 2; ++end) {
    const float r = end ? r1 : r0;
    // An end of radius 0 is already closed by the walls meeting in a point.
    if (r <= 0) continue;
    const float z = end ? height : 0.0f;
    const CVector3D n(0, 0, end ? 1.0f : -1.0f);
    const std::uint32_t middle = AddVertex(s, base.Offset(0, 0, z), n, uv.U(0.5f), uv.V(end ? 1.0f : 0.0f));
    std::vector<std::uint32_t> ring;
    for (int j = 0; j <= slices; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
      // The cap repeats the rim's positions in new vertices, since its normal points straight
      // along z and the wall's does not.
      ring.push_back(AddVertex(s, base.Offset(std::cos(phi) * r, std::sin(phi) * r, z), n,
                               uv.U(static_cast<float>(j) / static_cast<float>(slices)), uv.V(end ? 0.9f : 0.1f)));
    }
    for (int j = 0; j < slices; ++j) Face(s, middle, ring[j], ring[j + 1], inside);
  }
  return s;
}

// The two ends must differ, as the direction is divided by the length.
Shape Rod(const CVector3D& from, const CVector3D& to, float thickness, int slices, const UvRect& uv, int material) {
  const CVector3D d = to - from;
  const float length = d.Length();
  // An ellipsoid along z, then turned from z onto the rod's direction.
  Shape s = Ellipsoid(CVector3D(0, 0, 0), CVector3D(thickness / 2, thickness / 2, length / 2), slices, 4, uv, material);
  const CVector3D z(0, 0, 1);
  const CVector3D dir = d * (1.0f / length);
  CVector3D axis = z.Cross(dir);
  const float sine = axis.Length(), cosine = z.Dot(dir);
  Affine turn;
  // Along z the cross product vanishes and gives no axis to normalize: a rod pointing up keeps the
  // identity, one pointing down takes a half turn.
  if (sine > 1e-6f) {
    axis = axis * (1.0f / sine);
    const float c = cosine, sn = sine, k = 1 - c;
    const float x = axis.x, y = axis.y, w = axis.z;
    // Rotation by axis and angle. For a rod along +x the axis is (0, 1, 0) with sine 1 and cosine
    // 0, so the last column, the image of z, is (1, 0, 0).
    const float m[3][3] = {{c + x * x * k, x * y * k - w * sn, x * w * k + y * sn},
                           {y * x * k + w * sn, c + y * y * k, y * w * k - x * sn},
                           {w * x * k - y * sn, w * y * k + x * sn, c + w * w * k}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) turn.m[i][j] = m[i][j];
  } else if (cosine < 0) {
    turn = Affine::RotateX(180);
  }
  const CVector3D middle = (from + to) * 0.5f;
  const Affine place = Affine::Translate(middle.x, middle.y, middle.z) * turn;
  for (ShapeVertex& v : s.vertices) {
    v.position = place.Apply(v.position);
    v.normal = turn.ApplyLinear(v.normal);
  }
  return s;
}

void Roughen(Shape& shape, const CVector3D& centre, float amount, std::uint32_t seed) {
  for (ShapeVertex& v : shape.vertices) {
    // The bump depends on the position only, so doubled seam vertices move together.
    const auto q = [](float f) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(f * 1000.0f))); };
    // Rounding to thousandths absorbs the tiny differences between seam copies, and unsigned
    // arithmetic lets the product wrap without signed overflow. The rims of a Tube's walls and
    // caps share positions, so they stay joined too.
    const float bump = Hash2(static_cast<int>(q(v.position.x) * 73856093U ^ q(v.position.z)), static_cast<int>(q(v.position.y)), seed);
    const CVector3D out = (v.position - centre).Normalized();
    v.position += out * (amount * bump);
  }
}

int Model::Add(Shape shape) {
  shapes.push_back(std::move(shape));
  return static_cast<int>(shapes.size() - 1);
}

PosedFrame Pose(const Model& model, const std::vector<Affine>& transforms) {
  PosedFrame frame;
  for (std::size_t i = 0; i < model.shapes.size(); ++i) {
    // Surplus transforms are ignored. Vertices keep shape order and then vertex order, so a given
    // index means the same vertex in every frame of a model.
    const Affine a = i < transforms.size() ? transforms[i] : Affine();
    for (const ShapeVertex& v : model.shapes[i].vertices) {
      frame.positions.push_back(a.Apply(v.position));
      // Scaling changes a normal's length, so it is brought back to 1.
      frame.normals.push_back(a.ApplyLinear(v.normal).Normalized());
    }
  }
  return frame;
}
