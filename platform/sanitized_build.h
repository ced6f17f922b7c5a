#pragma once
// Whether this build runs under AddressSanitizer (clang's or gcc's): such a build brings its own allocator,
// draws many times slower and ends with a leak check that takes seconds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MORVANE_SANITIZED_BUILD)
#define MORVANE_SANITIZED_BUILD 1
#endif

#ifdef MORVANE_SANITIZED_BUILD
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
