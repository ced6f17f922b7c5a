#pragma once
// Factions: declared once at start-up by the faction file, a JAS script of add_faction calls. Each faction
// has a 32-bit mask with one bit of its own, ORed with the masks of the factions it lists as members.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "objects/interface_caster.h"
#include "platform/vector3d.h"

// The faction record of a world object. An object is in a faction when its mask holds all of that faction's
// bits; 0 is no faction.
class CFaction {
 public:
  CFaction() = default;
  virtual ~CFaction() = default;

  // Where the carrying object stands (x, y, height): characters give their shape's centre and base height.
  virtual CVector3D GetFactionPosition() = 0;

  // False for the empty mask; otherwise whether every bit of `other` is set in this record.
  bool Includes(const std::int32_t& other) const;
  // Takes the mask of a declared faction; false, and the record unchanged, for an undeclared name.
  bool SetByName(const std::string& name);

  // The casters that find the faction record of the object a collidable belongs to.
  static CInterfaceCasterList<CFaction>& GetCasters();

  std::int32_t mask = 0;
};

// Runs the faction file in a fresh environment that knows add_faction. A file that does not open gets the
// script runner's "Could Not Open" report and false, and the table is unchanged. Running it again empties
// the table first.
bool LoadFactions(const std::string& path);

// The same with the script read from a stream (the faction table is emptied first).
bool RunFactionScript(std::istream& in);

// The faction's mask, 0 for a name that is not declared.
std::int32_t GetFactionMask(const std::string& name);

// The first faction in name order whose mask equals the mask exactly; "" when there is none.
std::string GetFactionName(std::int32_t mask);

// Empties the faction table.
void ClearFactions();

// The number of declared factions.
int FactionCount();
