#pragma once
// The obstacle mode's properties dialog: it renames one obstacle, the name by which scripts find it. The
// name typed is written into the obstacle every frame while the dialog is open, so OK keeps it and Cancel
// (which only closes the dialog) leaves it too.
#include <string>

#include "editor/editor_dialogs.h"
#include "platform/object_handle.h"

class CObstacle;

class CObstaclePropertiesDialog : public CEditorDialog {
 public:
  static constexpr int kNameChars = 18;

  // "Obstacle Properties", 260 x 90, OK and Cancel; the field shows the obstacle's name.
  explicit CObstaclePropertiesDialog(CObstacle* edited);
  ~CObstaclePropertiesDialog() override;

  // The children's update, then Apply.
  void Update(float dt) override;
  // The obstacle's name = the text typed; the result goes back to 0.
  void Apply();

  // Null once the obstacle is gone: the dialog then writes nowhere.
  TObjectRef<CObstacle> obstacle;
  // Room for 20 characters, although the field takes 18.
  char nameBuffer[21] = {};
  // The obstacle's name when the field cannot hold it whole (a name given by a script or another tool):
  // the field shows its start, and the obstacle keeps it whole until the name in the field is changed.
  std::string wholeName;
  CTextLabel nameLabel;
  CTextField nameField;
};
