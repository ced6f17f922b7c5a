#pragma once
// The six edit modes of the level editor. Until their tools are built each one only shows the usual
// cursor column at the mouse point.
#include "editor/character_edit_mode.h"
#include "editor/edit_mode.h"
#include "editor/light_edit_mode.h"
#include "editor/obstacle_edit_mode.h"
#include "editor/region_edit_mode.h"
#include "editor/water_edit_mode.h"

class CPlaceholderEditMode : public CEditMode {
 public:
  using CEditMode::CEditMode;
  void Draw() override { DrawMouseCursor(); }
};

class CLandEditMode : public CPlaceholderEditMode {
 public:
  using CPlaceholderEditMode::CPlaceholderEditMode;
};
