#pragma once
// The inventory screen: the shown character's item panel, its skills window at (420, 270) and a help box
// that both fill. Nothing in play opens it yet; what its panels do beyond that comes with the items.
#include <memory>

#include "characters/skill_window.h"
#include "gui/game_mode.h"
#include "gui/rich_text.h"
#include "objects/inventory_item_panel.h"

class CCharacter;

class CInventoryMode : public CGameMode {
 public:
  // Builds the skills window on the character's stats and the help box, and lists its inventory.
  explicit CInventoryMode(CCharacter& character);
  ~CInventoryMode() override;

  // Places the panels and adds them to the screen.
  bool Begin() override;
  // Takes them off the screen again.
  bool End() override;
  // Escape leaves the screen.
  bool Update(float dt) override;

  CRichText& HelpBox() { return help_; }
  CSkillWindow& SkillWindow() { return skills_; }
  CInventoryItemPanel& ItemPanel() { return items_; }

 private:
  CCharacter* character_;
  CRichText help_;
  CSkillWindow skills_;
  CInventoryItemPanel items_;
};
