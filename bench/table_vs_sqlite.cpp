// Table speed against SQLite: the same 100,000 seeded rows (an
// auto-numbered integer, a name, a score and a count) are inserted, then
// ordered by name without regard to case and by count, reading every row's
// name each time — by Tavolen's rowsets (a view sorted by its keys, the
// name read by column name) and by SQLite's in-memory database (one
// prepared insert in one transaction, ORDER BY ... stepping every row), in
// the same run. Prints both times and the speed ratio.
//   bench_table_vs_sqlite [rows [seed]]   (default: 100000 rows, seed 1)
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/clock.h"
#include "bench/benchsupport.h"

#include <sqlite3.h>

namespace {

struct Record {
  std::string name;
  double score;
  int count;
};

std::vector<Record> MakeRecords(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Record> records(static_cast<size_t>(n));
  for (Record& r : records) {
    const int length = 4 + static_cast<int>(rng() % 9);
    for (int i = 0; i < length; ++i) {
      const char base = rng() % 2 ? 'a' : 'A';
      r.name += static_cast<char>(base + rng() % 26);
    }
    r.score = static_cast<double>(rng() % 1000000) / 100.0;
    r.count = static_cast<int>(rng() % 100000);
  }
  return records;
}

// Reads every row's name by column name; the summed lengths.
size_t ReadNames(kelvora::clsRowSet& view) {
  size_t total = 0;
  for (view.MoveFirst(); !view.IsEof(); view.MoveNext()) {
    total += static_cast<size_t>(view.GetTextByName("Name").GetLength());
  }
  return total;
}

// Milliseconds of each phase: fill, order by name, order by count.
struct Phases {
  int64_t ms[3] = {0, 0, 0};
  int64_t mark = zorbbase::NowMs();
  void Lap(int phase) {
    const int64_t now = zorbbase::NowMs();
    ms[phase] = now - mark;
    mark = now;
  }
};

size_t RunTavolen(const std::vector<Record>& records, Phases& phases) {
  kelvora::clsArchivio archive;
  auto* table = new kelvora::clsRowSet(&archive);
  archive.rowsets.Push(table);
  table->definition.Define("T", "Id(+),Name(T),Score(F),Count(L)", "", "", "",
                           zorbbase::clsString(), 0, -1, 0, zorbbase::clsString(), "");
  // The row count is known up front, as it is to a loader: room for every
  // row's slot at once.
  table->rows.SetCapacity(static_cast<int32_t>(records.size()));
  for (const Record& r : records) {
    const int at = table->NewRow();
    if (at < 0) return 0;
    kelvora::clsRow* row = table->rows.items[at];
    row->SetString(1, zorbbase::clsString(r.name.data(), static_cast<int>(r.name.size())), 0);
    row->SetDouble(2, r.score, 0);
    row->SetInt(3, r.count, 0);
  }
  auto* view = new kelvora::clsRowSet(&archive);
  archive.rowsets.Push(view);
  view->source = table;
  view->definition.Assign(table->definition);
  view->definition.owner = view;
  view->rows.SetCapacity(table->rows.count);
  for (int i = 0; i < table->rows.count; ++i) {
    view->AddReference(static_cast<kelvora::clsRowData*>(table->rows.items[i]));
  }
  phases.Lap(0);
  size_t total = 0;
  for (int key : {2, 4}) {
    view->sortKeys.DeleteAll();
    view->sortKeys.Push(new int(key));
    view->SortRows();
    total += ReadNames(*view);
    phases.Lap(key / 2);
  }
  return total;
}

size_t StepNames(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  size_t total = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    sqlite3_column_text(stmt, 0);
    total += static_cast<size_t>(sqlite3_column_bytes(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return total;
}

size_t RunSqlite(const std::vector<Record>& records, Phases& phases) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "create table T(Id integer primary key autoincrement, Name text, Score real, "
               "Count integer)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into T(Name, Score, Count) values (?, ?, ?)", -1, &insert,
                     nullptr);
  for (const Record& r : records) {
    sqlite3_bind_text(insert, 1, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
    sqlite3_bind_double(insert, 2, r.score);
    sqlite3_bind_int(insert, 3, r.count);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  phases.Lap(0);
  size_t total = StepNames(db, "select Name from T order by Name collate nocase");
  phases.Lap(1);
  total += StepNames(db, "select Name from T order by Count");
  phases.Lap(2);
  sqlite3_close(db);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = benchsupport::IntArgument(argc, argv, 1, 100000);
  const uint64_t seed = benchsupport::SeedArgument(argc, argv, 2);
  const std::vector<Record> records = MakeRecords(rows < 1 ? 1 : rows, seed);
  int64_t start = zorbbase::NowMs();
  Phases ourPhases;
  const size_t ours = RunTavolen(records, ourPhases);
  const int64_t ourMs = zorbbase::NowMs() - start;
  start = zorbbase::NowMs();
  Phases theirPhases;
  const size_t theirs = RunSqlite(records, theirPhases);
  const int64_t theirMs = zorbbase::NowMs() - start;
  std::printf("rows %d seed %llu\n", rows, static_cast<unsigned long long>(seed));
  const Phases* phases[] = {&ourPhases, &theirPhases};
  const char* names[] = {"tavolen", "sqlite "};
  const int64_t totals[] = {ourMs, theirMs};
  for (int i = 0; i < 2; ++i) {
    std::printf("%s %lld ms (fill %lld, by name %lld, by count %lld)\n", names[i],
                static_cast<long long>(totals[i]), static_cast<long long>(phases[i]->ms[0]),
                static_cast<long long>(phases[i]->ms[1]), static_cast<long long>(phases[i]->ms[2]));
  }
  const double ratio = ourMs > 0 ? static_cast<double>(theirMs) / static_cast<double>(ourMs) : 0;
  std::printf("speed ratio tavolen/sqlite: %.2f (target >= 0.5)\n", ratio);
  std::printf("names read %zu / %zu\n", ours, theirs);
  return ours == theirs ? 0 : 1;
}
