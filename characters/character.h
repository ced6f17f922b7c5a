#pragma once
// The player or an NPC: one class for both. A character is a world object with a round shape and a rigid
// body, a drawn and ray-testable body model, named stats, a light-spirit set, a stack of behaviour
// controls, skill slots, an inventory of item descriptions and three sensors. It takes part in the world
// through a row of interfaces: replicated to network views, drawn by the scene, collided, listed with the
// terrain, linked by id, deformed as a model body, damaged, a collision-damage party, tested by faction,
// offered for interaction, anchoring screen indicators and followed by the camera.
//
// Only the world makes characters (CActionWorld::MakeCharacter), which also enters their parts in its
// services; the destructor leaves them all. Until its .npc file is read (LoadNpc) a character is
// "Fennick", a circle of radius 0.1 at (-100, -100).
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "characters/character_model.h"
#include "characters/indicator_registry.h"
#include "characters/model_body.h"
#include "characters/quaternion.h"
#include "characters/sensors.h"
#include "characters/stats.h"
#include "characters/value_tracker.h"
#include "controls/steering_input.h"
#include "collision/replication/view_handler.h"
#include "collision/world_object.h"
#include "controls/char_control.h"
#include "effects/light_spirits.h"
#include "gui/color.h"
#include "jas/errors.h"
#include "objects/damage_interfaces.h"
#include "objects/item_desc.h"
#include "platform/object_handle.h"
#include "platform/ref_registry.h"
#include "platform/sound.h"
#include "render/model/model.h"
#include "render/renderable.h"
#include "terrain/terrain_ref.h"
#include "world/camera_controller.h"
#include "world/factions.h"
#include "world/link_set.h"
#include "world/world_bounds.h"

class CActionWorld;
class CJasFramework;
class CCharacterView;
class CParticleRef;
class CRigidBody;
class CTextureDecal;
class CCollidable;
class CInventoryItemPanel;
class CSkill;
class CTexture;
class CTerrainMaps;

