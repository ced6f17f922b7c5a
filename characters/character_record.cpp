// The character record: the byte image of one character inside level bodies (every character but the
// player) and lump.sav (the player). It names the .npc file and lays the saved state over what that file
// gives. The reader takes nothing on trust: every count is bounded by the bytes left, entries are read one
// at a time, and a record cut short anywhere fails the load.
#include <deque>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "characters/character.h"
#include "platform/binary_stream.h"
#include "skills/skill_desc.h"
#include "terrain/terrain_maps.h"

namespace {

// The fewest bytes each list entry can take: a skill slot's present byte; a stat's empty name and its
// double; a control's empty type name and source; an inventory entry's record.
constexpr std::uint64_t kSlotBytes = 1;
constexpr std::uint64_t kStatBytes = 9;
constexpr std::uint64_t kControlBytes = 2;
constexpr std::uint64_t kItemBytes = 1;

bool ReadByte(std::istream& in, std::uint8_t& value) { return ReadBytes(in, &value, 1); }

}  // namespace

bool CControlRequest::Save(std::ostream& out) const {
  if (!flag) out.put('\0');
  WriteCString(out, name);
  WriteCString(out, source);
  return static_cast<bool>(out);
}

bool CControlRequest::Load(std::istream& in) {
  // A clear flag is marked by a 0 byte; a set flag has no marker, so the byte is the name's first.
  std::uint8_t first = 0;
  std::string rest;
  if (!ReadByte(in, first) || !ReadCString(in, rest)) return false;
  flag = first != 0;
  name = first != 0 ? static_cast<char>(first) + rest : rest;
  return ReadCString(in, source);
}

bool TStatTracker::Save(std::ostream& out) const {
  WriteLeS32(out, static_cast<std::int32_t>(stats.size()));
  for (const auto& [name, stat] : stats) {
    WriteCString(out, name);
    WriteLeDouble(out, stat.base);
  }
  return static_cast<bool>(out);
}

bool TStatTracker::Load(std::istream& in) {
  stats.clear();
  std::int32_t count = 0;
  if (!ReadLeCount(in, count, kStatBytes)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    double base = 0;
    if (!ReadCString(in, name) || !ReadLeDouble(in, base)) return false;
    TStat& stat = stats[name];
    stat.base = base;
    stat.value = 0.0;
    stat.dirty = true;
  }
  return true;
}

bool CCharacter::SaveControls(std::ostream& out) {
  WriteLeS32(out, static_cast<std::int32_t>(controls.size()));
  for (CCharControl* control : controls)
    if (!CControlRequest(CControlRequest::kPush, control->name, control->source, control->flag).Save(out) ||
        !control->Save(out))
      return false;
  return static_cast<bool>(out);
}

bool CCharacter::LoadControls(std::istream& in) {
  while (!controls.empty()) {
    delete controls.back();
    controls.pop_back();
  }
  requests.clear();
  std::int32_t controlCount = 0;
  if (!ReadLeCount(in, controlCount, kControlBytes)) return false;
  for (std::int32_t i = 0; i < controlCount; ++i) {
    CControlRequest request(CControlRequest::kPush, "", "", true);
    if (!request.Load(in) || !MakeControl(request) || !controls.back()->Load(in)) return false;
  }
  return true;
}

bool CCharacter::Save(std::ostream& out) {
  if (!CWorldObject::Save(out)) return false;
  WriteLeFloat(out, damage);
  WriteLeFloat(out, dyingTimer);
  WriteLeU16(out, deathState);
  // The death mode is not stored: the .npc file gives it back.
  WriteLeS16(out, 0);

  WriteLeS32(out, static_cast<std::int32_t>(skills.size()));
  for (const CSkill* skill : skills) {
    out.put(skill != nullptr ? 1 : 0);
    if (skill != nullptr) WriteCString(out, GetSkillName(skill));
  }
  WriteLeS32(out, selectedSkill);
  WriteCString(out, name);
  WriteCString(out, customName);
  WriteCString(out, npcName);
  if (!out || !stats.Save(out) || !model.SavePaint(out)) return false;

  if (!SaveControls(out)) return false;

  if (!lightSpirits.Save(out) || !valueTable.Save(out)) return false;

  CompactInventory();
  WriteLeS32(out, static_cast<std::int32_t>(inventory.size()));
  for (CItemDesc& item : inventory)
    if (!item.Save(out)) return false;
  if (!inventory.empty()) WriteLeS32(out, selectedItem);

  if (!CLinkSet::Save(out)) return false;
  out.put(static_cast<char>(overrideColor));
  if (overrideColor != 0 && !overrideColorValue.Write(out)) return false;
  out.put(static_cast<char>(controlsActive));
  out.put('\0');
  return static_cast<bool>(out);
}

