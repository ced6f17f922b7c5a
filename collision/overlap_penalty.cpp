/*
 * Gives both tuning globals constant initial values, so they are set before any code runs.
 */
#include "collision/overlap_penalty.h"

float OverlapPenalty = 1.0f;
float MaxOverlapPenalty = 800.0f;
