// Level files: the header (version, players, required resources) and the body (names, terrain, obstacles,
// characters but the player, level objects by class, spawn points, ambient light), little-endian.
//
// Every count read is checked against the bytes left before anything is made from it, and the file is
// written whole to a temporary that replaces the old file only once it is complete.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "characters/character.h"
#include "jas/globals.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/binary_stream.h"
#include "platform/file_handler.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/sys/events.h"
#include "runtime/action_scripts.h"
#include "terrain/land_type.h"
#include "world/action_world.h"
#include "world/read_stop.h"
#include "world/resource_catalogue.h"

namespace {

constexpr std::int32_t kLevelVersion = 4;
constexpr char kAmbientOn = '1';
constexpr char kAmbientOff = '0';

bool ReadGuid(std::istream& in, GUID& guid) {
  std::uint8_t bytes[kGuidBytes];
  if (!ReadBytes(in, bytes, sizeof bytes)) return false;
  guid = LoadGuid(bytes);
  return true;
}

void WriteGuid(std::ostream& out, const GUID& guid) {
  std::uint8_t bytes[kGuidBytes];
  StoreGuid(bytes, guid);
  out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The level folder setting; null after the store's own box when it is missing.
const std::string* LevelFolder() { return JasGlobalStore.GetString("path_level"); }

// MORVANE_LEVEL_READ_HOLD=1: for the tests, a level file's read stops after its header, says so on
// stderr and waits there until the game is asked to quit, so that a test can ask in the middle of a load
// whatever the machine's speed.
void HoldForTests(const std::string& name) {
  const char* hold = std::getenv("MORVANE_LEVEL_READ_HOLD");
  if (hold == nullptr || std::string(hold) != "1") return;
  std::fprintf(stderr, "morvane: reading level %s held until a quit is asked\n", ReadableText(name).c_str());
  std::fflush(stderr);
  while (!QuitAsked()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

bool CActionWorld::WriteLevelFile(std::ostream& out) {
  WriteLeS32(out, kLevelVersion);
  WriteLeS32(out, minPlayers);
  WriteLeS32(out, maxPlayers);
  return requiredResources_.Write(out) && WriteLevelBody(out);
}

bool CActionWorld::BuildLevelFile(std::string& bytes) {
  if (!levelWhole_) return false;
  InitResourceKinds(requiredResources_);
  if (!GetRequiredResources(requiredResources_))
    ShowMessageBox("Saving Error", "Error Getting Required Resources.", MsgButtons::Ok, MsgIcon::None);
  // The level's name becomes a file name in the folder: nothing else.
  if (!IsBareFileName(levelName)) return false;
  std::ostringstream out;
  if (!WriteLevelFile(out)) return false;
  bytes = std::move(out).str();
  return true;
}

bool CActionWorld::SaveLevel(const std::string& folder) {
  std::string bytes;
  if (!BuildLevelFile(bytes)) return false;
  const std::string* base = folder.empty() ? LevelFolder() : &folder;
  return base != nullptr && CFileHandler::SaveFile(*base + levelName + ".lvl", bytes);
}

bool CActionWorld::WriteLevelBody(std::ostream& out) {
  WriteCString(out, levelName);
  WriteCString(out, levelScriptName);
  if (!out || !terrain_.Save(out)) return false;

  WriteLeS32(out, GetObstacleCount());
  for (int i = 0; i < GetObstacleCount(); ++i)
    if (!GetObstacle(i)->Save(out)) return false;

  // The player is made by the save game and the level change, never by the level.
  std::int32_t stored = 0;
  for (int i = 0; i < GetCharacterCount(); ++i) stored += GetCharacter(i)->name != "player" ? 1 : 0;
  WriteLeS32(out, stored);
  for (int i = 0; i < GetCharacterCount(); ++i)
    if (GetCharacter(i)->name != "player" && !GetCharacter(i)->Save(out)) return false;

  WriteLeS32(out, GetLevelObjectCount());
  for (int i = 0; i < GetLevelObjectCount(); ++i) {
    CLevelObject* object = GetLevelObject(i);
    WriteGuid(out, object->GetClassGuid());
    if (!object->Save(out)) return false;
  }

  WriteLeS32(out, static_cast<std::int32_t>(spawns_.size()));
  for (const CSpawnPoint& p : spawns_) {
    WriteLeFloat(out, p.x);
    WriteLeFloat(out, p.y);
  }

  if (scene_.GetLightManager().IsAmbientEnabled()) {
    out.put(kAmbientOn);
    ambientColour.a = sunWeight;
    for (float v : {ambientColour.r, ambientColour.g, ambientColour.b, ambientColour.a}) WriteLeFloat(out, v);
  } else {
    out.put(kAmbientOff);
  }
  out.put('\0');
  return static_cast<bool>(out);
}

bool CActionWorld::LoadLevel(const std::string& name, const std::string& folder) {
  // The name comes from scripts, saves and peers and becomes a file name: nothing else.
  if (!IsBareFileName(name)) return false;
  CInputFile in;
  std::string path;
  if (!folder.empty()) in.Open(ResolvePath(path = folder + name + ".lvl"));
  // A saved game's copy of the level holds its characters as they were left; the level folder's, as placed.
  const bool placed = !in.IsOpen();
  if (placed) {
    const std::string* base = LevelFolder();
    if (base == nullptr) return false;
    in.Open(ResolvePath(path = *base + name + ".lvl"));
    if (!in.IsOpen()) return false;
  }
  std::string stop;
  if (!ReadLevel(in, name, folder, stop, placed)) {
    // The caller's box says which level failed; the terminal says where, once.
    if (!stop.empty())
      std::fprintf(stderr, "Level %s: reading stopped at %s.\n", ReadableText(path).c_str(), stop.c_str());
    return false;
  }
  return true;
}

bool CActionWorld::ReadLevel(std::istream& in, const std::string& name, const std::string& folder, std::string& stop,
                             bool placed) {
  ReadStop trace(in, &stop);
  std::int32_t version = 0;
  trace.Begin("the version");
  if (!ReadLeS32(in, version)) return trace.Fail("the file ends");
  if (!levelScriptName.empty()) ActionScripts::QueueKill(levelScriptName);
  std::int32_t players[2] = {};
  trace.Begin("the player counts");
  if (!ReadLeS32(in, players[0]) || !ReadLeS32(in, players[1])) return trace.Fail("the file ends");
  minPlayers = players[0];
  maxPlayers = players[1];

  CResourceList required;
  trace.Begin("the required resources");
  if (!required.Read(in)) return trace.Fail();
  const CResourceList& catalogue = GetResourceCatalogue();
  if (catalogue.LacksAnyOf(required)) {
    required.RemoveAll(catalogue);
    ShowMessageBox("LevelIO Error",
                   "The level\n  " + ReadableText(name) +
                       "\ncould not be opened because you are missing the following resources:\n" +
                       required.Describe("\n"),
                   MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  // From here on the world is the new level's, in part until its body has been read whole.
  levelWhole_ = false;
  requiredResources_ = required;
  if (!LoadTypeDescriptions(requiredResources_)) return false;
  HoldForTests(name);
  if (!ReadLevelBody(in, &stop, placed)) return false;

  levelName = name;
  if (!folder.empty() && !levelScriptName.empty()) ActionScripts::QueueLoad(levelScriptName);
  return true;
}

bool CActionWorld::ReadLevelBody(std::istream& in, std::string* stop, bool placed) {
  ReadStop trace(in, stop);
  trace.Begin("the level body");
  if (trace.Quitting()) return false;
  levelWhole_ = false;
  if (IsEventOpen()) EndEvent();
  levelName.clear();
  levelScriptName.clear();
  trace.Begin("the level's name");
  if (!ReadCString(in, levelName)) return trace.Fail("the file ends");
  trace.Begin("the level script's name");
  if (!ReadCString(in, levelScriptName)) return trace.Fail("the file ends");
  if (!terrain_.Load(in, stop)) return false;
  trace.Begin("the obstacle count");
  if (trace.Quitting()) return false;

  lightSpirits_.Clear();
  DeleteAllObjects();
  collision_.RemoveDeadObjects();
  RebuildQuadtree(600.0f);
  particles_.KillAllParticles();

  std::int32_t count = 0;
  if (!trace.Count("the obstacle", count, 1)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    trace.Item("obstacle", i, count);
    if (trace.Quitting()) return false;
    if (ReadObstacle(in) == nullptr) return trace.Fail();
  }

  if (!trace.Count("the character", count, 1)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    trace.Item("character", i, count);
    if (trace.Quitting()) return false;
    CCharacter* character = MakeCharacter(0);
    if (!(placed ? character->LoadPlaced(in) : character->Load(in))) {
      DeleteObject(character);
      return trace.Fail();
    }
  }

  if (!trace.Count("the level object", count, kGuidBytes)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    trace.Item("level object", i, count);
    if (trace.Quitting()) return false;
    GUID guid;
    if (!ReadGuid(in, guid)) return trace.Fail("the file ends");
    CLevelObject* object = CreateObject(guid);
    if (object == nullptr) return trace.Fail("no class has its class identifier");
    if (!object->Load(in)) {
      DeleteLevelObject(object);
      return trace.Fail();
    }
  }

  if (!trace.Count("the spawn point", count, 8)) return false;
  std::vector<CSpawnPoint> spawns(static_cast<std::size_t>(count));
  trace.Begin("the spawn points");
  for (CSpawnPoint& p : spawns)
    if (!ReadLeFloat(in, p.x) || !ReadLeFloat(in, p.y)) return trace.Fail("the file ends");
  spawns_ = std::move(spawns);

  trace.Begin("the ambient light");
  const int flag = in.get();
  if (flag == std::char_traits<char>::eof()) return trace.Fail("the file ends");
  CLightManager& lights = scene_.GetLightManager();
  lights.SetAmbientEnabled(flag == kAmbientOn);
  if (flag == kAmbientOn) {
    float c[4];
    for (float& v : c)
      if (!ReadLeFloat(in, v)) return trace.Fail("the file ends");
    ambientColour = CColorRGBA{c[0], c[1], c[2], c[3]};
    sunWeight = c[3];
    lights.SetAmbient(ambientColour, 0.5f);
  }
  trace.Begin("the end mark");
  if (const int mark = in.get(); mark != 0) return trace.Unexpected(mark, "0");
  levelWhole_ = true;
  return true;
}

bool CActionWorld::LoadTypeDescriptions(const CResourceList& list) {
  const std::vector<std::string>* obstacles = list.GetKind("obstacle");
  if (obstacles == nullptr) return false;
  for (const std::string& name : *obstacles) CObstacleDesc::Require(name);
  CObstacleDesc::LoadPending();
  const std::vector<std::string>* landTypes = list.GetKind("landtype");
  if (landTypes == nullptr) return false;
  for (const std::string& name : *landTypes) CLandType::Request(name);
  CLandType::LoadRequested(audio_);
  return true;
}

bool CActionWorld::UnloadTypeDescriptions(const CResourceList& list) {
  CObstacleDesc::DeleteAll();
  CLandType::ClearAll();
  return true;
}
