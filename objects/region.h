#pragma once
// Regions: areas of a level, closed outlines on the ground plane that the level designer draws and that
// name a region file (.drd, read by CRegionReader). The file gives the region lists of actions, JAS code
// or dialogue-event text, and says when they run: while a character stands in the region (char_over,
// once a second per trigger), when a character enters or leaves it (char_enter, char_exit) and when the
// interact skill examines it (char_examine). A physical region instead carries an immovable body: the
// collision world keeps characters out of it like a wall, and it runs no character triggers.
//
// The region's polygon is the attached shape of its world-object part, passive in the collision world
// (paired only with moving objects). The collision world's pair pass reports the characters that overlap
// it (OnOverlap) and its update pass then runs the trigger cycle (UpdateTriggers), once a frame; the
// level object's own update does nothing for a region.
//
// Record in the level body, after the class GUID (little-endian): u16 vertex count n, a reserved byte
// (0), the physical byte, n times {f32 x, f32 y, u8 selected}, then the source name and a 0 byte.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "collision/world_object.h"
#include "jas/framework.h"
#include "objects/damage_interfaces.h"
#include "platform/object_handle.h"
#include "render/vector2d.h"
#include "world/level_object.h"

class CCharacter;

struct CRegionAction {
  static constexpr std::int32_t kScript = 1;  // the text is JAS code
  static constexpr std::int32_t kEvent = 2;   // the text is a dialogue event
  std::string text;
  std::int32_t kind = kScript;
  // What a script of it is called ("<file> #action"), or for a dialogue event the file it was written in,
  // and where its text stands in the file, for the report of a mistake.
  std::string name;
  CJasTextPlace place;
};

// Runs its actions while a matching character stands in the region, at most once per interval: the
// timer belongs to the trigger, so several characters together still fire it once a second.
struct CRegionOverTrigger {
  std::vector<CRegionAction> actions;
  std::string name;  // empty: every character
  float interval = 1.0f;
  float timer = 0.0f;
};

// Runs its enter actions once for each matching character that comes into the region and its exit
// actions once for each that leaves. Characters are remembered by handle, so one deleted while inside
// still leaves (its exit runs) and a new one at the same address still enters.
struct CRegionCharTrigger {
  std::vector<CRegionAction> enterActions;
  std::vector<CRegionAction> exitActions;
  std::string name;  // empty: every character
  std::vector<CObjectHandle> inside;    // found inside at the last update, in handle order
  std::vector<CObjectHandle> reported;  // reported overlapping since then
};

// The region's collision side. Both of its bases have a once-a-frame Update: the collision world's
// update pass reaches this one, and through it the trigger cycle.
class CRegionShapePart : public CWorldObject {
 public:
  void Update(float dt) final { UpdateTriggers(dt); }
  virtual void UpdateTriggers(float dt) = 0;
};

class CRegion : public TClassObject<CRegion>, public CRegionShapePart, public CInteractTarget {
 public:
  // Collision mask: 0x2000 marks a region, 0x4000 what the interact skill may examine.
  static constexpr std::uint32_t kRegionMask = 0x6000;
  static constexpr std::uint32_t kRegionBit = 0x2000;

  // Empty, open, with a placeholder outline far outside any level so that a region still being drawn
  // touches nothing.
  CRegion();
  ~CRegion() override;

  // ---- level object ----
  void AttachToCollisionWorld(CCollisionWorld* world) override;
  // False only for an outline of more than 65535 vertices, which the record cannot count.
  bool Save(std::ostream& out) override;
  // Always closed afterwards. False when the record is cut short, or when its region file cannot be read
  // (its reader has said why).
  bool Load(std::istream& in) override;

  // ---- collision side ----
  // A character overlapping the region this frame: the first matching over trigger fires when its timer
  // has run down, the first matching character trigger notes the character.
  void OnOverlap(CCollidable* other) override;
  // Over-trigger timers count down; each character trigger runs the exits of those no longer reported and
  // the enters of those newly reported.
  void UpdateTriggers(float dt) override;
  // Edges, vertices and the label with the source name, in world units on the ground plane (z = 0).
  void Draw() override;

  // ---- CInteractTarget ----
  float GetDistance(const CVector3D& point) override;
  // Three sparkles inside the outline with that probability; none without examine actions.
  void Highlight(float probability) override;
  // Runs the examine actions; false when there are none or one failed.
  bool Examine() override;

  // Makes the region's shape solid: an immovable body (mass 1e11) in its collision world, for a region
  // closed with the editor's physical switch on and for one loaded as physical. Never undone.
  void RebuildShape();
  bool IsPhysical() const;
  // The mean of the vertices; (0, 0) without vertices.
  CVector2D GetCentre() const;
  // Runs the actions in order: JAS code in a context offering this_x and this_y, event text as the
  // current world's pending dialogue event. False at the first script that fails.
  bool RunActions(const std::vector<CRegionAction>& list);

  // ---- region files (region_reader.cpp) ----
  // Names the region's file and adds its triggers and actions to those the region has. A name that is
  // not a plain relative path ('/' between folders, no "..", '\' or ':') is refused as a file that does
  // not open.
  bool LoadSourceFile(const std::string& name);
  // The editor's choice: a file dialog in path_region, then LoadSourceFile of the chosen file's name
  // relative to that folder. False when cancelled (nothing changes) or when the file does not read.
  bool ChooseSourceFile();

  // ---- editing (region_edit.cpp) ----
  // The first vertex closer than the radius, or -1.
  int FindVertex(float x, float y, float radius) const;
  // Open: closes the outline on a point near the first vertex, else appends it. Closed: inserts the point
  // into the first edge within the radius (the closing edge first, where it becomes vertex 0); false when
  // no edge is that near.
  bool InsertVertexOnEdge(float x, float y, float radius);
  bool RemoveVertex(int index);
  void ClearSelection();
  // Only when the shape overlaps the box; vertices within 0.25 of it change.
  void SelectVerticesInBox(const CVector2D& min, const CVector2D& max, bool select);
  void MoveSelectedVertices(const CVector2D& offset);
  // Turns the selected vertices about the centre by -angle (radians).
  void RotateSelectedVertices(float angle, const CVector2D& centre);
  void DeleteSelectedVertices();

  // The name of the region file relative to path_region, without extension; empty: no file.
  std::string sourceName;
  std::vector<CRegionAction> examineActions;
  // Filled by the file's continuous category and kept; nothing runs them.
  std::vector<CRegionAction> continuousActions;
  std::vector<CRegionOverTrigger> overTriggers;
  std::vector<CRegionCharTrigger> charTriggers;
  std::vector<CVector2D> vertices;
  std::vector<char> selected;  // one per vertex: 1 selected
  std::int32_t selectedCount = 0;
  bool closed = false;

 private:
  // The collision outline from the vertices, the last vertex as reference point; a shape keeps its
  // previous outline while there are fewer than 3.
  void RenewOutline();
};

// The creator of the region class: made and registered by the first call with a GUID.
class CRegionFactory {
 public:
  static CClassCreator* Instance(const GUID* guid);
};

// this_x and this_y: the centre of the region whose actions run.
const CJasSharedTable& RegionBuiltinTable();
