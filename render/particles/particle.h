#pragma once
// Particles: short-lived billboards that drift, spin and fade (sparks, smoke, dust, glows). Each kind is a
// small JAS script, path_particle + name + ".jas", loaded on the first spawn of its name and kept for the
// manager's life. The world owns one manager, puts every spawned particle into its scene's billboard list
// and calls UpdateParticles once per frame; a particle dies when its life runs out or when the manager
// kills them all.
//
// Ownership runs through the owner/member registries: the manager lists its particles and descriptions,
// a description lists the particles made from it (so a description that goes leaves them without fade
// data instead of dangling), and a particle lists the handles that point at it. A CParticleRef is a weak
// handle: it never keeps its particle alive and is empty once the particle is gone.
//
//   CParticleRef spark = particles.Spawn("fire_01");
//   if (CParticle* p = spark.GetParticle()) {
//     scene.AddBillboard(p);
//     p->velocity.Set(0, 0, 2);
//   }
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "gui/color.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"
#include "render/billboard.h"

class CParticle;
class CParticleDesc;
class CParticleManager;
class CTexture;

class CParticleRef : public CRefRegistrant<CParticle> {
 public:
  CParticleRef() = default;
  // A copy points at the same particle (or is empty too); each copy leaves on its own.
  CParticleRef(const CParticleRef&) = default;
  CParticleRef& operator=(const CParticleRef&) = default;
  ~CParticleRef() override = default;

  // The particle, or null once it died (or when the spawn failed).
  CParticle* GetParticle() const { return GetOwner(); }
};

// One particle kind. It lists the particles made from it, which lose their fade (not their life) when it
// goes.
class CParticleDesc : public CRefRegistrant<CParticleManager> {
 public:
  CParticleDesc() = default;
  ~CParticleDesc() override = default;

  // Runs path_particle + name + ".jas" with the keys bound; false (reported) when the name is not a plain
  // relative name, a folder setting is missing or the file does not open. A texture that does not load is
  // reported and the kind stays without one.
  bool Load(const std::string& kindName);
  // A new particle of this kind, registered with it, with its random rotation, size and life drawn (in
  // that order) and updated once by 1 ms so that a particle that fades in starts invisible.
  CParticle* MakeParticle();

  const std::string& GetName() const { return name; }
  int ParticleCount() const { return particles_.GetSize(); }

  std::string name;
  std::int32_t randomRotation = 0;
  float width = 0;
  float height = 0;
  float randomScaleFactor = 0;
  float minLife = 0;
  float maxLife = 0;
  float fadeInTime = 0;
  float fadeOutTime = 0;
  CTexture* texture = nullptr;
  float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
  float curvature = 0;
  std::int32_t lit = 0;
  std::int32_t additive = 0;
  CColorRGBA ambient{0, 0, 0, 1};
  CColorRGBA emission{0, 0, 0, 1};
  CColorRGBA diffuse{0, 0, 0, 1};

 private:
  // Held with its owner given, so a particle's every-frame look-up of its kind is a plain load.
  CRefRegistry<CParticle, CParticleDesc> particles_{this};
};

// One live particle. Destroyed by the manager (its update or KillAllParticles); on the way it leaves its
// description, then the manager, empties its handles and leaves the scene.
class CParticle : public CBillboard,
                  public CRefRegistry<CParticleRef, CParticle>,
                  public CRefRegistrant<CParticleManager>,
                  public CRefRegistrant<CParticleDesc> {
 public:
  ~CParticle() override = default;

  // Ages the particle (fade in, fade out, death) and moves and turns it by its velocity and spin.
  void Update(float dt);

  // Its state as it stands (its kind is its description's, named by whoever saves it): place, velocity,
  // turn, spin, size, the life and fade-in left and the opacity it is drawn with; little-endian floats,
  // kStateBytes in all.
  static constexpr std::size_t kStateBytes = 13 * 4;
  bool SaveState(std::ostream& out) const;
  // Reads the whole record before it takes any of it; false, nothing changed, when it is cut short or holds
  // a number that is not finite. The fade-in left is kept no longer than its kind's.
  bool LoadState(std::istream& in);

  // The description it was made from; null once that is gone.
  CParticleDesc* GetDesc() const { return CRefRegistrant<CParticleDesc>::GetOwner(); }
  CParticleManager* GetManager() const { return CRefRegistrant<CParticleManager>::GetOwner(); }
  int HandleCount() const { return CRefRegistry<CParticleRef, CParticle>::GetSize(); }

  float life = 0;      // seconds left; 0 or less from the start: never ages
  float fadeInLeft = 0;
  CVector3D velocity;  // world units per second
  float spin = 0;      // radians per second
  bool dead = false;

 private:
  friend class CParticleDesc;
  CParticle() = default;
};

class CParticleManager {
 public:
  CParticleManager() = default;
  CParticleManager(const CParticleManager&) = delete;
  CParticleManager& operator=(const CParticleManager&) = delete;
  // Kills the particles, then the descriptions.
  virtual ~CParticleManager();

  // The most particles alive at once; a spawn beyond them makes none and says so once for its kind.
  static constexpr int kMostLiveParticles = 4096;

  // A particle of the named kind (names compare byte for byte), or an empty handle when the kind does not
  // load or kMostLiveParticles are alive; a kind that failed is tried (and reported) again at its next spawn.
  CParticleRef Spawn(const std::string& name);
  // Updates every particle once and deletes those that died, in place.
  void UpdateParticles(float dt);
  void KillAllParticles();
  void KillAllDescriptions();

  int ParticleCount() const { return particles_.GetSize(); }
  int DescriptionCount() const { return descriptions_.GetSize(); }
  CParticle* GetParticle(int i) const { return particles_.GetMember(i); }
  CParticleDesc* GetDescription(int i) const { return descriptions_.GetMember(i); }

 private:
  CRefRegistry<CParticle, CParticleManager> particles_{this};
  CRefRegistry<CParticleDesc, CParticleManager> descriptions_{this};
};
