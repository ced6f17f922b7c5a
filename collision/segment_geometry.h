#pragma once
// The geometry of one line segment on the ground plane, shared by the segment shape and the edges of a
// polygon: its end points (first x never greater than second x), direction angle, length and unit normal,
// and the tests that take a point, a disc or a moving disc into the segment's own frame.
//
// Segment frame: a point Q is u along the segment (0 at the first end point, length at the second) and w
// across it, with (ex, ey) = Q - P1, u = ex cos(angle) + ey sin(angle), w = ey cos(angle) - ex sin(angle).

struct CSegmentGeometry {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  float angle = 0.0f;   // radians, in [-pi/2, pi/2]
  float length = 0.0f;
  float nx = 0.0f, ny = 0.0f;
  // cos and sin of the angle, kept so the frame transforms need no trigonometry.
  float cosAngle = 1.0f, sinAngle = 0.0f;

  // Stores the end points ordered by x ((xb, yb) first when xb <= xa) and derives angle, length and
  // normal. A segment whose x extent lies strictly within 0.0001 of 0 is vertical (angle +-pi/2); the
  // normal is the direction turned a quarter turn clockwise, (0, 1) for a zero-length segment.
  void Set(float xa, float ya, float xb, float yb);

  float U(float qx, float qy) const { return (qx - x1) * cosAngle + (qy - y1) * sinAngle; }
  float W(float qx, float qy) const { return (qy - y1) * cosAngle - (qx - x1) * sinAngle; }
  // A displacement in the frame.
  float DU(float dx, float dy) const { return dx * cosAngle + dy * sinAngle; }
  float DW(float dx, float dy) const { return dy * cosAngle - dx * sinAngle; }
};

// Whether the segment (ax1, ay1)-(ax2, ay2) with unit normal (anx, any), ax1 <= ax2, crosses b: the lines
// meet at a point inside both segments' x and y ranges (bounds included); parallel segments cross only
// when their normals are exactly equal and an end x of either lies strictly inside the other's x range.
bool SegmentsCross(float ax1, float ay1, float ax2, float ay2, float anx, float any, const CSegmentGeometry& b);

// The disc of radius r (plus 0.0001) at (cx, cy) touches the segment.
bool SegmentOverlapsCircle(const CSegmentGeometry& s, float cx, float cy, float r);
// How far the disc reaches into the segment's line near the segment; 0 when apart.
float CircleSegmentDepth(const CSegmentGeometry& s, float cx, float cy, float r);
// The unit vector along which the segment leaves the disc centred at (cx, cy).
void SegmentPushOutFromCircle(const CSegmentGeometry& s, float cx, float cy, float out[2]);
// The first time t in [0, 1) at which the point p + t d comes within R of the origin; kNoImpact when it
// moves away, misses, or is already within R.
float SweepPointCircle(float px, float py, float dx, float dy, float R);
// The first time t in [0, 1) at which the disc at (cx, cy) of radius r, moving by (dx, dy), touches the
// segment; kNoImpact when it does not within the frame or already overlaps it.
float CircleSegmentTimeOfImpact(const CSegmentGeometry& s, float cx, float cy, float r, float dx, float dy);
