/*
 * Runs the two screens as game modes, each a thin shell around an object that holds its pictures,
 * sounds and clock. Begin loads, Update advances the clock and asks the manager for the next mode,
 * Draw paints from the state Update left, and End releases the textures. The intro's motion comes
 * from five springs, whose values Draw turns into sizes and positions, while the splash works out
 * its alphas from the time alone.
 */
#include "frontend/intro_mode.h"

#include <GL/gl.h>

#include <cmath>

#include "frontend/game_mode_manager.h"
#include "frontend/main_menu_mode.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/texture.h"

namespace {

constexpr float kStripHalfWidth = 0.35125f;
constexpr float kStripHalfHeight = 0.35125f / 3.0f;
constexpr float kNutHalfSize = 0.08f;
constexpr int kSpringSteps = 20;
constexpr float kSpringAcceleration = 14.0f;

std::string StringGlobal(const char* name) {
  const std::string* value = JasGlobalStore.GetString(name);
  return value != nullptr ? *value : std::string();
}

// A rectangle around (cx, cy) showing the texture's rows t0..t1: t0 at the lower edge, t1 at the upper.
void TexturedRect(CTexture* texture, float cx, float cy, float halfWidth, float halfHeight, float t0, float t1) {
  BindTexture(texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, t0);
  glVertex2f(cx - halfWidth, cy + halfHeight);
  glTexCoord2f(1, t0);
  glVertex2f(cx + halfWidth, cy + halfHeight);
  glTexCoord2f(1, t1);
  glVertex2f(cx + halfWidth, cy - halfHeight);
  glTexCoord2f(0, t1);
  glVertex2f(cx - halfWidth, cy - halfHeight);
  glEnd();
}

// The unit space of both screens, shifted up so that the unit square's middle band fills a 4:3 screen.
void BeginUnitSpace() {
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  const float aspect = CCamera3D::GetAspect();
  // A zero size or aspect falls back to 1 instead of dividing by zero. At 800 by 600 with an
  // aspect of 4/3 both factors are 1/800, so the screen is 1 wide and 0.75 high.
  CCamera3D::SetOrtho2D(w > 0 ? 1 / w : 1, (h > 0 ? 1 / h : 1) / (aspect > 0 ? aspect : 1));
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, -0.125f, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Pops the matrix only: depth test and lighting stay off and blending stays on afterwards.
void EndUnitSpace() { glPopMatrix(); }

// Starts nothing yet: the instance is added to its emitter and marked pending for PlayWhenDue.
// Without audio the flag stays false, so the instance is not played later either.
void LoadPlaying(CAudioSystem* audio, CSoundEmitter& emitter, CSoundInstance& instance, const std::string& file,
                 bool& pending) {
  if (audio == nullptr) return;
  audio->LoadSound(&emitter, file, 1, false);
  emitter.AddInstance(&instance);
  pending = true;
}

// Clearing the flag makes the sound start once, in the first update whose time is past the mark.
void PlayWhenDue(float time, float at, bool& pending, CSoundInstance& instance) {
  if (time > at && pending) {
    instance.Play(false);
    pending = false;
  }
}

}  // namespace

// The pull is equally strong at any distance and only changes sign at 1, so a spring can overshoot
// and swing back while the damping slows it. From value 0, velocity 1.5, h 0.002 and a 14, the
// velocity becomes 1.528, damping leaves about 1.511, and the value moves to about 0.003.
void CIntroSpring::Step(float h, float a) {
  if (velocity < 0.0011f && std::fabs(value - 1) < 0.0011f) return;
  velocity += (value > 1 ? -a : a) * h;
  velocity -= 5.5f * velocity * h;
  value += h * velocity;
}

// The middle strip and the nuts grow from 0; the side strips start at -0.5, which Draw places
// beyond the screen's edges. The velocity of 1.5 has no effect until Update first steps the
// spring.
CIntroAnimation::CIntroAnimation() {
  const float start[5] = {0, -0.5f, -0.5f, 0, 0};
  for (int i = 0; i < 5; ++i) springs[i] = CIntroSpring{start[i], 1.5f};
}

CIntroAnimation::~CIntroAnimation() = default;

void CIntroAnimation::Load(CAudioSystem* audio) {
  const std::string textures = StringGlobal("path_texture");
  blot = GetTexture((textures + "intro/blot.tga").c_str());
  nut1 = GetTexture((textures + "intro/nut1.tga").c_str());
  nut2 = GetTexture((textures + "intro/nut2.tga").c_str());
  const std::string sounds = StringGlobal("path_sound");
  LoadPlaying(audio, windSound, windInstance, sounds + "intro/wind.wav", windPending);
  LoadPlaying(audio, pop1Sound, pop1Instance, sounds + "intro/pop1.wav", pop1Pending);
  LoadPlaying(audio, pop2Sound, pop2Instance, sounds + "intro/pop2.wav", pop2Pending);
}

void CIntroAnimation::ReleaseTextures() {
  // Goes through the members' addresses so that each one is set to null and a second call releases
  // nothing.
  for (CTexture** texture : {&blot, &nut1, &nut2}) {
    if (*texture != nullptr) ReleaseTexture(CTexture::GetName(*texture));
    *texture = nullptr;
  }
}

void CIntroAnimation::Update(float dt) {
  // With dt 0.03 a strip takes 20 steps of 0.002, 0.04 in all, and a nut 20 steps of 0.0025, 0.05
  // in all, so both move faster than the clock.
  for (int step = 0; step < kSpringSteps; ++step)
    for (int i = 0; i < 5; ++i)
      if (kSpringStart[i] < time) springs[i].Step(i < 3 ? dt / 15 : dt / 12, kSpringAcceleration);
  PlayWhenDue(time, kWindAt, windPending, windInstance);
  PlayWhenDue(time, kPop1At, pop1Pending, pop1Instance);
  PlayWhenDue(time, kPop2At, pop2Pending, pop2Instance);
  // Advanced last, so the springs and sounds above are judged by the time before this update.
  time += dt;
}

void CIntroAnimation::Draw() {
  glDisable(GL_TEXTURE_2D);
  glColor4f(237 / 255.0f, 241 / 255.0f, 1.0f, time < kFadeIn ? time / kFadeIn : 1.0f);
  glBegin(GL_QUADS);
  glVertex2f(0, 0.875f);
  glVertex2f(1, 0.875f);
  glVertex2f(1, 0.125f);
  glVertex2f(0, 0.125f);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  float s = springs[0].value;
  if (s > 0) TexturedRect(blot, 0.5f, 0.5f, kStripHalfWidth * s * s, kStripHalfHeight * s * s, 1 / 3.0f, 2 / 3.0f);
  s = springs[1].value;
  // The centre goes from -0.625 at s = -0.5 to 0.5 at s = 1; the next strip mirrors it from 1.625.
  if (s > -1) TexturedRect(blot, 0.75f * s - 0.25f, 0.5f, kStripHalfWidth, kStripHalfHeight, 2 / 3.0f, 1);
  s = springs[2].value;
  if (s > -1) TexturedRect(blot, 1.25f - 0.75f * s, 0.5f, kStripHalfWidth, kStripHalfHeight, 0, 1 / 3.0f);
  s = springs[3].value;
  if (s > 0) TexturedRect(nut1, 0.21125f, 0.4716667f, kNutHalfSize * s * s, kNutHalfSize * s * s, 0, 1);
  s = springs[4].value;
  if (s > 0) TexturedRect(nut2, 0.7875f, 0.54f, kNutHalfSize * s * s, kNutHalfSize * s * s, 0, 1);
}

// The sound starts here at once, with no pending flag; without audio the pictures are still
// loaded.
void CSplashScreen::Load(CAudioSystem* audio) {
  const std::string textures = StringGlobal("path_texture");
  picture = GetTexture((textures + "intro/splash.tga").c_str());
  text = GetTexture((textures + "intro/splash_text.tga").c_str());
  if (audio == nullptr) return;
  audio->LoadSound(&sound, StringGlobal("path_sound") + "intro/splash.wav", 1, false);
  sound.AddInstance(&soundInstance);
  soundInstance.Play(false);
}

void CSplashScreen::ReleaseTextures() {
  for (CTexture** texture : {&picture, &text}) {
    if (*texture != nullptr) ReleaseTexture(CTexture::GetName(*texture));
    *texture = nullptr;
  }
}

float CSplashScreen::PictureAlpha(float t) {
  if (t < 2) return t / 2;
  if (t <= 6.5f) return 1;
  // Falls from 1 at 6.5 through 0.5 at 7.75 to 0 at 9.
  return (9 - t) / 2.5f;
}

// The text starts later than the picture: 0.5 at 3.25, full from 4, then the same fall.
float CSplashScreen::TextAlpha(float t) {
  if (t < 2.5f) return 0;
  if (t - 2.5f < 1.5f) return (t - 2.5f) / 1.5f;
  if (t <= 6.5f) return 1;
  return (9 - t) / 2.5f;
}

void CSplashScreen::Draw() {
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, PictureAlpha(time));
  TexturedRect(picture, 0.5f, 0.5f, 0.5f, 0.375f, 0, 1);
  if (time >= 2.5f) {
    glColor4f(1, 1, 1, TextAlpha(time));
    TexturedRect(text, 0.5f, 0.5f, 0.5f, 0.375f, 0, 1);
  }
}