bool CCharacter::Load(std::istream& in) { return LoadRecord(in, false); }

bool CCharacter::LoadPlaced(std::istream& in) { return LoadRecord(in, true); }

bool CCharacter::LoadRecord(std::istream& in, bool placed) {
  if (!CWorldObject::Load(in)) return false;

  // The saved height may belong to another ground: the character stands on this terrain.
  const float ground = GetTerrain() != nullptr ? GetTerrain()->GetGroundHeight(GetX(), GetY()) : 0.0f;
  CCollidable::SetDynamic(true);
  if (GetShape() != nullptr) GetShape()->SetDynamic(true);
  SetMoved(true);
  SetBaseHeight(ground);

  std::int16_t reserved = 0;
  if (!ReadLeFloat(in, damage) || !ReadLeFloat(in, dyingTimer) || !ReadLeU16(in, deathState) ||
      !ReadLeS16(in, reserved))
    return false;

  // The skills are made only after the stat table is in place, so that their modifiers attach to the
  // stats the character keeps; the slots' identifiers are read first.
  std::int32_t slotCount = 0;
  if (!ReadLeCount(in, slotCount, kSlotBytes) || slotCount <= 0) return false;
  std::vector<std::optional<std::string>> slots;
  for (std::int32_t i = 0; i < slotCount; ++i) {
    std::uint8_t present = 0;
    if (!ReadByte(in, present)) return false;
    std::optional<std::string>& slot = slots.emplace_back();
    if (present != 0 && !ReadCString(in, slot.emplace())) return false;
  }
  std::int32_t selected = -1;
  if (!ReadLeS32(in, selected)) return false;

  if (!ReadCString(in, name) || !ReadCString(in, customName) || !ReadCString(in, npcName)) return false;
  // A definition that does not read (its file gone, or a name no character may be read from, as the
  // editor's character tool can place) leaves the character as made, the way a script or the editor keeps
  // it; the reader has reported it. Failing here would lose the whole level or save it stands in.
  LoadNpc(npcName);
  if (!stats.Load(in)) return false;

  ClearSkills();
  if (!SetSkillCount(slotCount)) return false;
  for (std::int32_t i = 0; i < slotCount; ++i)
    if (slots[static_cast<std::size_t>(i)]) SetSkill(i, *slots[static_cast<std::size_t>(i)]);
  SelectSkill(selected);

  if (!model.LoadPaint(in)) return false;

  // What the definition asks for, which the stored stack replaces.
  std::deque<CControlRequest> asked = std::move(requests);
  if (!LoadControls(in)) return false;
  const bool takeAsked = placed && controls.empty() && !asked.empty();

  if (!lightSpirits.Load(in) || !valueTable.Load(in)) return false;

  std::int32_t itemCount = 0;
  if (!ReadLeCount(in, itemCount, kItemBytes)) return false;
  inventory.clear();
  for (std::int32_t i = 0; i < itemCount; ++i) {
    CItemDesc item;
    if (!item.Load(in)) return false;
    inventory.push_back(item);
  }
  if (itemCount > 0 && !ReadLeS32(in, selectedItem)) return false;

  if (!CLinkSet::Load(in)) return false;
  std::uint8_t colourFlag = 0;
  if (!ReadByte(in, colourFlag)) return false;
  overrideColor = colourFlag;
  if (colourFlag != 0 && !overrideColorValue.Read(in)) return false;
  std::uint8_t end = 1;
  if (!ReadByte(in, controlsActive) || !ReadByte(in, end) || end != 0) return false;
  // Made once the whole record is in place, as the level's other characters' controls were made before it
  // was written.
  if (takeAsked) {
    requests = std::move(asked);
    DrainControlRequests();
  }
  return true;
}
