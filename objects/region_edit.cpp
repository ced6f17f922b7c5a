// What the level editor's region mode does to a region: drawing its outline vertex by vertex, inserting,
// removing, selecting, moving, turning and deleting vertices, and drawing regions over the level.
#include <GL/gl.h>

#include <algorithm>

#include "collision/circle_shape.h"
#include "collision/segment_shape.h"
#include "objects/region.h"
#include "platform/font.h"

namespace {

// Stays squared so that callers compare it with radius * radius and need no square root.
float SquaredDistance(const CVector2D& v, float x, float y) {
  const float dx = v.x - x, dy = v.y - y;
  return dx * dx + dy * dy;
}

// Label units: the caption glyphs advance 13.5 and stand 32 high; in the world a character is 0.45 wide
// and 0.55 high.
constexpr float kAdvance = 13.5f;
constexpr float kLabelScaleX = 0.45f / 13.5f;
constexpr float kLabelScaleY = 0.55f / 32.0f;

// Sets the current colour for the vertex issued next: blue tones for a physical region, yellow for
// any other, the paler tone of each for a selected vertex.
void VertexColour(bool physical, bool selected) {
  if (physical)
    selected ? glColor4f(0.5f, 1.0f, 1.0f, 1.0f) : glColor4f(0.0f, 0.5f, 1.0f, 1.0f);
  else
    selected ? glColor4f(1.0f, 1.0f, 0.5f, 1.0f) : glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
}

}  // namespace

// The lowest index wins, not the nearest vertex, and a vertex at exactly the radius does not
// count.
int CRegion::FindVertex(float x, float y, float radius) const {
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (SquaredDistance(vertices[i], x, y) < radius * radius) return static_cast<int>(i);
  return -1;
}

bool CRegion::InsertVertexOnEdge(float x, float y, float radius) {
  if (!closed) {
    if (!vertices.empty() && SquaredDistance(vertices.front(), x, y) < radius * radius) {
      // The point itself is not stored: the closing edge runs from the last vertex back to the
      // first. The collision outline is renewed only now, so the points appended before have not
      // touched it.
      closed = true;
      RenewOutline();
      return true;
    }
    vertices.emplace_back(x, y);
    selected.push_back(0);
    return true;
  }
  CCircleShape probe;
  probe.SetCentre(x, y);
  probe.SetRadius(radius);
  CSegmentShape edge;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Edge i ends at vertex i. With 4 vertices, i = 0 gives (0 + 4 - 1) % 4 = 3, the closing edge
    // from vertex 3 to vertex 0; adding n first keeps the unsigned index from wrapping.
    const CVector2D& a = vertices[(i + n - 1) % n];
    const CVector2D& b = vertices[i];
    edge.SetEndpoints(a.x, a.y, b.x, b.y);
    if (!probe.Overlaps(&edge)) continue;
    // Inserting at i puts the point between the edge's two ends. It invalidates a and b, so
    // neither may be used after this line. The flag goes in at the same index, as 0, which leaves
    // selectedCount right.
    vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(i), CVector2D(x, y));
    selected.insert(selected.begin() + static_cast<std::ptrdiff_t>(i), 0);
    RenewOutline();
    return true;
  }
  return false;
}

bool CRegion::RemoveVertex(int index) {
  // The sign is tested before the cast, so the -1 of a failed FindVertex is refused here.
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return false;
  const auto at = static_cast<std::ptrdiff_t>(index);
  // The count stays the number of selected vertices.
  if (static_cast<std::size_t>(index) < selected.size()) {
    if (selected[static_cast<std::size_t>(index)] == 1) --selectedCount;
    selected.erase(selected.begin() + at);
  }
  vertices.erase(vertices.begin() + at);
  RenewOutline();
  return true;
}

void CRegion::ClearSelection() {
  std::fill(selected.begin(), selected.end(), 0);
  selectedCount = 0;
}

