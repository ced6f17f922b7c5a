#include "editor/level_editor.h"

#include "frontend/game_mode_manager.h"
#include "frontend/playing_game_mode.h"

CLevelEditorMode::CLevelEditorMode(CGameModeManager& manager) : universe(&manager.Audio()), editor(&universe) {}

bool CLevelEditorMode::Begin() {
  editor.Begin();
  Screen().AddChild(&editor);
  return true;
}

bool CLevelEditorMode::End() {
  Screen().RemoveChild(&editor);
  editor.End();
  return true;
}

bool CLevelEditorMode::Update(float) {
  CGameModeManager* manager = Manager();
  if (manager == nullptr) return true;
  if (editor.requests == 0 && editor.quitRequested && !manager->Empty()) manager->RequestPop();
  if (editor.testPlayState > 1) {
    --editor.testPlayState;
    // The test plays the edited world in place, as a new game kept in its own save folder.
    manager->RequestPush(new CPlayingGameMode(&universe, "Level Editor", true));
  }
  return true;
}
