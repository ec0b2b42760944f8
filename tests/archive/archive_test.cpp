// The archive object: its system tables, users, variables, query handles
// and log.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/workdir_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;

// The texts of one column of a statement's result, joined by ",".
std::string ColumnOf(clsArchivio& archive, const char* statement, const char* column) {
  // A handle of -1 means the statement failed; "ERR" keeps that apart from an empty result, which
  // gives "".
  const int handle = archive.Query(statement, clsString(), false);
  if (handle < 0) return "ERR";
  std::string out;
  for (archive.MoveFirst(handle); !archive.IsEof(handle); archive.MoveNext(handle)) {
    if (!out.empty()) out += ',';
    out += Bytes(archive.GetValueByName(handle, column));
  }
  // Closing frees the handle's slot, so tests that count rowsets afterwards still see only the
  // tables.
  archive.CloseQuery(handle);
  return out;
}

// Every table's name, last auto-number and row ids, and the row-id counter.
std::string Snapshot(const clsArchivio& archive) {
  // The counter comes first, then for each table "NAME/lastAutoNumber:" followed by every row id
  // with a trailing comma. Every slot is dereferenced, so this is only called while no query slot
  // has been emptied.
  std::string out = std::to_string(archive.rowIdCounter);
  for (int h = 0; h < archive.rowsets.count; ++h) {
    const clsRowSet* table = archive.rowsets.items[h];
    out += ' ';
    out += Bytes(table->definition.name);
    out += '/';
    out += std::to_string(table->definition.lastAutoNumber);
    out += ':';
    for (int i = 0; i < table->rows.count; ++i) {
      out += std::to_string(table->rows.items[i]->rowId);
      out += ',';
    }
  }
  return out;
}

