#pragma once
// Test helpers: owned script values made in one expression.
#include <string>

#include "jas/value.h"

inline CJasValue N(double x) {
  CJasValue v;
  v.SetNumber(x);
  return v;
}

inline CJasValue S(const std::string& s) {
  CJasValue v;
  v.SetString(s);
  return v;
}

inline CJasValue P(CJasValue* target) {
  CJasValue v;
  v.SetPointer(target);
  return v;
}
