#!/usr/bin/env bash
# Installs what is missing, builds Tavolen and starts the engine on standard
# input and output; arguments are passed on to the engine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run >&2
cmake --preset default -DTAVOLEN_TESTS=OFF >/dev/null
cmake --build --preset default --target tavolen >&2
exec ./build/default/tavolen "$@"