// The system tables take the first handles, in the system's folder (forms in
// the application's); every table created later comes after them.
TEST(ArchiveObject, SystemTablesTakeHandlesZeroToEighteen) {
  clsArchivio archive;
  // Right after construction the archive holds exactly the 19 system tables, at handles 0 to 18.
  ASSERT_EQ(archive.rowsets.count, 19);
  for (int h = 0; h < 19; ++h) {
    clsRowSet* table = archive.rowsets.items[h];
    const std::string name = Bytes(table->definition.name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(name.starts_with("ZSYS"));
    EXPECT_EQ(archive.FindTable(table->definition.name), table);
    // Forms belong to the application; the rest to the system.
    EXPECT_EQ(Bytes(archive.FolderPath(table->definition.name)),
              name == "ZSYSMODULI" ? "Tables.Application" : "Tables.System");
  }
  // The seventh argument is the folder code, as FolderPathWalksTheFolderRows shows; here it is 2,
  // the User folder. The new table takes handle 19, the first after the system tables.
  const clsTableDef user("USERS", "A", "T", "", "", clsString(), 2, -1, 0, clsString(), "");
  ASSERT_TRUE(archive.CreateTable(user));
  EXPECT_EQ(archive.FindTable("USERS"), archive.rowsets.items[19]);
}

// Rows as the program and its users write them: every table holds them
// under the column names used for it, and a row without its id is numbered.
TEST(ArchiveObject, SystemTablesHoldTheirRows) {
  // Each case inserts one row and then reads one column of a query. The expected value is that
  // column over all result rows, joined by commas, so the second cell row yields "1,2".
  struct Case {
    const char* insert;
    const char* query;
    const char* column;
    const char* expected;
  };
  // The cases run in order on one archive, so later ones see earlier rows. The 'costs' sheet is
  // the second sheet and gets idSheet 2, and the cells inserted afterwards point at it.
  const Case cases[] = {
      {"insert into ZSYSOPTIONS(Name,Value) values('THEME','dark')", "select * from ZSYSOPTIONS where Name='THEME'",
       "Value", "dark"},
      {"insert into ZSYSARIANNA(Table,Fields,KeyField,DescField) values('Clients','Name,Town','idClient','Name')",
       "select * from ZSYSARIANNA", "KeyField", "idClient"},
      {"insert into ZSYSSUBSTS(Order,Macro,Value) values(1,'TODAY','now')", "select * from ZSYSSUBSTS", "Value",
       "now"},
      {"insert into ZSYSRULES(Name,Entry,Text) values('check','save','x>0')", "select * from ZSYSRULES", "idRule",
       "1"},
      {"insert into ZSYSPARS(Key,Order,Name,Values) values('k',1,'size','S|M|L')", "select * from ZSYSPARS", "idPar",
       "1"},
      {"insert into ZSYSUPDATES(Batch,Table,Expression) values('nightly','Clients','Name')",
       "select * from ZSYSUPDATES", "Expression", "Name"},
      {"insert into ZSYSODBC(Name,DSN,User) values('shop','shopdsn','clerk')", "select * from ZSYSODBC", "idODBC",
       "1"},
      {"insert into ZSYSBLOBS(Type,FileName) values(1,'logo.png')", "select * from ZSYSBLOBS", "idBlob", "1"},
      {"insert into ZSYSMAILS(idUser,To,Subject) values(1,'a@b.c','Hello')", "select * from ZSYSMAILS", "idMail",
       "1"},
      {"insert into ZSYSMAILATT(idMail,idBlob) values(1,1)", "select * from ZSYSMAILATT", "idMailAtt", "1"},
      {"insert into ZSYST_STYLES(Name,Font,Size) values('Plain','Sans',10)", "select * from ZSYST_STYLES", "idStyle",
       "1"},
      {"insert into ZSYST_SHEETS(idStyle,Name,Code,Order) values(1,'Main','main',1)",
       "select * from ZSYST_SHEETS where Code='main'", "idSheet", "1"},
      {"insert into ZSYST_SHEETS(idStyle,Name,Code,Order) values(1,'Costs','costs',2)",
       "select * from ZSYST_SHEETS where Code='costs'", "idSheet", "2"},
      {"insert into ZSYST_CELLS(idSheet,Row,Column,Value) values(2,1,1,'2.5')", "select * from ZSYST_CELLS",
       "idCell", "1"},
      {"insert into ZSYST_CELLS(idSheet,Row,Column,Value) values(2,2,1,'4')", "select * from ZSYST_CELLS", "idCell",
       "1,2"},
      {"insert into ZSYSMODULI(Nome,Titolo) values('Invoice','Invoice')", "select * from ZSYSMODULI", "idModulo",
       "1"},
      {"insert into ZSYSCELLEMODULO(idModulo,X,Y,Testo) values(1,10,20,'Total')", "select * from ZSYSCELLEMODULO",
       "Testo", "Total"},
      {"insert into ZSYSPAGINEMODULO(idModulo,Pagina,W,H) values(1,1,210,297)", "select * from ZSYSPAGINEMODULO",
       "idPaginaModulo", "1"},
      {"insert into ZSYSFILES(Key,Name,Size) values('docs','notes.txt',12)", "select * from ZSYSFILES", "idFile",
       "1"},
  };
  clsArchivio archive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    EXPECT_TRUE(archive.Execute(c.insert));
    EXPECT_EQ(ColumnOf(archive, c.query, c.column), c.expected);
  }
  // The spreadsheet functions find a sheet by its code and sum its cells.
  EXPECT_EQ(archive.QueryInt("select idSheet from ZSYST_SHEETS where Code='costs'"), 2);
  // The first argument picks the sheet. Sheet 2 holds the cells 2.5 and 4, which sum to 6.5, while
  // sheet 1 has no cells and sums to 0.
  EXPECT_DOUBLE_EQ(archive.SumCells(2, 1, 2, 1, 1), 6.5);
  EXPECT_DOUBLE_EQ(archive.SumCells(1, 1, 2, 1, 1), 0);
}

