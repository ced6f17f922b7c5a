// The editor's request handlers. Each runs once a frame while its bit of the request word is set: it makes
// its dialog in the middle of the screen, waits for the answer, carries it out and deletes the dialog. The
// property dialogs are made by the obstacle and light modes, which put them into their slots first.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/level_editor.h"
#include "editor/light_properties_dialog.h"
#include "editor/obstacle_properties_dialog.h"
#include "jas/globals.h"
#include "objects/region.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/sys/events.h"
#include "platform/texture.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// Takes the dialog out of the editor, deletes it and empties its slot.
template <class Dialog>
void CloseDialog(CGuiContainer& editor, Dialog*& slot) {
  if (slot == nullptr) return;
  editor.RemoveChild(slot);
  delete slot;
  slot = nullptr;
}

// The slot's dialog made anew for the object, in the middle of the screen and added to the editor.
template <class Dialog, class Object>
void ReopenDialog(CGuiContainer& editor, Dialog*& slot, Object* object) {
  CloseDialog(editor, slot);
  slot = new Dialog(object);
  CentreOnScreen(*slot);
  editor.AddChild(slot);
}

// Makes the slot's dialog in the middle of the screen and adds it to the editor; true when it was made
// now (the caller fills it).
template <class Dialog>
bool OpenDialog(CGuiContainer& editor, Dialog*& slot) {
  if (slot != nullptr) return false;
  slot = new Dialog();
  CentreOnScreen(*slot);
  editor.AddChild(slot);
  return true;
}

// Whether a level of that name lies in path_level already.
bool LevelFileExists(const std::string& name) {
  const std::string* folder = JasGlobalStore.GetString("path_level");
  std::error_code ignored;
  return folder != nullptr && std::filesystem::is_regular_file(ResolvePath(*folder + name + ".lvl"), ignored);
}

// Keys that typed nothing into a name (characters it cannot hold, or typed past its length): the name
// would be taken as what was left, without a word. Says in a box which were left out, if any; true when
// it did, and the dialog then stays with the name as it is, to be mended or taken by a second answer.
bool ToldWhatWasLeftOut(CTextField& field, const std::string& what) {
  const std::string report = field.LeftOutReport(what);
  if (report.empty()) return false;
  field.ForgetLeftOut();
  ShowMessageBox("Input Error", report, MsgButtons::Ok, MsgIcon::Error);
  return true;
}

}  // namespace

void CLevelEditor::ClearObstacleSelection() { obstacleMode.selection.Clear(); }

void CLevelEditor::CancelActiveMode() {
  if (selectedMode != nullptr) selectedMode->Cancel();
  if (enteredMode != nullptr && enteredMode != selectedMode) enteredMode->Cancel();
}

void CLevelEditor::ClosePropertyDialogs() {
  CloseDialog(*this, obstacleDialog);
  CloseDialog(*this, lightDialog);
  requests &= ~(kRequestObstacleProperties | kRequestLightProperties);
}

void CLevelEditor::OpenPropertyDialog(CObstacle* obstacle) {
  requests = kRequestObstacleProperties;
  ReopenDialog(*this, obstacleDialog, obstacle);
}

void CLevelEditor::OpenPropertyDialog(CLightObject* light) {
  requests = kRequestLightProperties;
  ReopenDialog(*this, lightDialog, light);
}

void CLevelEditor::DeleteDialogs() {
  CloseDialog(*this, savePrompt);
  CloseDialog(*this, newLevelDialog);
  CloseDialog(*this, openPanel);
  CloseDialog(*this, levelInfoDialog);
  CloseDialog(*this, obstacleDialog);
  CloseDialog(*this, ambientDialog);
  CloseDialog(*this, lightDialog);
}

void CLevelEditor::HandleSavePrompt(float) {
  if (OpenDialog(*this, savePrompt)) return;
  const int answer = savePrompt->result;
  if (answer == 0) return;
  // A save that fails (its box says why) must not be followed by what would replace or leave the level:
  // the edits stay, unsaved, as after Cancel, and the designer can make room and save again.
  if ((answer & kDialogYes) ? !Save() : (answer & kDialogCancel) != 0) {
    // Every request goes, the quit too.
    requests = 0;
    quitRequested = false;
  }
  CloseDialog(*this, savePrompt);
  requests &= ~kRequestSavePrompt;
}

