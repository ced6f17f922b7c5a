#pragma once
// The character that control scripts act on through the this_* built-ins: the owner of the control whose
// code runs. CCharControl::RegisterBuiltins points it at its owner for one run of a context and puts the
// previous character back when that run ends, so a run nested in another (a control script's
// char_damage starting the victim's damage script) leaves the outer script on its own character. A
// character's teardown takes itself out of it.
#include <cstdint>
#include <string>
#include <utility>

#include "jas/framework.h"
#include "objects/item_desc.h"

class CCharacter;

// Null while no control script runs.
extern CCharacter* CurrentCharacter;

// The 14 this_* built-ins in their order: this_x, this_y, this_z, this_c_name, this_get_attribute,
// this_set_attribute, this_control_jump, this_control_push, this_control_pop, this_override_color,
// this_item_make, this_sees_char, this_damage, this_kill.
const CJasSharedTable& CurrentCharacterBuiltinTable();

// The copies of one item that one built-in call hands out: up to `count` to each character it is given.
// The item's file is read once for the call, when the first character needs it: a copy that does not load
// would not load for the next copy or character either, and its reader says why once. One call hands a
// character at most kMostItemCopies copies, and a character holds at most as many items in all, so a script
// asking for a billion, or for ten thousand in every operation, neither hangs the game nor takes its memory;
// a call that finds the inventory full says so once.
inline constexpr std::int32_t kMostItemCopies = 10000;
class CItemCopies {
 public:
  CItemCopies(const char* builtin, std::string itemName, std::int32_t count)
      : builtin_(builtin), name_(std::move(itemName)), count_(count) {}
  // Adds the copies to the character's inventory; how many it added.
  std::int32_t AddTo(CCharacter& character);

 private:
  const char* builtin_;
  std::string name_;
  std::int32_t count_;
  enum class Read { kNotYet, kLoaded, kFailed } read_ = Read::kNotYet;
  CItemDesc item_;
};

// The distance from the character's eye to the nearest character of that name that lies within the
// bearing window (degrees, either order, each brought into [-180, 180)) and in clear sight in the
// character's scene; -1 when there is none or the character is in no scene. What this_sees_char answers.
float SeenCharacterDistance(CCharacter& viewer, const std::string& name, float low, float high);
