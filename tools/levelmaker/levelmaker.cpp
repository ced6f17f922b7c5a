// Makes the demo's start level, named by the setting sp_start_level: a meadow of grass with rolling hills,
// a band of dirt across it, a lake and a small pond, patches of other grounds (see PaintGrounds), with its
// spawn points, its people (from their .npc files), its regions (from their .drd files) and the solid
// border along its edges, its named lights and ambient light and the name of its On Load script, saved into
// path_level + sp_start_level + ".lvl".
// Run from the game's root (the folder holding Data/); the output is the same on every run.
//   levelmaker
#include <cmath>
#include <cstdio>
#include <string>

#include "characters/character.h"
#include "effects/light_object.h"
#include "jas/globals.h"
#include "objects/region.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/audio_system.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/resource_catalogue.h"

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 64;
constexpr CSpawnPoint kSpawns[] = {{32.0f, 32.0f}, {28.0f, 30.0f}, {36.0f, 30.0f}, {32.0f, 26.0f}};
// A cool morning light, half of it from the level's own colour.
constexpr CColorRGBA kAmbient{0.55f, 0.6f, 0.7f, 1.0f};
constexpr float kSunWeight = 0.5f;
// The level's On Load script, in path_script.
constexpr const char* kOnLoadScript = "meadow";
// The meadow's people: the elder walking the dirt path near the first spawn point (the script control of
// path_script "patrol.gus"), two boars further out, the eastern one lurking: it waits for the player to
// come within 7 units (or for a hurt) and then leaps at them with the jumper of "boar_leap.gus"; the
// sign by the camp, within reach of the spawn points around it. North-west of the camp four bandits lie
// in wait on the southern slope of their hill, around (16, 16), until the player comes within 10 units: a
// raider that keeps its distance and shoots, a roller that charges as a ball, a pusher with two sacks to
// shove and a turret; each then takes
// up the fight of its own script (path_script + its name + ".gus").
#define BANDIT_WAIT(type, script) \
  "*faction = \"player\"; *range = 10; *control = \"" type "\"; *init = \"" script "\"; *file = 1;"
struct CNpcPlace {
  const char* npc;
  float x, y;
  const char* control;  // pushed over what the .npc file gives; null for none
  const char* source;
  bool fromFile;
};
constexpr CNpcPlace kNpcs[] = {
    {"elder", 30.0f, 37.0f, "script", "patrol", true},
    {"boar", 46.0f, 40.0f, "wait for faction",
     "*faction = \"player\"; *range = 7; *control = \"jumper\"; *init = \"boar_leap\"; *file = 1;", false},
    {"boar", 14.0f, 40.0f, nullptr, nullptr, false},
    {"sign", 30.0f, 33.5f, nullptr, nullptr, false},
    {"raider", 23.0f, 17.0f, "wait for faction", BANDIT_WAIT("range faction", "raider"), false},
    {"roller", 11.5f, 21.0f, "wait for faction", BANDIT_WAIT("roller", "roller"), false},
    {"pusher", 20.0f, 14.0f, "wait for faction", BANDIT_WAIT("pusher", "pusher"), false},
    {"sack", 19.0f, 17.0f, nullptr, nullptr, false},
    {"sack", 23.0f, 16.0f, nullptr, nullptr, false},
    {"turret", 10.5f, 14.0f, "wait for faction", BANDIT_WAIT("shoot", "turret"), false}};

// The meadow's regions, outlines in order (files in path_region): the camp's gate on the dirt path south of
// the fire, which greets the player; the warm spring to the south-east, which steams under anyone standing
// in it; and the notice board by the tents, solid, which the player reads up close.
struct CRegionPlace {
  const char* source;
  bool physical;
  int count;
  float points[6][2];
};
constexpr CRegionPlace kRegions[] = {
    {"camp_gate", false, 4, {{30.5f, 37.5f}, {33.5f, 37.5f}, {33.5f, 39.5f}, {30.5f, 39.5f}}},
    {"meadow/spring",
     false,
     6,
     {{37.0f, 32.8f}, {38.04f, 33.4f}, {38.04f, 34.6f}, {37.0f, 35.2f}, {35.96f, 34.6f}, {35.96f, 33.4f}}},
    {"notice_board", true, 4, {{33.4f, 26.8f}, {35.0f, 26.8f}, {35.0f, 27.4f}, {33.4f, 27.4f}}}};
