// A character's skill slots and its inventory.
#include "characters/character.h"
#include "objects/inventory_item_panel.h"
#include "skills/skill_desc.h"

// Resizes the slots; added ones are empty and cut ones are deleted with their skill. At least one
// slot must remain.
bool CCharacter::SetSkillCount(std::int32_t count) {
  if (count <= 0) return false;
  // Must come before the deletion, since SelectSkill clears the flag on the old skill. Cutting to
  // 3 slots with slot 5 selected selects slot 2.
  if (count - 1 < selectedSkill) SelectSkill(count - 1);
  const auto size = static_cast<std::size_t>(count);
  for (std::size_t i = size; i < skills.size(); ++i) delete skills[i];
  skills.resize(size, nullptr);
  return true;
}

// False also means the slot was already selected. An empty slot can be selected.
bool CCharacter::SelectSkill(std::int32_t index) {
  if (index == selectedSkill || index < 0 || static_cast<std::size_t>(index) >= skills.size()) return false;
  if (selectedSkill >= 0 && static_cast<std::size_t>(selectedSkill) < skills.size())
    if (CSkill* old = skills[static_cast<std::size_t>(selectedSkill)]) old->selected = 0;
  if (CSkill* now = skills[static_cast<std::size_t>(index)]) now->selected = 1;
  selectedSkill = index;
  return true;
}

// The old skill is gone even when the identifier is unknown; the slot then stays empty and the
// result is false.
bool CCharacter::SetSkill(std::int32_t index, const std::string& identifier) {
  if (index < 0 || static_cast<std::size_t>(index) >= skills.size()) return false;
  CSkill*& slot = skills[static_cast<std::size_t>(index)];
  delete slot;
  // Emptied at once so the slot never holds a deleted skill while the new one is being made.
  slot = nullptr;
  if (CSkillDesc* desc = CSkillDesc::Find(identifier)) slot = desc->MakeSkill(this);
  return slot != nullptr;
}

// The slots themselves stay, so SetSkill can fill them again without SetSkillCount.
void CCharacter::ClearSkills() {
  for (CSkill*& skill : skills) {
    delete skill;
    skill = nullptr;
  }
  selectedSkill = -1;
}

void CCharacter::ActivateSelectedSkill() {
  if (selectedSkill < 0 || static_cast<std::size_t>(selectedSkill) >= skills.size()) return;
  if (CSkill* skill = skills[static_cast<std::size_t>(selectedSkill)]) skill->activationRequested = 1;
}

std::string CCharacter::GetSkillName(const CSkill* skill) {
  const CSkillDesc* desc = skill != nullptr ? skill->GetDesc() : nullptr;
  return desc != nullptr ? desc->identifier : "none";
}

void CCharacter::AddInventoryItem(const CItemDesc& item) { inventory.push_back(item); }

// The pointers lead into the inventory itself. CompactInventory moves entries, so they must not be
// kept across it.
void CCharacter::FindInventoryItems(const std::string& itemName, std::vector<CItemDesc*>& out) {
  out.clear();
  for (CItemDesc& entry : inventory)
    if (entry.itemName == itemName) out.push_back(&entry);
}

// Fills each gap with the last entry, so order is not kept. With three entries, the middle one
// removed and selectedItem 2, the last moves to index 1 and selectedItem follows it.
void CCharacter::CompactInventory() {
  std::size_t i = 0;
  while (i < inventory.size()) {
    if (inventory[i].removed == 0) {
      ++i;
      continue;
    }
    const auto last = static_cast<std::int32_t>(inventory.size()) - 1;
    if (selectedItem == static_cast<std::int32_t>(i))
      selectedItem = -1;
    else if (selectedItem == last)
      selectedItem = static_cast<std::int32_t>(i);
    // The index does not advance here, because the entry moved in may be marked removed too.
    if (static_cast<std::int32_t>(i) != last) inventory[i] = inventory.back();
    inventory.pop_back();
  }
}

void CCharacter::ListInventory(CInventoryItemPanel& panel) {
  panel.Clear();
  for (const CItemDesc& entry : inventory) panel.AddSlot(entry);
  panel.LayoutSlots();
}
