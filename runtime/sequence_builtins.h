#pragma once
// The built-ins through which an operation steers its own sequence script (wait, seq_jump, seq_push,
// seq_pop, lvar). They act on the current sequence script, which RegisterBuiltins sets right before
// each operation runs.
#include "jas/framework.h"

class CSequenceScript;

void SetCurrentSequenceScript(CSequenceScript* script);

// wait, seq_jump, seq_push, seq_pop and lvar, shared by the contexts of every operation.
const CJasSharedTable& SequenceBuiltinTable();

int SequenceWait(CJasCall& call);
int SequenceJump(CJasCall& call);
int SequencePush(CJasCall& call);
int SequencePop(CJasCall& call);
int SequenceLocalVariable(CJasCall& call);