bool IntroSkipPressed() {
  const CKeyboard& keys = Keyboard();
  return keys.IsPressed(KEY_SPACE) || keys.IsPressed(KEY_RETURN) || keys.IsPressed(KEY_ESCAPE) ||
         Mouse().LeftReleased();
}

bool CIntroMode::Begin() {
  animation.Load(manager_ != nullptr ? &manager_->Audio() : nullptr);
  return true;
}

bool CIntroMode::End() {
  animation.ReleaseTextures();
  return true;
}

bool CIntroMode::Draw() {
  BeginUnitSpace();
  animation.Draw();
  EndUnitSpace();
  return true;
}

bool CIntroMode::Update(float dt) {
  animation.Update(dt);
  if ((IntroSkipPressed() || animation.time > CIntroAnimation::kEnd) && manager_ != nullptr)
    manager_->RequestReplace(new CSplashMode());
  return true;
}

bool CSplashMode::Begin() {
  splash.Load(manager_ != nullptr ? &manager_->Audio() : nullptr);
  return true;
}

bool CSplashMode::End() {
  splash.ReleaseTextures();
  return true;
}

bool CSplashMode::Draw() {
  BeginUnitSpace();
  splash.Draw();
  EndUnitSpace();
  return true;
}

bool CSplashMode::Update(float dt) {
  splash.Update(dt);
  // The time is tested after the update, and without a manager the splash stays on.
  if ((IntroSkipPressed() || splash.time > CSplashScreen::kEnd) && manager_ != nullptr)
    manager_->RequestReplace(new CMainMenuMode(manager_));
  return true;
}