void CLevelEditor::HandleNewLevel(float) {
  if (OpenDialog(*this, newLevelDialog)) return;
  CNewLevelDialog& dialog = *newLevelDialog;
  const int answer = dialog.result;
  if (answer == 0) return;
  if (answer & kDialogOk) {
    dialog.CommitFields();
    const std::string name = dialog.levelName;
    if (ToldWhatWasLeftOut(dialog.nameField, "A level name")) return;
    if (!CFileHandler::IsValidFileName(name, false, false)) {
      ShowMessageBox("Input Error", "Invalid Name", MsgButtons::Ok, MsgIcon::Error);
      return;
    }
    // A new level is saved at once: a level file of that name would be lost without a word.
    if (LevelFileExists(name)) {
      MsgBoxRequest question;
      question.caption = "New Level";
      question.text = "A level named " + name + " exists already.\nReplace it with the new level?";
      question.buttons = MsgButtons::YesNo;
      question.icon = MsgIcon::Question;
      question.defaultAnswer = MsgAnswer::No;
      if (ShowMessageBox(question) != MsgAnswer::Yes) return;
    }
    // The modes kept the mouse while the dialog was open.
    CancelActiveMode();
    GetWorld().NewLevel(name, dialog.levelWidth, dialog.levelHeight);
    ClearHistory();
    ClearObstacleSelection();
    Save();
  }
  CloseDialog(*this, newLevelDialog);
  requests &= ~kRequestNewLevel;
}

void CLevelEditor::HandleOpen(float) {
  if (OpenDialog(*this, openPanel)) return;
  CLevelOpenPanel& panel = *openPanel;
  if (panel.openButton.clicked) {
    const std::string name = panel.GetSelectedName();
    if (name.empty()) {
      panel.openButton.clicked = panel.cancelButton.clicked = false;
      return;
    }
    // A file put into the folder by hand may bear a name no level can have (a backslash, a control
    // character): no level is read by it, and the list stays for another choice.
    if (!IsBareFileName(name)) {
      panel.openButton.clicked = panel.cancelButton.clicked = false;
      ShowMessageBox("LevelIO Error",
                     "The level " + ReadableText(name) +
                         " cannot be opened: its file's name holds a character no level name may hold.",
                     MsgButtons::Ok, MsgIcon::Warning);
      return;
    }
    CActionWorld& world = GetWorld();
    const std::size_t boxesBefore = msgbox::Recorded().size();
    // The modes kept the mouse while the panel was open.
    CancelActiveMode();
    // The level being edited, kept whole to come back if the chosen one cannot be read.
    const std::string keptName = world.levelName;
    std::ostringstream keptFile;
    const bool kept = world.IsLevelWhole() && world.WriteLevelFile(keptFile);
    if (world.LoadLevel(name, "")) {
      ClearHistory();
      // A region needs three points to be an area; the editor drops those that have fewer.
      if (CClassObjectList* regions = world.GetClassObjectList(kRegionClassGuid)) {
        std::vector<CLevelObject*> doomed;
        for (int i = 0; i < regions->GetObjectCount(); ++i)
          if (auto* region = dynamic_cast<CRegion*>(regions->GetObjectAt(i)); region && region->vertices.size() < 3)
            doomed.push_back(region);
        for (CLevelObject* region : doomed) world.DeleteLevelObject(region);
      }
      saved = true;
    } else {
      // A read given up for the game's quit is no error to show.
      if (msgbox::Recorded().size() == boxesBefore && !QuitAsked())
        ShowMessageBox("LevelIO Error", "The level " + ReadableText(name) + " could not be read.",
                       MsgButtons::Ok, MsgIcon::Warning);
      // A level read in part must never be saved over its file: the level being edited comes back as it
      // was, with its history and its unsaved edits, or, should it not, the editor starts afresh.
      std::istringstream in(std::move(keptFile).str());
      std::string stop;
      if (!kept || !world.ReadLevel(in, keptName, "", stop)) {
        StartDefaultLevel();
        ClearHistory();
        saved = true;
      }
    }
    world.SetCharactersActive(false);
    ClearObstacleSelection();
  } else if (!panel.cancelButton.clicked) {
    return;
  }
  CloseDialog(*this, openPanel);
  requests &= ~kRequestOpen;
}

