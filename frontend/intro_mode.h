#pragma once
// The two short screens before the main menu, both drawn in a unit space (x 0..1 across the screen, the
// band y = 0.125..0.875 of a 4:3 screen shown). The intro springs three strips of the logo and two nuts
// into place with three sounds and gives way to the splash after 5 seconds; the splash fades a picture
// and its text in and out with a sound and gives way to the main menu after 9 seconds. Space, Enter,
// Escape or a left click ends either at once.
#include <string>

#include "gui/game_mode.h"
#include "platform/drawable.h"
#include "platform/sound.h"

class CAudioSystem;
class CTexture;

// A damped spring towards 1.
struct CIntroSpring {
  float value = 0;
  float velocity = 0;
  // Still when slow and within 0.0011 of 1; otherwise pulled towards 1 with the acceleration and damped.
  void Step(float h, float acceleration);
};

class CIntroAnimation : public CUpdatable {
 public:
  static constexpr float kFadeIn = 0.75f;
  static constexpr float kSpringStart[5] = {0.85f, 1.0f, 1.0f, 2.1f, 2.9f};
  static constexpr float kWindAt = 0.8f, kPop1At = 2.45f, kPop2At = 3.25f;
  static constexpr float kEnd = 5.0f;

  CIntroAnimation();
  ~CIntroAnimation() override;

  // The three pictures from path_texture and the three sounds from path_sound.
  void Load(CAudioSystem* audio);
  void ReleaseTextures();
  void Draw();
  void Update(float dt) override;

  CTexture* blot = nullptr;
  CTexture* nut1 = nullptr;
  CTexture* nut2 = nullptr;
  CSoundInstance windInstance, pop1Instance, pop2Instance;
  CSoundEmitter windSound, pop1Sound, pop2Sound;
  bool windPending = false, pop1Pending = false, pop2Pending = false;
  CIntroSpring springs[5];
  float time = 0;
};

class CSplashScreen : public CUpdatable {
 public:
  static constexpr float kEnd = 9.0f;

  void Load(CAudioSystem* audio);
  void ReleaseTextures();
  void Draw();
  void Update(float dt) override { time += dt; }

  // The alphas of the picture and of its text at a time.
  static float PictureAlpha(float time);
  static float TextAlpha(float time);

  CTexture* picture = nullptr;
  CTexture* text = nullptr;
  CSoundEmitter sound;
  CSoundInstance soundInstance;
  float time = 0;
};

// Space, Enter or Escape pressed this frame, or the left button let go this frame.
bool IntroSkipPressed();

class CIntroMode : public CGameMode {
 public:
  CIntroMode() = default;
  ~CIntroMode() override = default;

  bool Begin() override;
  bool End() override;
  bool Draw() override;
  // The animation, then a replace by the splash at a skip or after 5 seconds.
  bool Update(float dt) override;

  CIntroAnimation animation;
};

class CSplashMode : public CGameMode {
 public:
  CSplashMode() = default;
  ~CSplashMode() override = default;

  bool Begin() override;
  bool End() override;
  bool Draw() override;
  // The splash, then a replace by the main menu at a skip or after 9 seconds.
  bool Update(float dt) override;

  CSplashScreen splash;
};
