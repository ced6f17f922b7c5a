#pragma once
// Number conversions shared by the built-ins, the interpreter, the bindings and the global store.
// Scripts truncate a double toward zero to a 64-bit integer and then keep the low bits of the narrower
// target type, so "char" 300 is 44 and -1 as an unsigned 32-bit integer is 4294967295. The first step
// is defined for every double here: NaN gives 0 and values beyond the 64-bit range give its nearest end.
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

// Truncates toward zero to a 64-bit integer; NaN gives 0, out-of-range values saturate.
inline std::int64_t JasTruncToInt64(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; every double below it and at or above -2^63 converts safely.
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// Truncates to 64 bits as above, then keeps the low bits of the integer type T (two's complement wrap).
template <class T>
inline T JasWrapToInt(double x) {
  static_assert(std::is_integral_v<T>, "integer target types only");
  return static_cast<T>(static_cast<std::uint64_t>(JasTruncToInt64(x)));
}

// The default text form of a double on a stream (general format, six significant digits: 0.5, 100,
// 1.23457e+06), always in the C locale.
inline std::string JasFormatNumber(double x) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << x;
  return out.str();
}
