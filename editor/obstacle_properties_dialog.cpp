#include "editor/obstacle_properties_dialog.h"

#include "objects/obstacle.h"

CObstaclePropertiesDialog::CObstaclePropertiesDialog(CObstacle* edited)
    : CEditorDialog("Obstacle Properties", 260, 90, kDialogOk | kDialogCancel), obstacle(edited) {
  PlaceLabel(nameLabel, "Name", 10, 10);
  PlaceField(nameField, kNameChars, 65, 10);
  nameField.boundBuffer = nameBuffer;
  nameField.SetText(edited != nullptr ? edited->name.c_str() : "");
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
  if (CObstacle* renamed = obstacle) renamed->SetName(std::string(nameBuffer));
  result = 0;
}
