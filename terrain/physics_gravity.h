#pragma once
// The gravity that objects feel on the terrain; the main update copies env_gravity into it every frame.
extern float PhysicsGravity;
