#include "archive/archive.h"

#include <new>
#include <random>

#include "base/random.h"
#include "base/replacefile.h"

namespace kelvora {

namespace {

constexpr int kLogLinesKept = 101;
constexpr const char* kLogFileName = "kelvora_log.txt";

// A line that names the ODBC table keeps its quoted literals out of the
// log: they may hold passwords.
clsString MaskedLogLine(const clsString& line) {
  if (line.Compare("ZSYSODBC", zorbbase::cmpContains) == 0) return line;
  clsString out;
  for (int i = 0; i < line.GetLength(); ++i) {
    const char c = line.data[i];
    if (c != '\'') {
      out.Append(&c, 1);
      continue;
    }
    // Skip to the closing quote; a doubled quote stays inside the literal.
    int j = i + 1;
    while (j < line.GetLength() && !(line.data[j] == '\'' && line.CharAt(j + 1)[0] != '\'')) {
      j += line.data[j] == '\'' ? 2 : 1;
    }
    out.Append("'***'");
    i = j;
  }
  return out;
}

}  // namespace

clsUser::clsUser(clsArchivio* owner, int userIndex)
    : clsParser(owner), archive(owner), index(userIndex) {
  tables.flags &= static_cast<uint8_t>(~zorbbase::clsCollection<clsRowSet>::kOwnsItems);
}

clsUser::~clsUser() {
  // Closing removes entries from the list: walk a copy.
  zorbbase::clsCInts handles;
  for (int i = 0; i < queryHandles.count; ++i) handles.Add(queryHandles.GetAt(i));
  for (int i = 0; i < handles.count; ++i) archive->CloseQuery(handles.GetAt(i));
}

clsArchivio::clsArchivio() {
  zorbbase::RandomSeed();
  // Blob files are named by this id: it must differ from run to run.
  std::random_device device;
  SetArchiveId(static_cast<uint32_t>(device()));
  rowIdCounter = 1;
  ResetUsers();
  CreateSystemTables();
}

clsArchivio::~clsArchivio() {
  // Database entries, then users, who close their query handles in the
  // rowset list; the rowsets last.
  systemUser = nullptr;
  currentUser = nullptr;
  odbcDatabases.Clear(true);
  users.DeleteAll();
  rowsets.DeleteAll();
}

void clsArchivio::SetArchiveId(uint32_t id) {
  archiveId = id;
  archiveIdText.SetHex32(id);
}

uint32_t clsArchivio::TakeRowId() {
  if (rowIdCounter < kLastRowId) ++rowIdCounter;
  return rowIdCounter;
}

void clsArchivio::RaiseRowId(uint32_t id) {
  if (rowIdCounter < id) rowIdCounter = id;
}

bool clsArchivio::ResetUsers() {
  systemUser = nullptr;
  currentUser = nullptr;
  modified = false;
  users.DeleteAll();
  const int first = AddUser();
  if (first >= 0) systemUser = users.items[first];
  AddUser();
  return true;
}

int clsArchivio::AddUser() {
  clsUser* user = new (std::nothrow) clsUser(this, users.count);
  if (!user) return -1;
  currentUser = user;
  LoadVariables();
  const int at = users.Push(user);
  if (at < 0) {
    // A user the list cannot hold would be owned by no one.
    delete user;
    currentUser = users.count > 0 ? users.items[users.count - 1] : nullptr;
  }
  return at;
}

clsRowSet* clsArchivio::RowSetAt(int handle) const {
  if (handle < 0 || handle >= rowsets.count) return nullptr;
  return rowsets.items[handle];
}

void clsArchivio::LoadVariables(clsParser& parser) { FillVariables(parser); }

bool clsArchivio::LoadVariables() {
  if (!currentUser) return false;
  FillVariables(*currentUser);
  return true;
}

void clsArchivio::FillVariables(clsParser& parser) {
  SetStandardVariables(parser.Scope(0));
  const int handle = Query("select * from ZSYSVARS order by Name", zorbbase::GlobalEmptyString, false);
  if (handle < 0) return;
  for (MoveFirst(handle); !IsEof(handle); MoveNext(handle)) {
    parser.Scope(0).Set(GetValue(handle, 0), clsStackValue(GetValue(handle, 1)));
  }
  CloseQuery(handle);
}

void clsArchivio::Log(const clsString& line) {
  if (logLines.count >= kLogLinesKept) logLines.RemoveAt(0, true);
  logLines.Add(MaskedLogLine(line));
  // Owner-only: the lines are statements and formulas of the session. A
  // log that cannot be written is left as it was.
  zorbbase::clsReplaceOptions options;
  options.refuseLinks = true;
  options.ownerOnly = true;
  int error = 0;
  zorbbase::ReplaceFile(
      clsString(kLogFileName),
      [this](FILE* file) {
        for (int i = 0; i < logLines.count; ++i) {
          if (logLines.items[i]->WriteToFile(file, false) < 0 || std::fputs("\r\n", file) == EOF) return false;
        }
        return true;
      },
      options, error);
}

}  // namespace kelvora
