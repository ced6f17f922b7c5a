#pragma once
// The light of the world's lit objects. Every object that gives off light (items, characters, obstacles,
// explosions, flares, light objects) carries a holder, CLightSpiritSet: its light level between a glow level
// and a maximum, and a spot lamp placed above it pointing straight down. The world owns one manager,
// built on its scene: it keeps the registered holders, places and dims their lamps once a frame, switches
// a lamp out of the scene while its holder is too dark, rereads the light-spirit settings, and draws and
// clears the world's light spirits, small motes of light with fading trails that holders may count in.
//
// Nothing in the game makes spirits yet: the list, the holders' lists and the trail passes stay ready for
// whatever comes to make them.
#include <iosfwd>
#include <list>
#include <vector>

#include "gui/color.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"
#include "render/light.h"
#include "render/renderable.h"

class CLightSpiritList;
class CLightSpiritManager;
class CLightSpiritSet;
class CRenderable;
class CScene;

// The twelve settings of the spirits, global to the program, refreshed from the ls_* script globals at
// every manager update (values before the first refresh below).
struct CLightSpiritSettings {
  float updatePeriod = 0.033f;      // 1 / ls_update_rate
  float startSpeed = 20.0f;         // ls_start_speed
  float acceleration = 50.0f;       // ls_acceleration
  float drag = 2.0f;                // ls_drag
  float pointsPerLight = 60.0f;     // ls_point/light
  float hitDistance = 0.25f;        // ls_hit_dist
  float orbitalsPerLight = 0.15f;   // 1 / ls_light/orbital
  float minOrbitSpeed = 3.0f;       // ls_min_orbit_speed
  float orbitSpeedRange = 3.0f;     // ls_max_orbit_speed - the minimum
  float orbitDistanceRange = 0.2f;  // ls_orbit_dist_range
  float minOrbitTime = 5.0f;        // ls_min_orbit_time
  float orbitTimeRange = 5.0f;      // ls_orbit_time_range

  // The program's settings.
  static CLightSpiritSettings& Get();
  // Reads the twelve globals; a missing or string global reads as 0, without a warning.
  void Refresh();
};

// A mote of light with a fading trail. It counts its light into the holder whose list it is in, unless
// marked uncounted; the manager owns it.
class CLightSpirit : public CRefRegistrant<CLightSpiritList> {
 public:
  ~CLightSpirit() override = default;

  // Leaves the holder it is in (taking its light off the holder's total unless uncounted, and off the
  // orbital light when orbiting), takes the orbital flag, then joins the holder, if any: free spirits its
  // second list, orbiting ones its third, counted, orbiting ones on a ring drawn from the settings.
  void SetHolder(CLightSpiritSet* holder, bool orbitalFlag);
  CLightSpiritSet* GetHolder() const;

  CColorRGBA colour{1, 1, 1, 1};  // alpha is the current alpha
  std::vector<CVector3D> trail;   // oldest first
  float light = 0;
  // Drawn only while 0 or less.
  float delay = 0;
  bool orbital = false;
  bool uncounted = false;
  int orbitRing = 0;
  float orbitDistance = 1.0f;
  float orbitTime = 0;
};

// One of a holder's three lists of spirits, with its way back to the holder.
class CLightSpiritList : public CRefRegistry<CLightSpirit, CLightSpiritList> {
 public:
  explicit CLightSpiritList(CLightSpiritSet* holder) : holder_(holder) {}
  CLightSpiritSet* GetHolder() const { return holder_; }

 private:
  CLightSpiritSet* holder_;
};

// The light an object gives off. Owners write the fields directly and register the holder with the world's
// manager when the object enters the world; the manager's update places the lamp from them.
class CLightSpiritSet : public CRefRegistrant<CLightSpiritManager> {
 public:
  // A spot lamp pointing down at the light defaults, marked changed.
  CLightSpiritSet();
  CLightSpiritSet(const CLightSpiritSet&) = delete;
  CLightSpiritSet& operator=(const CLightSpiritSet&) = delete;
  // Empties the spirit lists; the lamp leaves its light manager and the holder its manager.
  ~CLightSpiritSet() override;
  CLightSpiritManager* GetManager() const { return GetOwner(); }

