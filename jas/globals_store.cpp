/*
 * Defines the shared global table and the staging state for script loads.
 */
#include "jas/globals.h"

CJasGlobals JasGlobalStore;

std::vector<CJasGlobalVar> PendingGlobalVars;
std::recursive_mutex PendingGlobalVarsLock;
std::atomic<bool> PendingGlobalVarsReady{false};
