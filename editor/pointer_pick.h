#pragma once
// What a press of the editor picks when it picks one object: the one whose model, as the editor last drew
// it, the pointer's view ray meets nearest the eye. The ray meets a model where it crosses one of the
// model's triangles, not where it crosses the ground under it, so a press on the top of a crate or on a
// boar's back picks it wherever on the screen it stands. While the ground is drawn, a model it hides from
// the eye is not met there.
class CCharacter;
class CLevelEditor;
class CObstacle;

// The obstacle drawn under the screen point, or null: none is met there, or the obstacles are not drawn.
CObstacle* DrawnObstacleAt(const CLevelEditor& editor, int screenX, int screenY);
// The character drawn under the screen point, or null.
CCharacter* DrawnCharacterAt(const CLevelEditor& editor, int screenX, int screenY);
