// The archive file: a header, one record per named table (its definition
// and, by the table's folder, its rows) and a closing word. Numbers are
// 32-bit values in 7-bit groups, lowest first; texts are counted and their
// bytes scrambled with the archive's scramble code (0: in the clear).
#pragma once
#include <cstdint>
#include <cstdio>

#include "archive/rowset.h"
#include "base/pcollection.h"
#include "base/string.h"

namespace kelvora {

class clsArchivio;

namespace archivefile {
constexpr uint32_t kMagic = 0x11AA22BBu;
constexpr uint32_t kClosingWord = 0x33774400u;
constexpr uint32_t kTableStart = 0x12435687u;
constexpr uint32_t kTableEnd = 0xBACDFE00u;
constexpr uint32_t kKeptElsewhere = 0x78685A4Bu;  // the whole item of a folder-2 or -5 table
constexpr uint32_t kNoPageValue = 0xFFFFFFFFu;     // a paged value whose page or entry does not exist
constexpr int kMaxWidth = 700;
constexpr int kDefaultWidth = 80;
// Table-record flag bits.
enum : uint32_t {
  flagOrder = 0x1,
  flagAlways = 0x2,
  flagAutoNumber = 0x8,
  flagKey = 0x20,
  flagFilter = 0x40,
  flagOdbc = 0x80,
  flagPassThrough = 0x100,
  flagLookups = 0x200,
  flagPairText = 0x400,
  flagEnumerations = 0x800,
};
}  // namespace archivefile

// Writes the record of one table: 1, or 0 (nothing written) for a table
// without a name. Rows flagged new are never written, deleted ones give
// nothing; withoutRows writes a row count of 0 and no rows.
int WriteTableRecord(FILE* file, const clsRowSet& table, uint32_t code, bool withoutRows);

// The backup name of path: cut at the last "." of its last component,
// then ".~", the generation, "_" and the counter.
zorbbase::clsString BackupName(const zorbbase::clsString& path, int generation, int counter);

// What a reader finds in an archive file. The tables are rowsets on the
// archive given to the reader (which must outlive the image); a table kept
// elsewhere (folders 2 and 5) is a null entry.
class clsArchiveImage {
 public:
  uint32_t version = 0;
  uint32_t revision = 0;
  uint32_t generation = 0;
  uint32_t archiveId = 0;
  uint32_t savedFlag = 0;
  zorbbase::clsPCollection<uint32_t> pageValues;
  zorbbase::clsPCollection<clsRowSet> tables;
  zorbbase::clsPCollection<uint32_t> flags;  // per table record (0 for a null entry)
};

// Reads a whole archive file written with code; false for anything that
// does not follow the format up to the closing word.
bool ReadArchiveFile(FILE* file, uint32_t code, clsArchivio& archive, clsArchiveImage& image);

}  // namespace kelvora
