#pragma once
// The world of the current level: its terrain, objects and spawn points, and every per-level service
// (collision world, scene with its lights, particles, light spirits, screen effects, outline, indicators,
// floating texts, the game clock, the camera and a GUI container for its own windows). The start-level
// mode and the level editor each hold a game session, which holds one world for as long as it lives;
// between levels the world is emptied and filled again, never rebuilt.
//
// CActionWorld::Current names the world that script built-ins and other subsystems act on.
//
// The world's operations are split by aspect: action_world.cpp (construction, new levels, class lists,
// display switches, the day-cycle ambient), world_objects.cpp (creation, lookup, deletion, spawn points),
// world_events.cpp (dialogue events), required_resources.cpp, level_file.cpp, save_game.cpp,
// world_view.cpp, world_frame.cpp (the update and draw of a frame) and level_change.cpp.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/model_body.h"
#include "collision/collision_world.h"
#include "collision/replication/view_handler.h"
#include "effects/floating_text.h"
#include "effects/light_spirits.h"
#include "gui/color.h"
#include "gui/container.h"
#include "jas/errors.h"
#include "platform/guid.h"
#include "platform/ref_registry.h"
#include "render/outline_effect.h"
#include "render/particles/particle.h"
#include "render/scene.h"
#include "runtime/conversation_window.h"
#include "runtime/screen_effects/screen_effect_list.h"
#include "terrain/terrain_maps.h"
#include "world/action_clock.h"
#include "world/camera_controller.h"
#include "world/class_factory.h"
#include "world/indicator_manager.h"
#include "world/level_object.h"
#include "world/resource_list.h"
#include "world/world_bounds.h"
#include "world/world_view.h"

class CActionWorld;
class CAudioSystem;
class CCharacter;
class CObstacle;
class CGlyphMatcher;
class CWorldView;

// The program-wide pointer to the current world. Setting it also points the screen-effect and camera
// built-ins at that world's parts (CurrentWorldParts); a world that goes clears it when it names that world.
class CCurrentWorld {
 public:
  CCurrentWorld& operator=(CActionWorld* world);
  operator CActionWorld*() const { return world_; }
  CActionWorld* operator->() const { return world_; }
  CActionWorld* Get() const { return world_; }

 private:
  CActionWorld* world_ = nullptr;
};

// A place where characters enter the level.
struct CSpawnPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const CSpawnPoint&) const = default;
};

// The characters' painting state joins this list; the world only holds it in its scene.
class CPaintingList : public CSceneDrawable, public CRefRegistry<CGlyphMatcher, CPaintingList> {
 public:
  void Draw() override {}
};

class CActionWorld : public CReplicatedObject, public CViewTarget {
 public:
  static CCurrentWorld Current;

  explicit CActionWorld(CAudioSystem* audio);
  // Ends a running dialogue, deletes every object and class list, and clears Current when it names this
  // world.
  ~CActionWorld() override;
  CActionWorld(const CActionWorld&) = delete;
  CActionWorld& operator=(const CActionWorld&) = delete;

  // The class index under which arriving world views find the world in a session's target table.
  static int GetTargetClassIndex();

  // ---- replication (world_view.cpp) ----
  CViewBase* CreateView() override;

  // ---- levels ----
  // Empties the world and makes a flat level of the given terrain size (one unit a cell, the first land
  // type listed).
  void NewLevel(const std::string& name, std::int32_t columns, std::int32_t rows);
  // Deletes the first character of that player id, in list order; false when there is none.
  bool DeleteCharacterOfPlayer(std::uint32_t playerId);

  // ---- the frame (world_frame.cpp) ----
  // Serves a requested level change, ends a finished dialogue and starts a queued one; while no dialogue
  // runs, advances terrain, collision, particles, light spirits and level objects (each timed into its
  // profiling global), the ambient by the clock while playing, the outline, indicators, floating texts,
  // screen effects and the scene. Then the camera shake, the gfx_* switches and the world's GUI.
  void Update(float dt);
  // Camera, visible ground window, outline target, scene, then the editor overlays that are switched on
  // and the world's GUI in screen space.
  void Draw();
  // Every obstacle's collision outline on the ground it stands on, over the scene (not hidden by it).
  void DrawObstacleOutlines();
  // Every object shown as it stands, as a frame of a held world shows it, with no time passing: each one
  // posed, measured and standing on the ground under it, and every lamp placed in the scene. Objects read
  // from a record (a level, a saved game) get here what otherwise only their first update gives them, so
  // that a world held from its first frame (a conversation carried in a saved game, or queued on the way
  // into another level) draws all it holds. A saved game's load and a level change call it.
  void ShowObjectsAsTheyStand();
  // Three red discs and "SPAWN" on every spawn point, in the ground plane z = 0.
  void DrawSpawns();
  // The editor icon of every light object.
  void DrawLightIcons();

