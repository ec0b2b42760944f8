// SQL statement speed against SQLite: the same statement texts run by
// Tavolen's archive (clsArchivio::Execute / Query, reading a result through
// the query handle) and by SQLite's in-memory database (sqlite3_exec per
// text, its callback reading every value), in the same run, on the same
// seeded data:
//   insert  100,000 single-row inserts (SQLite: in one transaction);
//   select  a where on a non-key column matching 10 % of the rows, every
//           value of the result read (repeated, see below);
//   update  10 % of the rows (repeated);
//   delete  10 % of the rows;
//   join    an inner join of two 10,000-row tables on their key, every
//           value of the result read (repeated);
//   long    long statements on a table of 100 rows: a select whose where
//           is a 900-term or-chain (SQLite refuses expressions deeper than
//           1,000), and an insert of a 100 KB literal found again by an
//           equality where.
// Prints both times per phase and each speed ratio (SQLite's time over
// Tavolen's: 1.0 is as fast, the target is at least 0.5); for the repeated
// phases also the fastest single run of each side and their ratio, which a
// busy machine disturbs less.
//   bench_sql_vs_sqlite [rows [repeats [seed]]]   (default: 100000 rows, 20 repeats, seed 1)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/clock.h"
#include "bench/benchsupport.h"

#include <sqlite3.h>

namespace {

using zorbbase::clsString;

struct Workload {
  std::vector<std::string> inserts;      // into T
  std::vector<std::string> joinInserts;  // into L and R
  int repeats = 5;
  std::string select = "select Id,Name,Score,Grp from T where Grp=3";
  std::string update = "update T set Score=Score+1 where Grp=4";
  std::string remove = "delete from T where Grp=5";
  std::string join = "select * from L inner join R on L.Id=R.Id";
  std::vector<std::string> smallInserts;  // into S
  std::string orChain;                     // select on S
  std::string longInsert;                  // a 100 KB literal into S
  std::string longSelect;                  // finds it
};

Workload MakeWorkload(int rows, int repeats, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Workload w;
  w.repeats = repeats;
  w.inserts.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    // Every tenth row falls in each group, in a seeded order.
    const int group = static_cast<int>(rng() % 10);
    w.inserts.push_back("insert into T(Name,Score,Grp)values('name" + std::to_string(rng() % 1000000) + "'," +
                        std::to_string(rng() % 100000) + "," + std::to_string(group) + ")");
  }
  for (int i = 0; i < 100; ++i) {
    w.smallInserts.push_back("insert into S(Name)values('name" + std::to_string(i * 50) + "')");
  }
  std::string terms;
  for (int i = 0; i < 900; ++i) terms += (i ? " or Name='name" : "Name='name") + std::to_string(i * 5) + "'";
  w.orChain = "select Id,Name from S where " + terms;
  std::string literal;
  while (literal.size() < 100000) literal += "it''s a \"long\" text, where and or = " + std::to_string(literal.size()) + " ";
  w.longInsert = "insert into S(Name)values('" + literal + "')";
  w.longSelect = "select Id,Name from S where Name='" + literal + "'";
  const int keys = 10000;
  for (const char* table : {"L", "R"}) {
    std::vector<int> ids(keys);
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), rng);
    for (int id : ids) {
      w.joinInserts.push_back(std::string("insert into ") + table + "(Id,V)values(" + std::to_string(id) + ",'" +
                              table + std::to_string(id) + "')");
    }
  }
  return w;
}

enum Phase { kInsert, kSelect, kUpdate, kDelete, kJoin, kLong, kPhases };
const char* const kPhaseNames[kPhases] = {"insert", "select", "update", "delete", "join", "long"};

struct Outcome {
  double ms[kPhases] = {};    // the whole phase
  double best[kPhases] = {};  // the fastest single run of a repeated phase
  size_t read[kPhases] = {};  // bytes of values read, or rows changed
  bool ok = true;

  void Best(int phase, double spent) {
    if (best[phase] == 0 || spent < best[phase]) best[phase] = spent;
  }
};

// Milliseconds since the last lap, to the microsecond: one run of a
// repeated statement takes a few milliseconds.
class clsLap {
 public:
  double Next() {
    const int64_t now = zorbbase::NowUs();
    const int64_t spent = now - mark_;
    mark_ = now;
    return static_cast<double>(spent) / 1000.0;
  }

 private:
  int64_t mark_ = zorbbase::NowUs();
};

