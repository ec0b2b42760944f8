#!/usr/bin/env bash
# 100,000 seeded rows inserted, ordered by name (case-insensitive) and by an
# integer column and read back, by Tavolen's rowsets and by SQLite's
# in-memory database in the same run: prints both times and the speed ratio
# (target: Tavolen >= 0.5 x SQLite).
#   bench/table_vs_sqlite.sh [build-dir [rows [seed]]]   (default: build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
run_driver table_vs_sqlite libsqlite3-dev "100000 1" "$@"
