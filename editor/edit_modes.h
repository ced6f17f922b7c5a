#pragma once
// The six edit modes of the level editor.
#include "editor/character_edit_mode.h"
#include "editor/edit_mode.h"
#include "editor/land_edit_mode.h"
#include "editor/light_edit_mode.h"
#include "editor/obstacle_edit_mode.h"
#include "editor/region_edit_mode.h"
#include "editor/water_edit_mode.h"
