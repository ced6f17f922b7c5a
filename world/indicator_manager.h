#pragma once
// Screen indicators: 2-D markers drawn over the 3-D view that point at a place in the world or at the
// characters of one name. A marker is an arrowhead with a soft rim, optionally with a picture above it;
// it fades in and out, bobs, and, when its target leaves the screen, can stay on the screen's edge and
// turn towards it.
//
// A named indicator is a group. A group made at a world position always has exactly one marker; a group
// made over a character name has one marker for every character of that name now in the scene. The
// group's settings (size, colour, picture, pulse, fades) apply to all of its markers. The world owns one
// manager: a scene drawable that the scene draws after its passes, updated once a frame by the world and
// saved in the save game right after the player.
//
// Indicator block (little-endian, floats 32-bit): int32 count, then per group in creation order:
//   name\0, f32 fadeRate, f32 fade, f32 pulse, u8 atPosition,
//   atPosition 0: characterName\0, u8 healthTint; else: f32 x, y, z,
//   f32 size, f32 r, g, b, a, u8 keepOnScreen, texture name\0 (empty for none).
// Markers are not stored: after a load every group makes its markers again (ShowMarkersNow).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "characters/indicator_registry.h"
#include "gui/color.h"
#include "platform/vector3d.h"
#include "render/renderable.h"

class CCharacter;
class CTexture;

// One marker. Its character is the owner of the indicator registry it is listed in; a character that
// goes detaches it, which is how the marker learns that its target is gone.
class CIndicator : public CIndicatorAnchor {
 public:
  CIndicator() = default;
  ~CIndicator() override = default;

  // The character whose registry lists this marker, or none.
  CCharacter* GetCharacter() const;
  // Alpha as drawn: colour alpha x own fade x the group's fade.
  float Alpha() const { return colour.a * fade * groupFade; }

  // The arrowhead (tip at the screen point, body above it) in pixel coordinates, y downwards.
  void DrawShape() const;
  // The arrowhead's triangles, placed on the screen, appended as x, y pairs and r, g, b, a colours.
  void AppendShape(std::vector<float>& positions, std::vector<float>& colours) const;
  // The picture above the arrowhead, kept upright; nothing without a picture.
  void DrawPicture() const;

  float fadeRate = 2.0f;  // fully visible 0.5 s after it is made
  float fade = 0.0f;
  float groupFade = 1.0f;
  float pulse = 0.0f;
  bool pulseRising = true;
  float screenX = 0.0f;
  float screenY = 0.0f;
  CVector3D worldPos;
  float angle = 0.0f;        // degrees
  float targetAngle = 0.0f;  // degrees
  float size = 30.0f;
  CColorRGBA colour{0.0f, 0.0f, 0.0f, 1.0f};
  CTexture* texture = nullptr;
};

class CIndicatorGroup {
 public:
  // A group's characters of one frame (rebuilt every update from the world's list).
  using CharacterList = std::vector<CCharacter*>;

  CIndicatorGroup() = default;
  CIndicatorGroup(const CIndicatorGroup&) = delete;
  CIndicatorGroup& operator=(const CIndicatorGroup&) = delete;

  // Fades, turns, bobs and removes the markers, then pairs them with the position or the characters.
  void Update(float dt);
  // Every marker's world point and screen point through the clip matrix (column-major, projection x
  // modelview) for a viewport of width x height pixels.
  void Project(const float clip[16], float width, float height);
  // Size, colour and picture of the group into the marker.
  void ApplyTo(CIndicator& marker) const;
  // Deletes every marker.
  void ClearMarkers() { markers.clear(); }

  bool Save(std::ostream& out) const;
  // Reads one record. Every number is checked; a picture is loaded only for a plain relative name under
  // path_texture (any other name leaves the group without one). False when the record is cut short or
  // bad; the group is then left as far as it was read.
  bool Load(std::istream& in);

  std::string name;
  float fadeRate = 0.0f;
  float fade = 0.0f;
  float pulse = 0.0f;
  bool atPosition = true;
  CVector3D position;
  std::string characterName;
  bool healthTint = false;
  CharacterList characters;
  float size = 30.0f;
  CColorRGBA colour{0.0f, 0.0f, 0.0f, 1.0f};
  bool keepOnScreen = true;
  CTexture* texture = nullptr;
  std::vector<std::unique_ptr<CIndicator>> markers;