// The meadow's furniture: a crate to break, a standing stone, a shy bush, a lamp post and a low wall
// south of the camp; a gem to pick up near the first spawn point, a heart only the player can touch and
// an ember that burns out.
struct CObstaclePlace {
  const char* type;
  float x, y, heading;
};
constexpr CObstaclePlace kObstacles[] = {{"crate", 36.0f, 36.3f, 0.3f}, {"pillar", 26.0f, 34.0f, 0.0f},
                                         {"bush", 27.5f, 35.5f, 0.0f},   {"lamp", 37.5f, 28.0f, 0.0f},
                                         {"wall", 32.0f, 22.5f, 0.0f}};
struct CItemPlace {
  const char* item;
  float x, y;
};
constexpr CItemPlace kItems[] = {{"gem", 33.5f, 33.5f}, {"heart", 30.5f, 29.0f}, {"ember", 33.0f, 30.0f}};
// The meadow's named lights, spots shining down: two torches at the camp's southern corners, warm, each
// lamp 2.5 units over its ground. Every lit lamp costs the scene a pass of its own, so they are few.
struct CLightPlace {
  const char* name;
  float x, y, height;  // height above the ground
  CColorRGBA colour;
  float range, softness;
};
constexpr CColorRGBA kTorchColour{1.0f, 0.62f, 0.28f, 1.0f};
constexpr CLightPlace kLights[] = {{"torch", 25.0f, 25.0f, 2.5f, kTorchColour, 4.0f, 2.0f},
                                   {"torch", 39.0f, 25.0f, 2.5f, kTorchColour, 4.0f, 2.0f}};

// Stored units (500 a world unit).
constexpr float kMeadow = 2000.0f;  // 4 world units: the lake's rim and the plain around it

struct Hill {
  float x, y, height, spread;
};
constexpr Hill kHills[] = {{12, 50, 3000, 7}, {52, 52, 2200, 6}, {16, 12, 1600, 5}, {30, 58, 1200, 4}};

// The lake: a bowl whose bottom lies 4 world units under the meadow, filled to half a unit under it, deep
// enough in its middle to hide its bed.
constexpr float kLakeX = 41, kLakeY = 25, kLakeRadius = 6;
constexpr float kLakeDepth = 2000.0f;
constexpr float kWaterLevel = 3.5f;  // world units
// The pond: a flat hollow on the plain, left shallow.
constexpr int kPondX = 20, kPondY = 30;
constexpr float kPondBed = 1500.0f, kPondDepth = 150.0f;
// The dirt band, between two rows of dirt that bound the fill.
constexpr int kDirtFirstRow = 36, kDirtLastRow = 40;

float Smooth(float t) { return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t); }

// The meadow's other grounds, painted over its grass and dirt in this order (a later patch covers an
// earlier one): a bank of wet silt round the water of the lake and the pond, with a beach on the lake's
// eastern shore; snow on the top of the tallest hill, in the south-west; bare rock on the bandits' hill in
// the north-west; a boggy wallow south-east of the western boar; and meadow flowers in two patches away from the
// camp. Each patch is a ring (inner radius 0 for a disc) whose edge a fixed ripple makes ragged; a patch
// with a shore limit covers only the vertices at least that far east of its centre.
struct CLandPatch {
  const char* type;
  float x, y, inner, outer;
  float eastOf;  // -1: all round
};
constexpr CLandPatch kLandPatches[] = {
    {"bank", kLakeX, kLakeY, 4.6f, 6.8f, -1.0f},   {"beach", kLakeX, kLakeY, 4.0f, 7.6f, 2.5f},
    {"bank", kPondX, kPondY, 1.5f, 2.7f, -1.0f},   {"frost", 12.0f, 50.0f, 0.0f, 5.0f, -1.0f},
    {"bedrock", 16.0f, 12.0f, 0.0f, 4.2f, -1.0f},  {"bog", 19.5f, 44.5f, 0.0f, 2.5f, -1.0f},
    {"flowers", 50.0f, 11.0f, 0.0f, 3.5f, -1.0f},  {"flowers", 42.0f, 55.0f, 0.0f, 3.0f, -1.0f}};

// Up to about half a unit in or out, the same for a vertex on every run.
float Ripple(int c, int r) {
  const float x = static_cast<float>(c), y = static_cast<float>(r);
  return 0.3f * std::sin(x * 1.3f + y * 0.7f) + 0.25f * std::sin(y * 1.7f - x * 0.9f);
}

