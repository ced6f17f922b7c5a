#include "world/served_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jas/globals.h"
#include "jas/served_value.h"
#include "terrain/terrain_maps.h"

namespace {

// The camera looks down at a tilt; the far edge of its view, half the field of view beyond the tilt, stays
// this far from straight down: further, the view reaches out towards the horizon and most of the screen shows
// the black beyond the level's edge (at 90 degrees and past it the view turns over and all of it is black). A
// field of view of 0 or below shows nothing, and a wide one leaves no room to tilt.
constexpr double kFarEdgeMostDegrees = 70.0;
constexpr double kFovLeast = 1.0, kFovMost = 120.0, kFovFallback = 40.0;
constexpr double kTiltFallback = 30.0;

// A settings value that its readers take as it stands.
struct SettingRange {
  const char* name;
  std::uint32_t code;
  CServedRange range;
  // Declared at the range's fallback when the file leaves it out: its readers take a missing one as 0.
  bool needed = false;
};

// The settings served with a range of their own, in the order served. The camera's field of view and tilt,
// whose ranges follow each other, and a character's light, whose start and glow follow its maximum, come
// after them (ServeSettings).
const SettingRange kSettings[] = {
    // Switches: 0 is off and 1 on.
    {"gfx_shadows", kJasGlobalInt, {0, 1, "a graphics switch is", 1}},
    {"gfx_highlights", kJasGlobalInt, {0, 1, "a graphics switch is", 1}},
    {"gfx_outlines", kJasGlobalInt, {0, 1, "a graphics switch is", 1}},
    {"gfx_world_particles", kJasGlobalInt, {0, 1, "a graphics switch is", 1}},
    {"gfx_terrain_detail", kJasGlobalInt,
     {CTerrainMaps::kMinDetailLevel, CTerrainMaps::kMaxDetailLevel, "the terrain is drawn at", 4}},
    // The eye stands above the ground it shows: at 0 it sinks into the ground, and below five units the player
    // is no longer whole on the screen. Above twice the demo's the view reaches past the meadow's far edge into
    // the black (at 50 units a quarter of the screen, at 300 all but a speck of the meadow).
    {"cam_play_screen_height", kJasGlobalFloat, {5, 40, "the screen shows", 20, "units of ground"}, true},
    // z points up: gravity pulls down or not at all. Upward, everything leaves the ground and floats up
    // for good; ten times the earth's pull everything that falls is hurt where it lands.
    {"env_gravity", kJasGlobalFloat, {-100, 0, "gravity pulls at", -9.81, "units a second squared"}},
    // Overlapping bodies are pushed apart by a speed that grows with the square of the overlap, up to the
    // maximum: a negative one pulls them into each other, and not-a-number takes their places with it.
    {"coldet_overlap_penalty", kJasGlobalFloat, {0, 1000, "the overlap penalty is", 1}},
    {"coldet_max_overlap_penalty", kJasGlobalFloat, {0, 10000, "an overlap pushes at", 800, "units a second"}},
    // Collision damage is the square root of hardness times this: below 0 it is not a number.
    {"col_damage_mult", kJasGlobalFloat, {0, 1000, "the collision damage factor is", 1}},
    {"obs_debris_rot_mult", kJasGlobalFloat, {-1000, 1000, "debris spins at", 20, "times its speed over its mass"}},
    // Every character holds this many slots, in memory and in every record of it that a level or a save
    // keeps: a billion took 4.6 GB and minutes before the first frame.
    {"ch_max_skills", kJasGlobalInt, {1, 100, "a character holds", 4, "skill slots"}},
    // Kept in a character's record and read by nothing else.
    {"ch_light_attract", kJasGlobalFloat, {0, 100, "a character's light attracts at", 1}},
    // The lamp over a character lights a spot this wide on the ground; the Light Properties slider's top.
    {"ch_light_range", kJasGlobalFloat, {0, 200, "a character's lamp lights", 25, "units around it"}},
    // At 0 and below the lamp stands in the ground and its spot turns over; a hundred units up it still
    // lights its spot, a billion up it lit nothing.
    {"ch_light_offset", kJasGlobalFloat, {1, 100, "a character's lamp hangs", 6, "units above it"}},
    // GL takes a spot's exponent from 0 to 128; beyond, the lamp kept whatever the light before it had.
    {"ch_light_soft", kJasGlobalFloat, {0, 128, "a character's lamp softens at", 2}},
    // The character's light is cut into this many brackets for the skills: an int, so that 1e38 would wrap.
    {"ch_light_brackets", kJasGlobalInt, {1, 1000, "a character's light is cut into", 5, "brackets"}},
    // A character's interaction sensor and reach: below 1 nothing is within reach, and a sensor wider than
    // the screen meets every object of a level each frame.
    {"ch_int_detect_range", kJasGlobalFloat, {1, 50, "a character reaches", 6, "units"}},
    // Footsteps: at most one a frame; a step a millionth of a second apart sounded every frame, never was no
    // step at all.
    {"ch_step_interval", kJasGlobalFloat, {0.05, 10, "a step sounds every", 0.45, "seconds of walking"}},
    // A share of a step's full loudness; its volume was wrapped from a number beyond it.
    {"ch_sound_min_walk", kJasGlobalFloat, {0, 1, "a walking step sounds at", 0.5, "of its full loudness"}},
    {"ch_sound_step_range", kJasGlobalFloat, {0.1, 100, "a step is heard in full within", 4, "units"}},
    // A painted stroke lays a point every this many units: a millionth of a unit filled the stroke at once,
    // and points ten units apart leave no shape to match.
    {"spell_add_point_dist", kJasGlobalFloat, {0.01, 10, "a stroke lays a point every", 0.5, "units"}},
    // A count of flares thrown: an int that a billion more flares would not wrap.
    {"debug_flares", kJasGlobalInt, {0, 1000000000, "the flares thrown are counted from", 0}},
    // A dying character's jump is kept within 7 to 23 whatever this is; not-a-number took the character away.
    {"ch_pop_mult", kJasGlobalFloat, {0, 100, "a dying character jumps at", 0.15, "times its speed and hit"}},
    // The light spirits' settings, read for spirits that nothing in the game makes: rates and amounts that
    // are no negative number, the two a period or a share is taken of (one over them) above 0.
    {"ls_update_rate", kJasGlobalFloat, {1, 1000, "light spirits step", 30, "times a second"}},
    {"ls_start_speed", kJasGlobalFloat, {0, 1000, "a light spirit starts at", 20, "units a second"}},
    {"ls_acceleration", kJasGlobalFloat, {0, 1000, "a light spirit speeds up at", 50, "units a second squared"}},
    {"ls_drag", kJasGlobalFloat, {0, 1000, "a light spirit's drag is", 2}},
    {"ls_point/light", kJasGlobalFloat, {0, 1000, "a light spirit carries", 60, "points of light"}},
    {"ls_hit_dist", kJasGlobalFloat, {0, 1000, "a light spirit reaches its holder within", 0.25, "units"}},
    {"ls_light/orbital", kJasGlobalFloat, {0.01, 1000, "an orbiting light spirit stands for", 6.666667, "light"}},
    {"ls_min_orbit_speed", kJasGlobalFloat, {0, 1000, "a light spirit orbits at least at", 3}},
    {"ls_max_orbit_speed", kJasGlobalFloat, {0, 1000, "a light spirit orbits at most at", 6}},
    {"ls_orbit_dist_range", kJasGlobalFloat, {0, 1000, "a light spirit's orbit strays", 0.2, "units"}},
    {"ls_min_orbit_time", kJasGlobalFloat, {0, 1000, "a light spirit orbits at least", 5, "seconds"}},
    {"ls_orbit_time_range", kJasGlobalFloat, {0, 1000, "a light spirit's orbit lasts up to", 5, "seconds more"}},
    // A light placed in the level editor: the Light Properties sliders' ranges (its lamp 4 units above the
    // ground and up to 800 over that).
    {"ll_height", kJasGlobalFloat, {4, 800, "a placed light hangs", 10, "units above the ground"}},
    {"ll_range", kJasGlobalFloat, {0, 200, "a placed light lights", 25, "units around it"}},
    {"ll_softness", kJasGlobalFloat, {0, 128, "a placed light softens at", 2}},
};

// A character is drawn lit by its light over half its maximum, in full in the demo; at a quarter of the
// maximum it is drawn at half, and below that it fades to black (a billion of maximum drew every character
// black, as did a light of 0). So the maximum is served at most four times the light the demo starts with,
// and the start at least a quarter of the maximum. At 0.0001 and below the maximum would not be taken.
constexpr double kLightMaxLeast = 1, kLightMaxMost = 200, kLightMaxFallback = 100;
constexpr double kLightStartShare = 0.25, kLightStartFallback = 50, kLightGlowFallback = 50;

// The setting as a number, or not-a-number when it is missing or text.
double NumberOf(CJasGlobals& store, const char* name) {
  const std::uint16_t type = store.GetType(name);
  return type == 0 || type == kJasGlobalString ? std::numeric_limits<double>::quiet_NaN() : store.GetNumber(name);
}

// The field of view and the tilt together keep the far edge of the view below the horizon. A value that is
// fine by itself is kept and the other, out of its range, is served within what it leaves; when both are
// fine by themselves but not together, the one further from its usual value gives way.
void ServeCamera(CJasGlobals& store, const std::string& file) {
  // Read as 0, a missing field of view left the screen black but for the markers.
  ServeMissingGlobal(store, file, "cam_fov", {kFovLeast, kFovMost, "the camera's view spans", kFovFallback, "degrees"});
  ServeMissingGlobal(store, file, "cam_tilt",
                     {0, kFarEdgeMostDegrees - kFovLeast / 2, "the camera tilts", kTiltFallback, "degrees"});
  const double fovAsked = NumberOf(store, "cam_fov"), tiltAsked = NumberOf(store, "cam_tilt");
  const bool fovFine = fovAsked >= kFovLeast && fovAsked <= kFovMost;
  const bool tiltFine = tiltAsked >= 0 && tiltAsked <= kFarEdgeMostDegrees - kFovLeast / 2;
  const double fovLeft = 2 * (kFarEdgeMostDegrees - tiltAsked);
  bool fovGivesWay = !fovFine && tiltFine;
  if (fovFine && tiltFine && fovAsked > fovLeft) {
    const double fovOff = std::abs(fovAsked - kFovFallback) / (kFovMost - kFovLeast);
    const double tiltOff = std::abs(tiltAsked - kTiltFallback) / (kFarEdgeMostDegrees - kFovLeast / 2);
    fovGivesWay = fovOff > tiltOff;
  }
  const double fovMost = fovGivesWay ? std::min(kFovMost, fovLeft) : kFovMost;
  const std::string fovWhat = fovMost < kFovMost
                                  ? "at a tilt of " + ServedNumberText(tiltAsked) + " degrees the camera's view spans"
                                  : std::string("the camera's view spans");
  ServeGlobal(store, file, "cam_fov", kJasGlobalFloat,
              {kFovLeast, fovMost, fovWhat, std::min(kFovFallback, fovMost), "degrees"});

  const double fov = store.GetNumber("cam_fov");
  const double tiltMost = kFarEdgeMostDegrees - fov / 2;
  ServeGlobal(store, file, "cam_tilt", kJasGlobalFloat,
              {0, tiltMost, "with a view of " + ServedNumberText(fov) + " degrees the camera tilts",
               std::min(kTiltFallback, tiltMost), "degrees"});
}

// A character's light starts within its maximum: beyond it every character glows white over the screen,
// and its light takes frames to spend. Its lamp lights once the light rises above the glow level, which is
// served from the light it starts with up to the maximum: every character's lamp lit from the start, each
// with its shadows, drew the meadow at a third of its frame rate.
void ServeLight(CJasGlobals& store, const std::string& file) {
  ServeGlobal(store, file, "ch_light_max", kJasGlobalFloat,
              {kLightMaxLeast, kLightMaxMost, "a character's light reaches", kLightMaxFallback});
  // Left out, the maximum is the light holder's own 100.
  const double given = store.GetNumber("ch_light_max");
  const double most = given > 0.0001 ? given : kLightMaxFallback;
  ServeGlobal(store, file, "ch_light_start", kJasGlobalFloat,
              {most * kLightStartShare, most, "a character's light starts at",
               std::clamp(kLightStartFallback, most * kLightStartShare, most)});
  const double start = store.GetNumber("ch_light_start");
  ServeGlobal(store, file, "ch_light_glow_lvl", kJasGlobalFloat,
              {start, most, "a character's lamp lights above", std::clamp(kLightGlowFallback, start, most)});
}

}  // namespace

void ServeSettings(CJasGlobals& store, const std::string& file) {
  for (const SettingRange& setting : kSettings) {
    if (setting.needed) ServeMissingGlobal(store, file, setting.name, setting.range);
    ServeGlobal(store, file, setting.name, setting.code, setting.range);
  }

  ServeCamera(store, file);

  ServeLight(store, file);
}

std::vector<std::string> ServedSettingNames() {
  std::vector<std::string> names;
  for (const SettingRange& setting : kSettings) names.emplace_back(setting.name);
  for (const char* name : {"cam_fov", "cam_tilt", "ch_light_max", "ch_light_start", "ch_light_glow_lvl"})
    names.emplace_back(name);
  return names;
}