TEST(ArchiveObject, FirstRowsOfTheSystemTables) {
  clsArchivio archive;
  // A new archive starts with one option row: backups on saving, set to true.
  EXPECT_EQ(ColumnOf(archive, "select * from ZSYSOPTIONS", "Name"), "BACKUP_ON_SAVING");
  EXPECT_EQ(ColumnOf(archive, "select * from ZSYSOPTIONS", "Value"), "true");
  const clsRowSet& folders = *archive.FindTable("ZSYSFOLDERS");
  // Column 1 holds the folder names in Code order, and column 0 their codes 1 to 6.
  EXPECT_EQ(testsupport::ColumnTexts(folders, 1), "Tables,User,Application,System,ZSYSCOPY,ZSYSTRASH");
  EXPECT_EQ(testsupport::ColumnTexts(folders, 0), "1,2,3,4,5,6");
  // Column 2 is the parent code. User, Application and System sit under Tables (code 1), ZSYSCOPY
  // and ZSYSTRASH sit under System (code 4), and Tables has parent 0.
  EXPECT_EQ(testsupport::ColumnTexts(folders, 2), "0,1,1,1,4,4");
  EXPECT_EQ(testsupport::ColumnTexts(folders, 3), "0,0,0,0,0,0");
  // The auto-number equals the highest Code, so the next row without a Code gets 7.
  EXPECT_EQ(folders.definition.lastAutoNumber, 6);
  // The sort column must be one of the result's columns.
  EXPECT_EQ(ColumnOf(archive, "select Name,Code from ZSYSFOLDERS where Parent=4 order by Code", "Name"),
            "ZSYSCOPY,ZSYSTRASH");
  // Handles 2 to 18 start empty; only handle 0 (options) and handle 1 (folders) hold rows.
  for (int h = 2; h < 19; ++h) EXPECT_EQ(archive.RowCount(h), 0) << h;

  // A row without a Code takes the next number; AddFolder quotes the name.
  EXPECT_TRUE(archive.InsertInto("ZSYSFOLDERS", "Name,Parent", "'Extra',1"));
  // 7 is lastAutoNumber 6 plus one.
  EXPECT_EQ(archive.QueryInt("select Code from ZSYSFOLDERS where Name='Extra'"), 7);
  // The arguments are name, code and parent. AddFolder returns the given code, 9, and stores the
  // apostrophe intact, which is why the query doubles it to match.
  EXPECT_EQ(archive.AddFolder("It's", 9, 2), 9);
  EXPECT_EQ(archive.QueryInt("select Parent from ZSYSFOLDERS where Name='It''s'"), 2);
  // An unknown table makes the insert fail without adding any rowset; the count stays at 19.
  EXPECT_FALSE(archive.InsertInto("NOSUCH", "A", "1"));
  EXPECT_EQ(archive.rowsets.count, 19);
}

TEST(ArchiveObject, SecondCreationChangesNothing) {
  clsArchivio archive;
  const std::string before = Snapshot(archive);
  EXPECT_NE(before.find("ZSYSFOLDERS/6:"), std::string::npos);
  // Running the creation again on a built archive must add no table, row, id or auto-number, and
  // must not register the tables with the system user a second time.
  archive.CreateSystemTables();
  EXPECT_EQ(Snapshot(archive), before);
  EXPECT_EQ(archive.systemUser->tables.count, 19);
  EXPECT_EQ(archive.RowCount(0), 1);
  EXPECT_EQ(archive.RowCount(1), 6);
}

TEST(ArchiveObject, UsersAndTheirVariables) {
  clsArchivio archive;
  // There are two users: the system user at index 0 and a separate current user at index 1.
  ASSERT_EQ(archive.users.count, 2);
  EXPECT_EQ(archive.systemUser, archive.users.items[0]);
  EXPECT_EQ(archive.currentUser, archive.users.items[1]);
  EXPECT_EQ(archive.users.items[1]->index, 1);
  // Only the system user owns the system tables; the current user starts owning none.
  EXPECT_EQ(archive.users.items[0]->tables.count, 19);
  EXPECT_EQ(archive.users.items[1]->tables.count, 0);
  // Each user's outermost scope, Scope(0), holds these five control-character variables; NULL is
  // the empty text.
  const std::pair<const char*, const char*> standard[] = {
      {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"TAB", "\t"}, {"NULL", ""}};
  for (clsUser* user : {archive.users.items[0], archive.users.items[1]}) {
    for (const auto& [name, value] : standard) {
      const int at = user->Scope(0).Find(name);
      ASSERT_GE(at, 0) << name;
      EXPECT_EQ(Bytes(user->Scope(0).GetByIndex(at).text), value) << name;
    }
  }
  // Evaluate resolves a variable name to its stored text.
  EXPECT_EQ(Bytes(archive.currentUser->Evaluate("CRLF", true)), "\r\n");
}

