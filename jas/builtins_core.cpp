/*
 * Script values pass through the built-ins here as a CJasCall: a handler checks the count and
 * types of call.args, does its work, and returns 1, or -1 when it refuses the call. Refusals come
 * before any change, so a refused call leaves its target and call.result as they were. Two
 * functions offer the same four handlers, one by adding them to a framework, the other as a table
 * shared between runs.
 */
#include "jas/builtins_core.h"

#include "jas/errors.h"
#include "jas/numeric.h"
#include "platform/message_box.h"

int JasNop(CJasCall& call) {
  call.result.SetNumber(0);
  return 1;
}

int JasPushBack(CJasCall& call) {
  if (call.args.size() != 2) {
    ReportJasError("JAS push_back: Incorrect Number Of Args.");
    return -1;
  }
  if (call.args[0].GetType() != kJasPointer) {
    ReportJasError("JAS push_back: Arg 1 Not A Valid Pointer.");
    return -1;
  }
  // A Pointer to nothing (or to a value that is gone) points at no Vector either.
  CJasValue* target = call.args[0].GetPointerTarget();
  JasValueVector* elements = target ? target->GetVectorElements() : nullptr;
  if (elements == nullptr) {
    ReportJasError("JAS push_back: Arg 1 Not A Valid Vector Pointer.");
    return -1;
  }
  elements->push_back(call.args[1]);
  return 1;
}

int JasCopyFramework(CJasCall& call) {
  // Unlike the other handlers, this one refuses without a report, so only the -1 tells the caller.
  if (call.args.size() != 2) return -1;
  const CJasValue* destination = call.args[0].GetPointerTarget();
  if (destination == nullptr || destination->GetContainerMap() == nullptr) return -1;
  const CJasValue* source = call.args[1].GetPointerTarget();
  if (source == nullptr || source->GetContainerMap() == nullptr) return -1;
  // Scripts give the destination first, but CopyNames takes the source first, hence the swapped
  // order.
  CJasFramework::CopyNames(*source->GetContainerMap(), *destination->GetContainerMap());
  return 1;
}

int JasMessageBox(CJasCall& call) {
  if (call.args.size() != 1) {
    ReportJasError("JAS message_box: Incorrect Number Of Args.");
    return -1;
  }
  const CJasValue& arg = call.args[0];
  std::string text;
  if (arg.GetType() == kJasString) {
    text = arg.GetString();
  } else if (arg.GetType() == kJasNumber) {
    text = JasFormatNumber(arg.GetNumber());
  } else {
    ReportJasError("JAS message_box: Arg 1 Must Be A String Or A Number.");
    return -1;
  }
  ShowMessageBox("JAS", text, MsgButtons::Ok, MsgIcon::None);
  call.result.SetNumber(0);
  return 1;
}

#if MORVANE_JAS_GAME_EXTRAS
int JasColorRGB(CJasCall& call) {
  if (call.args.size() != 3) {
    ReportJasError("JAS colorRGB: Incorrect Number Of Args.");
    return -1;
  }
  for (const CJasValue& arg : call.args) {
    if (arg.GetType() != kJasNumber) {
      ReportJasError("JAS colorRGB: Incorrect Arg Type.");
      return -1;
    }
  }
  // The first argument lands in the lowest byte. For (1, 0.5, 0) the bytes are 255, 127 (127.5
  // truncated) and 0, so the sum is 255 + 127 * 256 = 32767.
  double sum = 0;
  double scale = 1;
  for (const CJasValue& arg : call.args) {
    float c = static_cast<float>(arg.GetNumber());
    if (c < 0) c = 0;
    if (!(c <= 1)) c = 1;  // NaN too
    sum += static_cast<int>(c * 255.0f) * scale;
    scale *= 256;
  }
  call.result.SetNumber(sum);
  return 1;
}
#endif

void AddJasCoreBuiltins(CJasFramework& framework) {
  framework.AddFunction(JasNop, "nop");
  framework.AddFunction(JasPushBack, "push_back");
  framework.AddFunction(JasCopyFramework, "copy_framework");
  framework.AddFunction(JasMessageBox, "message_box");
}

// The table is built on the first call and lives until the program ends, so the reference can be
// kept. A handler added to AddJasCoreBuiltins must be added here too.
const CJasSharedTable& JasCoreBuiltinTable() {
  static const CJasSharedTable table{
      {JasNop, "nop"}, {JasPushBack, "push_back"}, {JasCopyFramework, "copy_framework"}, {JasMessageBox, "message_box"}};
  return table;
}
