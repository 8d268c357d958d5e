// A fuzz target's check of a property: a broken one is said and aborts, so
// that libFuzzer keeps the input.
#pragma once
#include <cstdio>
#include <cstdlib>

namespace tw::fuzz {

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace tw::fuzz
