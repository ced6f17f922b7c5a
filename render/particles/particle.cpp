/*
 * Spawns, ages, saves and deletes particles. A spawn finds or loads the description of its name,
 * which builds a particle with random values and lists it; the manager then lists it too and ties
 * the returned handle to it. Each update fades a particle by its description's times, then moves
 * and turns it. Deleting an object takes it off its lists, and the loops of the manager rely on
 * that to advance or end.
 */
#include "render/particles/particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "platform/message_box.h"
#include "render/random.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Floor, unlike truncation, also brings negative angles into one turn: -1 becomes -1 + 6.283 =
// 5.283.
float WrapAngle(float radians) { return radians - std::floor(radians / kTwoPi) * kTwoPi; }

// A draw of 0..1000 from the game's generator.
int DrawPerMille() { return GameRandom::Draw() % 1001; }

}  // namespace

CParticle* CParticleDesc::MakeParticle() {
  CParticle* particle = new CParticle();
  // Without random rotation no number is drawn here, so the size and life below then take earlier
  // numbers of the shared sequence.
  if (randomRotation != 0) particle->angle = WrapAngle(static_cast<float>(DrawPerMille()) * 6.283f * 0.001f);
  // Runs from 1 to randomScaleFactor: a factor of 3 and a draw of 500 give 1 + 500 * 2 * 0.001 =
  // 2. Both sides share it, which keeps the proportions.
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
  // Must follow the Add above: Update reaches the fade times through the description and would
  // skip the fade without one.
  particle->Update(0.001f);
  return particle;
}

void CParticle::Update(float dt) {
  if (life > 0) {
    life -= dt;
    if (const CParticleDesc* desc = GetDesc()) {
      float f = 1.0f;
      if (fadeInLeft > 0) {
        // Taken before fadeInLeft is lowered, so a new particle's first update gives 1 - 1 = 0.
        f = 1.0f - fadeInLeft / desc->fadeInTime;
        fadeInLeft -= dt;
      }
      // The two fades multiply where they overlap: 0.2 s left of a 0.5 s fade-in gives 0.6, and
      // 0.25 s of life against a 1 s fade-out makes it 0.15.
      if (life < desc->fadeOutTime) f = f * life / desc->fadeOutTime;
      diffuse = CColorRGBA(desc->diffuse.r, desc->diffuse.g, desc->diffuse.b, f);
    }
    if (life <= 0) dead = true;
  }
  position += velocity * dt;
  boundsDirty = true;
  angle = WrapAngle(angle + dt * spin);
}

bool CParticle::SaveState(std::ostream& out) const {
  // This order is the record's format: LoadState picks the values by index, so both change
  // together, along with kStateBytes.
  for (float value : {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z, angle, spin, halfWidth,
                      halfHeight, life, fadeInLeft, diffuse.a})
    WriteLeFloat(out, value);
  return static_cast<bool>(out);
}

bool CParticle::LoadState(std::istream& in) {
  std::uint8_t bytes[kStateBytes];
  if (!ReadBytes(in, bytes, kStateBytes)) return false;
  float v[kStateBytes / 4];
  for (std::size_t i = 0; i < kStateBytes / 4; ++i) {
    v[i] = LoadLeFloat(bytes + 4 * i);
    if (!std::isfinite(v[i])) return false;
  }
  position = CVector3D(v[0], v[1], v[2]);
  velocity = CVector3D(v[3], v[4], v[5]);
  angle = WrapAngle(v[6]);
  spin = v[7];
  halfWidth = v[8];
  halfHeight = v[9];
  life = v[10];
  fadeInLeft = v[11];
  // More fade-in left than the kind's whole fade-in time would make the opacity in Update
  // negative.
  if (const CParticleDesc* desc = GetDesc()) fadeInLeft = std::min(fadeInLeft, desc->fadeInTime);
  diffuse.a = v[12];
  boundsDirty = true;
  return true;
}

CParticleManager::~CParticleManager() {
  KillAllParticles();
  KillAllDescriptions();
}

CParticleRef CParticleManager::Spawn(const std::string& name) {
  CParticleRef handle;
  if (particles_.GetSize() >= kMostLiveParticles) {
    // Kinds whose particles never die (a life of 0 or below) or live long, spawned on and on, would fill
    // the memory and hold every frame's draw: the particles already alive are kept, and no more are made
    // until some of them die.
    const std::string* folder = JasGlobalStore.GetString("path_particle");
    const std::string path = (folder != nullptr ? *folder : std::string()) + name + ".jas";
    ShowBoxOnce("particles full\n" + path, "JAS Parsing Error",
                path + ": " + std::to_string(kMostLiveParticles) +
                    " particles are alive, the most the game keeps: no more are made until some die.");
    return handle;
  }
  CParticleDesc* desc = nullptr;
  for (int i = 0; i < descriptions_.GetSize() && desc == nullptr; ++i)
    if (descriptions_.GetMember(i)->name == name) desc = descriptions_.GetMember(i);
  if (desc == nullptr) {
    desc = new CParticleDesc();
    // A failed description was not listed yet, so deleting it leaves no trace and the next spawn
    // of the name starts afresh.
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

// Particles still alive keep moving and ageing; the next Spawn of a name runs its script again.
void CParticleManager::KillAllDescriptions() {
  while (descriptions_.GetSize() > 0) delete descriptions_.GetMember(0);
}