bool PaintGrounds(CTerrainMaps& terrain) {
  for (const CLandPatch& patch : kLandPatches) {
    const CLandType* type = CLandType::Find(patch.type);
    if (type == nullptr) {
      std::fprintf(stderr, "levelmaker: the land type %s is needed\n", patch.type);
      return false;
    }
    for (int r = 0; r < terrain.GetRows(); ++r) {
      for (int c = 0; c < terrain.GetCols(); ++c) {
        const float dx = static_cast<float>(c) - patch.x, dy = static_cast<float>(r) - patch.y;
        const float d = std::hypot(dx, dy) + Ripple(c, r);
        const bool inRing = (patch.inner <= 0.0f || d >= patch.inner) && d <= patch.outer;
        const bool onShore = patch.eastOf < 0.0f || dx >= patch.eastOf + Ripple(r, c);
        if (inRing && onShore) terrain.SetLandType(c + r * terrain.GetCols(), type->index);
      }
    }
  }
  return true;
}

void ShapeLand(CTerrainMaps& terrain, int grass, int dirt) {
  const int cols = terrain.GetCols(), rows = terrain.GetRows();
  terrain.FillLandType(0, 0, grass);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const float x = static_cast<float>(c), y = static_cast<float>(r);
      float ground = kMeadow;
      const float lake = std::hypot(x - kLakeX, y - kLakeY) / kLakeRadius;
      ground -= kLakeDepth * Smooth(1.2f - lake);
      const float pond = std::hypot(x - static_cast<float>(kPondX), y - static_cast<float>(kPondY));
      if (pond <= 2.0f) ground = kPondBed;
      terrain.SetGround(c, r, ground);
      for (const Hill& h : kHills) {
        const float d2 = (x - h.x) * (x - h.x) + (y - h.y) * (y - h.y);
        terrain.RaiseGround(c, r, h.height * std::exp(-d2 / (2 * h.spread * h.spread)));
      }
    }
  }
  for (int c = 0; c < cols; ++c) {
    terrain.SetLandType(c + kDirtFirstRow * cols, dirt);
    terrain.SetLandType(c + kDirtLastRow * cols, dirt);
  }
  terrain.FillLandType(0, (kDirtFirstRow + kDirtLastRow) / 2, dirt);
  terrain.SetWaterLevel(kWaterLevel);
  terrain.SetPoolDepth(kPondX, kPondY, kPondDepth);
}

