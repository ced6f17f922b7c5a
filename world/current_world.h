#pragma once
// The parts of the current world that script built-ins outside the world reach (the screen effects and
// the camera). The world fills this when it becomes the current world and empties it when it stops being
// one; while a part is null, the built-ins that need it report that no world is current.
class CCameraController;
class CScreenEffectList;

struct CCurrentWorldParts {
  CScreenEffectList* screenEffects = nullptr;
  CCameraController* camera = nullptr;
};

// The one record of the program.
CCurrentWorldParts& CurrentWorldParts();
