#pragma once
// The modelling kit of the frame generator: parts made of simple solids, each with its own place in a
// texture atlas and its own material, posed frame by frame by an affine transform per part.
//
// Triangles are wound as the game's front faces are: (p0 - p1) x (p2 - p1) points out of the solid.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vector3d.h"

// An affine map: a 3 x 3 linear part (rows) and a translation.
struct Affine {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  CVector3D t;

  CVector3D Apply(const CVector3D& p) const;
  // The linear part alone (for directions).
  CVector3D ApplyLinear(const CVector3D& v) const;
  // this after other: (this * other)(p) = this(other(p)).
  Affine operator*(const Affine& other) const;

  static Affine Translate(float x, float y, float z);
  static Affine Scale(float x, float y, float z);
  // Right-handed rotation about an axis through the origin, in degrees.
  static Affine RotateX(float degrees);
  static Affine RotateY(float degrees);
  static Affine RotateZ(float degrees);
  // A rotation about an axis through the pivot.
  static Affine About(const CVector3D& pivot, const Affine& rotation);
};

// A rectangle of the texture atlas, in texture coordinates.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  float U(float s) const { return u0 + (u1 - u0) * s; }
  float V(float t) const { return v0 + (v1 - v0) * t; }
};

struct ShapeVertex {
  CVector3D position;
  CVector3D normal;
  float u = 0, v = 0;
};

// One solid of a model in its rest place; the pose moves it as a whole.
struct Shape {
  std::vector<ShapeVertex> vertices;
  std::vector<std::uint32_t> corners;
  int material = 0;
};

// Solids; `centre` is their middle in the rest place.
// An ellipsoid of radii r, `slices` around z and `stacks` from pole to pole.
Shape Ellipsoid(const CVector3D& centre, const CVector3D& radii, int slices, int stacks, const UvRect& uv, int material);
// A box of the given size; each face takes the whole UV rectangle.
Shape Box(const CVector3D& centre, const CVector3D& size, const UvRect& uv, int material);
// A tapered tube along z from `base` (radius r0) to base + height (radius r1), closed at both ends; a radius
// of 0 makes a point (a cone).
Shape Tube(const CVector3D& base, float r0, float r1, float height, int slices, const UvRect& uv, int material);
// A rounded rod: an ellipsoid stretched between two points, `thickness` across.
Shape Rod(const CVector3D& from, const CVector3D& to, float thickness, int slices, const UvRect& uv, int material);
// Every vertex pushed out along its direction from `centre` by amount x a fixed pseudo-random bump in
// 0..1 of its position, so a smooth solid looks like stone; seams stay closed.
void Roughen(Shape& shape, const CVector3D& centre, float amount, std::uint32_t seed);

// A model: its shapes in order, and the material of each shape by number.
struct Model {
  std::vector<Shape> shapes;
  // Adds a shape and returns its number, for the poses.
  int Add(Shape shape);
};

// One posed frame of a model: every shape moved by its transform (shapes without one stay in place).
struct PosedFrame {
  std::vector<CVector3D> positions;
  std::vector<CVector3D> normals;
};
PosedFrame Pose(const Model& model, const std::vector<Affine>& transforms);
