#pragma once
// The two screens that lead from the main menu into a game. The new-game screen asks for the player's
// name and starts a new game saved under it; the game selection lists the saved games (the folders under
// path_save that hold one) and loads the chosen one. Both push the start-level mode and go back with "Back".
#include <string>

#include "frontend/file_list_panel.h"
#include "frontend/menu_buttons.h"
#include "gui/game_mode.h"
#include "gui/text_edit.h"
#include "gui/text_label.h"

// Whether a typed name may name a new game's save folder. A new game empties its folder, so the name must
// be one plain folder name: what the file layer accepts as a typed name with no dots and no separators,
// whose folder under path_save passes the confinement rule, and not "Level Editor" in any letter case
// (the editor's test play keeps its own game there).
bool IsPlayableSaveName(const std::string& name);

class CPlayButton : public CMenuButton {
 public:
  CPlayButton(CGameModeManager* manager, std::string* name, CTextField* field = nullptr)
      : CMenuButton(manager), name_(name), field_(field) {}
  // Starts a new game under the typed name and takes the focus from the name field, so that the name
  // stays as sent; a name that may not name a save does nothing. Characters typed that the field left
  // out (that it cannot hold, or past its length) are named in a box first, and no game starts: the name
  // is not the one typed.
  void OnClick() override;

 private:
  std::string* name_;
  CTextField* field_;
};

class CNewGameMode : public CMenuScreenMode {
 public:
  static constexpr int kNameLength = 20;
  static constexpr const char* kOfferedName = "Tobble";

  explicit CNewGameMode(CGameModeManager* manager);
  ~CNewGameMode() override;

  bool Begin() override;
  bool End() override;
  bool Update(float dt) override;

  // The typed name: the text up to the buffer's first NUL.
  std::string TypedName() const { return name.c_str(); }

  CTextLabel nameLabel;
  CTextField nameField;
  // 20 characters and the terminator; the field writes into it.
  std::string name;
  CPlayButton playButton;
  CBackButton backButton;
};

class CLoadSaveButton : public CMenuButton {
 public:
  CLoadSaveButton(CGameModeManager* manager, CFileListPanel* list) : CMenuButton(manager), list_(list) {}
  // Loads the game of the selected row; nothing without a selection.
  void OnClick() override;

 private:
  CFileListPanel* list_;
};

class CSelectGameMode : public CMenuScreenMode {
 public:
  static constexpr const char* kTitle = "Select A Game";

  explicit CSelectGameMode(CGameModeManager* manager);
  ~CSelectGameMode() override;

  // Lists the save folders that hold a saved game as they are now; a game saved later is listed when the
  // screen opens again.
  bool Begin() override;
  bool End() override;

  CFileListPanel fileList;
  CLoadSaveButton loadButton;
  CBackButton backButton;
};