 private:
  void KeepOneMarker();
  void PairMarkersWithCharacters();
  void TintByHealth();
  // Scratch of the pairing: each character's first marker of this group.
  std::unordered_map<const CCharacter*, CIndicator*> kept_;
};

// What a draw showed of one marker: the name of the character it stands over (empty for a marker of a
// place) and the screen box of its arrowhead (left, top, right, bottom, in pixels, y downwards).
struct CDrawnMarker {
  std::string over;
  float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class CIndicatorManager : public CSceneDrawable {
 public:
  CIndicatorManager() = default;
  ~CIndicatorManager() override = default;
  CIndicatorManager(const CIndicatorManager&) = delete;
  CIndicatorManager& operator=(const CIndicatorManager&) = delete;

  // The group of exactly that name, else a new one with the defaults, appended.
  CIndicatorGroup& FindOrAddGroup(const std::string& name);
  // False, nothing changed, for a fade-in time below 0.00001.
  bool MakeAtPosition(const std::string& name, float fadeInTime, float pulse, const CVector3D& position,
                      const CColorRGBA& colour, bool keepOnScreen, float size, CTexture* texture);
  bool MakeOverCharacter(const std::string& name, float fadeInTime, float pulse, const std::string& characterName,
                         bool healthTint, const CColorRGBA& colour, bool keepOnScreen, float size, CTexture* texture);
  // Starts the group's fade-out; false for a fade-out time below 0.0001 or no group of that name.
  bool Kill(const std::string& name, float fadeOutTime);
  // Deletes every group at once.
  void Clear() {
    drawOrder_.clear();
    groups_.clear();
  }

  // Rebuilds the character groups' lists from the current world's characters in the scene, updates every
  // group and removes those that have faded out.
  void Update(float dt);
  // Called by the scene with its camera's matrices current: projects every marker, then draws all the
  // arrowheads from the top of the screen down, then all the pictures.
  void Draw() override;

  bool Save(std::ostream& out) const;
  // Clears, then reads a block. The groups read before a failure stay.
  bool Load(std::istream& in);
  // Every group makes its markers at once, each as fully shown as its group: a game loaded shows them from
  // its first frame, also one that a conversation holds still from there on (markers fading in would stay
  // unseen until it ends).
  void ShowMarkersNow();

  int GroupCount() const { return static_cast<int>(groups_.size()); }
  CIndicatorGroup& Group(int i) { return *groups_[static_cast<std::size_t>(i)]; }
  // The group of exactly that name, or null.
  CIndicatorGroup* FindGroup(const std::string& name);
  // Markers of every group, the last draw's order (top of the screen first); empty again from any change
  // that may delete a marker until the next draw, so that it never holds a marker gone since.
  const std::vector<CIndicator*>& DrawOrder() const { return drawOrder_; }
  // The markers the last draw showed, in its order, kept by value: what the screen shows stays readable
  // after the frame's update (which runs after the draw and may delete markers and characters) until the
  // next draw.
  const std::vector<CDrawnMarker>& Drawn() const { return drawn_; }
  int IndicatorCount() const { return GroupCount(); }

 private:
  // The settings both makes share, the markers deleted; null (nothing changed) for a fade-in time below
  // 0.00001.
  CIndicatorGroup* Remake(const std::string& name, float fadeInTime, float pulse, const CColorRGBA& colour,
                          bool keepOnScreen, float size, CTexture* texture);

  std::vector<std::unique_ptr<CIndicatorGroup>> groups_;
  CIndicatorGroup::CharacterList sceneCharacters_;
  std::vector<CIndicator*> drawOrder_;
  std::vector<CDrawnMarker> drawn_;
  std::vector<float> positions_;
  std::vector<float> colours_;
};

// Coloured 2-D triangles from the two arrays, drawn at once.
void DrawTriangles(const std::vector<float>& positions, const std::vector<float>& colours);
