#pragma once
// The character mode (F4): non-player characters put into the level from their .npc files, characters
// deleted, and the level's spawn points, where test play and the game put the player, placed and removed.
#include <cstdint>
#include <string>

#include "editor/edit_mode.h"

class CCharacterEditMode : public CEditMode {
 public:
  enum Tool : int { kCharacters = 0, kSpawns = 1 };

  using CEditMode::CEditMode;

  void Enter() override;
  void Leave() override;
  // Characters: a left click asks for an .npc file and stands its character, still, at the point; a right
  // click deletes a character there. Spawn points: a left click adds one where the player's body (as its
  // .npc file makes it) stands whole on the ground, unless another lies nearer than 2; a right click
  // removes one nearer than 1.
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  void Draw() override { DrawMouseCursor(); }

  // The character name that a file chosen in the dialog stands for (relative to path_character, without
  // extension; the whole path when it lies elsewhere).
  static std::string CharacterName(const std::string& chosenPath);

  int tool = kCharacters;
  TRadioToolButton<int> characterButton{&tool, kCharacters, '1'};
  TRadioToolButton<int> spawnButton{&tool, kSpawns, '2'};
  std::uint8_t built = 0;

 private:
  void PlaceCharacter(float x, float y);
  // Deletes the character drawn under the pointer (nearest the eye), or, with none drawn there, the first
  // standing at the ground point.
  void DeleteCharacter(const CMouse& mouse, float x, float y);
};