void CRegion::SelectVerticesInBox(const CVector2D& min, const CVector2D& max, bool select) {
  if (!OverlapsRect(min.x, min.y, max.x, max.y)) return;
  constexpr float kMargin = 0.25f;
  for (std::size_t i = 0; i < vertices.size() && i < selected.size(); ++i) {
    const CVector2D& v = vertices[i];
    // A box from 2 to 4 in x takes vertices from 1.75 to 4.25, both ends included.
    if (v.x < min.x - kMargin || v.x > max.x + kMargin || v.y < min.y - kMargin || v.y > max.y + kMargin) continue;
    // Only a flag that really changes moves the count, so selecting the same vertex twice counts
    // it once.
    if (select && selected[i] == 0) {
      selected[i] = 1;
      ++selectedCount;
    } else if (!select && selected[i] != 0) {
      selected[i] = 0;
      --selectedCount;
    }
  }
}

void CRegion::MoveSelectedVertices(const CVector2D& offset) {
  if (selectedCount == 0) return;
  for (std::size_t i = 0; i < vertices.size() && i < selected.size(); ++i)
    if (selected[i] == 1) vertices[i].Add(offset);
  // Renewed once, after all selected vertices have moved, so the shape never takes a half-moved
  // outline.
  RenewOutline();
}

void CRegion::RotateSelectedVertices(float angle, const CVector2D& centre) {
  if (selectedCount == 0) return;
  for (std::size_t i = 0; i < vertices.size() && i < selected.size(); ++i) {
    if (selected[i] != 1) continue;
    // The offset from the centre is turned and then added back: vertex (5, 3) about (4, 3) turns
    // the offset (1, 0).
    CVector2D d;
    vertices[i].Subtract(d, centre);
    d.Rotate(angle);
    vertices[i] = CVector2D(centre.x + d.x, centre.y + d.y);
  }
  RenewOutline();
}

void CRegion::DeleteSelectedVertices() {
  if (selectedCount == 0) return;
  std::vector<CVector2D> kept;
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (i >= selected.size() || selected[i] != 1) kept.push_back(vertices[i]);
  vertices = std::move(kept);
  selected.assign(vertices.size(), 0);
  selectedCount = 0;
  RenewOutline();
}

void CRegion::Draw() {
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(2.0f);
  glPointSize(6.0f);
  const bool physical = IsPhysical();
  const std::size_t n = vertices.size();
  auto isSelected = [&](std::size_t i) { return i < selected.size() && selected[i] == 1; };
  // Four vertices give 4 edges when closed and 3 while open. The test for 0 is needed because n is
  // unsigned and n - 1 would wrap.
  const std::size_t edges = closed ? n : (n > 0 ? n - 1 : 0);
  glBegin(GL_LINES);
  for (std::size_t i = 0; i < edges; ++i) {
    const std::size_t j = (i + 1) % n;
    VertexColour(physical, isSelected(i));
    glVertex2f(vertices[i].x, vertices[i].y);
    VertexColour(physical, isSelected(j));
    glVertex2f(vertices[j].x, vertices[j].y);
  }
  glEnd();
  glBegin(GL_POINTS);
  for (std::size_t i = 0; i < n; ++i) {
    isSelected(i) ? glColor4f(0.0f, 1.0f, 0.0f, 1.0f) : glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(vertices[i].x, vertices[i].y);
  }
  glEnd();

  // A region without vertices has no place for its label.
  if (n > 0) {
    // One advance between neighbouring characters plus 24 for the last: 5 characters give 4 * 13.5
    // + 24 = 78 units, 2.6 in the world. The cast comes before the subtraction, so an empty name
    // gives 10.5 and not a wrapped size.
    const float w = (static_cast<float>(sourceName.size()) - 1.0f) * kAdvance + 24.0f;
    const CVector2D centre = GetCentre();
    glDisable(GL_CULL_FACE);
    // glPushAttrib does not save the matrix, so it needs its own push and pop.
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    glScalef(kLabelScaleX, kLabelScaleY, 1.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2f(-w / 2 - 5, -21);
    glVertex2f(w / 2 + 5, -21);
    glVertex2f(w / 2 + 5, 21);
    glVertex2f(-w / 2 - 5, 21);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Starting at -16 centres the 32-high glyphs on the plate, which leaves a border of 5 above
    // and below as at the sides.
    FontPrint(-w / 2, -16, 0, sourceName.c_str());
    glPopMatrix();
  }
  glPopAttrib();
}
