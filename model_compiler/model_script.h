#pragma once
// What a model script says about its model, gathered by the script's three built-ins while it runs:
//
//   add_anim( name, frame, duration [, frame, duration ...] )   an animation of key frames and durations
//   normal_type( "default" | "flat shade" | "auto smooth" | "super smooth" )   how normals are made
//   cast_shadow( [number] )                                      whether the model casts shadows
//
// A built-in called wrongly prints its message and changes nothing, and the script goes on (a failing
// add_anim keeps the frame names it had already taken).
#include <string>
#include <vector>

#include "model_compiler/model_desc.h"

class CJasFramework;

enum ModelNormalType { kNormalsDefault = 1, kNormalsFlatShade = 2, kNormalsAutoSmooth = 3, kNormalsSuperSmooth = 4 };

struct CModelScriptState {
  std::vector<std::string> frameNames;  // a frame's number in the model is its place here
  std::vector<CModelAnimation> animations;
  int normalType = kNormalsSuperSmooth;
  bool castShadow = true;
};

// The state the built-ins write: program-wide, as only one script runs at a time.
CModelScriptState& ModelScriptState();
// Back to the state every compile starts from.
void ResetModelScriptState();

// Adds add_anim, normal_type and cast_shadow to the framework.
void AddModelScriptBuiltins(CJasFramework& framework);
