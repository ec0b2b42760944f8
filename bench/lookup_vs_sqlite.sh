#!/usr/bin/env bash
# 100,000 FT lookups over a 1,000-row two-key table by a formula of the
# archive's user, against SQLite's in-memory database running the same
# select unindexed and prepared each time, in the same run: prints both
# rates and their ratio (target: Tavolen >= 0.25 x SQLite).
#   bench/lookup_vs_sqlite.sh [build-dir [lookups [seed]]]   (default: build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
driver=$build/bench_lookup_vs_sqlite
[[ -x $driver ]] || { echo "no $driver (build target bench_lookup_vs_sqlite; needs libsqlite3-dev)" >&2; exit 1; }
exec "$driver" "${2:-100000}" "${3:-1}"
