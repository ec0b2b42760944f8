// Keyed lookups against SQLite: 100,000 FT lookups over a 1,000-row table
// with two integer keys X and Y and a text value, by a formula of
// Tavolen's archive user (the select built, parsed and run each time) and
// by SQLite's in-memory database running the equivalent select, unindexed
// and prepared anew for every lookup (the first row stepped, as FT reads
// it), in the same run. Prints both rates in lookups per second and their
// ratio.
//   bench_lookup_vs_sqlite [lookups [seed]]   (default: 100000 lookups, seed 1)
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/clock.h"
#include "bench/benchsupport.h"

#include <sqlite3.h>

namespace {

constexpr int kRows = 1000;
constexpr int kYs = 10;  // X = row / 10, Y = row % 10: every pair once

std::string ValueOf(int row) { return "value-" + std::to_string(row); }

struct Key {
  int x;
  int y;
};

std::vector<Key> MakeKeys(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Key> keys(static_cast<size_t>(n));
  for (Key& k : keys) {
    const int row = static_cast<int>(rng() % kRows);
    k = {row / kYs, row % kYs};
  }
  return keys;
}

// Lookups per second over elapsed milliseconds.
double Rate(size_t lookups, int64_t ms) {
  return static_cast<double>(lookups) * 1000.0 / static_cast<double>(ms < 1 ? 1 : ms);
}

// The summed lengths of the values found; -1 when a lookup failed.
int64_t RunTavolen(const std::vector<Key>& keys, int64_t& ms) {
  kelvora::clsArchivio archive;
  kelvora::clsTableDef definition;
  definition.Define("T", "X,Y,Valore", "LLT", "", "", zorbbase::clsString(), 0, -1, 0, zorbbase::clsString(), "");
  if (!archive.CreateTable(definition)) return -1;
  kelvora::clsRowSet* table = archive.FindTable("T");
  for (int i = 0; i < kRows; ++i) {
    const int at = table->NewRow();
    if (at < 0) return -1;
    kelvora::clsRow* row = table->rows.items[at];
    row->SetInt(0, i / kYs, 0);
    row->SetInt(1, i % kYs, 0);
    row->SetString(2, ValueOf(i).c_str(), 0);
  }
  kelvora::clsUser& user = *archive.currentUser;
  // The value column by its own name, as the select below names it.
  user.SetConstant("FT_FIELD", "Valore");
  const int64_t start = zorbbase::NowMs();
  int64_t total = 0;
  char formula[64];
  zorbbase::clsString result;
  for (const Key& k : keys) {
    std::snprintf(formula, sizeof formula, "FT('T',%d,%d)", k.x, k.y);
    if (user.Compute(formula, result, false) != 0) return -1;
    total += result.GetLength();
  }
  ms = zorbbase::NowMs() - start;
  return total;
}

int64_t RunSqlite(const std::vector<Key>& keys, int64_t& ms) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return -1;
  sqlite3_exec(db, "create table T(X integer, Y integer, Valore text)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into T values (?, ?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string value = ValueOf(i);
    sqlite3_bind_int(insert, 1, i / kYs);
    sqlite3_bind_int(insert, 2, i % kYs);
    sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  const int64_t start = zorbbase::NowMs();
  int64_t total = 0;
  char sql[96];
  for (const Key& k : keys) {
    std::snprintf(sql, sizeof sql, "select Valore,X,Y from T where X='%d' and Y='%d'", k.x, k.y);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return -1;
    if (sqlite3_step(stmt) != SQLITE_ROW) total = -1;
    sqlite3_column_text(stmt, 0);
    if (total >= 0) total += sqlite3_column_bytes(stmt, 0);
    sqlite3_finalize(stmt);
    if (total < 0) break;
  }
  ms = zorbbase::NowMs() - start;
  sqlite3_close(db);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int lookups = benchsupport::IntArgument(argc, argv, 1, 100000);
  const uint64_t seed = benchsupport::SeedArgument(argc, argv, 2);
  const std::vector<Key> keys = MakeKeys(lookups < 1 ? 1 : lookups, seed);
  int64_t ourMs = 0;
  int64_t theirMs = 0;
  const int64_t ours = RunTavolen(keys, ourMs);
  const int64_t theirs = RunSqlite(keys, theirMs);
  const double ourRate = Rate(keys.size(), ourMs);
  const double theirRate = Rate(keys.size(), theirMs);
  std::printf("lookups %zu over %d rows, seed %llu\n", keys.size(), kRows,
              static_cast<unsigned long long>(seed));
  std::printf("tavolen FT      %lld ms, %.0f lookups/s\n", static_cast<long long>(ourMs), ourRate);
  std::printf("sqlite  select  %lld ms, %.0f lookups/s\n", static_cast<long long>(theirMs), theirRate);
  std::printf("speed ratio tavolen/sqlite: %.2f (target >= 0.25)\n", ourRate / theirRate);
  std::printf("value bytes read %lld / %lld\n", static_cast<long long>(ours), static_cast<long long>(theirs));
  return ours >= 0 && ours == theirs ? 0 : 1;
}
