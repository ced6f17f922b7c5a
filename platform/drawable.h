#pragma once
// The two most basic interfaces of things the frame draws and advances. Not tied to the GUI: the
// depth-sorted draw list holds CDrawable items, and collision shapes, backdrop sprites and terrain splats
// are drawables too.

class CDrawable {
 public:
  virtual ~CDrawable() = default;
  // Draws at the current GL modelview transform.
  virtual void Draw() = 0;
  // The sort key of the depth-sorted draw list (ascending).
  virtual float GetDepth() const = 0;
};

class CUpdatable {
 public:
  virtual ~CUpdatable() = default;
  // Advances the object by dt seconds.
  virtual void Update(float dt) = 0;
};
