// A real archive holding the small tables the formula tests of the table,
// macro and script functions read: T(X,Y,Valore), R(X,Valore), Q(X,Valore)
// with a quote in its key, P(Tipo,Testo), the range table G(Valore,X,Y)
// and K(Nome,X) with one X left empty, plus a spreadsheet's cells.
#pragma once
#include <string>

#include "archive/archive.h"

namespace kelvora::testsupport {

class clsLookupArchive {
 public:
  clsLookupArchive();

  clsArchivio archive;
  clsUser& User() { return *archive.currentUser; }
  // The formula's result, or its GetError text when it fails.
  std::string Run(const std::string& formula);
  // The rowsets the archive holds now: its tables and open results.
  int RowSets() const { return archive.rowsets.count; }
  // Tables the archive starts with plus the fixture's.
  static constexpr int kTables = 19 + 6;
};

}  // namespace kelvora::testsupport
