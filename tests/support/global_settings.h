#pragma once
// Test helper: settings (folders, names, figures) of the program-wide global store.
#include <string>

#include "jas/globals.h"

// Declares (or replaces) a string global of the program-wide store.
inline void SetGlobalString(const std::string& name, const std::string& value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareString(name, 0);
  *JasGlobalStore.GetString(name) = value;
}

// Declares (or replaces) a float global of the program-wide store.
inline void SetGlobalFloat(const std::string& name, float value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareFloat(name, 0);
  *JasGlobalStore.Get<float>(name, kJasGlobalFloat) = value;
}