TEST(ArchiveObject, VariablesRowsReachLaterUsers) {
  clsArchivio archive;
  // The row goes into ZSYSVARS after users 0 and 1 already exist, so neither of them sees it.
  ASSERT_TRUE(archive.InsertInto("ZSYSVARS", "Name,Value", "'GREETING', 'hello'"));
  clsUser* const earlier = archive.currentUser;
  EXPECT_LT(earlier->Scope(0).Find("GREETING"), 0);
  // AddUser returns the new user's index and makes that user current; its variables are loaded
  // from ZSYSVARS along with the standard ones.
  const int later = archive.AddUser();
  ASSERT_EQ(later, 2);
  EXPECT_EQ(archive.currentUser, archive.users.items[later]);
  EXPECT_EQ(Bytes(archive.currentUser->Evaluate("GREETING", true)), "hello");
  EXPECT_GE(archive.currentUser->Scope(0).Find("TAB"), 0);
  // Loading again refreshes the current user only.
  ASSERT_TRUE(archive.Execute("update ZSYSVARS set Value='bye' where Name='GREETING'"));
  // LoadVariables rereads ZSYSVARS into the current user, and the query it runs is closed again,
  // leaving no open handle.
  EXPECT_TRUE(archive.LoadVariables());
  EXPECT_EQ(Bytes(archive.currentUser->Evaluate("GREETING", true)), "bye");
  EXPECT_EQ(archive.currentUser->queryHandles.count, 0);
}

TEST(ArchiveObject, FolderPathWalksTheFolderRows) {
  clsArchivio archive;
  // FolderPath joins folder names with '.' from the top folder down to the table's own folder:
  // Application has parent Tables, which gives Tables.Application.
  EXPECT_EQ(Bytes(archive.FolderPath("ZSYSMODULI")), "Tables.Application");
  EXPECT_EQ(Bytes(archive.FolderPath("ZSYSVARS")), "Tables.System");
  EXPECT_EQ(Bytes(archive.FolderPath("NOSUCH")), "");
  const clsTableDef root("ROOTED", "A", "T", "", "", clsString(), 0, -1, 0, clsString(), "");
  ASSERT_TRUE(archive.CreateTable(root));
  // A table in folder 0 has no folder row to walk, so its path is empty, just like that of an
  // unknown table.
  EXPECT_EQ(Bytes(archive.FolderPath("ROOTED")), "");
  // Folders 10 and 11 name each other as parent; 12 is its own parent.
  archive.AddFolder("Loop", 10, 11);
  archive.AddFolder("Back", 11, 10);
  archive.AddFolder("Self", 12, 12);
  const clsTableDef looped("LOOPED", "A", "T", "", "", clsString(), 10, -1, 0, clsString(), "");
  const clsTableDef selfish("SELFISH", "A", "T", "", "", clsString(), 12, -1, 0, clsString(), "");
  ASSERT_TRUE(archive.CreateTable(looped));
  ASSERT_TRUE(archive.CreateTable(selfish));
  // The walk stops at a folder it has already visited. LOOPED sits in folder 10, whose parent 11
  // points back to 10, which gives Back.Loop; SELFISH stops at once and gives Self.
  EXPECT_EQ(Bytes(archive.FolderPath("LOOPED")), "Back.Loop");
  EXPECT_EQ(Bytes(archive.FolderPath("SELFISH")), "Self");
  // 22 is the 19 system tables plus ROOTED, LOOPED and SELFISH, with no query handle left over.
  EXPECT_EQ(archive.rowsets.count, 22);  // every walk closed its handle
}

