#include "world/served_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jas/globals.h"
#include "jas/served_value.h"
#include "terrain/terrain_maps.h"

namespace {

constexpr double kNoEnd = std::numeric_limits<double>::infinity();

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
// whose ranges follow each other, and a character's starting light, whose range follows its maximum, come
// after them (ServeSettings).
const SettingRange kSettings[] = {
    // Level d is d x 255 texels a side in d x d tiles of 256 x 256: below 1 there is no tile to draw, above
    // 64 the tiles' textures alone pass 1 GB (at 400, 40 GB), more than the game can hold.
    {"gfx_terrain_detail", kJasGlobalInt,
     {CTerrainMaps::kMinDetailLevel, CTerrainMaps::kMaxDetailLevel, "the terrain is drawn at", 4}},
    // The eye stands above the ground it shows: at 0 it sinks into the ground, and below five units the player
    // is no longer whole on the screen. The editor shows at most 300 units zoomed all the way out; beyond, a
    // level is a speck in the black.
    {"cam_play_screen_height", kJasGlobalFloat, {5, 300, "the screen shows", 20, "units of ground"}, true},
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
    // keeps: a billion took 4.6 GB and minutes before the first frame. A count below 1 keeps the three
    // slots a character is made with.
    {"ch_max_skills", kJasGlobalInt, {-kNoEnd, 100, "a character holds", 4, "skill slots"}},
};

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

}  // namespace

void ServeSettings(CJasGlobals& store, const std::string& file) {
  for (const SettingRange& setting : kSettings) {
    if (setting.needed) ServeMissingGlobal(store, file, setting.name, setting.range);
    ServeGlobal(store, file, setting.name, setting.code, setting.range);
  }

  ServeCamera(store, file);

  // A character's light starts within its maximum (taken only when above 0.0001, else 100): beyond it every
  // character glows white over the screen, and its light takes frames to spend.
  const double most = store.GetNumber("ch_light_max");
  const double lightMost = most > 0.0001 ? most : 100.0;
  ServeGlobal(store, file, "ch_light_start", kJasGlobalFloat,
              {0, lightMost, "a character's light starts at", lightMost < 50 ? lightMost : 50});
}

std::vector<std::string> ServedSettingNames() {
  std::vector<std::string> names;
  for (const SettingRange& setting : kSettings) names.emplace_back(setting.name);
  names.emplace_back("cam_fov");
  names.emplace_back("cam_tilt");
  names.emplace_back("ch_light_start");
  return names;
}
