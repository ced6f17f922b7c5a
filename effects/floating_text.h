#pragma once
// Floating texts are short-lived labels over the 3-D scene: damage numbers rising from a character, or
// messages a script places at a world point (projected onto the screen every frame) or straight at a
// screen position. Each world owns one manager, a scene drawable drawn after the scene passes; the world
// update moves and ages the texts. Texts are drawn far ones first, each with a dark outline.
#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "gui/color.h"
#include "platform/vector3d.h"
#include "render/renderable.h"

struct CFloatingText {
  std::string text;
  // Top-left of the drawn text in pixels, y downwards; refreshed by every draw that finds it on screen.
  float screenX = 0, screenY = 0;
  // Text height in pixels.
  float size = 0;
  CColorRGBA colour;
  // True: position is a world point; false: (screen x, screen y, depth) in pixels.
  bool world = false;
  CVector3D position;
  // Added to the position per second.
  CVector3D velocity;
  float duration = 0;
  // Seconds left; the text goes when this is no longer above 0.
  float remaining = 0;
  float fadeIn = 0, fadeOut = 0;
  float halfWidth = 0, halfHeight = 0;
  // Sort key of the current draw.
  float depth = 0;

  // The alpha factor of the moment: rising over the fade in, falling over the fade out, the fall winning
  // when both apply.
  float FadeFactor() const;
  // Draws at (screen x, screen y) in the 2-D projection: the outline, then the text.
  void Draw() const;
};

class CFloatingTextManager : public CSceneDrawable {
 public:
  CFloatingTextManager() = default;
  ~CFloatingTextManager() override = default;

  // Nothing (false) for an empty text, or while the list holds the most floating texts the world keeps
  // (world/world_bounds.h); otherwise a new text at the end of the list.
  bool Add(const std::string& text, const CVector3D& position, const CVector3D& velocity, float size,
           const CColorRGBA& colour, float duration, float fadeIn, float fadeOut, bool world);
  // Moves every text by its velocity and drops those whose time is up.
  void Update(float dt);
  // The texts on screen, far ones first, in pixels over the scene (the scene camera's matrices current).
  void Draw() override;
  // Gives every text on screen its screen position and depth and appends it; texts off screen keep theirs.
  void CollectVisible(std::vector<CFloatingText*>& out);

  int TextCount() const { return static_cast<int>(texts_.size()); }
  const std::list<CFloatingText>& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

  // Every text as it stands (its words, place, motion, colour and the time it has left), for a saved game:
  // a game loaded shows the labels the saved one showed, each going on from where it was.
  bool Save(std::ostream& out) const;
  // The texts Save wrote, added after those held (those beyond the most the list keeps are left out); false
  // on a damaged or cut record (a text whose numbers are not finite among them), with the texts read before
  // it kept.
  bool Load(std::istream& in);

  // The half width of a text of that many characters at that size: the caption glyphs advance 13.5 of
  // their 24 units.
  static float HalfWidth(std::size_t characters, float size);

 private:
  std::list<CFloatingText> texts_;
};