TEST(ArchiveObject, FindTableAndCreateTable) {
  clsArchivio archive;
  // The lookup finds ZSYSVARS despite the embedded carriage return and despite lower case; an
  // empty name finds nothing.
  EXPECT_EQ(archive.FindTable("ZSYS\rVARS"), archive.rowsets.items[6]);
  EXPECT_EQ(archive.FindTable("zsysvars"), archive.rowsets.items[6]);
  EXPECT_EQ(archive.FindTable(""), nullptr);
  // The type text carries one letter per column, so "TL" types A and B.
  const clsTableDef fresh("NEWONE", "A,B", "TL", "", "", clsString(), 1, -1, 0, clsString(), "");
  EXPECT_TRUE(archive.CreateTable(fresh));
  // A repeated name is refused, even when it differs only in case from a system table.
  EXPECT_FALSE(archive.CreateTable(fresh));
  const clsTableDef taken("zsysvars", "A", "T", "", "", clsString(), 1, -1, 0, clsString(), "");
  EXPECT_FALSE(archive.CreateTable(taken));
  clsTableDef broken("BROKEN", "A", "T", "", "", clsString(), 1, -1, 0, clsString(), "");
  broken.typeCodes = "TT";  // two letters for one column
  // A count of type letters that doesn't match the count of columns refuses the table, and no
  // rowset is added.
  EXPECT_FALSE(archive.CreateTable(broken));
  EXPECT_EQ(archive.FindTable("BROKEN"), nullptr);
  // 20 is the 19 system tables plus NEWONE, and ListTables reports the same 20 names.
  EXPECT_EQ(archive.rowsets.count, 20);
  zorbbase::clsStrings names;
  archive.ListTables(names);
  EXPECT_EQ(names.count, 20);
}

TEST(ArchiveHandles, GivenOutAtTheEndAndReused) {
  clsArchivio archive;
  // Query handles follow the 19 tables, so the first one is 19.
  const int first = archive.Query("select * from ZSYSFOLDERS order by Code", clsString(), false);
  EXPECT_EQ(first, 19);
  EXPECT_EQ(archive.RowCount(first), 6);
  EXPECT_EQ(archive.MoveFirst(first), 0);
  EXPECT_EQ(Bytes(archive.GetValueByName(first, "Name")), "Tables");
  const int second = archive.Query("select Name from ZSYSOPTIONS", clsString(), false);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(archive.CloseQuery(second), 1);
  // Closing the last handle lets the next query take that number again.
  EXPECT_EQ(archive.Query("select * from ZSYSVARS", clsString(), false), 20);
  EXPECT_EQ(archive.CloseQuery(first), 1);
  EXPECT_EQ(archive.rowsets.items[19], nullptr);  // an inner slot stays empty
  // Closing the inner handle 19 leaves a null slot, so new handles still go after the end, here
  // 21.
  EXPECT_EQ(archive.Query("select * from ZSYSVARS", clsString(), false), 21);
  // The two open handles are 20 and 21.
  EXPECT_EQ(archive.currentUser->queryHandles.count, 2);
  // An empty statement gives a handle on an empty result.
  const int empty = archive.Query("", clsString(), false);
  // 22 comes right after the open handle 21.
  EXPECT_EQ(empty, 22);
  EXPECT_TRUE(archive.IsEof(empty));
  EXPECT_EQ(archive.RowCount(empty), 0);
}

// Closing in any order keeps the user's list exactly the open handles.
TEST(ArchiveHandles, UserListFollowsClosesInAnyOrder) {
  clsArchivio archive;
  std::vector<int> open;
  // Nine empty queries take handles 19 to 27, kept in order in open.
  for (int i = 0; i < 9; ++i) open.push_back(archive.Query("", clsString(), false));
  // Each k is a position in the shrinking open list, not a handle, so the closes hit the first,
  // inner and last positions. After each close the user's list, once sorted, must equal what
  // remains.
  for (const int k : {4, 0, 6, 1, 3, 2, 1, 1, 0}) {
    EXPECT_EQ(archive.CloseQuery(open[static_cast<size_t>(k)]), 1);
    open.erase(open.begin() + k);
    std::vector<int> held;
    for (int i = 0; i < archive.currentUser->queryHandles.count; ++i) {
      held.push_back(archive.currentUser->queryHandles.GetAt(i));
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, open);
  }
  EXPECT_EQ(archive.CloseQuery(19), 0);  // closed already
}

