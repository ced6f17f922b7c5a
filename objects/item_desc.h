#pragma once
// An item description: what an item is, read from path_item + name + ".itm". It is a value: an item in
// the world holds its own copy, inventories hold copies, and every copy is at the same time the scripted
// part of its item (a sequence script with its own local variables, stack and wait record), so the item's
// scripts run with lvar, wait, seq_* and kill_this acting on that copy.
//
// The .itm file is a definition file of terms: `general` (JAS code run with the item's keys bound),
// `on_creation` (run once at each reading), and the bodies of `on_damage`, `on_pick_up`, `equip` and
// `unequip`, which are kept as the item's scripts.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "gui/color.h"
#include "jas/framework.h"
#include "runtime/sequence_script.h"

class CJasContext;

// A colour packed into 32 bits: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31. Unpacking divides
// each byte by 255; packing clamps each channel to 0..1, multiplies by 255 and truncates.
void SetPackedColour(CColorRGBA& colour, std::int32_t packed);
std::int32_t GetPackedColour(const CColorRGBA& colour);

class CItemDesc : public CSequenceScript {
 public:
  CItemDesc() = default;
  // A description that goes stops being the one kill_this marks.
  virtual ~CItemDesc();
  CItemDesc(const CItemDesc&) = default;
  CItemDesc& operator=(const CItemDesc&) = default;

  // Remembers the name and reads path_item + name + ".itm". The name comes from levels, saves and scripts:
  // one that is not a plain relative name (a climbing "..", an absolute path) opens nothing and is
  // reported as a file that could not be opened. False after the reader's box when the file cannot be
  // read, a `general` or `on_creation` body fails, or a term is unknown; what ran before stays.
  bool Load(const std::string& name);
  // Runs a `general` body with the keys bound; true when the run succeeded. `name` and `place` say what
  // the block is and where it stands in its file (see CJasFramework::SetName).
  bool ReadGeneral(std::istream& body, const std::string& name = {}, CJasTextPlace place = {});
  // Gives the context the name ("<file> #<term>") and place of the term's script kept from the file.
  void NameScript(CJasFramework& context, const std::string& term) const;

  // The record inside a saved object: the file name and a NUL, the sequence-script record, a 0 byte.
  bool Save(std::ostream& out) override;
  // Reads the record into a fresh description: reads the .itm file of the stored name again, then the
  // script state, then the end mark, which must be 0.
  bool Load(std::istream& in) override;
  // The sequence built-ins on this copy, kill_this marking it, for the context's next run.
  void RegisterBuiltins(CJasContext& context) override;

  std::string fileName;
  std::string itemName;  // the `name` key
  std::string desc;
  std::int32_t stackable = 0;
  std::string model;
  float modelScale = 1.0f;
  std::int32_t sphereMap = 0;
  std::string texture;
  CColorRGBA colour{1, 1, 1, 1};
  float radius = 1.0f;
  float mass = 10.0f;
  float elasticity = 0.5f;
  float drag = 0.5f;
  float friction = 5.0f;
  float hardness = 0.3f;
  // Seconds the item stays in the world; negative: forever.
  float lifetime = -1.0f;
  std::int32_t playerOnly = 0;
  // Not 0: a player's attraction sensor draws the item in.
  std::int32_t attracted = 0;
  std::string damageScript;
  std::string pickUpScript;
  std::string equipScript;
  std::string unequipScript;
  // The file read last (its path), and where its script terms stand in it, for reporting a mistake.
  std::string filePath;
  std::map<std::string, CJasTextPlace> scriptPlaces;
  // Set by kill_this: the item leaves the world, the inventory drops the entry at its next compaction.
  std::uint8_t removed = 0;
};

// The description that kill_this marks: the one whose built-ins were registered for the run going on.
CItemDesc* CurrentItemDesc();

// kill_this: marks the current item description removed; exactly 0 arguments.
int ItemKillThis(CJasCall& call);
