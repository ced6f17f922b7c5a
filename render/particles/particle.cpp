#include "render/particles/particle.h"

#include <cmath>

#include "render/random.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

float WrapAngle(float radians) { return radians - std::floor(radians / kTwoPi) * kTwoPi; }

// A draw of 0..1000 from the game's generator.
int DrawPerMille() { return GameRandom::Draw() % 1001; }

}  // namespace

CParticle* CParticleDesc::MakeParticle() {
  CParticle* particle = new CParticle();
  if (randomRotation != 0) particle->angle = WrapAngle(static_cast<float>(DrawPerMille()) * 6.283f * 0.001f);
  const float scale = 1.0f + static_cast<float>(DrawPerMille()) * (randomScaleFactor - 1.0f) * 0.001f;
  particle->halfWidth = scale * width;
  particle->halfHeight = scale * height;
  particle->boundsDirty = true;
  particle->life = minLife + static_cast<float>(DrawPerMille()) * (maxLife - minLife) * 0.001f;
  particle->fadeInLeft = fadeInTime;

  particle->texture = texture;
  particle->texRect[0] = texLeft;
  particle->texRect[1] = texTop;
  particle->texRect[2] = texRight;
  particle->texRect[3] = texBottom;
  particle->normalBend = curvature > 1.0f ? 1.0f : (curvature < 0.0f ? 0.0f : curvature);
  particle->lit = lit != 0;
  particle->additive = additive != 0;
  particle->ambient = ambient;
  particle->diffuse = diffuse;
  particle->emission = emission;

  particles_.Add(particle);
  particle->Update(0.001f);
  return particle;
}

void CParticle::Update(float dt) {
  if (life > 0) {
    life -= dt;
    if (const CParticleDesc* desc = GetDesc()) {
      float f = 1.0f;
      if (fadeInLeft > 0) {
        f = 1.0f - fadeInLeft / desc->fadeInTime;
        fadeInLeft -= dt;
      }
      if (life < desc->fadeOutTime) f = f * life / desc->fadeOutTime;
      diffuse = CColorRGBA(desc->diffuse.r, desc->diffuse.g, desc->diffuse.b, f);
    }
    if (life <= 0) dead = true;
  }
  position += velocity * dt;
  boundsDirty = true;
  angle = WrapAngle(angle + dt * spin);
}

CParticleManager::~CParticleManager() {
  KillAllParticles();
  KillAllDescriptions();
}

CParticleRef CParticleManager::Spawn(const std::string& name) {
  CParticleRef handle;
  CParticleDesc* desc = nullptr;
  for (int i = 0; i < descriptions_.GetSize() && desc == nullptr; ++i)
    if (descriptions_.GetMember(i)->name == name) desc = descriptions_.GetMember(i);
  if (desc == nullptr) {
    desc = new CParticleDesc();
    if (!desc->Load(name)) {
      delete desc;
      return handle;
    }
    descriptions_.Add(desc);
  }
  CParticle* particle = desc->MakeParticle();
  if (particle == nullptr) return handle;
  particles_.Add(particle);
  particle->Add(&handle);
  return handle;
}

void CParticleManager::UpdateParticles(float dt) {
  for (int i = 0; i < particles_.GetSize(); ++i) {
    CParticle* particle = particles_.GetMember(i);
    particle->Update(dt);
    if (particle->dead) {
      delete particle;  // the last particle moves into slot i and is updated next
      --i;
    }
  }
}

void CParticleManager::KillAllParticles() {
  while (particles_.GetSize() > 0) delete particles_.GetMember(0);
}

void CParticleManager::KillAllDescriptions() {
  while (descriptions_.GetSize() > 0) delete descriptions_.GetMember(0);
}