  // ---- display switches ----
  // Nothing happens when the value does not change.
  void ShowTerrain(bool show);
  void ShowObstacles(bool show);
  bool IsTerrainShown() const { return terrainShown_; }
  bool AreObstaclesShown() const { return obstaclesShown_; }

  // ---- the day-cycle ambient ----
  // Sets the scene's ambient light at once: the level's ambient colour blended with the day colour of
  // the time by the sun weight.
  void ApplyTimeOfDay(float minutes);

  // ---- objects (world_objects.cpp) ----
  // Null for an index outside the description list, or when the description makes no obstacle.
  CObstacle* MakeObstacle(float x, float y, std::int32_t descIndex);
  // Null (and nothing entered) when the record cannot be read.
  CObstacle* ReadObstacle(std::istream& in);
  // Never null: placed at a random spawn point, or at the origin when there is none.
  CCharacter* MakeCharacter(std::uint32_t playerId);
  // Takes a character that is going out of the character list (the last one moves into its place).
  void ForgetCharacter(CCharacter* character);
  // Null when no class is registered for the GUID or the object refuses the world.
  CLevelObject* CreateObject(const GUID& guid);
  // Delete the object through its own destructor (nothing for null); always true.
  bool DeleteObject(CObstacle* obstacle);
  bool DeleteObject(CCharacter* character);
  bool DeleteLevelObject(CLevelObject* object);
  // Characters whose collision shape is marked for removal are skipped; obstacles are not.
  CCharacter* FindCharacter(const std::string& name) const;
  void FindCharacters(std::vector<CCharacter*>& out, const std::string& name) const;
  void FindObstacles(std::vector<CObstacle*>& out, const std::string& name) const;
  // Objects whose collision shape overlaps the rectangle (corners in any order), in list order.
  void FindObstaclesInRect(std::vector<CObstacle*>& out, float x1, float y1, float x2, float y2) const;
  void FindCharactersInRect(std::vector<CCharacter*>& out, float x1, float y1, float x2, float y2) const;
  void SetCharactersActive(bool active);
  // A new particle of that kind, put into the scene's billboards; an empty handle when none was made (the
  // world's particles switched off among them).
  CParticleRef MakeParticles(const std::string& name);

  // ---- what is made while the world runs (world_bounds.cpp) ----
  // How many things of the kind the world holds that were made since its level was read: those holding a
  // ticket of the kind, and every floating text, ground mark waiting for its bake, screen effect and group of
  // screen indicators.
  int MadeCount(EWorldMade kind) const;
  // Whether one more may be made: fewer than the kind's most are held.
  bool HasRoomFor(EWorldMade kind) const;
  // A ticket that counts one more thing of a kind that tickets count (obstacles, characters and the level
  // objects WorldMadeKindOfClass names) for as long as the thing holding it lives.
  CMadeTicket TakeTicket(EWorldMade kind);

  // ---- spawn points (world_objects.cpp); "close" is a distance below 1.0 ----
  bool AddSpawn(float x, float y);
  bool RemoveSpawn(float x, float y);
  bool IsNearSpawn(float x, float y, float r) const;
  // Where a body of the radius entering at the spawn point stands: the point itself when the ground lies
  // whole under the body there, else the nearest place where it does (a level file may hold a point too
  // near the edge, or beyond it).
  CSpawnPoint SpawnPlace(const CSpawnPoint& spawn, float radius) const;
  // Whether a body of the radius stands whole on the ground at (x, y): where SpawnPlace leaves it. The
  // editor places spawn points only there.
  bool IsSpawnPlace(float x, float y, float radius) const;
  const std::vector<CSpawnPoint>& GetSpawns() const { return spawns_; }

  // ---- dialogue events (world_events.cpp) ----
  // The next update starts the event: its text, or (isFile) the name of its file in path_event, a bare
  // file name. A later call replaces an earlier one. A text written inside a file (a region's, a
  // character's) gives that file and where the text stands in it: its mistakes are named by them.
  void QueueEvent(const std::string& text, bool isFile, const std::string& textFile = {},
                  CJasTextPlace textPlace = {});
  // True when the event was read and began: the conversation window is open, the cursor shown (once per
  // dialogue) and the clock stopped. False changes nothing.
  bool StartEvent(const std::string& text, bool isFile, const std::string& textFile = {},
                  CJasTextPlace textPlace = {});
  // Shows an event already begun (or carried in a saved game) in the conversation window, as StartEvent
  // does once it has read and begun its event.
  void OpenEvent(const CVellEvent& event);
  // True when the window was open and has been closed (cursor hidden, clock running); the window's event
  // is emptied either way.
  bool EndEvent();
  // Whether the conversation window is open in the world's GUI.
  bool IsEventOpen() { return gui_.Contains(&conversation_); }