// Runs one repetition of a phase, keeping its time when it is the fastest.
template <typename Body>
void Repeat(Outcome& out, int phase, int repeats, Body&& body) {
  for (int i = 0; i < repeats; ++i) {
    clsLap one;
    body();
    out.Best(phase, one.Next());
  }
}

clsString Text(const std::string& s) { return clsString(s.data(), static_cast<int>(s.size())); }

// Every value of a query result read through its handle: the summed lengths.
size_t ReadAll(kelvora::clsArchivio& archive, int handle) {
  size_t total = 0;
  const int columns = archive.RowSetAt(handle)->definition.ColumnCount();
  for (archive.MoveFirst(handle); !archive.IsEof(handle); archive.MoveNext(handle)) {
    for (int c = 0; c < columns; ++c) total += static_cast<size_t>(archive.GetValue(handle, c).GetLength());
  }
  return total;
}

// Runs a query, reads every value (or counts the rows when changed), closes it.
size_t Run(kelvora::clsArchivio& archive, const std::string& statement, bool values, bool& ok) {
  const int handle = archive.Query(Text(statement), clsString(), false);
  if (handle < 0) {
    ok = false;
    return 0;
  }
  const size_t read = values ? ReadAll(archive, handle) : static_cast<size_t>(archive.RowCount(handle));
  archive.CloseQuery(handle);
  return read;
}

