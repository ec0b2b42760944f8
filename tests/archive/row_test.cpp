/*
 * Tests the rows of archive tables and the scopes that bind to them, each test on a fresh
 * clsArchivio. The tests cover typed field access, formula columns and row-bound variable scopes.
 * They also cover the record byte format read and written through FILE streams, tab and delimited
 * text, column comparisons, field list edits, packed loading, copies and signatures. Tables come
 * from MakeTable or KeyedTable, rows from NewRow, and Row reaches a row by the index NewRow
 * returned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"
#include "fields/textfields.h"

namespace kelvora {
namespace {

using namespace testsupport;

class RowTest : public ::testing::Test {
 protected:
  clsArchivio archive;
  // Casts the rowset's stored item to clsRowData, so it is only used on rows this fixture's tables
  // created.
  clsRowData& Row(clsRowSet* t, int i) { return *static_cast<clsRowData*>(t->rows.items[i]); }
  // A table T of the archive's tables, keyed by its first column X.
  // The scope's list, as the archive's user builds it.
  std::string Listed(const clsVariabili& scope, const char* separator, const char* filter, bool withValues,
                     bool all) {
    clsTextBuilder out(*archive.currentUser);
    // The list must succeed; the text is built with the archive's current user.
    EXPECT_TRUE(scope.List(out, separator, filter, withValues, all));
    return Bytes(out.Text());
  }
  clsRowSet* KeyedTable(const char* columns, const char* types) {
    const clsTableDef definition("T", columns, types, "X", "", clsString(), 0, -1, 0, clsString(), "");
    // Gives nullptr when CreateTable refuses the definition; otherwise it gives the table named T.
    return archive.CreateTable(definition) ? archive.FindTable("T") : nullptr;
  }
};

TEST_F(RowTest, FieldsFollowTheDefinition) {
  clsRowSet* t = MakeTable(archive, "T", "A,B,C", "LT=");
  // The '=' type letter makes C a formula column, and its formula text comes from the definition's
  // enumerations entry for C.
  t->definition.enumerations.Put("C", "A+1", false);
  const int at = t->NewRow();
  clsRowData& row = Row(t, at);
  ASSERT_EQ(row.FieldCount(), 3);
  // A fresh int field reads as "0".
  EXPECT_EQ(Bytes(row.GetString(0, 0)), "0");
  row.SetString(0, "42", 0);
  EXPECT_EQ(row.GetInt(0, 0), 42);
  auto* formula = dynamic_cast<clsTFormulaField<clsString>*>(row.GetField(2));
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(Bytes(formula->Formula()), "A+1");
  EXPECT_TRUE(row.IsModified());
  EXPECT_FALSE(row.IsNew());
  // Missing columns give the neutral values and take nothing.
  row.SetInt(7, 5, 0);
  // Indexes 7, -1 and 9 are outside the three fields: setters change nothing and getters give the
  // empty text, 0, a currency of scale 2 or nullptr.
  EXPECT_EQ(Bytes(row.GetString(7, 0)), "");
  EXPECT_EQ(row.GetInt(-1, 0), 0);
  EXPECT_EQ(row.GetCurrency(9, 0).scale, 2);
  EXPECT_EQ(row.NewVariant(9, 0), nullptr);
  EXPECT_EQ(row.GetColumnWidth(0), 80);
  // FieldError raises a const char* rather than an exception object.
  EXPECT_THROW(clsRow::FieldError(), const char*);
}

// A formula column computes from its own row's values ("T.column"), with
// the archive's current user; a failing formula reads as the empty text.
TEST_F(RowTest, FormulaColumnsCompute) {
  clsRowSet* t = KeyedTable("X,B,C,D", "LT==");
  t->definition.enumerations.Put("C", "T.X*2 & T.B", false);
  t->definition.enumerations.Put("D", "1+", false);
  // Rows are added with X = 3, 1, 2 and B = "x", so C = X*2 & B gives "6x", "2x" and "4x" in the
  // order the rows were added.
  for (const char* a : {"3", "1", "2"}) AddRow(*t, {a, "x"});
  EXPECT_EQ(ColumnTexts(*t, 2), "6x,2x,4x");
  EXPECT_EQ(ColumnTexts(*t, 3), "");  // three empty texts
  t->SetCurrentRow(0);
  // Row 1 is the row with X = 1, so the value is computed from that row even though row 0 is
  // current.
  EXPECT_EQ(Bytes(t->GetText(2, 1)), "2x");  // not the current row's values
  const int handle = archive.Query("select X,C from T order by C", clsString(), false);
  ASSERT_GE(handle, 0);
  // Ordering by the computed C sorts the rows as "2x", "4x", "6x".
  EXPECT_EQ(ColumnTexts(*archive.RowSetAt(handle), 1), "2x,4x,6x");
  archive.CloseQuery(handle);
  archive.currentUser->Evaluate("FSETOPT('FT_FIELD','C')", false);
  // With the option naming C, FT('T',1) gives the same value as row 1's formula column.
  EXPECT_EQ(Bytes(archive.currentUser->Evaluate("FT('T',1)", false)), "2x");
}

// A formula that reads its own column again reads it as the empty text
// there: the cycle ends at its first turn and the outer read gives the
// value computed around that empty text.
TEST_F(RowTest, SelfReadingFormulaColumnEnds) {
  clsRowSet* t = KeyedTable("X,C", "L=");
  // The formula reads its own column through FT and wraps the result in angle brackets.
  t->definition.enumerations.Put("C", "FS('<', FT('T',1), '>')", false);
  AddRow(*t, {"1"});
  clsString result;
  archive.currentUser->Evaluate("FSETOPT('FT_FIELD','C')", false);
  EXPECT_EQ(archive.currentUser->Compute("FT('T',1)", result, false), 0);
  EXPECT_EQ(Bytes(result), "<>");
  // The evaluator's state index is back at 0 after the cycle, and a later Compute works normally.
  EXPECT_EQ(archive.currentUser->StateIndex(), 0);
  EXPECT_EQ(archive.currentUser->Compute("1+1", result, false), 0);
  EXPECT_EQ(Bytes(result), "2");
}

// A scope bound to a rowset shows the bound row's columns, named bare or
// "table.column", before its own variables; unbound, only its variables.
TEST_F(RowTest, ScopeBoundToARow) {
  clsRowSet* t = MakeTable(archive, "T", "A,B", "LT");
  AddRow(*t, {"1", "one"});
  AddRow(*t, {"2", "two"});
  clsVariabili scope;
  scope.Set("x", clsStackValue("2.5"));
  scope.Set("B", clsStackValue("hidden"));
  // The scope is bound to row 1, which holds A = 2 and B = "two".
  scope.Bind(t, 1);
  EXPECT_EQ(scope.Find("T.B"), 3);  // two variables, then column 1
  // Names are matched without regard to case, bare or as "table.column".
  EXPECT_EQ(scope.Find("b"), 3);
  EXPECT_EQ(scope.Find("x"), 1);
  EXPECT_EQ(scope.Find("T.nosuch"), -1);
  EXPECT_EQ(Bytes(scope.GetByIndex(3).ToString()), "two");
  EXPECT_EQ(Bytes(scope.GetByIndex(2).ToString()), "2");
  // Index 4 is past the two variables and two columns, so it reads as the empty text.
  EXPECT_EQ(Bytes(scope.GetByIndex(4).ToString()), "");
  EXPECT_EQ(Bytes(scope.Lookup(clsNameRef("t.a", 3))->ToString()), "2");
  // Variables are listed first in their own order, then the bound row's columns; the filter "a"
  // without values leaves only column A.
  EXPECT_EQ(Listed(scope, ";", "", true, true), "B=hidden;x=2.5;A=2;B=two");
  EXPECT_EQ(Listed(scope, ",", "a", false, false), "A");
  // With -1 the scope follows the table's current row, so moving the current row after binding
  // changes the value read.
  scope.Bind(t, -1);  // the current row
  t->SetCurrentRow(0);
  EXPECT_EQ(Bytes(scope.GetByIndex(3).ToString()), "one");
  scope.Bind(nullptr, -1);
  EXPECT_EQ(scope.Find("T.B"), -1);
  // Unbound, "B" finds the variable again.
  EXPECT_EQ(Bytes(scope.GetByIndex(scope.Find("B")).ToString()), "hidden");
  EXPECT_EQ(Listed(scope, ";", "", false, true), "B;x");
}

TEST_F(RowTest, RecordBytes) {
  clsRowSet* t = MakeTable(archive, "LT", "N,S", "LT");
  clsRowData& row = Row(t, t->NewRow());
  // The row id is set before writing so the bytes written include it.
  row.rowId = 300;
  row.SetInt(0, 1, 0);
  row.SetString(1, "abc", 0);
  auto write = [&](bool keep, uint32_t code = 0) {
    return ToHex(Written([&](FILE* f) { EXPECT_TRUE(row.WriteFile(code, f, keep)); }));
  };
  // With keep false and code 0, the record must match this fixed byte string; a tag other than 0
  // adds bytes before the last one.
  EXPECT_EQ(write(false), "54 AC 02 01 00 00 00 03 61 62 63 AA");
  row.SetTag(5);
  EXPECT_EQ(write(false), "54 AC 02 01 00 00 00 03 61 62 63 B0 05 AA");
  row.SetTag(0);
  // A scramble code writes each value as the field itself does.
  const uint32_t code = 0x12345678;
  const std::string fields = Written([&](FILE* f) {
    row.GetField(0)->Save(code, f);
    row.GetField(1)->Save(code, f);
  });
  EXPECT_EQ(write(false, code), ToHex(FromHex("54 AC 02") + fields + FromHex("AA")));
  // A non-zero scramble code gives bytes different from code 0.
  EXPECT_NE(write(false, code), write(false));
  row.SetDeleted();
  // A deleted row writes only a short record when keep is true, and nothing when it is false.
  EXPECT_EQ(write(true), "45 AC 02");
  EXPECT_EQ(write(false), "");
}

TEST_F(RowTest, RecordReadsBackAndRaisesTheCounter) {
  clsRowSet* t = MakeTable(archive, "LT", "N,S", "LT");
  clsRowData& row = Row(t, t->NewRow());
  row.rowId = 300;
  row.SetInt(0, -7, 0);
  row.SetString(1, "x\ty", 0);
  row.SetTag(9);
  const std::string bytes = Written([&](FILE* f) { row.WriteFile(77, f, false); });

  clsRowData& copy = Row(t, t->NewRow());
  // The counter starts below the record's row id 300, and reading the record raises it to 300.
  archive.rowIdCounter = 10;
  FILE* file = FileWith(bytes);
  EXPECT_TRUE(copy.ReadFile(77, file, false));
  std::fclose(file);
  EXPECT_EQ(copy.GetInt(0, 0), -7);
  EXPECT_EQ(Bytes(copy.GetString(1, 0)), "x\ty");
  EXPECT_EQ(copy.GetTag(), 9);
  EXPECT_EQ(copy.rowId, 300u);
  EXPECT_EQ(archive.rowIdCounter, 300u);

  // Every truncation is refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    FILE* cut = FileWith(bytes.substr(0, n));
    EXPECT_FALSE(copy.ReadFile(77, cut, false));
    std::fclose(cut);
  }

  const struct {
    const char* hex;
    uint32_t counter;
    bool deleted;
  } cases[] = {{"45 E8 07", 1000, true}, {"54 05 00 00 00 00 00 AA", 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    archive.rowIdCounter = 10;
    // The first case leaves the row deleted, so each case starts from an undeleted row.
    copy.Undelete();
    FILE* f = FileWith(FromHex(c.hex));
    EXPECT_TRUE(copy.ReadFile(0, f, false));
    std::fclose(f);
    // Each hand-built record leaves the counter at its listed value and the row deleted or not, as
    // listed.
    EXPECT_EQ(archive.rowIdCounter, c.counter);
    EXPECT_EQ(copy.IsDeleted(), c.deleted);
  }
  FILE* bad = FileWith("Q");
  // A record starting with an unknown leading byte is refused.
  EXPECT_FALSE(copy.ReadFile(0, bad, false));
  std::fclose(bad);
  // An oversized counted text is refused, not thrown.
  FILE* huge = FileWith(FromHex("54 01 00 00 00 00 FF FF FF FF 0F"));
  EXPECT_FALSE(copy.ReadFile(0, huge, false));
  std::fclose(huge);
}

TEST_F(RowTest, TabTextAndDelimitedText) {
  clsRowSet* t = MakeTable(archive, "T", "A,B,C", "TTT");
  clsRowData& row = Row(t, t->NewRow());
  const struct {
    const char* line;
    const char* texts;
  } cases[] = {{"a\t\tc", "a,,c"}, {"a", "a,,"}, {" a \tb", "a,b,"}, {"\t\t\tz", ",,"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(row.SetFromTabText(c.line, true, "", false, nullptr, -1));
    EXPECT_EQ(Bytes(row.GetString(0, 0)) + "," + Bytes(row.GetString(1, 0)) + "," +
                  Bytes(row.GetString(2, 0)),
              c.texts);
  }
  // A key column keeps its value for a piece below 1.
  clsRowSet* k = MakeTable(archive, "K", "Id,N", "LT");
  clsRowData& keyed = Row(k, k->NewRow());
  keyed.SetInt(0, 5, 0);
  for (const char* line : {"0\tx", "abc\tx", "-3\tx"}) {
    // The last argument 0 marks column 0 as the key: "0", "abc" and "-3" all leave 5 in place, and
    // only "12" is taken.
    EXPECT_TRUE(keyed.SetFromTabText(line, false, "", false, nullptr, 0));
    EXPECT_EQ(keyed.GetInt(0, 0), 5) << line;
  }
  EXPECT_TRUE(keyed.SetFromTabText("12\ty", false, "", false, nullptr, 0));
  EXPECT_EQ(keyed.GetInt(0, 0), 12);
  // Through a column map: piece 0 to column 1, piece 1 to column 0.
  zorbbase::clsCInts map;
  map.Push(new int(1));
  map.Push(new int(0));
  EXPECT_TRUE(keyed.SetFromTabText("w\t33", false, "", true, &map, -1));
  EXPECT_EQ(Bytes(keyed.GetString(1, 0)), "w");
  EXPECT_EQ(keyed.GetInt(0, 0), 33);

  clsRowSet* ints = MakeTable(archive, "I", "A,B,C", "LLL");
  clsRowData& numbers = Row(ints, ints->NewRow());
  numbers.SetInt(0, 1, 0);
  numbers.SetInt(2, 3, 0);
  const struct {
    int mode;
    const char* text;
  } modes[] = {{0, "1\t0\t3"}, {1, "1;0;3"}, {2, ""}};
  for (const auto& m : modes) {
    clsString out = "junk";
    EXPECT_TRUE(numbers.DelimitedText(out, false, m.mode, ""));
    EXPECT_EQ(Bytes(out), m.text);
  }
  row.SetFromTabText("a\tb\tc", false, "", false, nullptr, -1);
  clsString text;
  EXPECT_TRUE(row.DelimitedText(text, false, 1, ""));
  // Mode 1 output is each field's own GetText("") joined by ";".
  EXPECT_EQ(Bytes(text), Bytes(row.GetField(0)->GetText("")) + ";" + Bytes(row.GetField(1)->GetText("")) +
                           ";" + Bytes(row.GetField(2)->GetText("")));
}

TEST_F(RowTest, TestColumnsFlags) {
  clsRowSet* t = MakeTable(archive, "T", "S,P,N,M", "TTLL");
  clsRowData& row = Row(t, t->NewRow());
  row.SetString(0, "Hello ", 0);
  row.SetString(1, "he", 0);
  row.SetInt(2, 3, 0);
  row.SetInt(3, 5, 0);
  clsFieldList extra;
  extra.Push(NewField('L'));
  extra.items[0]->SetInt(3, 0);
  const struct {
    int left, right;
    unsigned flags;
    bool result;
  } cases[] = {
      {0, 1, 0x80 | 0x20, true},       {0, 1, 0x80 | 0x20 | 0x1, false},
      {7, 9, 0x400, true},             {7, 1, 0x10 | 0x1, false},
      {2, 3, 0x30, true},              {3, 2, 0x30, false},  // 0x30: less or equal
      {2, -1, 0x30, true},             {2, -1, 0x50, true},  // 0x50: greater or equal
      {2, 3, 0x50, false},             {3, 2, 0x50, true},
      {2, 3, 0x60, true},              {2, -1, 0x60, false},  // 0x60: not equal
      {2, -2, 0x10, false},            {0, 1, 0x80, true},
      {1, 0, 0x80 | 0x200, true},      {0, 1, 0x80 | 0x40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.right << " flags " << c.flags);
    EXPECT_EQ(row.TestColumns(c.left, c.right, c.flags, &extra), c.result);
  }
}

TEST_F(RowTest, FieldListEdits) {
  clsRowSet* t = MakeTable(archive, "T", "A,B,C,D", "TTTT");
  clsRowData& row = Row(t, t->NewRow());
  auto fill = [&] {
    for (int i = 0; i < 4; ++i) row.SetString(i, std::string(1, static_cast<char>('A' + i)).c_str(), 0);
  };
  auto texts = [&] {
    std::string s;
    for (int i = 0; i < row.FieldCount(); ++i) s += Bytes(row.GetString(i, 0));
    return s;
  };
  fill();
  // MoveField(3, 0) takes D to the front, and MoveField(0, 3) takes A to the end.
  EXPECT_TRUE(row.MoveField(3, 0));
  EXPECT_EQ(texts(), "DABC");
  fill();
  EXPECT_TRUE(row.MoveField(0, 3));
  EXPECT_EQ(texts(), "BCDA");
  // Moving a field onto itself and moving to index 4 of four fields are both refused.
  EXPECT_FALSE(row.MoveField(1, 1));
  EXPECT_FALSE(row.MoveField(0, 4));
  // Swapping 0 and 3 in "BCDA" gives "ACDB", and removing index 1 gives "ADB", after which index 3
  // no longer exists.
  EXPECT_TRUE(row.SwapFields(0, 3));
  EXPECT_EQ(texts(), "ACDB");
  EXPECT_TRUE(row.RemoveField(1));
  EXPECT_EQ(texts(), "ADB");
  EXPECT_FALSE(row.RemoveField(3));
  // AddField appends and returns the new field's index.
  EXPECT_EQ(row.AddField(NewField('T')), 3);
  row.SetString(3, "  x  ", 0);
  EXPECT_TRUE(row.TrimStrings());
  // Only trailing blanks are removed; the leading ones stay.
  EXPECT_EQ(Bytes(row.GetString(3, 0)), "  x");
}

TEST_F(RowTest, PackedAndRawLoading) {
  clsRowSet* t = MakeTable(archive, "T", "A,B", "LT");
  clsRowData& row = Row(t, t->NewRow());
  // Offsets 8 and 11: A takes bytes 4..8, B bytes 8..11.
  const std::string packed = FromHex("08 00 0B 00 2A 00 00 00 61 62 63");
  EXPECT_TRUE(row.LoadPacked(packed.data(), packed.size()));
  EXPECT_EQ(row.GetInt(0, 0), 42);
  EXPECT_EQ(Bytes(row.GetString(1, 0)), "abc");
  const struct {
    const char* hex;
  } bad[] = {{"08 00 20 00 2A 00 00 00 61"},  // B's end beyond the buffer
             {"06 00 08 00 2A 00 00 00"},     // A's span of 2 bytes for a 4-byte int
             {"08 00"},                       // the offset table is cut off
             {"02 00 04 00"}};                // A ends before it starts
  for (const auto& b : bad) {
    SCOPED_TRACE(b.hex);
    const std::string bytes = FromHex(b.hex);
    // Each buffer is refused as a whole; none of these layouts loads.
    EXPECT_FALSE(row.LoadPacked(bytes.data(), bytes.size()));
  }
  row.SetInt(0, 9, 0);
  // LoadRaw refuses this buffer for column 0 and leaves the 9 set before it.
  EXPECT_FALSE(row.LoadRaw(0, packed.data()));
  EXPECT_EQ(row.GetInt(0, 0), 9);
}

TEST_F(RowTest, CopySignatureAndStrings) {
  clsRowSet* t = MakeTable(archive, "T", "A,B", "LT");
  clsRowData& a = Row(t, t->NewRow());
  clsRowData& b = Row(t, t->NewRow());
  a.SetInt(0, 4, 0);
  a.SetString(1, "w", 0);
  // With true the copy also takes the source's row id.
  EXPECT_TRUE(b.CopyFrom(&a, 0, true));
  EXPECT_EQ(b.GetInt(0, 0), 4);
  EXPECT_EQ(b.rowId, a.rowId);
  // A null source is refused.
  EXPECT_FALSE(b.CopyFrom(nullptr, 0, false));
  a.SetDeleted();
  EXPECT_TRUE(b.CopyFrom(&a, 0, false));
  // Copying a deleted row carries the deletion over.
  EXPECT_TRUE(b.IsDeleted());

  b.SetString(1, "ab cd", 0);
  // "cd" after a blank: counters 2 and 4, h = 'c'*2 ^ 'd'*4 = 342, bit 22 of the table.
  EXPECT_EQ(b.ColumnSignature(1), 0x400000u);
  b.SetString(1, "abcdef", 0);
  EXPECT_EQ(b.ColumnSignature(1), 0u);  // the first word adds nothing
  b.SetString(1, "\xC3\xA9\xC3\xA9 \xE2\x82", 0);
  EXPECT_EQ(b.ColumnSignature(1), 0u);  // bytes above 0x7F are no alphanumerics
  // Column 5 does not exist, so its signature is 0.
  EXPECT_EQ(b.ColumnSignature(5), 0u);

  zorbbase::clsCStrings texts;
  b.ToStrings(texts);
  // ToStrings gives one text per column.
  ASSERT_EQ(texts.count, 2);
  zorbbase::clsCStrings match;
  match.Push(nullptr);
  match.Add(clsString(*texts.items[1]));
  // With nullptr for column 0 and column 1's own text the row matches; a third entry, beyond the
  // two columns, makes the match fail.
  EXPECT_TRUE(b.MatchStrings(match));
  match.Add(clsString("more"));
  EXPECT_FALSE(b.MatchStrings(match));
  zorbbase::clsCStrings values;
  values.Add(clsString("11"));
  zorbbase::clsCInts skip;
  skip.Push(new int(1));
  // The skip list holds 1, so column 1 keeps its text while column 0 takes "11".
  b.SetFromStrings(values, &skip);
  EXPECT_EQ(b.GetInt(0, 0), 11);
  EXPECT_EQ(Bytes(b.GetString(1, 0)), Bytes(*texts.items[1]));
}

}  // namespace
}  // namespace kelvora
