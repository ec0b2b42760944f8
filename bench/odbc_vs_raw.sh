#!/usr/bin/env bash
# Rows per second reading 100,000 rows as text through clsOdbcSql and through
# a raw ODBC loop on the same SQLite ODBC connection, and their ratio
# (target: at least 0.5).
set -euo pipefail
build="${1:-build/default}"
"$build/bench_odbc" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
rates = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rates[b["run_name"]] = b["items_per_second"]
wrapper = rates["BM_OdbcSqlRowsAsText"]
raw = rates["BM_RawOdbcRowsAsText"]
print(f"clsOdbcSql: {wrapper:,.0f} rows/s")
print(f"raw ODBC:   {raw:,.0f} rows/s")
print(f"ratio:      {wrapper / raw:.2f} (target >= 0.50)")
'
