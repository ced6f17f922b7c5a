// Light holders and the world's light-spirit manager: placing and dimming the holders' lamps, the holder
// record inside its owner's record, the spirit settings and the spirits' trails.
#include "effects/light_spirits.h"

#include <GL/gl.h>

#include <cmath>
#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "render/light_manager.h"
#include "render/random.h"
#include "render/scene.h"

CLightSpiritSettings& CLightSpiritSettings::Get() {
  static CLightSpiritSettings settings;
  return settings;
}

void CLightSpiritSettings::Refresh() {
  auto number = [](const char* name) { return static_cast<float>(JasGlobalStore.GetNumber(name)); };
  // A rate of 0 gives an endless period, as the settings file asks for; nothing divides by it yet.
  updatePeriod = 1.0f / number("ls_update_rate");
  startSpeed = number("ls_start_speed");
  acceleration = number("ls_acceleration");
  drag = number("ls_drag");
  pointsPerLight = number("ls_point/light");
  hitDistance = number("ls_hit_dist");
  orbitalsPerLight = 1.0f / number("ls_light/orbital");
  minOrbitSpeed = number("ls_min_orbit_speed");
  orbitSpeedRange = number("ls_max_orbit_speed") - minOrbitSpeed;
  orbitDistanceRange = number("ls_orbit_dist_range");
  minOrbitTime = number("ls_min_orbit_time");
  orbitTimeRange = number("ls_orbit_time_range");
}

CLightSpiritSet* CLightSpirit::GetHolder() const {
  const CLightSpiritList* list = GetOwner();
  return list != nullptr ? list->GetHolder() : nullptr;
}

void CLightSpirit::SetHolder(CLightSpiritSet* holder, bool orbitalFlag) {
  if (CLightSpiritList* list = GetOwner()) {
    CLightSpiritSet* old = list->GetHolder();
    // The old holder gives back what this spirit added. The orbital flag still tells how it was
    // counted there, so it must not change before this is done.
    if (!uncounted) old->totalLight -= light;
    if (orbital) old->orbitalLight -= light;
    list->Remove(this);
  }
  orbital = orbitalFlag;
  if (holder == nullptr) return;
  holder->spirits[orbital ? 2 : 1].Add(this);
  uncounted = false;
  holder->totalLight += light;
  if (!orbital) return;
  holder->orbitalLight += light;
  const CLightSpiritSettings& s = CLightSpiritSettings::Get();
  // The sum already includes this spirit. With ls_light/orbital at 50, an orbital light of 120
  // gives floor(120 x 0.02), which is ring 2.
  orbitRing = static_cast<int>(std::floor(holder->orbitalLight * s.orbitalsPerLight));
  auto unit = [] { return static_cast<float>(GameRandom::Draw() % 1001) / 1000.0f; };
  // unit() is meant as a fraction in steps of 0.001: with a distance range of 0.4, a fraction of 0
  // gives 1.2 and a fraction of 1 gives 0.8.
  orbitDistance = 1.0f + (0.5f - unit()) * s.orbitDistanceRange;
  orbitTime = s.minOrbitTime + unit() * s.orbitTimeRange;
}

CLightSpiritSet::CLightSpiritSet() {
  lamp.spot = true;
  lamp.changeCountdown = 2;
  lamp.volumeDirty = true;
}

CLightSpiritSet::~CLightSpiritSet() {
  ClearSpirits();
  // The light manager was given the address of this member, so the lamp must leave it before the
  // holder's memory goes.
  if (CLightManager* lights = lamp.GetManager()) lights->RemoveLight(&lamp);
}

void CLightSpiritSet::ClearSpirits() {
  for (CLightSpiritList& list : spirits) list.DetachAll();
}

