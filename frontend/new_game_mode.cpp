#include "frontend/new_game_mode.h"

#include <algorithm>

#include "frontend/game_mode_manager.h"
#include "frontend/start_level_mode.h"
#include "jas/globals.h"
#include "platform/ascii.h"
#include "platform/camera.h"
#include "platform/confinement.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "world/save_folder.h"

namespace {

std::string StringGlobal(const char* name) {
  const std::string* value = JasGlobalStore.GetString(name);
  return value != nullptr ? *value : std::string();
}

}  // namespace

bool IsPlayableSaveName(const std::string& name) {
  if (!CFileHandler::IsValidFileName(name, false, false)) return false;
  if (AsciiLower(name) == "level editor") return false;
  return IsConfinedPath(StringGlobal("curr_directory") + StringGlobal("path_save") + name + "/");
}

void CPlayButton::OnClick() {
  if (field_ != nullptr) {
    if (const std::string report = field_->LeftOutReport("A player name"); !report.empty()) {
      field_->ForgetLeftOut();
      ShowMessageBox("Input Error", report, MsgButtons::Ok, MsgIcon::Error);
      return;
    }
  }
  const std::string saveName = name_ != nullptr ? std::string(name_->c_str()) : std::string();
  if (!IsPlayableSaveName(saveName)) return;
  Push(new CStartLevelMode(manager_, saveName, true));
  // The click comes before the field's update in the frame: a letter or BackSpace of the same frame would
  // go into the field after the name was taken, and the screen would show a name the game is not saved
  // under. The field gives up its focus, so the name stays as sent.
  if (CGuiContainer* screen = GetContainer()) screen->SetFocus(nullptr);
}

CNewGameMode::CNewGameMode(CGameModeManager* manager)
    : CMenuScreenMode(manager), playButton(manager, &name, &nameField), backButton(manager) {}

CNewGameMode::~CNewGameMode() = default;

bool CNewGameMode::Begin() {
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  nameLabel.color = CColorRGBA{1, 1, 1, 1};
  nameLabel.SetText("Name:");
  nameLabel.SetPosition(20, h - 250);
  name = kOfferedName;
  name.resize(kNameLength, '\0');
  name.reserve(kNameLength + 1);
  nameField.boundBuffer = name.data();
  nameField.SetWidthInChars(kNameLength);
  nameField.SetText(kOfferedName);
  nameField.ForgetLeftOut();
  // What is typed at once follows the offered name, as BackSpace takes it away from its end.
  nameField.SetCursor(nameField.GetLength());
  nameField.SetPosition(120, h - 250);
  playButton.SetPosition(20, h - 200);
  backButton.SetPosition(20, h - 150);
  playButton.SetCaption("Play");
  backButton.SetCaption("Back");
  for (CGuiElement* element : {static_cast<CGuiElement*>(&nameLabel), static_cast<CGuiElement*>(&nameField),
                               static_cast<CGuiElement*>(&playButton), static_cast<CGuiElement*>(&backButton)})
    if (!screen_.Contains(element)) screen_.AddChild(element);
  screen_.SetFocus(&nameField);
  return true;
}

bool CNewGameMode::Update(float dt) {
  // Typed letters always go into the name, also when the screen is back after a game.
  if (screen_.GetFocused() == nullptr) screen_.SetFocus(&nameField);
  return CMenuScreenMode::Update(dt);
}

bool CNewGameMode::End() {
  for (CGuiElement* element : {static_cast<CGuiElement*>(&backButton), static_cast<CGuiElement*>(&playButton),
                               static_cast<CGuiElement*>(&nameField), static_cast<CGuiElement*>(&nameLabel)})
    if (screen_.Contains(element)) screen_.RemoveChild(element);
  return true;
}

void CLoadSaveButton::OnClick() {
  const std::string saveName = list_ != nullptr ? list_->GetSelectedName() : std::string();
  if (saveName.empty()) return;
  Push(new CStartLevelMode(manager_, saveName, false));
}

CSelectGameMode::CSelectGameMode(CGameModeManager* manager)
    : CMenuScreenMode(manager), loadButton(manager, &fileList), backButton(manager) {}

CSelectGameMode::~CSelectGameMode() = default;

bool CSelectGameMode::Begin() {
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  fileList.SetTitle(kTitle);
  fileList.ShowButtons(false);
  fileList.showExtensions = false;
  fileList.foldersOnly = true;
  fileList.SetFindFlags(3);
  // A folder without a saved game in it (a new game's whose player fell before it first saved) is no game
  // to load: offered, it would end the program with the failed load's box.
  fileList.offers = HoldsSavedGame;
  // A save that a death cut between its two renames is finished before the games are listed.
  CFileHandler::FinishFolderSwitches(StringGlobal("path_save"));
  fileList.SetFolder(StringGlobal("path_save"));
  fileList.SetSize(fileList.width, 250);
  // The list keeps its margins in the shorter window.
  fileList.list.height = std::max(0.0f, fileList.GetClientHeight() - fileList.GetHeaderHeight() - 16);
  fileList.SetPosition(20, h - 205 - 250);
  loadButton.SetPosition(20, h - 200);
  backButton.SetPosition(20, h - 150);
  loadButton.SetCaption("Load");
  backButton.SetCaption("Back");
  for (CGuiElement* element : {static_cast<CGuiElement*>(&fileList), static_cast<CGuiElement*>(&loadButton),
                               static_cast<CGuiElement*>(&backButton)})
    if (!screen_.Contains(element)) screen_.AddChild(element);
  return true;
}

bool CSelectGameMode::End() {
  for (CGuiElement* element : {static_cast<CGuiElement*>(&backButton), static_cast<CGuiElement*>(&loadButton),
                               static_cast<CGuiElement*>(&fileList)})
    if (screen_.Contains(element)) screen_.RemoveChild(element);
  return true;
}

