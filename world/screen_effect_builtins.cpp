// screenFX_fade, screenFX_move, screenFX_make and screenFX_kill: the scripts' hold on the current world's
// screen effects. Each answers the Number 1 when its list operation succeeded and 0 when it found nothing.
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "runtime/screen_effects/screen_effect_list.h"
#include "world/action_world.h"
#include "world/current_world.h"

namespace {

// The current world's list after the argument check, or null after the report that fails the call.
CScreenEffectList* CheckedList(const CJasCall& call, const char* name, int minArgs, int maxArgs,
                               const std::int32_t* masks) {
  if (CheckJasArgs(call, name, minArgs, maxArgs, masks) != 1) return nullptr;
  CScreenEffectList* list = CurrentWorldParts().screenEffects;
  if (list == nullptr) ReportJasError(std::string("JAS ") + name + ": No Action World Specified.");
  return list;
}

int Answer(CJasCall& call, bool done) {
  call.result.SetNumber(done ? 1 : 0);
  return 1;
}

float Float(const CJasValue& value) { return static_cast<float>(value.GetNumber()); }

int ScreenFxFade(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber};
  CScreenEffectList* list = CheckedList(call, "screenFX_fade", 3, 3, masks);
  if (list == nullptr) return -1;
  return Answer(call, list->Fade(call.args[0].GetString(), Float(call.args[1]), Float(call.args[2])));
}

int ScreenFxMove(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber};
  CScreenEffectList* list = CheckedList(call, "screenFX_move", 2, 2, masks);
  if (list == nullptr) return -1;
  return Answer(call, list->Move(call.args[0].GetString(), call.args[1].GetNumber() != 0));
}

int ScreenFxMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasString, kJasString};
  CScreenEffectList* list = CheckedList(call, "screenFX_make", 2, 3, masks);
  if (list == nullptr) return -1;
  // A make under a name in use replaces its effect: only a new name adds one.
  CActionWorld* world = CActionWorld::Current;
  if (world != nullptr && list->Find(call.args[0].GetString()) == nullptr &&
      !WorldRoomForMake(*world, EWorldMade::kScreenEffect, "screenFX_make"))
    return -1;
  const std::string parameters = call.args.size() > 2 ? call.args[2].GetString() : std::string();
  return Answer(call, list->Make(call.args[0].GetString(), call.args[1].GetString(), parameters));
}

int ScreenFxKill(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber};
  CScreenEffectList* list = CheckedList(call, "screenFX_kill", 2, 2, masks);
  if (list == nullptr) return -1;
  return Answer(call, list->Kill(call.args[0].GetString(), Float(call.args[1])));
}

// ORDER SCREENFX BUILTINS
const CActionBuiltInRegistrar registrar{{ScreenFxFade, "screenFX_fade"},
                                        {ScreenFxMove, "screenFX_move"},
                                        {ScreenFxMake, "screenFX_make"},
                                        {ScreenFxKill, "screenFX_kill"}};

}  // namespace