  // A level below 0 counts as 0; the total follows the change.
  void SetLight(float v) {
    if (v < 0) v = 0;
    totalLight += v - light;
    light = v;
  }
  // Ignored unless above 0.0001: the maximum divides the brightness.
  void SetMaxLight(float v) {
    if (v > 0.0001f) maxLight = v;
  }

  // Called by the manager once a frame: places the lamp above the holder, aims its spot to cover the range
  // at the holder's height and sets its brightness; below a hundredth of the span from glow level to
  // maximum the lamp leaves the scene. A glow level at or above the maximum leaves the lamp as it was.
  void Update(float dt);

  // The holder record: total light, max light, range, attraction, reserved, position, glow level, height
  // (floats), then the lamp's record; 138 bytes. Load takes the total as the light, and fails on any short
  // read.
  static constexpr std::size_t kRecordSize = 40 + CLight::kRecordSize;
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in);

  // Takes every spirit out of the three lists (the spirits stay with the manager).
  void ClearSpirits();

  float light = 0;
  // A second amount owners may add; counts towards the brightness; not saved.
  float extraLight = 0;
  // The light plus that of the spirits counted into the set.
  float totalLight = 0;
  // The part of the total carried by orbiting spirits.
  float orbitalLight = 0;
  // The level of full brightness.
  float maxLight = 100.0f;
  // Radius of the lit spot at the set's own height.
  float range = 25.0f;
  float attraction = 1.0f;
  float reserved = 10.0f;
  // The owner's base point.
  float position[3] = {0, 0, 0};
  // The renderable the set belongs to (characters point it at themselves).
  CRenderable* ownerRenderable = nullptr;
  // The level at which the lamp is dark.
  float glowLevel = 0;
  // Height of the lamp above the base point.
  float height = 0;
  CLight lamp;
  // Never joined; free spirits; orbiting spirits.
  CLightSpiritList spirits[3] = {CLightSpiritList(this), CLightSpiritList(this), CLightSpiritList(this)};
  CColorRGBA spiritColour{1, 1, 1, 1};
};

class CLightSpiritManager : public CRefRegistry<CLightSpiritSet, CLightSpiritManager> {
 public:
  // Enters its trail drawing in the scene's drawables.
  explicit CLightSpiritManager(CScene* scene);
  CLightSpiritManager(const CLightSpiritManager&) = delete;
  CLightSpiritManager& operator=(const CLightSpiritManager&) = delete;
  // Deletes the spirits; the holders are detached, not deleted.
  ~CLightSpiritManager() override;

  // Lists the set here, taking it out of any other manager first; nothing when it is here already.
  void Enter(CLightSpiritSet* set) {
    if (set == nullptr || Contains(set)) return;
    if (CLightSpiritManager* other = set->GetManager()) other->Remove(set);
    Add(set);
  }
  // Takes every light spirit out of its holder and deletes it; the holders stay.
  void Clear();
  // Once a frame: the settings again, then every holder registered at this moment, in list order.
  void Update(float dt);
  // The spirits' trails, in two additive passes; run by the scene after its own passes.
  void Draw();

  CScene* GetScene() const { return scene_; }
  // The spirits, owned here: a spirit added is deleted by Clear or the destructor.
  std::list<CLightSpirit*>& Spirits() { return spirits_; }

  // The trail drawing's part in the scene.
  class CTrails : public CSceneDrawable {
   public:
    explicit CTrails(CLightSpiritManager* manager) : manager_(manager) {}
    void Draw() override { manager_->Draw(); }

    float firstAlpha = 0.025f;
    float secondAlpha = 0.01f;
    // Thin enough to read as a streak of light behind a mote a few pixels wide.
    float lineWidth = 2.0f;

   private:
    CLightSpiritManager* manager_;
  };
  CTrails& GetTrails() { return trails_; }

 private:
  void DrawTrails(float alpha);

  CScene* scene_;
  CTrails trails_{this};
  std::list<CLightSpirit*> spirits_;
};
