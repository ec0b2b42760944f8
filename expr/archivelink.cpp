/*
 * Sets the line-end, tab and empty-text variables; an archive without tables loads only these into
 * the parser's scope 0.
 */
#include "expr/archivelink.h"

#include "expr/parser.h"
#include "expr/scopes.h"

namespace kelvora {

void SetStandardVariables(clsVariabili& scope) {
  scope.Set("CR", clsStackValue("\r"));
  scope.Set("LF", clsStackValue("\n"));
  scope.Set("CRLF", clsStackValue("\r\n"));
  scope.Set("TAB", clsStackValue("\t"));
  scope.Set("NULL", clsStackValue(""));
}

// With no tables, the standard variables are everything this archive gives the parser.
void clsPlainArchive::LoadVariables(clsParser& parser) { SetStandardVariables(parser.Scope(0)); }

}  // namespace kelvora
