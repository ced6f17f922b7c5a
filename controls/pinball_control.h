#pragma once
// The "pinball" control: its owner becomes a heavy, bouncy, frictionless ball launched toward a point at a
// fixed speed. Every frame it keeps that speed, lets the player steer it toward the mouse when asked,
// leaves particles and a goo mark on the ground; when its time is up it stops the owner and pops itself.
// Destroying it gives the owner back the physical values it took.
#include <cstdint>
#include <string>

#include "controls/char_control.h"

class CPinballControl : public CCharControl {
 public:
  // The goo mark under the ball, below path_texture.
  static constexpr const char* kGooTexture = "decals/goo_01.tga";

  using CCharControl::CCharControl;
  // Restores what a successful Init took; nothing when Init never got that far.
  ~CPinballControl() override;

  // Reads x, y, mass, hardness, impulse, steering, time, player and particle; saves the owner's mass,
  // restitution, rolling friction, hardness and collision-damage cap, makes it a ball and launches it.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;

  float time = 0.0f;
  float impulse = 1.0f;
  float steering = 50.0f;
  std::int32_t player = 0;
  std::string particle;

  // The owner's values from before; valid only while `saved` is set.
  bool saved = false;
  float savedMass = 0.0f;
  float savedElasticity = 0.0f;
  float savedFriction = 0.0f;
  float savedHardness = 0.0f;
  float savedCap = 0.0f;

 private:
  // The player's pull toward the mouse: a side force up to 60 degrees off the course.
  void Steer();
  void LeaveGoo();
};
