#pragma once
// The inventory screen's list of item slots: one slot per carried entry, stacked downward. The slot
// widgets come with the inventory screen; until then the panel keeps the entries it was given, in order.
#include <vector>

#include "objects/item_desc.h"

class CInventoryItemPanel {
 public:
  virtual ~CInventoryItemPanel() = default;
  // Removes every slot.
  virtual void Clear() {
    slots.clear();
    laidOut = false;
  }
  // A slot for the entry, after the others.
  virtual void AddSlot(const CItemDesc& entry) {
    slots.push_back(&entry);
    laidOut = false;
  }
  // Stacks the slots, each below the one before.
  virtual void LayoutSlots() { laidOut = true; }

  std::vector<const CItemDesc*> slots;
  bool laidOut = false;
};
