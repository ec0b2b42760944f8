// Shared by the benchmark drivers that compare against a peer library:
// how they read their command-line numbers.
// Header only: every bench/*.cpp is built as a program of its own.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/string.h"

namespace benchsupport {

// The whole number at argv[index], or fallback when it was not given.
inline int IntArgument(int argc, char** argv, int index, int fallback) {
  return argc > index ? zorbbase::TextToInt(argv[index]) : fallback;
}

// The random seed at argv[index]; 1 when it was not given.
inline uint64_t SeedArgument(int argc, char** argv, int index) {
  return argc > index ? std::strtoull(argv[index], nullptr, 10) : 1;
}

}  // namespace benchsupport
