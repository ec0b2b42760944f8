#!/usr/bin/env bash
# Configures and builds one preset (default: "default") as the test and fuzz
# commands build it, so that a preset built here ahead of its run is found
# up to date there. The tests are built in every preset but "fuzz", whose
# build holds the fuzz targets alone. With TAVOLEN_WARNINGS_AS_ERRORS=ON a
# compiler warning fails the build; TAVOLEN_E2E=OFF leaves the end-to-end
# test programs out and TAVOLEN_BENCHMARKS=OFF the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
settings=(-DCMAKE_COMPILE_WARNING_AS_ERROR="${TAVOLEN_WARNINGS_AS_ERRORS:-OFF}")
if [ "$preset" != fuzz ]; then
  settings+=(-DTAVOLEN_TESTS=ON -DTAVOLEN_E2E="${TAVOLEN_E2E:-ON}"
             -DTAVOLEN_BENCHMARKS="${TAVOLEN_BENCHMARKS:-ON}")
fi
cmake --preset "$preset" "${settings[@]}" >/dev/null
cmake --build --preset "$preset"