  // ---- class lists ----
  // The world's list of the class, made by the class's creator on the first request; null when no class
  // is registered for the GUID.
  CClassObjectList* GetClassObjectList(const GUID& guid);
  int ClassListCount() const { return static_cast<int>(classLists_.size()); }

  // ---- required resources (required_resources.cpp) ----
  // Adds the terrain's textures and land types, the obstacles' descriptions and the level objects' needs,
  // then what those descriptions and land types need in turn; false when the level cannot be listed.
  bool GetRequiredResources(CResourceList& list);
  bool ExpandRequiredResources(CResourceList& list);

  // ---- level files (level_file.cpp) ----
  // Writes folder + level name + ".lvl" (path_level when the folder is empty).
  bool SaveLevel(const std::string& folder);
  // Reads the level from the folder when given and holding it, else from path_level.
  bool LoadLevel(const std::string& name, const std::string& folder);
  bool WriteLevelBody(std::ostream& out);
  // LoadLevel's reading of an open file; `stop` and `placed` as for ReadLevelBody, `stop` also for the
  // header.
  bool ReadLevel(std::istream& in, const std::string& name, const std::string& folder, std::string& stop,
                 bool placed = false);
  // On failure `stop`, when given, tells what was read, at which byte, and what stood there. A read gives up,
  // failing, once the game is asked to quit (SIGTERM, SIGINT), not held up by the rest of a large level. `placed`:
  // a level folder's file, whose characters stand as placed (CCharacter::LoadPlaced), not a saved game's or undo's.
  bool ReadLevelBody(std::istream& in, std::string* stop = nullptr, bool placed = false);
  // False from the start of a level body's read until one is read whole (or a new level made): a level
  // read in part is never saved, as a level or in a game.
  bool IsLevelWhole() const { return levelWhole_; }
  // The whole level file's bytes as SaveLevel writes them.
  bool WriteLevelFile(std::ostream& out);
  // Obstacle descriptions and land types named in the list.
  bool LoadTypeDescriptions(const CResourceList& list);
  bool UnloadTypeDescriptions(const CResourceList& list);

  // ---- save games (save_game.cpp) ----
  // folder ends with a separator; an empty level name stores the current level's.
  bool SaveGame(const std::string& folder, const std::string& levelName);
  // Reads the game saved in the folder; a save that fails to read tells the terminal, once, what it was
  // reading, at which byte of lump.sav, and what it found.
  bool LoadGame(const std::string& folder);
  // LoadGame's reading of an open lump.sav; `stop` as for ReadLevel.
  bool ReadGame(std::istream& in, const std::string& folder, std::string& stop);
  // The particles' block of a save: their count, then each one's kind and state.
  void WriteParticles(std::ostream& out);
  // Makes the block's particles in the scene; false when it is cut short or bad.
  bool ReadParticles(std::istream& in);

  // ---- parts ----
  CTerrainMaps& GetTerrain() { return terrain_; }
  CScene& GetScene() { return scene_; }
  CCollisionWorld& GetCollisionWorld() { return collision_; }
  CActionClock& GetClock() { return clock_; }
  CCameraController& GetCamera() { return camera_; }
  CParticleManager& GetParticles() { return particles_; }
  COutlineEffect& GetOutline() { return outline_; }
  CScreenEffectList& GetScreenEffects() { return screenEffects_; }
  CModelBodyRegistry& GetModelBodies() { return modelBodies_; }
  CLightSpiritManager& GetLightSpirits() { return lightSpirits_; }
  CPaintingList& GetPaintingList() { return paintingList_; }
  CIndicatorManager& GetIndicators() { return indicators_; }
  CFloatingTextManager& GetFloatingTexts() { return floatingTexts_; }
  CGuiContainer& GetGui() { return gui_; }
  CConversationWindow& GetConversationWindow() { return conversation_; }
  CAudioSystem* GetAudio() const { return audio_; }
  const CResourceList& GetRequiredResourceList() const { return requiredResources_; }

