/*
 * Edits an obstacle's name through a text field bound to a character buffer, which is written back
 * to the obstacle at updates.
 */
#include "editor/obstacle_properties_dialog.h"

#include "objects/obstacle.h"

CObstaclePropertiesDialog::CObstaclePropertiesDialog(CObstacle* edited)
    : CEditorDialog("Obstacle Properties", 260, 90, kDialogOk | kDialogCancel), obstacle(edited) {
  PlaceLabel(nameLabel, "Name", 10, 10);
  PlaceField(nameField, kNameChars, 65, 10);
  nameField.boundBuffer = nameBuffer;
  const std::string name = edited != nullptr ? edited->name : std::string();
  if (name.size() > static_cast<std::size_t>(kNameChars)) wholeName = name;
  nameField.SetText(name.c_str());
  // Apply reads nameBuffer, so it must already hold the name before the first update.
  nameField.CopyOut();
}

CObstaclePropertiesDialog::~CObstaclePropertiesDialog() {
  RemoveChild(&nameLabel);
  RemoveChild(&nameField);
}

void CObstaclePropertiesDialog::Update(float dt) {
  KeepKeyedAnswer([&] { CEditorDialog::Update(dt); }, [&] { Apply(); });
}

void CObstaclePropertiesDialog::Apply() {
  const std::string typed(nameBuffer);
  // A 25-character name matches while the buffer still equals its first 18 characters, and all 25
  // are then written back.
  const bool unchanged = !wholeName.empty() && typed == wholeName.substr(0, kNameChars);
  if (CObstacle* renamed = obstacle) renamed->SetName(unchanged ? wholeName : typed);
  result = 0;
}
