/*
 * Shows a character's skills beside a help box and leaves at Escape; the constructor fills the
 * panels and Begin places them.
 */
#include "frontend/inventory_mode.h"

#include "characters/character.h"
#include "frontend/game_mode_manager.h"
#include "platform/keyboard.h"

CInventoryMode::CInventoryMode(CCharacter& character) : character_(&character), skills_(character.stats, &help_) {
  // Light text on the screen's dark ground, in a bordered box.
  help_.SetSize(380, 200);
  help_.bordered = true;
  help_.defaultColour = CColorRGBA{1.0f, 1.0f, 0.85f, 1.0f};
  skills_.SetTitle("Skills");
  character.ListInventory(items_);
}

// Runs End itself, as the panels are members and must be off the screen before they are destroyed;
// the Contains tests let it follow an earlier End.
CInventoryMode::~CInventoryMode() { End(); }

bool CInventoryMode::Begin() {
  help_.SetPosition(420, 50);
  help_.Layout();
  skills_.SetPosition(420, 270);
  if (!screen_.Contains(&help_)) screen_.AddChild(&help_);
  if (!screen_.Contains(&skills_)) screen_.AddChild(&skills_);
  return true;
}

bool CInventoryMode::End() {
  if (screen_.Contains(&skills_)) screen_.RemoveChild(&skills_);
  if (screen_.Contains(&help_)) screen_.RemoveChild(&help_);
  return true;
}

bool CInventoryMode::Update(float) {
  if (Keyboard().IsPressed(KEY_ESCAPE) && Manager() != nullptr) Manager()->RequestPop();
  return true;
}