  // ---- object lists, in list order ----
  int GetObstacleCount() const { return obstacles_.GetSize(); }
  CObstacle* GetObstacle(int i) const;
  int GetCharacterCount() const { return characters_.GetSize(); }
  CCharacter* GetCharacter(int i) const;
  int GetLevelObjectCount() const { return levelObjects_.GetSize(); }
  CLevelObject* GetLevelObject(int i) const { return levelObjects_.GetMember(i); }

  // ---- level information ----
  // The base colour the day-cycle ambient blends with, and the day colour's share; both saved with the level.
  CColorRGBA ambientColour{0.6f, 0.6f, 0.6f, 1.0f};
  float sunWeight = 1.0f;
  // Set while a game is played (the playing mode's Begin to its End): the ambient follows the clock and
  // games may be saved.
  bool playing = false;
  // Set by the level editor while the level is edited. Unless a game is played in it (a test play) the
  // world then holds what the level holds: the collision world is held (CCollisionWorld::SetHeld) and the
  // level objects' own updates wait, so that only the designer's edits move, turn or remove an object or
  // run out a lifetime; water, particles, lights and animation run on.
  bool editing = false;
  std::string levelName;
  // The level's global script, queued for loading when the level is loaded from a save folder.
  std::string levelScriptName;
  std::int32_t minPlayers = 2;
  std::int32_t maxPlayers = 16;

  // A dialogue event to start at the next update: its text, or the name of its file.
  struct PendingEvent {
    std::string text;
    bool isFile = false;
    // Where a text was written, if it is known.
    std::string textFile;
    CJasTextPlace textPlace;
  } pendingEvent;
  // A level change to serve at the next update; a non-empty next level is the request.
  struct PendingLevelChange {
    std::string nextLevel;
    std::string saveFolder;
    bool newGame = false;
  } pendingLevel;

  // Editor overlays; the playing mode's Begin clears the first, third and fourth.
  bool spawnsShown = true;
  bool obstacleShapesShown = false;
  bool lightIconsShown = true;

 private:
  friend class CWorldView;
  // The level file's bytes after gathering the required resources (a failed gathering is shown and the
  // level written all the same); false when the level cannot be written (or was read only in part).
  bool BuildLevelFile(std::string& bytes);
  // Deletes every obstacle, then every character, then every level object (front first).
  void DeleteAllObjects();
  // Enters a new obstacle in every service that concerns it.
  void EnterObstacle(CObstacle* obstacle);
  // The pending level change (level_change.cpp).
  void ServeLevelChange();
  // The quadtree over the terrain with a margin of a tenth on each side.
  void RebuildQuadtree(float areaDivisor);
  // The session's view handler when the world's target is registered with a host, else null.
  CViewHandler* HostHandler() const;

  // In construction order. The counts of what was made come first, so that they outlive every object
  // whose ticket counts in them.
  int made_[kWorldMadeKinds] = {};
  CResourceList requiredResources_;
  CConversationWindow conversation_;
  CTerrainMaps terrain_;
  std::vector<CSpawnPoint> spawns_;
  CRefRegistry<CObstacle, CActionWorld> obstacles_{this};
  CRefRegistry<CCharacter, CActionWorld> characters_{this};
  CRefRegistry<CLevelObject, CActionWorld> levelObjects_{this};
  std::map<GUID, std::unique_ptr<CClassObjectList>, GuidOrder> classLists_;
  CActionClock clock_;
  bool terrainShown_ = false;
  bool obstaclesShown_ = true;
  bool levelWhole_ = true;
  CCameraController camera_;
  CScene scene_;
  CModelBodyRegistry modelBodies_;
  CLightSpiritManager lightSpirits_{&scene_};
  CCollisionWorld collision_;
  CParticleManager particles_;
  // The world's particles as the Options screen last switched them (gfx_world_particles).
  bool particlesOn_ = true;
  CAudioSystem* audio_;
  CPaintingList paintingList_;
  COutlineEffect outline_;
  CIndicatorManager indicators_;
  CFloatingTextManager floatingTexts_;
  CScreenEffectList screenEffects_;
  CGuiContainer gui_;
  // The world views that mirror this world (a host's) or load its levels (a peer's).
  CRefRegistry<CWorldView, CActionWorld> views_{this};
};

template <class T>
bool TClassObject<T>::JoinClassList(CActionWorld* world) {
  auto* list = dynamic_cast<TClassObjectList<T>*>(world->GetClassObjectList(GetClassGuid()));
  if (list == nullptr) return false;
  T* self = static_cast<T*>(this);
  if (TClassObjectList<T>* old = GetClassList()) old->Remove(self);
  list->Add(self);
  return true;
}
