#pragma once
// The world's named screen effects, drawn in list order after every scene pass (first drawn first, the
// last on top). Scripts reach it through the screenFX_* built-ins; the world updates it once per frame,
// and the playing mode empties it when the game ends (a level change leaves it as it is).
//
// Fades move linearly at their rate and stop at their target, and never rise above 1; an effect killed
// with a time fades out and is deleted once its fade reaches 0.
#include <list>
#include <memory>
#include <string>

#include "render/renderable.h"
#include "runtime/screen_effects/screen_effect.h"

class CScreenEffectList : public CSceneDrawable {
 public:
  CScreenEffectList() = default;
  ~CScreenEffectList() override;

  // A new effect of the kind, replacing (at once) any effect of the same name and placed on top, its
  // parameters set by running `parameters` as JAS text. False, and nothing changes, for an unknown kind.
  bool Make(const std::string& name, const std::string& kind, const std::string& parameters);
  // seconds above 0.00001: fade out over that time, then delete. Otherwise delete at once.
  bool Kill(const std::string& name, float seconds);
  // Moves the fade linearly to the target over the time; within 0.00001 s it jumps there (clamped 0..1).
  bool Fade(const std::string& name, float seconds, float target);
  // To the end of the drawing order (drawn over all others) or to its start.
  bool Move(const std::string& name, bool toBack);
  CScreenEffect* Find(const std::string& name);

  void Update(float dt);
  void KillAll();
  void Draw() override;

  int Count() const { return static_cast<int>(effects_.size()); }
  // The effects in drawing order.
  const std::list<std::unique_ptr<CScreenEffect>>& Effects() const { return effects_; }

 private:
  std::list<std::unique_ptr<CScreenEffect>>::iterator FindNode(const std::string& name);

  std::list<std::unique_ptr<CScreenEffect>> effects_;
};