Outcome RunTavolen(const Workload& w) {
  Outcome out;
  kelvora::clsArchivio archive;
  const kelvora::clsTableDef t("T", "Id(+),Name(T),Score(L),Grp(L)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  const kelvora::clsTableDef l("L", "Id(L),V(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  const kelvora::clsTableDef r("R", "Id(L),V(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  const kelvora::clsTableDef small("S", "Id(+),Name(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  out.ok = archive.CreateTable(t) && archive.CreateTable(l) && archive.CreateTable(r) && archive.CreateTable(small);
  for (const std::string& text : w.joinInserts) out.ok &= archive.Execute(Text(text));
  for (const std::string& text : w.smallInserts) out.ok &= archive.Execute(Text(text));
  clsLap lap;
  for (const std::string& text : w.inserts) out.ok &= archive.Execute(Text(text));
  out.ms[kInsert] = lap.Next();
  out.read[kInsert] = w.inserts.size();
  Repeat(out, kSelect, w.repeats, [&] { out.read[kSelect] += Run(archive, w.select, true, out.ok); });
  out.ms[kSelect] = lap.Next();
  Repeat(out, kUpdate, w.repeats, [&] { out.read[kUpdate] += Run(archive, w.update, false, out.ok); });
  out.ms[kUpdate] = lap.Next();
  out.ok &= archive.Execute(Text(w.remove));
  out.ms[kDelete] = lap.Next();
  Repeat(out, kJoin, w.repeats, [&] { out.read[kJoin] += Run(archive, w.join, true, out.ok); });
  out.ms[kJoin] = lap.Next();
  out.read[kLong] = Run(archive, w.orChain, true, out.ok);
  out.ok &= archive.Execute(Text(w.longInsert));
  out.read[kLong] += Run(archive, w.longSelect, true, out.ok);
  out.ms[kLong] = lap.Next();
  // What the delete left: the rows of the other groups.
  out.read[kDelete] = Run(archive, "select Id from T where Grp<>5", false, out.ok);
  return out;
}

// Statement length against time on Tavolen's side alone (SQLite refuses
// the longer chains): the or-chain select on a 100-row table with 2,500,
// 5,000 and 10,000 terms, each run ten times. Linear handling roughly
// doubles the time with each doubling of the terms.
void PrintChainScaling(const Workload& w) {
  kelvora::clsArchivio archive;
  const kelvora::clsTableDef small("S", "Id(+),Name(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  bool ok = archive.CreateTable(small);
  for (const std::string& text : w.smallInserts) ok &= archive.Execute(Text(text));
  std::printf("or-chain scaling (tavolen, 10 runs each):");
  for (int terms : {2500, 5000, 10000}) {
    std::string statement = "select Id,Name from S where Name='name0'";
    for (int i = 1; i < terms; ++i) statement += " or Name='name" + std::to_string(i) + "'";
    clsLap lap;
    size_t read = 0;
    for (int i = 0; i < 10; ++i) read += Run(archive, statement, true, ok);
    std::printf("  %d terms (%zu KB) %.0f ms", terms, statement.size() / 1024, lap.Next());
    ok &= read > 0;
  }
  std::printf("%s\n", ok ? "" : "  FAILED");
}

// Sums the lengths of every value sqlite3_exec passes.
int SumValues(void* total, int columns, char** values, char** /*names*/) {
  for (int c = 0; c < columns; ++c) *static_cast<size_t*>(total) += values[c] ? std::strlen(values[c]) : 0;
  return 0;
}

int CountRows(void* total, int /*columns*/, char** /*values*/, char** /*names*/) {
  ++*static_cast<size_t*>(total);
  return 0;
}

bool Exec(sqlite3* db, const std::string& text, sqlite3_callback callback = nullptr, void* argument = nullptr) {
  return sqlite3_exec(db, text.c_str(), callback, argument, nullptr) == SQLITE_OK;
}

Outcome RunSqlite(const Workload& w) {
  Outcome out;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  out.ok = Exec(db, "create table T(Id integer primary key autoincrement, Name text, Score integer, Grp integer)") &&
           Exec(db, "create table L(Id integer primary key, V text)") &&
           Exec(db, "create table R(Id integer primary key, V text)") &&
           Exec(db, "create table S(Id integer primary key autoincrement, Name text)");
  out.ok &= Exec(db, "begin");
  for (const std::string& text : w.joinInserts) out.ok &= Exec(db, text);
  for (const std::string& text : w.smallInserts) out.ok &= Exec(db, text);
  out.ok &= Exec(db, "commit");
  clsLap lap;
  out.ok &= Exec(db, "begin");
  for (const std::string& text : w.inserts) out.ok &= Exec(db, text);
  out.ok &= Exec(db, "commit");
  out.ms[kInsert] = lap.Next();
  out.read[kInsert] = w.inserts.size();
  Repeat(out, kSelect, w.repeats, [&] { out.ok &= Exec(db, w.select, SumValues, &out.read[kSelect]); });
  out.ms[kSelect] = lap.Next();
  Repeat(out, kUpdate, w.repeats, [&] {
    out.ok &= Exec(db, w.update);
    out.read[kUpdate] += static_cast<size_t>(sqlite3_changes(db));
  });
  out.ms[kUpdate] = lap.Next();
  out.ok &= Exec(db, w.remove);
  out.ms[kDelete] = lap.Next();
  Repeat(out, kJoin, w.repeats, [&] { out.ok &= Exec(db, w.join, SumValues, &out.read[kJoin]); });
  out.ms[kJoin] = lap.Next();
  out.ok &= Exec(db, w.orChain, SumValues, &out.read[kLong]);
  out.ok &= Exec(db, w.longInsert);
  out.ok &= Exec(db, w.longSelect, SumValues, &out.read[kLong]);
  out.ms[kLong] = lap.Next();
  out.ok &= Exec(db, "select Id from T where Grp<>5", CountRows, &out.read[kDelete]);
  sqlite3_close(db);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = std::max(10, benchsupport::IntArgument(argc, argv, 1, 100000));
  const int repeats = std::max(1, benchsupport::IntArgument(argc, argv, 2, 20));
  const uint64_t seed = benchsupport::SeedArgument(argc, argv, 3);
  const Workload w = MakeWorkload(rows, repeats, seed);
  const Outcome ours = RunTavolen(w);
  const Outcome theirs = RunSqlite(w);
  std::printf("rows %d, select, update and join repeated %d times, seed %llu\n", rows, repeats,
              static_cast<unsigned long long>(seed));
  std::printf("%-7s %11s %11s %7s %13s %13s %7s  %s\n", "phase", "tavolen ms", "sqlite ms", "ratio", "tavolen best",
              "sqlite best", "ratio", "check (tavolen / sqlite)");
  bool same = ours.ok && theirs.ok;
  auto ratio = [](double theirs, double ours) { return ours > 0 ? theirs / ours : 0; };
  for (int p = 0; p < kPhases; ++p) {
    std::printf("%-7s %11.1f %11.1f %7.2f", kPhaseNames[p], ours.ms[p], theirs.ms[p], ratio(theirs.ms[p], ours.ms[p]));
    if (ours.best[p] > 0) {
      std::printf(" %13.2f %13.2f %7.2f", ours.best[p], theirs.best[p], ratio(theirs.best[p], ours.best[p]));
    } else {
      std::printf(" %13s %13s %7s", "", "", "");
    }
    std::printf("  %zu / %zu\n", ours.read[p], theirs.read[p]);
    same &= ours.read[p] == theirs.read[p];
  }
  std::printf("speed ratio = sqlite ms / tavolen ms (target >= 0.5 on each phase); best = the fastest single run%s\n",
              same ? "" : "; RESULTS DIFFER");
  PrintChainScaling(w);
  return same ? 0 : 1;
}
