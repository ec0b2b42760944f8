#!/usr/bin/env bash
# 100,000 distinct seeded formulas, each parsed and evaluated once by
# Tavolen's formula evaluator and by Debian's muParser in the same run:
# prints both rates and their ratio (target: Tavolen >= 1.0 x muParser).
#   bench/expr_vs_muparser.sh [build-dir [count [seed]]]   (default: build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
run_driver expr_vs_muparser libmuparser-dev "100000 1" "$@"
