#!/usr/bin/env bash
# 100,000 FT lookups over a 1,000-row two-key table by a formula of the
# archive's user, against SQLite's in-memory database running the same
# select unindexed and prepared each time, in the same run: prints both
# rates and their ratio (target: Tavolen >= 0.25 x SQLite).
#   bench/lookup_vs_sqlite.sh [build-dir [lookups [seed]]]   (default: build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
run_driver lookup_vs_sqlite libsqlite3-dev "100000 1" "$@"
