/*
 * Reads and writes an archive in the layout described in archivefile.h. Save sets the header
 * fields and passes WriteFile to ReplaceFile. WriteFile writes the header, the page values and one
 * entry for each table of the system user, chosen by that table's folder. WriteTableRecord and
 * ReadTableRecord must stay mirror images: the flag word from TableFlags decides which optional
 * sections follow, and both sides walk those sections in the same order. ReadArchiveFile rebuilds
 * the header and tables into a clsArchiveImage and stops at the first value that does not fit the
 * format.
 */
#include "archive/archivefile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "archive/archive.h"
#include "base/replacefile.h"
#include "fields/fieldfile.h"

namespace kelvora {

using namespace archivefile;

namespace {

void WriteNumber(FILE* file, uint32_t value) { zorbbase::WriteVarInt(file, value); }
void WriteText(FILE* file, uint32_t code, const clsString& text) { FieldWriteString(code, file, text); }

// The flag word decides which optional sections a record carries, and flagAlways is set on every
// record. Example: a table with an order text and an auto-number column 3 gives 0x2|0x1|0x8 = 0xB,
// so the order text and the auto-number pair are written. A nonzero filterSwitch sets flagFilter,
// and the reader restores the switch as 1.
uint32_t TableFlags(const clsTableDef& d) {
  uint32_t flags = flagAlways;
  if (d.order.HasText()) flags |= flagOrder;
  if (d.autoNumberColumn >= 0) flags |= flagAutoNumber;
  if (d.key.HasText()) flags |= flagKey;
  if (d.filterSwitch != 0) flags |= flagFilter;
  if (d.odbcName.HasText()) flags |= flagOdbc;
  if (d.passThrough) flags |= flagPassThrough;
  if (d.LookupList().HasText()) flags |= flagLookups;
  if (d.pairText.HasText()) flags |= flagPairText;
  if (d.EnumerationList().HasText()) flags |= flagEnumerations;
  return flags;
}

// Every column gets a width so that the reader can read exactly one per column. A width outside
// 1..kMaxWidth, or a column past the end of widths, is saved as kDefaultWidth. Example: widths
// {120, 0} with three columns save 120, 80, 80.
uint32_t SavedWidth(const clsTableDef& d, int column) {
  const int w = column < d.widths.count ? d.widths.GetAt(column) : 0;
  return static_cast<uint32_t>(w >= 1 && w <= kMaxWidth ? w : kDefaultWidth);
}

// Decodes up to five 7-bit groups, lowest first; a set high bit means another byte follows.
// Example: bytes 0x96 0x01 give 0x16 | 1<<7 = 150. End of file, or a fifth byte that still has its
// high bit set, gives false.
bool ReadNumber(FILE* file, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    value |= static_cast<uint32_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool ReadText(FILE* file, uint32_t code, clsString& text) { return FieldReadString(code, file, text); }

bool SameText(const clsString& a, const clsString& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.CharAt(0), b.CharAt(0), a.GetLength()) == 0;
}

bool Expect(FILE* file, uint32_t word) {
  uint32_t value = 0;
  return ReadNumber(file, value) && value == word;
}

// The rest of a table record after its start word.
clsRowSet* ReadTableRecord(FILE* file, uint32_t code, clsArchivio& archive, uint32_t& flags) {
  uint32_t columnCount = 0, rowCount = 0;
  clsString name, columns, types;
  if (!ReadNumber(file, flags) || !ReadText(file, code, name) || !ReadNumber(file, columnCount) ||
      !ReadNumber(file, rowCount) || !ReadText(file, code, columns) || !ReadText(file, code, types)) {
    return nullptr;
  }
  // The unique_ptr frees the rowset and any rows already read on every early return; only the
  // final release hands the rowset over.
  std::unique_ptr<clsRowSet> table(new (std::nothrow) clsRowSet(&archive));
  if (!table) return nullptr;
  clsTableDef& d = table->definition;
  // A first definition from name, columns and types alone is needed because the rows come before
  // the rest of the definition in the file, and new rows need the column layout.
  d.Define(name.data, columns.data, types.data, "", "", zorbbase::GlobalEmptyString, 0, -1, 0, zorbbase::GlobalEmptyString, "");
  // The parsed definition must give the stored column count and reproduce the column and type
  // texts byte for byte, so a record whose header disagrees with itself is refused.
  if (!name.HasText() || static_cast<uint32_t>(d.ColumnCount()) != columnCount ||
      !SameText(d.ColumnList(), columns) || !SameText(d.typeCodes, types)) {
    return nullptr;
  }
  for (uint32_t i = 0; i < rowCount; ++i) {
    clsRowData* row = table->NewRowData();
    if (!row || !row->ReadFile(code, file, false)) return nullptr;
  }
  // autoColumn keeps its all-ones value when flagAutoNumber is absent. Cast to int, that value is
  // -1, which matches TableFlags's autoNumberColumn >= 0 test.
  uint32_t folder = 0, autoColumn = static_cast<uint32_t>(-1), lastAuto = 0;
  clsString order, key, filter, odbc, lookups, pairText, enumerations;
  if (!ReadNumber(file, folder)) return nullptr;
  if ((flags & flagOrder) && !ReadText(file, code, order)) return nullptr;
  zorbbase::clsCInts widths;
  for (uint32_t i = 0; i < columnCount; ++i) {
    uint32_t w = 0;
    if (!ReadNumber(file, w)) return nullptr;
    widths.Add(static_cast<int>(w));
  }
  if ((flags & flagAutoNumber) && (!ReadNumber(file, autoColumn) || !ReadNumber(file, lastAuto))) return nullptr;
  if (((flags & flagKey) && !ReadText(file, code, key)) || ((flags & flagFilter) && !ReadText(file, code, filter)) ||
      ((flags & flagOdbc) && !ReadText(file, code, odbc)) ||
      ((flags & flagLookups) && !ReadText(file, code, lookups)) ||
      ((flags & flagPairText) && !ReadText(file, code, pairText)) ||
      ((flags & flagEnumerations) && !ReadText(file, code, enumerations)) || !Expect(file, kTableEnd)) {
    return nullptr;
  }
  d.Define(name.data, columns.data, types.data, key.data, order.data, filter, static_cast<int>(folder),
           static_cast<int>(autoColumn), static_cast<int>(lastAuto), odbc, lookups.data);
  d.widths = std::move(widths);
  d.filterSwitch = (flags & flagFilter) ? 1 : 0;
  d.passThrough = (flags & flagPassThrough) != 0;
  d.pairText = pairText;
  if (enumerations.HasText()) d.enumerations.Split(enumerations, '\r', 2, false, false);
  return table.release();
}

}  // namespace

int WriteTableRecord(FILE* file, const clsRowSet& table, uint32_t code, bool withoutRows) {
  const clsTableDef& d = table.definition;
  if (!d.name.HasText()) return 0;
  uint32_t rowCount = 0;
  // Only rows that are neither new nor deleted are counted. The reader reads exactly rowCount
  // rows, so this count has to match what the row loop below emits.
  for (int i = 0; !withoutRows && i < table.rows.count; ++i) {
    const clsRow* row = table.rows.items[i];
    if (row && !row->IsNew() && !row->IsDeleted()) ++rowCount;
  }
  const uint32_t flags = TableFlags(d);
  WriteNumber(file, kTableStart);
  WriteNumber(file, flags);
  WriteText(file, code, d.name);
  WriteNumber(file, static_cast<uint32_t>(d.ColumnCount()));
  WriteNumber(file, rowCount);
  WriteText(file, code, d.ColumnList());
  WriteText(file, code, d.typeCodes);
  for (int i = 0; !withoutRows && i < table.rows.count; ++i) {
    const clsRow* row = table.rows.items[i];
    if (row && !row->IsNew()) row->WriteFile(code, file, false);
  }
  WriteNumber(file, static_cast<uint32_t>(d.folderCode));
  if (flags & flagOrder) WriteText(file, code, d.order);
  for (int i = 0; i < d.ColumnCount(); ++i) WriteNumber(file, SavedWidth(d, i));
  if (flags & flagAutoNumber) {
    WriteNumber(file, static_cast<uint32_t>(d.autoNumberColumn));
    WriteNumber(file, static_cast<uint32_t>(d.lastAutoNumber));
  }
  if (flags & flagKey) WriteText(file, code, d.key);
  if (flags & flagFilter) WriteText(file, code, d.filterFormula);
  if (flags & flagOdbc) WriteText(file, code, d.odbcName);
  if (flags & flagLookups) WriteText(file, code, d.LookupList());
  if (flags & flagPairText) WriteText(file, code, d.pairText);
  if (flags & flagEnumerations) WriteText(file, code, d.EnumerationList());
  WriteNumber(file, kTableEnd);
  return 1;
}

// Example, by the rule in the header: path data/a.arc, generation 3 and counter 1 give
// data/a.~3_1.
clsString BackupName(const clsString& path, int generation, int counter) {
  clsString name(path);
  return name.SetExtension(clsString("~") + clsString(generation) + clsString("_") + clsString(counter));
}

bool clsArchivio::WriteFile(FILE* file, const clsString& /*text*/) {
  if (!file) return false;
  const int tableCount = systemUser ? systemUser->tables.count : 0;
  WriteNumber(file, kMagic);
  WriteNumber(file, static_cast<uint32_t>(version));
  WriteNumber(file, revision);
  WriteNumber(file, static_cast<uint32_t>(backupGeneration + 1));
  WriteNumber(file, archiveId);
  WriteNumber(file, static_cast<uint32_t>(pageArray.count));
  for (int32_t i = 0; i < pageArray.count; ++i) WriteNumber(file, pageArray.GetAt(i, kNoPageValue));
  WriteNumber(file, static_cast<uint32_t>(tableCount));
  WriteNumber(file, savedFlag);
  for (int i = 0; i < tableCount; ++i) {
    const clsRowSet* table = systemUser->tables.GetItem(i);
    if (!table) continue;
    // Folders 0, 1 and 4 keep their definition and rows. Folders 2 and 5 write only the
    // kept-elsewhere word. Any other folder writes its definition with a row count of 0.
    switch (table->definition.folderCode) {
      case 0: case 1: case 4:
        WriteTableRecord(file, *table, scrambleCode, false);
        break;
      case 2: case 5:
        WriteNumber(file, kKeptElsewhere);
        break;
      default:
        WriteTableRecord(file, *table, scrambleCode, true);
    }
  }
  WriteNumber(file, kClosingWord);
  // The write helpers report nothing, so a failed write shows only here, through the flush result
  // and the stream's error indicator.
  return std::fflush(file) == 0 && !std::ferror(file);
}

bool clsArchivio::Save(const clsString& name, const clsString& text) {
  try {
    // These header fields are set before writing and stay set even when the save fails. A new name
    // also restarts the revision at 0.
    version = kFileVersion;
    scrambleCode = settings.scrambleCode;
    savedFlag = 1;
    if (name.HasText()) {
      fileName = name;
      revision = 0;
    }
    if (!fileName.HasText()) {
      errno = ENOENT;
      return false;
    }
    // The older file is always kept under its first free backup name,
    // beside the file itself when the name is a link.
    zorbbase::clsReplaceOptions options;
    options.backupName = [&](const clsString& target, int counter) {
      return BackupName(target, backupGeneration, counter);
    };
    int error = 0;
    const auto write = [&](FILE* file) { return WriteFile(file, text); };
    // ReplaceFile's error code becomes errno for the caller. Any exception thrown during the save
    // is reported as ENOMEM.
    if (zorbbase::ReplaceFile(fileName, write, options, error)) return true;
    errno = error;
    return false;
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
}

bool ReadArchiveFile(FILE* file, uint32_t code, clsArchivio& archive, clsArchiveImage& image) {
  if (!file) return false;
  try {
    uint32_t pageCount = 0, tableCount = 0;
    // Header fields land in image as they are read, so a failure leaves a partly filled image
    // behind.
    if (!Expect(file, kMagic) || !ReadNumber(file, image.version) || !ReadNumber(file, image.revision) ||
        !ReadNumber(file, image.generation) || !ReadNumber(file, image.archiveId) ||
        !ReadNumber(file, pageCount)) {
      return false;
    }
    for (uint32_t i = 0; i < pageCount; ++i) {
      uint32_t value = 0;
      if (!ReadNumber(file, value) || image.pageValues.Add(value) < 0) return false;
    }
    if (!ReadNumber(file, tableCount) || !ReadNumber(file, image.savedFlag)) return false;
    for (uint32_t i = 0; i < tableCount; ++i) {
      uint32_t start = 0, flags = 0;
      if (!ReadNumber(file, start)) return false;
      clsRowSet* table = nullptr;
      // A kept-elsewhere word gives a null table with flags 0. Any word other than the two start
      // words ends the read with false.
      if (start == kTableStart) {
        table = ReadTableRecord(file, code, archive, flags);
        if (!table) return false;
      } else if (start != kKeptElsewhere) {
        return false;
      }
      // Once pushed, the table belongs to the image; only a failed push deletes it here.
      if (image.tables.Push(table) < 0) {
        delete table;
        return false;
      }
      if (image.flags.Add(flags) < 0) return false;
    }
    // The closing word must follow the last record. Exceptions thrown while reading are treated as
    // a malformed file.
    return Expect(file, kClosingWord);
  } catch (...) {
    return false;
  }
}

}  // namespace kelvora
