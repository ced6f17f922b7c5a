#pragma once
// The built-ins that belong to the language itself. Every run registers nop, push_back, copy_framework
// and message_box; colorRGB is registered by the loaders whose scripts write colours.
#include "jas/framework.h"

int JasNop(CJasCall& call);
int JasPushBack(CJasCall& call);
int JasCopyFramework(CJasCall& call);
int JasMessageBox(CJasCall& call);
#if MORVANE_JAS_GAME_EXTRAS
int JasColorRGB(CJasCall& call);
#endif

// Registers nop, push_back, copy_framework and message_box, in that order.
void AddJasCoreBuiltins(CJasFramework& framework);
// The same four as a shared table, which every run shares on top of its other variables.
const CJasSharedTable& JasCoreBuiltinTable();
