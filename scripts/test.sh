#!/usr/bin/env bash
# Installs what is missing, builds Tavolen with the given preset (default:
# "default") and runs every test, the end-to-end ones included.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/install-deps.sh test
cmake --preset "$preset" -DTAVOLEN_TESTS=ON >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
