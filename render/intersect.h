#pragma once
// Yes/no and where questions about points, boxes, segments, triangles, hulls and rectangles, in single
// precision. They run per object and per triangle in the draw and collision paths: no allocation, no
// square roots, one division at most.
#include "platform/vector3d.h"
#include "render/convex_hull.h"

// On or inside every plane (a hull without planes holds every point).
bool PointInHull(const CVector3D& p, const CConvexHull& hull);
// False only when the box lies wholly outside one plane: conservative, a box near a corner may pass.
bool BoxTouchesHull(const CVector3D& boxMin, const CVector3D& boxMax, const CConvexHull& hull);
// Whether the segment p0-p1 meets the axis-aligned box (its surface included).
bool SegmentHitsBox(const CVector3D& p0, const CVector3D& p1, CVector3D boxMin, CVector3D boxMax);
// The parameter t at which the line p0 + t (p1 - p0) meets the front of triangle a, b, c, or -1 (seen from
// behind, edge-on or missed). t may lie outside 0..1.
float SegmentTriangleParameter(const CVector3D& p0, const CVector3D& p1, const CVector3D& a, const CVector3D& b,
                               const CVector3D& c);
bool SegmentHitsTriangle(const CVector3D& p0, const CVector3D& p1, const CVector3D& a, const CVector3D& b,
                         const CVector3D& c);
// Whether the open rectangles overlap; a shared edge or corner is no overlap.
bool RectsOverlap(const float min1[2], const float max1[2], const float min2[2], const float max2[2]);
