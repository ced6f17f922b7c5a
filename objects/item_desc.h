#pragma once
// An item description: what an item is, carried by value in inventories and copied into items made from
// them. So far it holds the file it came from, the item's name, whether the player draws the item in and
// the removed mark that inventories use to drop entries; what an item does comes with the items' own
// subsystem, and so does the rest of the .itm file: of its terms only `general` is read, and of that only
// the `name` key.
#include <cstdint>
#include <iosfwd>
#include <string>

class CItemDesc {
 public:
  CItemDesc() = default;
  virtual ~CItemDesc() = default;
  CItemDesc(const CItemDesc&) = default;
  CItemDesc& operator=(const CItemDesc&) = default;

  // Remembers the file name and reads path_item + fileName + ".itm" (sub-folders allowed; a name that
  // climbs out of the folder or is absolute opens nothing). False, after the reader's box, when the file
  // cannot be read or its general term does not run.
  bool Load(const std::string& fileName);

  // The item's own record; none can be written or read yet.
  virtual bool Save(std::ostream& out) const { return false; }
  virtual bool Load(std::istream& in) { return false; }

  // The file name it was loaded from (path_item + fileName + ".itm").
  std::string fileName;
  // The .itm file's `name` key; empty when the file has none.
  std::string itemName;
  // Not 0: a player's attraction sensor draws the item in (the .itm key `attracted`).
  std::int32_t attracted = 0;
  // Set when the entry is to leave its inventory at the next compaction.
  std::uint8_t removed = 0;
};