void CLevelEditor::HandleLevelInfo(float) {
  CActionWorld& world = GetWorld();
  CTerrainMaps& terrain = world.GetTerrain();
  if (OpenDialog(*this, levelInfoDialog)) {
    levelInfoDialog->SetPlayers(world.minPlayers, world.maxPlayers);
    levelInfoDialog->SetScriptName(world.levelScriptName);
    levelInfoDialog->SetWaterTextureName(TerrainTextureName(terrain.GetWaterRippleTexture()));
    return;
  }
  CLevelInfoDialog& dialog = *levelInfoDialog;
  const int answer = dialog.result;
  if (answer == 0) return;
  if (answer & kDialogOk) {
    Snapshot();
    dialog.CommitFields();
    world.maxPlayers = dialog.maxPlayers;
    world.minPlayers = dialog.minPlayers < dialog.maxPlayers ? dialog.minPlayers : dialog.maxPlayers;
    world.levelScriptName = dialog.scriptName;
    // A texture that cannot be loaded (its box says so) leaves the water as it was: a level without its
    // water texture could not be saved.
    if (CTexture* water = TerrainTexture(dialog.waterTextureName)) terrain.SetWaterRippleTexture(water);
  }
  CloseDialog(*this, levelInfoDialog);
  requests &= ~kRequestLevelInfo;
}

void CLevelEditor::HandleObstacleProperties(float) {
  if (obstacleDialog == nullptr) return;
  const int answer = obstacleDialog->result;
  if (answer == 0) return;
  // Cancel keeps the name typed as OK does: either says first what was left out of it.
  if (ToldWhatWasLeftOut(obstacleDialog->nameField, "An obstacle name")) {
    obstacleDialog->result = 0;
    return;
  }
  if (answer & kDialogOk) obstacleDialog->Apply();
  CloseDialog(*this, obstacleDialog);
  requests &= ~kRequestObstacleProperties;
}

void CLevelEditor::HandleAmbientLight(float) {
  CActionWorld& world = GetWorld();
  CLightManager& lights = world.GetScene().GetLightManager();
  if (OpenDialog(*this, ambientDialog)) {
    ambientDialog->ambientEnabled = lights.IsAmbientEnabled();
    ambientDialog->SetColour(world.ambientColour);
    ambientDialog->sunInfluence = world.sunWeight;
    return;
  }
  CAmbientLightDialog& dialog = *ambientDialog;
  const int answer = dialog.result;
  if (answer == 0) return;
  if (answer & kDialogOk) {
    dialog.ClearResult();
    Snapshot();
    lights.SetAmbientEnabled(dialog.ambientEnabled);
    CColorRGBA colour;
    colour.FromHSL(dialog.ambientColor);
    colour.a = static_cast<float>(dialog.sunInfluence);
    lights.SetAmbient(colour, 0.5f);
    world.ambientColour = colour;
    world.sunWeight = static_cast<float>(dialog.sunInfluence);
  }
  CloseDialog(*this, ambientDialog);
  requests &= ~kRequestAmbientLight;
}

void CLevelEditor::HandleLightProperties(float) {
  if (lightDialog == nullptr) return;
  const int answer = lightDialog->result;
  if (answer == 0) return;
  if (answer & kDialogOk) {
    if (ToldWhatWasLeftOut(lightDialog->nameField, "A light name")) {
      lightDialog->result = 0;
      return;
    }
    lightDialog->Apply();
    CloseDialog(*this, lightDialog);
    requests &= ~kRequestLightProperties;
  } else {
    // A grab begun while the dialog was open would outlive the light the undo replaces.
    CancelActiveMode();
    // Undo puts the level back as it was when the dialog opened and closes the dialog; with nothing to
    // undo the dialog is closed here.
    Undo();
    ClosePropertyDialogs();
  }
}