class CCharacter : public CReplicatedObject,
                   public CRenderable,
                   public CWorldObject,
                   public CTerrainRef,
                   public CLinkSet,
                   public CModelBody,
                   public CDamageTarget,
                   public CPushTarget,
                   public CFaction,
                   public CInteractTarget,
                   public CIndicatorRegistry,
                   public CCameraFollowTarget,
                   public CRefRegistrant<CActionWorld> {
 public:
  // The collision mask of a character and its shape: 0x200 marks a character, 0x80 with 0x8000 admits
  // collision damage, 0x100000 is what target sensors look for.
  static constexpr std::uint32_t kCharacterMask = 0x10c283;
  static constexpr std::uint32_t kCharacterBit = 0x200;
  static constexpr std::uint32_t kIgnoreMask = 0x40840;
  // Every character not named exactly "player" carries it; player-only items ignore it.
  static constexpr std::uint32_t kNotPlayerBit = 0x80000;

  // ch_light_brackets, and the light maximum of the character made last divided by it: skills put a
  // character's light into a bracket with them.
  static std::int32_t lightBrackets;
  static float lightPerBracket;

  explicit CCharacter(std::uint32_t playerId);
  ~CCharacter() override;

  // The character that owns the shape (a character's circle or polygon), or null.
  static CCharacter* FromCollidable(CCollidable* shape);
  // Names this character and no other, also after it is gone (whatever comes to live at its address).
  CObjectHandle GetHandle() const { return handle_.Get(); }

  // ---- replication ----
  CViewBase* CreateView() override;

  // ---- the record (level files and save games); written and read with the character update ----
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;
  // Reads a character placed in a level, from a level file as the level folder holds it (not one a saved
  // game holds): a level keeps each character with the controls it acts by, and a record holding none,
  // as levels saved before the editor made a placed character's controls hold it, takes those its
  // definition asks for, made at once.
  bool LoadPlaced(std::istream& in);
  // The control stack inside the record, bottom to top: a count, then per control its request record and
  // what the control saves. Loading drops the stack and the queued requests first and remakes each control
  // from its request (reading its parameters again), then lets it read its own part.
  bool SaveControls(std::ostream& out);
  bool LoadControls(std::istream& in);

  // ---- the world ----
  CActionWorld* GetWorld() const { return CRefRegistrant<CActionWorld>::GetOwner(); }
  int GetWorldIndex() const { return CRefRegistrant<CActionWorld>::GetIndex(); }
  CLightSpiritSet* GetLightSpirits() { return &lightSpirits; }
  CWorldObject* GetFollowedObject() override { return this; }
  // Whether the collision world is to take the character out (its own flag or its shape's).
  bool IsMarkedForRemoval() const;
  void OnCollide(CCollidable* other) override;
  // A character that moves has its world matrix and box recomputed before it is drawn again.
  void SetMoved(bool on) override {
    CWorldObject::SetMoved(on);
    if (on) CRenderable::MarkMoved();
  }
  void SetBaseHeight(float z) override {
    CWorldObject::SetBaseHeight(z);
    CRenderable::MarkMoved();
  }

  // ---- drawing ----
  using CWorldObject::Draw;
  // The body model under the character's brightness: its light against its capacity, dying, the colour
  // override.
  void Draw(CDrawParams& params) override;
  // A character drawn outside the scene: under its own matrix with a default pass record.
  void Draw() override;
  void DrawStrokes(CVector3D eye) override { bodyModel.DrawStrokes(eye); }
  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {
    bodyModel.DrawShadowVolume(light, depthPassAllowed);
  }
  // Position, then the heading (or the rolling orientation), then model_rot about the vertical axis.
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override { bodyModel.GetLocalBounds(min, max); }
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override {
    return bodyModel.IntersectsSegment(a, b);
  }

  // ---- model body ----
  CModel* GetBodyModel() override { return &bodyModel; }
  CRenderable* GetRenderable() override { return this; }
  CDamageTarget* GetDamageTarget() override { return this; }

  // ---- damage (the damage rules come with the character update) ----
  float TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) override {
    return ApplyDamage(amount, typeBits);
  }
  float ApplyDamage(float amount, std::int32_t typeBits) override;
  float Heal(float amount) override;

  // ---- collision-damage values ----
  float GetHardness() override { return hardness; }
  float GetDamageIgnore() override { return colDamIgnore; }
  float GetDamageCap() override { return colDamCap; }

  // ---- faction: the shape's centre and base height ----
  CVector3D GetFactionPosition() override;

  // ---- interaction (character_combat.cpp) ----
  // From the point to the shape's centre at its base height, less half the shape's size.
  float GetDistance(const CVector3D& point) override;
  // With that chance (one draw on every call) three sparkle bursts, when the character has an
  // interaction to offer.
  void Highlight(float probability) override;
  // Runs the interaction script in a fresh context that knows the top control's built-ins, then queues
  // the interaction's dialogue event; false, and no event, when the script fails.
  bool Examine() override;

  // ---- controls ----
  // Queue a push request (the name is not checked) or a pop request; applied at the next update.
  void PushControl(const std::string& typeName, const std::string& source, bool flag);
  void PopControl();
  // The health stat's current value less the damage taken (the stat is made, with its warning, when
  // missing).
  float GetRemainingHealth();


  // ---- the update (character_update.cpp) ----
  // Death states: 0 alive; 1 flattening; 2 flattened, to be removed; 3 bursting.
  static constexpr std::uint16_t kAlive = 0, kFlattening = 1, kFlattenedDone = 2, kBursting = 3;
  // The once-a-frame step: requests, the top control, motion, terrain contact, the grasper's sub-steps,
  // death, regeneration, bleeding and the player's upkeep.
  void Update(float dt) override;
  // Held (the level being edited): the character stands on the ground where it is placed and breathes;
  // it neither moves, turns, fights nor heals.
  void UpdateHeld(float dt) override;
  // The world goes on after it was held: the top control takes up the input as it stands now.
  void ResumeControl();
  // Makes the request's control, pushes it and initialises it with its script text; false when no maker
  // knows the type or makes nothing (nothing pushed), when its .gus file cannot be had (pushed, not
  // initialised), or when its Init fails.
  bool MakeControl(const CControlRequest& request);
  // Applies every queued request now, in order (the update's first step).
  void DrainControlRequests();
  void Pull(float fromX, float fromY, float toX, float toY, float maxForce, float time) override;
  // Every skill in a slot steps, in slot order.
  void UpdateSkills(float dt);
  // Close combat: the target sensor around an armed character, turning to its target and striking it;
  // the player's attraction sensor.
  void UpdateCombat(float dt);
  // The strike at the target point: a quiet explosion sparing the character's faction, a push away from
  // the character, a strike sound; the strike timer restarts at the strike period.
  void Strike();
  void UpdateAttraction(float dt);
  // The body's tracks from what the character does: the strike while its timer runs, else breathing and
  // the run directions from the motion; then the squash around the model's step and the shape's height.
  void UpdateBodyAnimation(float dt);
  // A shape that moved is redrawn where it now stands.
  void MarkMovedShape();
  // A footstep of the land type underfoot every ch_step_interval seconds of moving; a rolling body turns.
  void UpdateFootsteps(float dt);
  // How far the running strike has come, 0..1 (a strike that never ends counts as done).
  float StrikeProgress();
  // The "attack" weight at that progress: up over the first tenth, down over the last.
  static float AttackWeight(float progress);
  void UpdateArms(float dt);
  // The death sequence (character_death.cpp).
  void UpdateDeath(float dt);

  // ---- movement (character_movement.cpp) ----
  // Scales the move by speed, mass, air and ground and adds it to the body's impulse; the move keeps the
  // scaled value.
  void ApplyMoveModifiers(float move[2]);
  // A character on the ground stops where it stands: its body's speed over the ground and the push still
  // to come are dropped. One in the air flies on.
  void StandStill();
  void TrackRemotePosition(float dt);
  CParticleRef MakeBodyParticles(const std::string& particleName);
  // A stain near the character, handed to the terrain's ground marks (null without a terrain).
  CTextureDecal* MakeLeakDecal(const std::string& textureName, float width, float height);
  // The rigid body of the attached shape, or null.
  CRigidBody* GetBody() const;

  // ---- definition file ----
  // Reads path_character + name + ".npc" into the character; false after the reader's box.
  bool LoadNpc(const std::string& npcFileName);
  // The general block: its keys bound, run, then applied. False, nothing applied, when the run fails or
  // rad is not a finite number above 0.
  // `name` and `place` say what the block is and where it stands in its file (see CJasFramework::SetName).
  bool ReadGeneral(std::istream& in, const std::string& name = {}, CJasTextPlace place = {});
  // What a script of the definition file's term is called ("<file> #<term>") and where its text stands.
  std::string NpcScriptName(const std::string& term) const { return npcPath + " #" + term; }
  CJasTextPlace NpcScriptPlace(const std::string& term) const;
  // Gives the context the name and place of the term's script.
  void NameNpcScript(CJasFramework& context, const std::string& term) const;
  // The radius of the body a new character has once the .npc file of that name is read: its general
  // block's rad, or the radius it is made with when the file gives it none. What the editor knows of the
  // player before there is one. Changes nothing; a file that does not open gets no box (the game reports it
  // when it reads the character), a general block the script engine cannot run gets the engine's report.
  static float NpcBodyRadius(const std::string& npcFileName);
  static constexpr float kNewBodyRadius = 0.1f;

  // ---- skills ----
  bool SetSkillCount(std::int32_t count);
  bool SelectSkill(std::int32_t index);
  bool SetSkill(std::int32_t index, const std::string& identifier);
  void ClearSkills();
  void ActivateSelectedSkill();
  static std::string GetSkillName(const CSkill* skill);

  // ---- inventory ----
  void AddInventoryItem(const CItemDesc& item);
  void FindInventoryItems(const std::string& itemName, std::vector<CItemDesc*>& out);
  void CompactInventory();
  void ListInventory(CInventoryItemPanel& panel);

  // ---- members ----
  float damage = 0;
  float bleedTimer = 0;
  float bleedRate = 5.0f;
  std::vector<std::string> damageParticles;
  std::vector<std::string> leakDecals;
  float dyingTimer = 0;
  // 0 alive; deathMode once dying.
  std::uint16_t deathState = 0;
  // 1 flattened (smoosh), 3 burst; the definition file chooses.
  std::uint16_t deathMode = 3;
  std::string onDamageScript;
  std::string onDeathScript;
  // The definition file read last (its path), and where the script terms kept from it (on_damage,
  // on_death, action, control) stand in it: a script that does not read is reported by the file's line.
  std::string npcPath;
  std::map<std::string, CJasTextPlace> scriptPlaces;
  float hardness = 3.5f;
  float colDamIgnore = 15.0f;
  float colDamCap = 500.0f;
  // Owned; null = empty slot.
  std::vector<CSkill*> skills = std::vector<CSkill*>(3, nullptr);
  std::int32_t selectedSkill = -1;
  std::vector<CItemDesc> inventory;
  std::int32_t selectedItem = -1;
  float runPhase = 0;
  float trackedPosition[2] = {0, 0};
  float trackedVelocity[2] = {0, 0};
  float trackingTimer = 0;
  // 1: the body rolls like a ball.
  std::int32_t roll = 0;
  CSoundInstance footstepSound;
  float stepTimer = 0;
  CQuaternion rollOrientation;
  float levelUpTimer = 0;
  std::string levelSound;
  std::string levelParticle;
  std::string interactAction;
  std::string interactEvent;
  CTargetSensor targetSensor{this};
  CAttractSensor attractSensor;
  CInteractSensor interactSensor;
  std::string name = "Fennick";
  std::string customName;
  std::string npcName;
  // Counts the character against the world's bound when a script made it.
  CMadeTicket madeTicket;
  TStatTracker stats;
  CLightSpiritSet lightSpirits;
  CCharacterModel model;
  CModel bodyModel;
  CTexture* texture = nullptr;
  // Degrees about the vertical axis.
  float modelRot = 180.0f;
  std::uint8_t overrideColor = 0;
  CColorRGBA overrideColorValue{0, 0, 0, 1};
  // Owned; the last is the top.
  std::vector<CCharControl*> controls;
  std::deque<CControlRequest> requests;
  std::string localControlScript;
  // The top control runs only while set (the editor clears it).
  std::uint8_t controlsActive = 1;
  float aimPoint[2] = {0, 0};
  CSteeringInput steering;
  TValueTracker valueTable;
  // The network player the character belongs to; 0 for the level's own characters.
  std::uint32_t playerId;
  // The network views bound to the character; they forget it when it goes.
  CRefRegistry<CCharacterView, CCharacter> views{this};
 private:
  TObjectHandleSlot<CCharacter> handle_{this};

  void PlayFootstep(const CTerrainMaps& terrain, float speed);
  void UpdateBleeding(float dt);
  void UpdatePlayerUpkeep(float dt);
  void ShowDamageNumber(float amount);
  float RunDamageScript(float amount, std::int32_t typeBits);
  void ThrowDamageParticles(float amount);
  void StartDying(float amount);
  void Flatten(float dt);
  void FinishDying();
  void DropInventory();
  // Load and LoadPlaced.
  bool LoadRecord(std::istream& in, bool placed);
};
