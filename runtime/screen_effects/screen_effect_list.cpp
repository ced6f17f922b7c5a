#include "runtime/screen_effects/screen_effect_list.h"

#include <GL/gl.h>

#include <sstream>

#include "platform/camera.h"
#include "runtime/context.h"

CScreenEffectList::~CScreenEffectList() { KillAll(); }

std::list<std::unique_ptr<CScreenEffect>>::iterator CScreenEffectList::FindNode(const std::string& name) {
  auto node = effects_.begin();
  while (node != effects_.end() && (*node)->name != name) ++node;
  return node;
}

CScreenEffect* CScreenEffectList::Find(const std::string& name) {
  auto node = FindNode(name);
  return node != effects_.end() ? node->get() : nullptr;
}

bool CScreenEffectList::Make(const std::string& name, const std::string& kind, const std::string& parameters) {
  std::unique_ptr<CScreenEffect> effect(CreateScreenEffect(kind));
  if (!effect) return false;
  if (!parameters.empty()) {
    // A text that fails is reported by the run; the effect keeps what the text set before the error.
    // The text runs before the old effect goes: it may call the screenFX built-ins itself, and whatever
    // it makes under this name is replaced too.
    CJasContext context;
    effect->ReadParameters(context);
    std::istringstream in(parameters);
    context.Run(in);
  }
  while (Kill(name, -1)) {
    // every effect of the name goes
  }
  effect->name = name;
  effects_.push_back(std::move(effect));
  return true;
}

bool CScreenEffectList::Kill(const std::string& name, float seconds) {
  auto node = FindNode(name);
  if (node == effects_.end()) return false;
  if (seconds > 0.00001f) {
    CScreenEffect& effect = **node;
    // An effect that is already invisible goes at the next update instead of waiting for a fall that a
    // rate of zero would never make.
    effect.rate = effect.fade > 0 ? -effect.fade / seconds : -1.0f / seconds;
    effect.target = -1;
    effect.die = true;
  } else {
    effects_.erase(node);
  }
  return true;
}

bool CScreenEffectList::Fade(const std::string& name, float seconds, float target) {
  CScreenEffect* effect = Find(name);
  if (effect == nullptr) return false;
  effect->target = target;
  if (seconds < 0.00001f)
    effect->fade = target < 0 ? 0 : (target > 1 ? 1 : target);
  else
    effect->rate = (target - effect->fade) / seconds;
  return true;
}

bool CScreenEffectList::Move(const std::string& name, bool toBack) {
  auto node = FindNode(name);
  if (node == effects_.end()) return false;
  effects_.splice(toBack ? effects_.end() : effects_.begin(), effects_, node);
  return true;
}

void CScreenEffectList::Update(float dt) {
  for (auto node = effects_.begin(); node != effects_.end();) {
    CScreenEffect& effect = **node;
    effect.Update(dt);
    effect.fade += dt * effect.rate;
    if (effect.fade > 1) {
      effect.fade = 1;
      effect.rate = 0;
    }
    if (effect.rate > 0 && effect.fade > effect.target)
      effect.fade = effect.target;
    else if (effect.rate < 0 && effect.fade < effect.target)
      effect.fade = effect.target;
    if (effect.fade <= 0 && effect.rate < 0 && effect.die)
      node = effects_.erase(node);
    else
      ++node;
  }
}

void CScreenEffectList::KillAll() {
  while (!effects_.empty()) effects_.pop_front();
}

void CScreenEffectList::Draw() {
  CCamera3D::PushMatrices();
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  for (const auto& effect : effects_) {
    glPushMatrix();
    effect->Draw(effect->fade);
    glPopMatrix();
  }
  CCamera3D::PopMatrices();
}
