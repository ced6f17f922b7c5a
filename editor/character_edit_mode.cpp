#include "editor/character_edit_mode.h"

#include <string>
#include <vector>

#include "characters/character.h"
#include "editor/level_editor.h"
#include "editor/pointer_pick.h"
#include "jas/globals.h"
#include "platform/file_handler.h"
#include "platform/mouse.h"
#include "world/action_world.h"

namespace {

std::string CharacterFolder() {
  const std::string* folder = JasGlobalStore.GetString("path_character");
  return folder != nullptr ? *folder : std::string();
}

}  // namespace

void CCharacterEditMode::Enter() {
  if (!built) {
    PlacePanelButton(characterButton, "modecharacter.tga", 340);
    PlacePanelButton(spawnButton, "characterspawn.tga", 380);
    built = 1;
  }
  AttachPanel({&characterButton, &spawnButton});
}

void CCharacterEditMode::Leave() { DetachPanel({&characterButton, &spawnButton}); }

std::string CCharacterEditMode::CharacterName(const std::string& chosenPath) {
  return CFileHandler::NameInFolder(chosenPath, CharacterFolder());
}

void CCharacterEditMode::MouseInput(const CMouse& mouse, float, float) {
  const float x = MouseGroundX(), y = MouseGroundY();
  CActionWorld& world = editor->GetWorld();
  if (tool == kCharacters) {
    if (mouse.IsReleased(CMouse::kLeft))
      PlaceCharacter(x, y);
    else if (mouse.IsReleased(CMouse::kRight))
      DeleteCharacter(mouse, x, y);
    return;
  }
  if (mouse.IsReleased(CMouse::kLeft)) {
    // A spawn point stands only where the player entering there stands with the ground whole under its
    // body: not over the level's last cells, where the ground falls away, nor beyond its edges.
    if (!world.IsSpawnPlace(x, y, CCharacter::NpcBodyRadius("player"))) return;
    // IsNearSpawn widens the reach by 1: no spawn point nearer than 2.
    if (world.IsNearSpawn(x, y, 1.0f)) return;
    editor->Snapshot();
    world.AddSpawn(x, y);
  } else if (mouse.IsReleased(CMouse::kRight)) {
    if (!world.IsNearSpawn(x, y, 0.0f)) return;
    editor->Snapshot();
    world.RemoveSpawn(x, y);
  }
}

void CCharacterEditMode::PlaceCharacter(float x, float y) {
  const std::string chosen =
      CFileHandler::OpenFileDialog("npc", "NPC Files (*.npc)\0*.npc\0", CharacterFolder(), "Choose A Source File");
  if (chosen.empty()) return;
  const std::string name = CharacterName(chosen);
  if (name.empty()) return;
  editor->Snapshot();
  CCharacter* character = editor->GetWorld().MakeCharacter(0);
  character->SetPosition(x, y);
  character->SetBaseHeight(0);
  // A file that does not read (its reader says why) leaves the character with its defaults in the level,
  // where the designer sees it and can delete it.
  character->LoadNpc(name);
  // It stands still while the level is edited; test play and the saved level switch all characters on.
  character->controlsActive = 0;
  // The controls its definition asks for are made now, not at an update the edited level never runs: the
  // level, its undo steps and its test play keep the character as it acts.
  character->DrainControlRequests();
}

void CCharacterEditMode::DeleteCharacter(const CMouse& mouse, float x, float y) {
  CActionWorld& world = editor->GetWorld();
  CCharacter* picked = DrawnCharacterAt(*editor, mouse.x, mouse.y);
  if (picked == nullptr) {
    std::vector<CCharacter*> found;
    world.FindCharactersInRect(found, x - 0.01f, y - 0.01f, x, y);
    if (found.empty()) return;
    picked = found.front();
  }
  editor->Snapshot();
  world.DeleteObject(picked);
}
