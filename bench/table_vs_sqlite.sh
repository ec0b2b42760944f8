#!/usr/bin/env bash
# 100,000 seeded rows inserted, ordered by name (case-insensitive) and by an
# integer column and read back, by Tavolen's rowsets and by SQLite's
# in-memory database in the same run: prints both times and the speed ratio
# (target: Tavolen >= 0.5 x SQLite).
#   bench/table_vs_sqlite.sh [build-dir [rows [seed]]]   (default: build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
driver=$build/bench_table_vs_sqlite
[[ -x $driver ]] || { echo "no $driver (build target bench_table_vs_sqlite; needs libsqlite3-dev)" >&2; exit 1; }
exec "$driver" "${2:-100000}" "${3:-1}"
