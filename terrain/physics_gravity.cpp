/*
 * Defines the shared gravity, 9.81 until other code assigns it.
 */
#include "terrain/physics_gravity.h"

float PhysicsGravity = 9.81f;
