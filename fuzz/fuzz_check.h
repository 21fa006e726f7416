#pragma once
// A failed property check in a fuzz target: said on standard error, which
// survives the abort, then an abort that libFuzzer reports with the input.
#include <cstdio>
#include <cstdlib>

namespace quillbay::fuzz {

inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace quillbay::fuzz
