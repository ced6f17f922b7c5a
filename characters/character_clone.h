#pragma once
// Copying one character's state into another while a game runs, without its definition file: body,
// physics, damage state, scripts, inventory, stats, looks and behaviour controls. Skills, the grasper,
// the light spirits, links, the network player and the motion of the moment stay the copy's own.
class CCharacter;

// The copy is normally a character the world has just made; its own controls and requests are dropped.
void CloneCharacter(CCharacter* source, CCharacter* copy);
