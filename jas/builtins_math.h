#pragma once
// Arithmetic, comparison, logic and choice built-ins: JAS has no operators, so add(a, b), less(x, 10)
// and if(c, a, b) are calls. Registered by CJasFramework::AddMathFunctions and AddLogicFunctions.
#include "jas/framework.h"

#if MORVANE_JAS_GAME_EXTRAS
// The workers behind the handlers; messages name the operator character or tag, not the function.
int JasArithmetic(char op, CJasCall& call);
int JasCompare(const char* tag, CJasCall& call);

int JasSqrt(CJasCall& call);
int JasIf(CJasCall& call);
#endif