TEST(ArchiveHandles, BadHandlesAndTablesAreNotClosed) {
  clsArchivio archive;
  const int open = archive.Query("select * from ZSYSSUBSTS", clsString(), false);
  EXPECT_EQ(archive.CloseQuery(open), 1);
  // These handles are all refused: -1, a handle already closed, one past the last slot, and 3,
  // which is a table rather than a query. The table must still work afterwards.
  for (int bad : {-1, open, archive.rowsets.count, 3}) {
    EXPECT_EQ(archive.CloseQuery(bad), 0) << bad;
  }
  EXPECT_EQ(Bytes(archive.rowsets.items[3]->definition.name), "ZSYSSUBSTS");
  EXPECT_EQ(archive.ColumnIndex(3, "Macro"), 1);
  EXPECT_TRUE(archive.InsertInto("ZSYSSUBSTS", "Order,Macro,Value", "1,'m','v'"));
  EXPECT_EQ(ColumnOf(archive, "select Macro from ZSYSSUBSTS", "Macro"), "m");
  // On bad handles the readers give fixed answers: IsEof is true, RowCount and MoveNext give -1,
  // the text is empty and the integer is 0.
  EXPECT_TRUE(archive.IsEof(-1));
  EXPECT_EQ(archive.RowCount(99), -1);
  EXPECT_EQ(archive.MoveNext(99), -1);
  EXPECT_EQ(Bytes(archive.GetValueByName(-4, "Name")), "");
  EXPECT_EQ(archive.GetIntByName(99, "Code"), 0);
}

TEST(ArchiveHandles, RowsThroughATableHandle) {
  clsArchivio archive;
  const int blobs = 9;  // ZSYSBLOBS
  // AddRow on a table handle returns the new row's index, and the id column is numbered for each
  // row.
  const int a = archive.AddRow(blobs);
  const int b = archive.AddRow(blobs);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(archive.SetRow(blobs, a), a);
  EXPECT_EQ(archive.GetIntByName(blobs, "idBlob"), 1);
  // CopyRow of the current row (row 0 after SetRow) appends a copy as index 2.
  EXPECT_EQ(archive.CopyRow(blobs, kCurrentRow), 2);
  EXPECT_EQ(archive.RowCount(blobs), 3);
  // With 3 rows, index 5 gives -2 and a negative index gives -1; a valid index comes back
  // unchanged.
  EXPECT_EQ(archive.SetRow(blobs, 5), -2);
  EXPECT_EQ(archive.SetRow(blobs, -7), -1);
  EXPECT_EQ(archive.MoveFirst(blobs), 0);
  // kCurrentRow keeps the position MoveFirst set, row 0.
  EXPECT_EQ(archive.SetRow(blobs, kCurrentRow), 0);
  EXPECT_EQ(archive.MoveNext(blobs), 1);
  // MoveNext moves to row 1, whose idBlob is 2.
  EXPECT_EQ(archive.GetIntByName(blobs, "idBlob"), 2);
}

TEST(ArchiveHandles, StatementsRunThroughTheSqlEngine) {
  clsArchivio archive;
  // Saved to check at the end that each query pops the variable scope it pushed.
  const clsVariabili* innermost = &archive.currentUser->InnermostScope();
  const int vars = archive.Query("select * from ZSYSVARS", clsString(), false);
  EXPECT_EQ(vars, 19);
  EXPECT_EQ(archive.currentUser->queryHandles.count, 1);
  EXPECT_EQ(archive.CloseQuery(vars), 1);
  // A failing statement leaves no handle behind.
  EXPECT_EQ(archive.Query("select Nosuch from ZSYSVARS", clsString(), false), -1);
  EXPECT_EQ(archive.Query("xyz", clsString(), false), -1);
  // The engine refuses to drop a table but allows deleting all its rows.
  EXPECT_FALSE(archive.Execute("drop table ZSYSVARS"));
  EXPECT_TRUE(archive.Execute("delete from ZSYSVARS"));
  // QueryInt returns the first column of the first row: for Parent 4 ordered by Code that is 5. No
  // rows, or an unknown column, gives 0.
  EXPECT_EQ(archive.QueryInt("select Code from ZSYSFOLDERS where Parent=4 order by Code"), 5);
  EXPECT_EQ(archive.QueryInt("select Code from ZSYSFOLDERS where Parent=99"), 0);
  EXPECT_EQ(archive.QueryInt("select Nosuch from ZSYSFOLDERS"), 0);
  EXPECT_EQ(archive.rowsets.count, 19);
  EXPECT_EQ(archive.currentUser->queryHandles.count, 0);
  // This empty-statement handle is left open on purpose; only the scope depth is checked after it.
  EXPECT_GE(archive.Query("", clsString(), false), 0);
  EXPECT_EQ(&archive.currentUser->InnermostScope(), innermost);  // every query pops its scope
}

