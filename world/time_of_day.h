#pragma once
// The colour of daylight by the time of day, which the world blends with the level's own ambient colour
// while a game is played, so a level darkens towards night and warms towards evening.
#include "gui/color.h"

// The day colour at a time of day in minutes since midnight (any number of days before or after): the
// colours of the hours 0, 9, 12, 18, 19, 21 and 24 blended in straight lines between them; alpha 1.
CColorRGBA DayColour(float minutes);

// ambient x (1 - sun weight) + day x sun weight, all four components.
CColorRGBA BlendWithDay(const CColorRGBA& ambient, float sunWeight, const CColorRGBA& day);
