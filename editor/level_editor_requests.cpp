// The editor's request handlers. Until their dialogs are built, a handler whose dialog the editor would
// make itself finishes its request at once; those of the property dialogs wait for the dialog that the
// obstacle and light modes put into their slots.
#include "editor/level_editor.h"

void CLevelEditor::HandleSavePrompt(float) { requests &= ~kRequestSavePrompt; }
void CLevelEditor::HandleNewLevel(float) { requests &= ~kRequestNewLevel; }
void CLevelEditor::HandleOpen(float) { requests &= ~kRequestOpen; }
void CLevelEditor::HandleLevelInfo(float) { requests &= ~kRequestLevelInfo; }
void CLevelEditor::HandleObstacleProperties(float) {}
void CLevelEditor::HandleAmbientLight(float) { requests &= ~kRequestAmbientLight; }
void CLevelEditor::HandleLightProperties(float) {}

void CLevelEditor::DeleteDialogs() {}

void CLevelEditor::ClearObstacleSelection() {}
