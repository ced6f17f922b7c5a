#pragma once
// Script numbers to integers of a fixed width: NaN gives 0, a value beyond the target's range its
// nearest end, anything else truncates toward zero.
#include <cmath>
#include <limits>
#include <type_traits>

template <class T>
T SaturateToInt(double x) {
  static_assert(std::is_integral_v<T>, "integer targets only");
  if (std::isnan(x)) return 0;
  if (x <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (x >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(x);
}
