/*
 * Tests for clsTableDef. Define builds a table from a column text carrying types in parentheses or
 * from a separate type string, with "+" for the auto-number column and "=" texts as lookups.
 * ColumnIndex resolves names ignoring case and in "@n" forms. AddColumn, ApplyPrefix, Assign and
 * Reset are checked against definitions made the same way.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/tabledef.h"
#include "tests/archive/archive_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;

// Only name, columns, types and lookups vary; every other Define argument is empty, 0 or -1.
void Define(clsTableDef& def, const char* columns, const char* types, const char* lookups = "") {
  def.Define("T", columns, types, "", "", clsString(), 0, -1, 0, clsString(), lookups);
}

struct DefineCase {
  const char* columns;
  const char* types;
  const char* name;        // "" when the definition is empty
  const char* columnList;  // ColumnList
  const char* typeCodes;
  // autoColumn is -1 when no column is marked "+".
  int autoColumn;
  const char* lookupList;
};

// "Id(+)" sets the auto-number column and gives it type L. A type string with fewer letters than
// columns leaves the definition empty, with name "". "(T)" makes one unnamed column. Commas cut
// even inside quotes, so "A('x,y'=z)" yields a column A of type "'x" and a column "y'=z)".
TEST(TableDef, DefineCases) {
  const DefineCase cases[] = {
      {"Id(+),Name(T),Kind(L=|'0':'no'|'1':'yes')", "", "T", "Id,Name,Kind", "LTL", 0,
       "Kind=|'0':'no'|'1':'yes'"},
      {"A,B", "T", "", "", "", -1, ""},              // one letter for two columns
      {" A , B ", "TL", "T", "A,B", "TL", -1, ""},   // blanks trimmed
      {"(T)", "", "T", "", "T", -1, ""},             // empty-named column of type T
      {"A(T),B('(x)'=y)", "", "", "", "", -1, ""},   // quoted "(" does not open a type; types miss
      {"A('x,y'=z)", "", "T", "A,y'=z)", "'x", -1, ""},  // "," cuts even inside quotes
      {"K(L=TAB.Id:Name)", "", "T", "K", "L", -1, "K=TAB.Id:Name"},
  };
  for (const DefineCase& c : cases) {
    SCOPED_TRACE(c.columns);
    clsTableDef def;
    Define(def, c.columns, c.types);
    EXPECT_EQ(Bytes(def.name), c.name);
    EXPECT_EQ(Bytes(def.ColumnList()), c.columnList);
    EXPECT_EQ(Bytes(def.typeCodes), c.typeCodes);
    EXPECT_EQ(def.autoNumberColumn, c.autoColumn);
    EXPECT_EQ(Bytes(def.LookupList()), c.lookupList);
  }
}

// Entries with an empty name or value are dropped. An unclosed quote runs to the end, an entry
// without "=" ends the list, and duplicates stay.
TEST(TableDef, LookupTextsAlwaysEnd) {
  const struct {
    const char* lookups;
    const char* list;
  } cases[] = {
      {"=x", ""},
      {"a=", ""},
      {"a=b,=c,d=e", "a=b,d=e"},
      {"a='unclosed,b=c", "a='unclosed,b=c"},  // the quote runs to the end
      {"a=b,c", "a=b"},                        // an entry without "=" ends the list
      {"a=b,a=c", "a=b,a=c"},                  // duplicates kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookups);
    clsTableDef def;
    Define(def, "A", "T", c.lookups);
    EXPECT_EQ(Bytes(def.LookupList()), c.list);
  }
}

// With three columns, "@0" gives 1 and "@1" gives 2. With two, both "@1" and "@x" give 1. With one
// column, the "@" forms, unknown names and "" all give -1.
TEST(TableDef, ColumnIndexFallbacks) {
  clsTableDef def;
  Define(def, "Id,Valore,NuovoValore", "LTT");
  clsTableDef plain;
  Define(plain, "Id,Valore", "LT");
  clsTableDef none;
  Define(none, "Id", "L");
  const struct {
    const clsTableDef* def;
    const char* name;
    int index;
  } cases[] = {
      {&def, "valore", 1}, {&def, "ID", 0},     {&def, "@0", 1},   {&def, "@1", 2},
      {&plain, "@1", 1},   {&plain, "@x", 1},   {&none, "@x", -1}, {&none, "x", -1},
      {&none, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.def->ColumnIndex(c.name), c.index);
  }
}

// A name already present, ignoring case ("b" against "B"), returns -1 and leaves the types alone.
// A new column returns its index and appends its letter. After the one add, widths holds a single
// 80. A NUL type still gets index 3 but adds no letter.
TEST(TableDef, AddColumnAndPrefix) {
  clsTableDef def;
  def.Define("T", "A,B", "TL", "A", "B,A", clsString(), 0, -1, 0, clsString(), "");
  EXPECT_EQ(def.AddColumn("b", 'T'), -1);
  EXPECT_EQ(Bytes(def.typeCodes), "TL");
  EXPECT_EQ(def.AddColumn("C", 'F'), 2);
  EXPECT_EQ(Bytes(def.typeCodes), "TLF");
  ASSERT_EQ(def.widths.count, 1);
  EXPECT_EQ(*def.widths.items[0], 80);
  EXPECT_EQ(def.AddColumn("D", '\0'), 3);  // no letter for the NUL character
  EXPECT_EQ(Bytes(def.typeCodes), "TLF");

  clsTableDef two;
  two.Define("T", "A,B", "TL", "A", "B,A", clsString(), 0, -1, 0, clsString(), "");
  // The prefix goes on every column and on the key and order entries, and ColumnIndex then finds
  // "T.b" ignoring case.
  two.ApplyPrefix("t.");
  EXPECT_EQ(Bytes(two.ColumnList()), "t.A,t.B");
  EXPECT_EQ(two.ColumnIndex("T.b"), 1);
  EXPECT_EQ(Bytes(two.key), "t.A");
  EXPECT_EQ(Bytes(two.order), "t.B,t.A");
}

// Assign carries over the widths, the folder code, the odbc name and the filter formula. Reset on
// the copy leaves the source with 3 columns.
TEST(TableDef, AssignCopiesEveryPart) {
  clsTableDef def;
  def.Define("T", "Id(+),N(T=X.a:b)", "", "Id", "N", "1", 3, -1, 0, "db", "");
  def.AddColumn("W", 'L');
  clsTableDef copy;
  copy.Assign(def);
  EXPECT_EQ(Bytes(copy.name), "T");
  EXPECT_EQ(Bytes(copy.ColumnList()), "Id,N,W");
  EXPECT_EQ(Bytes(copy.typeCodes), "LTL");
  EXPECT_EQ(Bytes(copy.LookupList()), "N=X.a:b");
  EXPECT_EQ(copy.autoNumberColumn, 0);
  EXPECT_EQ(copy.folderCode, 3);
  EXPECT_EQ(Bytes(copy.odbcName), "db");
  EXPECT_EQ(Bytes(copy.filterFormula), "1");
  EXPECT_EQ(copy.widths.count, 1);
  copy.Reset();
  EXPECT_EQ(copy.ColumnCount(), 0);
  EXPECT_EQ(def.ColumnCount(), 3);
}

}  // namespace
}  // namespace kelvora
