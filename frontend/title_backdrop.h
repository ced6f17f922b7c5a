#pragma once
// The animated background of the menu screens: a blue gradient with nineteen eye pictures drifting from
// left to right under a translucent veil, and in front of it the title overlay (two slowly moving bands,
// the title text and a fixed line at the bottom right). The game-mode manager holds the one instance for
// the whole run; the menu modes draw it through a draw list and run its update, and the main menu resets
// it with Show and sets its title.
#include <string>

#include "platform/drawable.h"

class CDrawList;
class CTexture;

// What a menu screen's background offers; the plain one draws nothing.
class CMenuBackground : public CDrawable, public CUpdatable {
 public:
  CMenuBackground() = default;
  ~CMenuBackground() override = default;
  CMenuBackground(const CMenuBackground&) = delete;
  CMenuBackground& operator=(const CMenuBackground&) = delete;

  void Draw() override {}
  float GetDepth() const override { return -1.0f; }
  virtual void SetRect(int left, int top, int right, int bottom);
  // Adds itself.
  virtual void AddDrawables(CDrawList& list);
  virtual void Show() {}
  virtual void Hide() {}
  void Update(float) override {}

  int rect[4] = {0, 0, 0, 0};
};

class CTitleOverlay : public CDrawable, public CUpdatable {
 public:
  void Draw() override;
  float GetDepth() const override { return 990.0f; }
  // Time runs 1.25 times as fast as real time; the fade moves towards its target and stops there.
  void Update(float dt) override;

  // The horizontal scale of the title: 2.5, or less so that it is at most 560 pixels wide.
  static float TitleScale(std::size_t length);

  float time = 0;
  std::string title;
  CDrawable* image = nullptr;  // drawn nowhere; kept empty
  float fade = 1.0f;
  float fadeTarget = 1.0f;
  float fadeRate = 1.0f;
};

class CEyeSprite : public CDrawable, public CUpdatable {
 public:
  void Draw() override;
  float GetDepth() const override { return 0.0f; }
  // Moves right, turns; past the right edge it is given new settings and re-enters at the left.
  void Update(float dt) override;
  // New place along the row, angle, speed, spin, size and picture from the game's random generator.
  void Randomise();

  float x = 0, y = 0;
  float angle = 0;
  float speed = 0;
  float spin = 0;
  float size = 0;
  CTexture* texture = nullptr;
  bool rareAllowed = false;
};

class CTitleBackdrop : public CMenuBackground {
 public:
  static constexpr int kEyeCount = 19;
  // Seconds of menu updates after which eyes that re-enter may show a rare picture.
  static constexpr float kRareAfter = 15.0f;
  static constexpr const char* kEyePicture = "Data/textures/menu/eye.tga";
  static constexpr const char* kRarePictures[3] = {"Data/textures/menu/eye_ember.tga",
                                                   "Data/textures/menu/eye_frost.tga",
                                                   "Data/textures/menu/eye_moss.tga"};
  // The fixed line at the bottom right.
  static constexpr const char* kFooter = "Demo build";

  CTitleBackdrop();
  ~CTitleBackdrop() override;

  void Draw() override;
  // Itself, and the overlay while its fade is above 0.
  void AddDrawables(CDrawList& list) override;
  // Clears the title and re-places every eye in its row; rare pictures wait for the menu time again only
  // at start-up, not here.
  void Show() override;
  void Hide() override {}
  void Update(float dt) override;

  CTitleOverlay overlay;
  CEyeSprite eyes[kEyeCount];
  float menuTime = 0;
  float phase = 0;
  float colourOffset = 0;
  bool rising = true;
};
