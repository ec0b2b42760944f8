// The size a scale test runs at. A test whose point is size (gigabytes of
// PGN, a million script jumps or macro calls, million-row tables, hours of
// formulas) runs at full size in the optimised build. The sanitizer runs set
// TAVOLEN_TEST_SCALE=small (the asan and tsan test presets do): there such a
// test takes a size that goes through the same code in seconds, since an
// instrumented build is many times slower and its point there is every
// path, not the size.
#pragma once

namespace testsupport {

// True when TAVOLEN_TEST_SCALE is "small".
bool SmallScale();

// full in a full-size run, small in a small one.
template <class T>
T Scaled(T full, T small) {
  return SmallScale() ? small : full;
}

}  // namespace testsupport