// The meadow's border: solid regions along the edges, so that nothing walks, slides or is thrown out of the
// map. A body whose middle has got inside a solid outline is pushed away from the middle of the outline's
// bounding box, so each piece reaches far out beyond its edge: whatever a strike or a blast drives into it
// is pushed back into the meadow. The camera keeps the ground level's view inside the map, but it looks
// at the meadow at a slant and the meadow lies four units over that level (more on the hills): the
// player's place must stay well inside for the player to stay on screen, the more so towards the south
// (where the screen spans less ground) and on the hills by the west and east edges. The places were
// measured on the screen the game shows at 800 x 600.
constexpr float kBorderFar = 500.0f;  // how far beyond the edge the border reaches
// A body shoved past a solid outline's edge (a boar's blow against the border) is only weakly pushed out
// and may walk on inside: every piece stands twice, the second one unit further out, which holds what got
// past the first.
constexpr float kBorderLayerStep = 1.0f;
struct CBorderPiece {
  float points[4][2];
  float outward[2];  // the unit step away from the meadow
};
constexpr CBorderPiece kBorder[] = {
    // West, north to south; east, its mirror image about x = 31.
    {{{-kBorderFar, -8.0f}, {1.9f, -8.0f}, {9.4f, 19.5f}, {-kBorderFar, 19.5f}}, {-1, 0}},
    {{{-kBorderFar, 19.5f}, {9.4f, 19.5f}, {9.4f, 36.0f}, {-kBorderFar, 36.0f}}, {-1, 0}},
    {{{-kBorderFar, 36.0f}, {9.4f, 36.0f}, {20.0f, 70.0f}, {-kBorderFar, 70.0f}}, {-1, 0}},
    {{{62.0f + kBorderFar, -8.0f}, {60.1f, -8.0f}, {52.6f, 19.5f}, {62.0f + kBorderFar, 19.5f}}, {1, 0}},
    {{{62.0f + kBorderFar, 19.5f}, {52.6f, 19.5f}, {52.6f, 36.0f}, {62.0f + kBorderFar, 36.0f}}, {1, 0}},
    {{{62.0f + kBorderFar, 36.0f}, {52.6f, 36.0f}, {42.0f, 70.0f}, {62.0f + kBorderFar, 70.0f}}, {1, 0}},
    // North and south. The player stands on the plain four units over the ground level the camera keeps
    // to the map, so it shows higher on the screen than the ground at its feet: the north border comes in
    // further than the south.
    {{{-8.0f, -kBorderFar}, {70.0f, -kBorderFar}, {70.0f, 9.6f}, {-8.0f, 9.6f}}, {0, -1}},
    {{{-8.0f, 60.0f}, {70.0f, 60.0f}, {70.0f, 62.0f + kBorderFar}, {-8.0f, 62.0f + kBorderFar}}, {0, 1}},
    // Over the bandits' hill (three units high at (16, 12)) the player shows higher still: the north
    // border bends south round the hill's crest, in five pieces whose southern edges make one bend.
    {{{3.0f, -kBorderFar}, {11.0f, -kBorderFar}, {11.0f, 12.5f}, {3.0f, 9.6f}}, {0, -1}},
    {{{11.0f, -kBorderFar}, {14.0f, -kBorderFar}, {14.0f, 13.4f}, {11.0f, 12.5f}}, {0, -1}},
    {{{14.0f, -kBorderFar}, {18.0f, -kBorderFar}, {18.0f, 13.4f}, {14.0f, 13.4f}}, {0, -1}},
    {{{18.0f, -kBorderFar}, {21.0f, -kBorderFar}, {21.0f, 12.5f}, {18.0f, 13.4f}}, {0, -1}},
    {{{21.0f, -kBorderFar}, {29.0f, -kBorderFar}, {29.0f, 9.6f}, {21.0f, 12.5f}}, {0, -1}}};

// One solid piece of the border, its outline moved by `shift`.
bool MakeBorderPiece(CActionWorld& world, const CBorderPiece& piece, const float shift[2]) {
  auto* region = dynamic_cast<CRegion*>(world.CreateObject(kRegionClassGuid));
  if (region == nullptr) return false;
  // Every outline turns the same way as the level's other regions (clockwise on the map, y pointing south).
  float turn = 0;
  for (int i = 0; i < 4; ++i) {
    const float* a = piece.points[i];
    const float* b = piece.points[(i + 1) % 4];
    turn += a[0] * b[1] - b[0] * a[1];
  }
  for (int i = 0; i <= 4; ++i) {
    const float* p = piece.points[turn > 0 ? i % 4 : (4 - i) % 4];  // the first point again closes it
    region->InsertVertexOnEdge(p[0] + shift[0], p[1] + shift[1], 0.5f);
  }
  if (!region->closed) return false;
  region->RebuildShape();
  return true;
}

bool CloseTheBorder(CActionWorld& world) {
  for (int layer = 0; layer < 2; ++layer)
    for (const CBorderPiece& piece : kBorder) {
      const float step = kBorderLayerStep * static_cast<float>(layer);
      const float shift[2] = {piece.outward[0] * step, piece.outward[1] * step};
      if (!MakeBorderPiece(world, piece, shift)) return false;
    }
  return true;
}