void CLightSpiritSet::Update(float) {
  CLightSpiritManager* manager = GetManager();
  // Stopping once glowLevel reaches maxLight keeps the divisor of the ratio further down above
  // zero.
  if (manager == nullptr || glowLevel >= maxLight) return;
  const float z = position[2] + height;
  lamp.position = CVector3D(position[0], position[1], z);
  // The lamp's own range is its height above z 0. The holder's range sets the opening of the cone
  // instead: a range of 25 at a height of 25 is atan(1), a cutoff of 45 degrees.
  lamp.range = z;
  // The cone reaches the range's radius at the holder's base: straight down over a lamp at height 0 it
  // opens to 90 degrees.
  lamp.cutoff = std::atan(range / height) * 57.29578f;
  lamp.volumeDirty = true;
  lamp.changeCountdown = 2;

  CScene* scene = manager->GetScene();
  CLightManager* lights = scene != nullptr ? &scene->GetLightManager() : nullptr;
  // Light 60 with no extra, a glow level of 20 and a maximum of 100 give 40 / 80 = 0.5, and so an
  // attenuation of 2. Nothing caps the ratio: above 1 it brings the attenuation below 1.
  const float ratio = (light + extraLight - glowLevel) / (maxLight - glowLevel);
  // Written as a negation so that a NaN ratio also takes the lamp out of the scene; a ratio that
  // passes keeps the attenuation below 100.
  if (!(ratio > 0.01f)) {
    if (lights != nullptr && lamp.GetManager() == lights) lights->RemoveLight(&lamp);
    return;
  }
  if (lights != nullptr) lights->AddLight(&lamp);
  lamp.constantAttenuation = 1.0f / ratio;
}

bool CLightSpiritSet::Save(std::ostream& out) const {
  for (float v : {totalLight, maxLight, range, attraction, reserved, position[0], position[1], position[2], glowLevel,
                  height})
    WriteLeFloat(out, v);
  return static_cast<bool>(out) && lamp.Save(out);
}

bool CLightSpiritSet::Load(std::istream& in) {
  float total = 0;
  if (!ReadLeFloat(in, total)) return false;
  // What the spirits added is not stored: the light starts as the whole saved total.
  totalLight = light = total;
  extraLight = 0;
  orbitalLight = 0;
  // Spirits still linked would later subtract their light from the total just loaded.
  ClearSpirits();
  for (float* v : {&maxLight, &range, &attraction, &reserved, &position[0], &position[1], &position[2], &glowLevel,
                   &height})
    if (!ReadLeFloat(in, *v)) return false;
  if (!lamp.Load(in)) return false;
  lamp.volumeDirty = true;
  return true;
}

CLightSpiritManager::CLightSpiritManager(CScene* scene) : scene_(scene) {
  if (scene_ != nullptr) scene_->AddDrawable(&trails_);
}

CLightSpiritManager::~CLightSpiritManager() {
  Clear();
  DetachAll();
}

void CLightSpiritManager::Clear() {
  while (!spirits_.empty()) {
    CLightSpirit* spirit = spirits_.front();
    // Leaving the holder before the delete takes the spirit's light off the holder's totals.
    spirit->SetHolder(nullptr, false);
    delete spirit;
    spirits_.pop_front();
  }
}

void CLightSpiritManager::Update(float dt) {
  CLightSpiritSettings::Get().Refresh();
  // A holder's update never adds or removes holders: the count is read once.
  const int n = GetSize();
  for (int i = 0; i < n; ++i)
    if (CLightSpiritSet* holder = GetMember(i)) holder->Update(dt);
}

void CLightSpiritManager::Draw() {
  glDisable(GL_TEXTURE_2D);
  // This pass multiplies the scene by colour plus alpha: 0.8 and 0.6 make it 1.4 times as bright,
  // while a sum below 1 darkens it. The second pass adds colour times alpha on top.
  glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
  DrawTrails(trails_.firstAlpha);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  DrawTrails(trails_.secondAlpha);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CLightSpiritManager::DrawTrails(float alpha) {
  auto strips = [this](float a) {
    for (const CLightSpirit* spirit : spirits_) {
      if (spirit->delay > 0 || spirit->trail.empty()) continue;
      const std::size_t n = spirit->trail.size();
      // Five points at alpha 0.8 step by 0.2, so the last one is fully faded; a single point takes
      // a step of 0, since n - 1 would divide by zero.
      const float step = n > 1 ? a / static_cast<float>(n - 1) : 0.0f;
      float vertexAlpha = a;
      glBegin(GL_LINE_STRIP);
      for (const CVector3D& p : spirit->trail) {
        glColor4f(spirit->colour.r, spirit->colour.g, spirit->colour.b, vertexAlpha);
        glVertex3f(p.x, p.y, p.z);
        vertexAlpha -= step;
      }
      glEnd();
    }
  };
  // A half-width line at full alpha and then a full-width one at half alpha give each trail a
  // strong core with a softer edge.
  glLineWidth(trails_.lineWidth * 0.5f);
  strips(alpha);
  glLineWidth(trails_.lineWidth);
  strips(alpha * 0.5f);
}
