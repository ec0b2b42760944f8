#!/usr/bin/env bash
# 100,000 distinct seeded formulas, each parsed and evaluated once by
# Tavolen's formula evaluator and by Debian's muParser in the same run:
# prints both rates and their ratio (target: Tavolen >= 1.0 x muParser).
#   bench/expr_vs_muparser.sh [build-dir [count [seed]]]   (default: build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
driver=$build/bench_expr_vs_muparser
[[ -x $driver ]] || { echo "no $driver (build target bench_expr_vs_muparser; needs libmuparser-dev)" >&2; exit 1; }
exec "$driver" "${2:-100000}" "${3:-1}"
