/*
 * Provides the functions a model script calls and the single state they fill. Each function checks
 * its arguments and either reports a JAS error and returns -1, or records the setting and returns
 * 1. Frame names are collected in order of first use, and animations refer to them by index. The
 * state has to be reset before a script runs and read before the next reset.
 */
#include "model_compiler/model_script.h"

#include <algorithm>

#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/ascii.h"

namespace {

int AddAnim(CJasCall& call) {
  const std::vector<CJasValue>& args = call.args;
  // A name plus whole pairs makes an odd count: 3 arguments hold one pair, 5 hold two, and 4 are
  // refused.
  if (args.size() < 3 || args.size() % 2 == 0) {
    ReportJasError("JAS add_anim: Incorrect Number Of Frame/Time Pairs.");
    return -1;
  }
  if (args[0].GetType() != kJasString) {
    ReportJasError("JAS add_anim: Arg 1 Not A Valid Animation Name.");
    return -1;
  }
  CModelScriptState& state = ModelScriptState();
  CModelAnimation animation;
  animation.name = args[0].GetString();
  for (const CModelAnimation& a : state.animations)
    if (a.name == animation.name) {
      ReportJasError("JAS add_anim: Animation Called " + animation.name + " Already Specified.");
      return -1;
    }
  // i counts pairs from 1, while messages count arguments from 1: pair 2 is args[3] and args[4],
  // reported as Arg 4 and Arg 5.
  for (std::size_t i = 1; 2 * i < args.size(); ++i) {
    const CJasValue& frame = args[2 * i - 1];
    const CJasValue& duration = args[2 * i];
    if (frame.GetType() != kJasString) {
      ReportJasError("JAS add_anim: Arg " + std::to_string(2 * i) + " Not A Valid Frame Name.");
      return -1;
    }
    std::vector<std::string>& names = state.frameNames;
    auto found = std::find(names.begin(), names.end(), frame.GetString());
    // A name already used, even by another animation, keeps its index, so its frame is loaded only
    // once.
    if (found == names.end()) found = names.insert(names.end(), frame.GetString());
    if (duration.GetType() != kJasNumber) {
      ReportJasError("JAS add_anim: Arg " + std::to_string(2 * i + 1) + " Not A Valid Frame Duration.");
      return -1;
    }
    const auto seconds = static_cast<float>(duration.GetNumber());
    animation.frameIndices.push_back(static_cast<std::uint32_t>(found - names.begin()));
    animation.frameDurations.push_back(seconds);
    animation.totalDuration += seconds;
  }
  // Added only after every pair has passed, so a refused call leaves no partial animation.
  state.animations.push_back(std::move(animation));
  return 1;
}

int NormalType(CJasCall& call) {
  if (call.args.size() != 1) {
    ReportJasError("JAS normal_type: Incorrect Number Of Args. normal_type Requires Exactly One Argument.");
    return -1;
  }
  static const char* const kNames[] = {"default", "flat shade", "auto smooth", "super smooth"};
  if (call.args[0].GetType() == kJasString) {
    const std::string name = AsciiLower(call.args[0].GetString());
    for (int i = 0; i < 4; ++i)
      if (name == kNames[i]) {
        // The order of kNames must follow the kNormals constants, because the index is added to
        // the first: "flat shade" at index 1 has to give kNormalsFlatShade.
        ModelScriptState().normalType = kNormalsDefault + i;
        return 1;
      }
  }
  ReportJasError(
      "JAS normal_type: Arg 1 Must Be \"default\", \"flat shade\", \"auto smooth\", or \"super smooth\".");
  return -1;
}

int CastShadow(CJasCall& call) {
  if (call.args.size() > 1) {
    ReportJasError("JAS cast_shadow: Too Many Arguments.");
    return -1;
  }
  if (call.args.size() == 1 && call.args[0].GetType() != kJasNumber) {
    ReportJasError("JAS cast_shadow: Arg 1 Must Be A Number.");
    return -1;
  }
  // A call without arguments turns shadows on, and a single 0 turns them off. The empty test comes
  // first so that args[0] is not read when there is none.
  ModelScriptState().castShadow = call.args.empty() || call.args[0].GetNumber() != 0;
  return 1;
}

}  // namespace

CModelScriptState& ModelScriptState() {
  static CModelScriptState state;
  return state;
}

// Assigns into the existing object, so references obtained earlier stay valid and see the
// defaults.
void ResetModelScriptState() { ModelScriptState() = CModelScriptState(); }

void AddModelScriptBuiltins(CJasFramework& framework) {
  framework.AddFunction(AddAnim, "add_anim");
  framework.AddFunction(NormalType, "normal_type");
  framework.AddFunction(CastShadow, "cast_shadow");
}