TEST(ArchiveObject, EachArchiveHasItsOwnId) {
  clsArchivio first, second;
  // Two archives made one after the other get different ids.
  EXPECT_NE(first.archiveId, second.archiveId);
  EXPECT_EQ(first.archiveIdText.GetLength(), 8);
  first.SetArchiveId(0xAB);
  // The id text is eight upper-case hex digits, padded with zeros.
  EXPECT_EQ(Bytes(first.archiveIdText), "000000AB");
}

TEST(ArchiveHandles, DestroyedWithHandlesOpen) {
  auto archive = std::make_unique<clsArchivio>();
  for (int i = 0; i < 5; ++i) {
    // The five open queries take handles 19 to 23.
    EXPECT_EQ(archive->Query("select * from ZSYSFOLDERS where Parent=1", clsString(), false), 19 + i);
  }
  archive->ResetUsers();  // the users close what they opened
  EXPECT_EQ(archive->rowsets.count, 19);
  // These five stay open, so the destructor itself has to release them.
  for (int i = 0; i < 5; ++i) archive->Query("select * from ZSYSFOLDERS", clsString(), false);
  archive.reset();  // clean under the address sanitizer
}

using ArchiveLog = testsupport::WorkDirTest;

TEST_F(ArchiveLog, KeepsTheLastLinesOwnerOnly) {
  clsArchivio archive;
  archive.logSwitches = clsArchivio::logStatements;
  for (int i = 1; i <= 150; ++i) archive.Log(clsString("line ") + clsString(i));
  const std::string text = Read("kelvora_log.txt");
  EXPECT_EQ(text.rfind("line 50\r\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 10), "line 150\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 101);
  struct stat st;
  ASSERT_EQ(stat("kelvora_log.txt", &st), 0);
  // The log file is created readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ArchiveLog, StatementsLoggedOnlyWhileSwitchedOnWithOdbcLiteralsMasked) {
  clsArchivio archive;
  // Logging is off by default, so this query creates no file.
  archive.Query("", clsString(), false);
  EXPECT_FALSE(Exists("kelvora_log.txt"));
  archive.logSwitches = clsArchivio::logStatements;
  // In a statement on ZSYSODBC every quoted literal becomes '***', including one with a doubled
  // quote; literals in other statements are logged as written.
  archive.Query("update ZSYSODBC set Password='se''cret' where Name='x'", clsString(), false);
  archive.Query("select 'kept' from T", clsString(), false);
  EXPECT_EQ(Read("kelvora_log.txt"),
            "update ZSYSODBC set Password='***' where Name='***'\r\nselect 'kept' from T\r\n");
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

TEST(ArchiveObject, SearchListsTablesWhereEveryValueMatched) {
  clsArchivio archive;
  clsRowSet& vars = *archive.FindTable("ZSYSVARS");
  testsupport::AddRow(vars, {"alpha", "1"});
  testsupport::AddRow(vars, {"beta", "2"});
  testsupport::AddRow(*archive.FindTable("ZSYSOPTIONS"), {"alpha", "x"});
  zorbbase::clsStrings values, names;
  values.AddValue("beta");
  values.AddValue("alpha");
  zorbbase::clsCInts ids;
  // The Name column is searched, and only tables holding a match for every value count. ZSYSVARS
  // has both beta and alpha, while ZSYSOPTIONS has only alpha, so the result is 1.
  EXPECT_EQ(archive.Search("Name", values, names, ids, zorbbase::cmpEqual), 1);
  EXPECT_EQ(testsupport::Bytes(names.GetAt(0)), "ZSYSVARS");
  ASSERT_EQ(ids.count, 3);
  // ids starts with 2, which equals the number of ids that follow. Then come the matching row ids
  // in the order the values were given: beta's row, then alpha's.
  EXPECT_EQ(ids.GetAt(0), 2);
  EXPECT_EQ(static_cast<uint32_t>(ids.GetAt(1)), vars.rows.items[1]->rowId);
  EXPECT_EQ(static_cast<uint32_t>(ids.GetAt(2)), vars.rows.items[0]->rowId);
}

}  // namespace
}  // namespace kelvora
