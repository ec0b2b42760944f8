#!/usr/bin/env bash
# The same SQL statement texts run by Tavolen's archive and by SQLite's
# in-memory database in the same run: 100,000 inserts, a select on a
# non-key column (10 % of the rows, every value read), an update and a
# delete of 10 %, and an inner join of 10,000 x 10,000 rows on a key.
# Prints both times per phase and each speed ratio (target: Tavolen >= 0.5 x
# SQLite on each; for the repeated phases also the fastest single run of
# each side), then how Tavolen's time grows with an or-chain of 2,500,
# 5,000 and 10,000 terms.
#   bench/sql_vs_sqlite.sh [build-dir [rows [repeats [seed]]]]   (default: build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
run_driver sql_vs_sqlite libsqlite3-dev "100000 20 1" "$@"
