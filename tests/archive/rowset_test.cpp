/*
 * Tests a row set's auto numbering, navigation over slots emptied by removal, flagged deletion,
 * typed reads and writes, multi-key stable sorting, views that map columns onto a table, the row
 * id limit and linked column definitions. Each test builds its tables and views through the
 * support helpers on a fresh archive. Rows are reached by index, and -3 names the current row.
 * Many calls answer -2 for the end of the rows and -1 for failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"

namespace kelvora {
namespace {

using namespace testsupport;

class RowSetTest : public ::testing::Test {
 protected:
  clsArchivio archive;
};

TEST_F(RowSetTest, AutoNumbersAndCopyKeepsTheNumber) {
  // The (+) on Id makes NewRow number the rows 1, 2 and 3, while the calls return their indexes 0,
  // 1 and 2.
  clsRowSet* t = MakeTable(archive, "T", "Id(+),Name(T)");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t->NewRow(), i);
  EXPECT_EQ(ColumnTexts(*t, 0), "1,2,3");
  EXPECT_EQ(t->CurrentRow(), 2);
  EXPECT_FALSE(t->rows.items[0]->IsNew());

  clsRowSet* s = MakeTable(archive, "S", "Id,Name", "LT");
  const int from = AddRow(*s, {"3", "from"});
  // Auto numbering is turned on by hand: with lastAutoNumber at 7, the next row gets 8.
  s->definition.autoNumberColumn = 0;
  s->definition.lastAutoNumber = 7;
  const int to = s->NewRow();
  EXPECT_EQ(Bytes(s->GetText(0, to)), "8");
  // The copy brings Name across, but the target keeps its own number 8 in the auto-number column.
  EXPECT_EQ(s->CopyRowTo(from, to), 0);
  EXPECT_EQ(Bytes(s->GetText(0, to)), "8");
  EXPECT_EQ(Bytes(s->GetText(1, to)), "from");
  // Target 9 and source -2 are not rows, so both give -1.
  EXPECT_EQ(s->CopyRowTo(from, 9), -1);
  EXPECT_EQ(s->CopyRowTo(-2, to), -1);
}

TEST_F(RowSetTest, NavigationOverNullSlots) {
  clsRowSet* t = MakeTable(archive, "T", "N", "T");
  EXPECT_TRUE(t->IsEof());
  EXPECT_EQ(t->MoveFirst(), -2);
  EXPECT_EQ(Bytes(t->GetText(0, -3)), "");
  for (const char* s : {"A", "B", "C"}) AddRow(*t, {s});
  // With removal on, deleting row 1 leaves a null slot and the count stays 3; moving visits rows 0
  // and 2, then stays at -2.
  t->definition.removesDeletedRows = true;
  EXPECT_TRUE(t->DeleteRow(1));
  EXPECT_EQ(t->rows.count, 3);
  const int expected[] = {0, 2, -2, -2};
  EXPECT_EQ(t->MoveFirst(), expected[0]);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(t->MoveNext(), expected[i]);
  EXPECT_TRUE(t->IsEof());
  // The current row on a removed slot reads as no row.
  t->SetCurrentRow(0);
  // Deleting the current row 0 empties that slot as well; moving on from it lands on row 2.
  EXPECT_TRUE(t->DeleteRow(-3));
  EXPECT_EQ(Bytes(t->GetText(0, -3)), "");
  EXPECT_EQ(t->SetText(0, "x"), -1);
  EXPECT_EQ(t->MoveNext(), 2);
  // Row 2 held the last non-null slot, so all three slots go and the count falls to 0.
  EXPECT_TRUE(t->DeleteRow(2));  // trailing null slots are dropped
  EXPECT_EQ(t->rows.count, 0);
  // A position past the count after the slots were dropped moves to the end.
  EXPECT_EQ(t->MoveNext(), -2);
  EXPECT_TRUE(t->DeleteRow(5));  // removing never fails
}

TEST_F(RowSetTest, FlaggedDeleteAndSetRow) {
  clsRowSet* t = MakeTable(archive, "T", "N", "T");
  for (const char* s : {"A", "B", "C"}) AddRow(*t, {s});
  t->SetCurrentRow(-2);
  // With no current row (-2) there is nothing to delete.
  EXPECT_FALSE(t->DeleteRow(-3));
  EXPECT_EQ(t->SetCurrentRow(1), 1);
  // Without removal, a delete only flags the row: the count stays 3 and navigation still stops on
  // it.
  EXPECT_TRUE(t->DeleteRow(-3));
  EXPECT_TRUE(t->rows.items[1]->IsDeleted());
  EXPECT_EQ(t->rows.count, 3);
  EXPECT_EQ(t->MoveFirst(), 0);
  EXPECT_EQ(t->MoveNext(), 1);  // deleted rows are visited
  // 5 lies past the rows and gives -2; -7 gives -1, which does not count as end of file.
  EXPECT_EQ(t->SetCurrentRow(5), -2);
  EXPECT_EQ(t->SetCurrentRow(-7), -1);
  EXPECT_FALSE(t->IsEof());
  t->SetCurrentRow(2);
  // -3 keeps the current row and returns it.
  EXPECT_EQ(t->SetCurrentRow(-3), 2);
}

TEST_F(RowSetTest, ValuesByNameAndType) {
  clsRowSet* t = MakeTable(archive, "T", "Id,Name,Valore", "LTF");
  AddRow(*t, {"4", "four", "2.5"});
  // Names match whatever their case, and an unknown name gives empty text.
  EXPECT_EQ(Bytes(t->GetTextByName("name")), "four");
  EXPECT_EQ(Bytes(t->GetTextByName("@0")), "2.5");
  EXPECT_EQ(Bytes(t->GetTextByName("none")), "");
  // Row 0 is current after AddRow and reads 4; the missing row 3 reads 0, not the -1 passed as
  // third argument.
  EXPECT_EQ(t->GetInt(0, -3, -1), 4);
  EXPECT_EQ(t->GetInt(0, 3, -1), 0);
  EXPECT_EQ(t->SetText(1, "new"), 0);
  // Setting column 9, which does not exist, still returns 0.
  EXPECT_EQ(t->SetText(9, "none"), 0);
  EXPECT_EQ(Bytes(t->GetText(1, 0)), "new");
  // Column 5 lies past every column and reports 'T'.
  EXPECT_EQ(t->ColumnType(5), 'T');
  EXPECT_EQ(t->ColumnType(2), 'F');
  clsRowSet* shortTypes = MakeTable(archive, "S", "A,B", "LT");
  shortTypes->definition.AddColumn("C", '\0');
  // Column C lies past the two type codes and was added with type '\0', and it reports '\0' rather
  // than 'T'.
  EXPECT_EQ(shortTypes->ColumnType(2), '\0');
}

TEST_F(RowSetTest, SortKeysAndStability) {
  clsRowSet* t = MakeTable(archive, "T", "Id,Name", "LT");
  const char* rows[][2] = {{"1", "b"}, {"2", "a"}, {"3", "b"}, {"4", "A"}, {"5", "c"}};
  for (auto& r : rows) AddRow(*t, {r[0], r[1]});
  // A key is a column number counted from 1, positive for ascending and negative for descending:
  // here Name ascending, then Id descending.
  t->sortKeys.Push(new int(2));
  t->sortKeys.Push(new int(-1));
  t->SortRows();
  // The two "b" rows come out as 3 before 1 through the descending Id key.
  EXPECT_EQ(ColumnTexts(*t, 0), "4,2,3,1,5");
  // Equal keys keep their order.
  t->sortKeys.DeleteAll();
  t->sortKeys.Push(new int(2));
  t->SortRows();
  EXPECT_EQ(ColumnTexts(*t, 0), "4,2,3,1,5");
  t->sortKeys.DeleteAll();
  t->sortKeys.Push(new int(-2));
  t->SortRows();
  // Descending Name still puts 4 ("A") before 2 ("a"), as the ascending pass did, so those two
  // compare equal and keep their order.
  EXPECT_EQ(ColumnTexts(*t, 0), "5,3,1,4,2");
  t->sortKeys.DeleteAll();
  t->SortRows();  // no keys: order unchanged
  EXPECT_EQ(ColumnTexts(*t, 0), "5,3,1,4,2");
}

TEST_F(RowSetTest, IntegerKeySortsAsAStableSortOfItsValues) {
  clsRowSet* t = MakeTable(archive, "T", "Id,V", "LL");
  // The fixed seed gives the same 2000 values on every run.
  std::mt19937 random(7);
  std::vector<int32_t> values;
  for (int i = 0; i < 2000; ++i) {
    const int32_t pick[] = {INT32_MIN, INT32_MAX, -1, 0, 1, 256, -256, 65536};
    // Every tenth value is an extreme such as INT32_MIN or INT32_MAX; the others lie in -300..300.
    const int32_t v = i % 10 == 0 ? pick[random() % 8] : static_cast<int32_t>(random() % 601) - 300;
    values.push_back(v);
    const int at = t->NewRow();
    t->rows.items[at]->SetInt(0, i, 0);
    t->rows.items[at]->SetInt(1, v, 0);
  }
  for (const int key : {2, -2}) {
    SCOPED_TRACE(key);
    std::vector<int> expected(values.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    // Id equals the creation index, so the expected order is the indexes stably sorted by value.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      return key > 0 ? values[a] < values[b] : values[a] > values[b];
    });
    // Each pass starts from the table's own order.
    std::sort(t->rows.items, t->rows.items + t->rows.count,
              [](const clsRow* a, const clsRow* b) { return a->GetInt(0, 0) < b->GetInt(0, 0); });
    t->sortKeys.DeleteAll();
    t->sortKeys.Push(new int(key));
    t->SortRows();
    std::vector<int> got;
    for (int i = 0; i < t->rows.count; ++i) got.push_back(t->rows.items[i]->GetInt(0, 0));
    EXPECT_EQ(got, expected);
  }
}

TEST_F(RowSetTest, SortStaysInBoundsOnNaNAndMixedClasses) {
  clsRowSet* t = MakeTable(archive, "T", "Id,V", "LF");
  for (int i = 0; i < 300; ++i) {
    const int at = t->NewRow();
    t->rows.items[at]->SetInt(0, i, 0);
    // Every third row holds NaN; the others hold whole numbers in -50..50.
    if (i % 3 == 0) {
      t->rows.items[at]->SetDouble(1, std::nan(""), 0);
    } else {
      t->rows.items[at]->SetDouble(1, (i * 7919) % 101 - 50, 0);
    }
  }
  // A column mixing classes after a copy from another table.
  clsRowSet* other = MakeTable(archive, "O", "V", "T");
  for (int i = 0; i < 50; ++i) {
    AddRow(*other, {i % 2 ? "zz" : "-3"});
    // Rows 0, 5, …, 245 take a copy from O's rows, whose texts alternate between "-3" and "zz".
    t->rows.items[i * 5]->CopyFrom(other->rows.items[i], 1, false);
  }
  t->sortKeys.Push(new int(2));
  t->SortRows();
  t->sortKeys.DeleteAll();
  t->sortKeys.Push(new int(-2));
  t->SortRows();
  // Only presence is checked: each of the 300 Ids must still be found once, in any order.
  EXPECT_EQ(t->rows.count, 300);
  std::vector<bool> seen(300);
  for (int i = 0; i < 300; ++i) {
    ASSERT_NE(t->rows.items[i], nullptr);
    seen[t->rows.items[i]->GetInt(0, 0) % 300] = true;
  }
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(seen[i]) << i;
}

TEST_F(RowSetTest, ViewsTranslateAndWriteThrough) {
  clsRowSet* t = MakeTable(archive, "T", "Id,Name,Kind", "LTT");
  AddRow(*t, {"1", "one", "k1"});
  AddRow(*t, {"2", "two", "k2"});
  // View column 0 is table column 2 (Kind) and view column 1 is table column 0 (Id); view column 2
  // has no entry.
  clsRowSet* view = MakeView(archive, *t, {2, 0});
  EXPECT_EQ(Bytes(view->GetText(0, 0)), "k1");
  EXPECT_EQ(Bytes(view->GetText(1, 1)), "2");
  EXPECT_EQ(Bytes(view->GetText(2, 1)), "");  // outside the map
  EXPECT_EQ(view->rows.items[0]->rowId, t->rows.items[0]->rowId);
  view->SetCurrentRow(1);
  EXPECT_EQ(view->SetText(0, "K2"), 0);
  // The write through view column 0 lands in Kind of table row 1.
  EXPECT_EQ(Bytes(t->GetText(2, 1)), "K2");
  EXPECT_TRUE(view->DeleteRow(0));
  EXPECT_TRUE(t->rows.items[0]->IsDeleted());
  EXPECT_EQ(static_cast<clsRowData*>(t->rows.items[0])->flags & rowDeleted, rowDeleted);
  // Deleting through the view flags the table's row, and the view keeps both of its rows.
  EXPECT_EQ(view->rows.count, 2);
  // The field count is the table's 3, not the map's 2.
  EXPECT_EQ(view->rows.items[0]->GetFieldCount(), 3);

  // A copy through a reordered view copies within the table.
  t->rows.items[0]->Undelete();
  const clsField* target = t->rows.items[1]->GetField(0);
  const std::string before = typeid(*target).name();
  // Copying view row 0 onto row 1 fills every table column, Name included even though the map
  // lacks it, and keeps the target field's dynamic type.
  EXPECT_EQ(view->CopyRowTo(0, 1), 0);
  target = t->rows.items[1]->GetField(0);
  EXPECT_EQ(typeid(*target).name(), before);
  EXPECT_EQ(Bytes(t->GetText(1, 1)), "one");
  EXPECT_EQ(Bytes(t->GetText(0, 1)), "1");

  // Forwarded operations use the table's own column numbers.
  EXPECT_EQ(view->rows.items[1]->SetColumnText(&archive, 'T', "x", false, true, 1), 1);
  EXPECT_EQ(Bytes(t->GetText(1, 1)), "x");
  EXPECT_EQ(view->rows.items[1]->FieldCount(), 3);

  // New rows of a view land in the table.
  const int added = view->NewRow();
  EXPECT_EQ(added, 2);
  EXPECT_EQ(t->rows.count, 3);
  // Index 2 in the view refers to the same data row as index 2 in the table.
  EXPECT_EQ(view->rows.items[added]->DataRow(), t->rows.items[2]);
}

TEST_F(RowSetTest, ViewsOfRemovedRowsReadAsDeleted) {
  clsRowSet* t = MakeTable(archive, "T", "Id,Name", "LT");
  AddRow(*t, {"1", "one"});
  AddRow(*t, {"2", "two"});
  clsRowSet* view = MakeView(archive, *t, {});
  // second maps view column 0 to table column 1, Name.
  clsRowSet* second = MakeView(archive, *t, {1});
  t->definition.removesDeletedRows = true;
  t->DeleteRow(0);
  const clsRow* orphan = view->rows.items[0];
  // Removal leaves view row 0 with no data row, so it reads as deleted and its texts read as
  // empty.
  EXPECT_EQ(orphan->DataRow(), nullptr);
  EXPECT_TRUE(orphan->IsDeleted());
  EXPECT_EQ(Bytes(view->GetText(1, 0)), "");
  view->rows.items[0]->SetInt(0, 5, 0);
  view->rows.items[0]->SetDeleted();
  // On such a row, CopyFrom returns false, AddField returns -1 and GetTag returns 0.
  EXPECT_FALSE(view->rows.items[0]->CopyFrom(view->rows.items[1], 0, false));
  EXPECT_EQ(view->rows.items[0]->AddField(nullptr), -1);
  EXPECT_EQ(view->rows.items[0]->GetTag(), 0);
  EXPECT_EQ(Bytes(second->GetText(0, 1)), "two");
  t->Clear();
  // After Clear, second's rows also read as deleted.
  EXPECT_TRUE(second->rows.items[1]->IsDeleted());
  EXPECT_EQ(Bytes(second->GetText(0, 1)), "");
  // A view row cleared on its own forgets its target only.
  clsRowSet* fresh = MakeTable(archive, "F", "A", "T");
  AddRow(*fresh, {"a"});
  clsRowSet* onFresh = MakeView(archive, *fresh, {});
  onFresh->rows.items[0]->Clear();
  EXPECT_TRUE(onFresh->rows.items[0]->IsDeleted());
  EXPECT_EQ(Bytes(fresh->GetText(0, 0)), "a");
  // The archive destroys tables before their views; nothing dangles.
}

TEST_F(RowSetTest, RowIdCounterNeverWraps) {
  clsRowSet* t = MakeTable(archive, "T", "N", "T");
  // One id short of kLastRowId: the next row takes the last id, then NewRow returns -1 with the
  // current row at -1, and NewRowData returns null.
  archive.rowIdCounter = clsArchivio::kLastRowId - 1;
  EXPECT_EQ(t->NewRow(), 0);
  EXPECT_EQ(t->rows.items[0]->rowId, clsArchivio::kLastRowId);
  EXPECT_EQ(t->NewRow(), -1);
  EXPECT_EQ(t->CurrentRow(), -1);
  EXPECT_EQ(t->NewRowData(), nullptr);
  EXPECT_EQ(t->rows.count, 1);
  clsRowSet* view = MakeView(archive, *t, {});
  EXPECT_EQ(view->rows.count, 1);
  // A view can still be made over the table, and the counter stays at kLastRowId.
  EXPECT_EQ(archive.rowIdCounter, clsArchivio::kLastRowId);
  EXPECT_THROW(view->AddReference(nullptr), const char*);
}

TEST_F(RowSetTest, LinkedFieldsAndDefinitions) {
  clsRowSet* t = MakeTable(archive, "T", "idStyle(L=ZSYST_STYLES.idStyle:Name),Align(L=|'1':'left')");
  clsRowSet* view = MakeView(archive, *t, {});
  // The view's lookupText redefines Align: its table becomes OTHER with key suffix "s", and the
  // enumeration from the column definition is gone.
  view->lookupText = "Align=OTHER.k?s:d,";
  view->BuildLinkedFields();
  ASSERT_EQ(view->linkedFields.count, 2);
  const clsLinkedField* style = view->linkedFields.GetItem(view->linkedFields.FindByName("idStyle"));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(Bytes(style->table), "ZSYST_STYLES");
  EXPECT_EQ(Bytes(style->keyColumn), "idStyle");
  EXPECT_EQ(Bytes(style->descriptionColumn), "Name");
  const clsLinkedField* align = view->linkedFields.GetItem(view->linkedFields.FindByName("Align"));
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(Bytes(align->table), "OTHER");
  EXPECT_EQ(Bytes(align->keySuffix), "s");
  EXPECT_EQ(Bytes(align->enumeration), "");

  clsTableDef three;
  three.columns.Put("A", "A", false);
  three.columns.Put("B", "B", false);
  three.columns.Put("C", "C", false);
  three.typeCodes = "LT";
  // Three columns with only two type codes are rejected, and the old two-column definition stays.
  EXPECT_FALSE(t->SetDefinition(three));
  EXPECT_EQ(t->definition.ColumnCount(), 2);
  three.typeCodes = "LTF";
  three.name = "N";
  // With one code per column the definition is taken, and the table becomes its owner.
  EXPECT_TRUE(t->SetDefinition(three));
  EXPECT_EQ(Bytes(t->definition.ColumnList()), "A,B,C");
  EXPECT_EQ(t->definition.owner, t);
}

}  // namespace
}  // namespace kelvora