const std::string* Setting(const char* name) {
  const std::string* value = JasGlobalStore.GetString(name);
  if (value == nullptr) std::fprintf(stderr, "levelmaker: the setting %s is missing\n", name);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: levelmaker (run from the folder that holds Data/)\n");
    return 2;
  }
  PendingGlobalVarsReady = true;
  if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) {
    std::fprintf(stderr, "levelmaker: no Data/global_vars/vell_globals.jas here\n");
    return 1;
  }
  const std::string* name = Setting("sp_start_level");
  const std::string* folder = Setting("path_level");
  if (name == nullptr || folder == nullptr) return 1;

  // The footstep sounds of the land types must load to be listed among the level's needs; the mix goes
  // nowhere.
  CAudioSystem audio;
  if (!audio.Init(nullptr, SoundOutput::Memory)) return 1;
  CActionWorld world(&audio);
  if (!world.LoadTypeDescriptions(GetResourceCatalogue())) {
    std::fprintf(stderr, "levelmaker: the land types could not be loaded\n");
    return 1;
  }
  world.NewLevel(*name, kColumns, kRows);
  // The meadow's own morning (its camp fire, greeting, piglets, blast...) is its On Load script's, so that
  // the game-wide main script holds only what every level has.
  world.levelScriptName = kOnLoadScript;
  const CLandType* grass = CLandType::Find("grass");
  const CLandType* dirt = CLandType::Find("dirt");
  if (grass == nullptr || dirt == nullptr) {
    std::fprintf(stderr, "levelmaker: the land types grass and dirt are needed\n");
    return 1;
  }
  ShapeLand(world.GetTerrain(), grass->index, dirt->index);
  if (!PaintGrounds(world.GetTerrain())) return 1;
  for (const CSpawnPoint& spawn : kSpawns) world.AddSpawn(spawn.x, spawn.y);
  for (const CNpcPlace& place : kNpcs) {
    CCharacter* npc = world.MakeCharacter(0);
    if (!npc->LoadNpc(place.npc)) {
      std::fprintf(stderr, "levelmaker: the character %s could not be read\n", place.npc);
      return 1;
    }
    npc->SetPosition(place.x, place.y);
    npc->SetBaseHeight(world.GetTerrain().GetGroundHeight(place.x, place.y));
    if (place.control != nullptr) npc->PushControl(place.control, place.source, place.fromFile);
    // The controls its file and its place ask for are made now, so that the level stores them.
    npc->DrainControlRequests();
  }
  for (const CRegionPlace& place : kRegions) {
    auto* region = dynamic_cast<CRegion*>(world.CreateObject(kRegionClassGuid));
    if (region == nullptr) return 1;
    for (int i = 0; i <= place.count; ++i) {
      const float* p = place.points[i % place.count];  // the first point again closes the outline
      region->InsertVertexOnEdge(p[0], p[1], 0.5f);
    }
    if (!region->closed || !region->LoadSourceFile(place.source)) {
      std::fprintf(stderr, "levelmaker: the region %s could not be made\n", place.source);
      return 1;
    }
    if (place.physical) region->RebuildShape();
  }
  if (!CloseTheBorder(world)) {
    std::fprintf(stderr, "levelmaker: the meadow's border could not be made\n");
    return 1;
  }
  for (const CObstaclePlace& place : kObstacles) {
    const CObstacleDesc* type = CObstacleDesc::Find(place.type);
    CObstacle* obstacle = type != nullptr ? world.MakeObstacle(place.x, place.y, type->index) : nullptr;
    if (obstacle == nullptr) {
      std::fprintf(stderr, "levelmaker: the obstacle type %s could not be made\n", place.type);
      return 1;
    }
    obstacle->SetName(place.type);
    obstacle->Rotate(place.heading);
    obstacle->SetBaseHeight(world.GetTerrain().GetGroundHeight(place.x, place.y));
  }
  for (const CItemPlace& place : kItems) {
    CItemDesc desc;
    CItem* item = desc.Load(place.item) ? MakeItem(&world, desc, place.x, place.y) : nullptr;
    if (item == nullptr) {
      std::fprintf(stderr, "levelmaker: the item %s could not be made\n", place.item);
      return 1;
    }
    item->SetBaseHeight(world.GetTerrain().GetGroundHeight(place.x, place.y));
  }
  for (const CLightPlace& place : kLights) {
    auto* light = dynamic_cast<CLightObject*>(world.CreateObject(kLightObjectClassGuid));
    if (light == nullptr) {
      std::fprintf(stderr, "levelmaker: the light %s could not be made\n", place.name);
      return 1;
    }
    light->name = place.name;
    const float ground = world.GetTerrain().GetGroundHeight(place.x, place.y);
    light->PlaceAt(place.x, place.y, ground + place.height, place.colour);
    light->range = place.range;
    light->lamp.exponent = place.softness;
  }
  // The lamps stand where the level starts them.
  world.GetLightSpirits().Update(0.0f);
  world.ambientColour = kAmbient;
  world.sunWeight = kSunWeight;
  if (!world.SaveLevel("")) {
    std::fprintf(stderr, "levelmaker: could not save %s%s.lvl\n", folder->c_str(), name->c_str());
    return 1;
  }
  std::printf("%s%s.lvl\n", folder->c_str(), name->c_str());
  world.UnloadTypeDescriptions(GetResourceCatalogue());
  return 0;
}
