// clsTableDef: the description of one table — name, columns with their
// type letters and display widths, the folder that holds it, an optional
// auto-numbered column, lookup texts, a filter formula, the link
// to an ODBC database and descriptive key and order texts. Every rowset
// embeds one.
#pragma once
#include <cstdint>

#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace kelvora {

using zorbbase::clsString;

class clsRowSet;

class clsTableDef {
 public:
  clsRowSet* owner = nullptr;  // the rowset that embeds it; not owned
  int32_t folderCode = 0;
  int32_t lastAutoNumber = 0;
  int32_t autoNumberColumn = -1;
  clsString name;
  clsString filterFormula;
  int32_t filterSwitch = 0;
  bool removesDeletedRows = false;
  clsString odbcName;
  bool passThrough = false;
  zorbbase::clsStrings lookups;       // column name -> lookup text
  zorbbase::clsStrings enumerations;  // column name -> enumeration text
  zorbbase::clsStrings columns;       // column name keyed by itself
  clsString typeCodes;                // one letter per column
  clsString order;
  zorbbase::clsCInts widths;
  clsString key;
  clsString pairText;

  clsTableDef() = default;
  clsTableDef(const char* name, const char* columns, const char* typeCodes, const char* key,
              const char* order, const clsString& filter, int folderCode, int autoNumberColumn,
              int lastAutoNumber, const clsString& odbcName, const char* lookups);
  clsTableDef(const clsTableDef&) = delete;
  clsTableDef& operator=(const clsTableDef&) = delete;

  // Fills the definition from a column text such as "Id(+),Name(T)"; a
  // definition whose type codes do not give one letter per column becomes
  // the empty definition.
  void Define(const char* name, const char* columns, const char* typeCodes, const char* key,
              const char* order, const clsString& filter, int folderCode, int autoNumberColumn,
              int lastAutoNumber, const clsString& odbcName, const char* lookups);
  // New column index, or -1 when the name exists (any case).
  int AddColumn(const clsString& name, char letter);
  // Column index by name (case-insensitive); "@1" falls back to
  // NuovoValore, then Valore, every other "@" name to Valore; else -1.
  int ColumnIndex(const clsString& name) const;
  int ColumnCount() const { return columns.count; }
  clsString ColumnName(int column) const { return columns.GetAt(column); }
  clsString ColumnList() const;
  clsString LookupList() const;
  clsString EnumerationList() const;
  void ApplyPrefix(const clsString& prefix);
  clsTableDef& Assign(const clsTableDef& other);
  // Back to the empty definition (the owner pointer cleared too).
  void Reset();

 private:
  int FindColumn(const clsString& columnName) const;
  void ParseLookups(const clsString& text);
};

// The column list keyed by itself, one entry per name.
void AddSelfKeyed(zorbbase::clsStrings& list, const clsString& name);

}  // namespace kelvora
