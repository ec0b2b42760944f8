#!/usr/bin/env bash
# Installs what is missing, builds Tavolen with the given preset (default:
# "default") and runs every test, the end-to-end ones included. Further
# arguments go to ctest, e.g. "-LE e2e" to leave the end-to-end tests out.
# With TAVOLEN_WARNINGS_AS_ERRORS=ON a compiler warning fails the build;
# TAVOLEN_E2E=OFF leaves the end-to-end test programs out of the build and
# TAVOLEN_BENCHMARKS=OFF the benchmarks, for a run that does not use them.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
./scripts/install-deps.sh test
./scripts/build.sh "$preset"
# Two job slots a core: a test takes two, one whose test file mostly waits
# takes one, and one whose engines think in several games at once one more
# for each game beyond the first (see tav_waiting_tests and
# tav_test_slots in CMakeLists.txt).
ctest --preset "$preset" -j "$((2 * $(nproc)))" "$@"
