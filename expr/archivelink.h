// clsArchiveLink: what the formula evaluator needs of the archive it works
// for. The archive implements it; the evaluator holds a pointer to it and
// never owns it. A parser without one refuses to apply any operator.
#pragma once
#include "base/string.h"

namespace kelvora {

class clsParser;
class clsVariabili;

class clsArchiveLink {
 public:
  virtual ~clsArchiveLink() = default;
  // Fills scope 0 of the parser with the archive's variables.
  virtual void LoadVariables(clsParser& parser) = 0;
  // True while formulas are to be logged.
  virtual bool FormulaLogOn() const { return false; }
  virtual void LogFormula(const zorbbase::clsString& /*formula*/) {}
};

// Sets the variables every archive starts with: CR, LF, CRLF, TAB and NULL
// (the empty text).
void SetStandardVariables(clsVariabili& scope);

// An archive without tables: it loads the standard variables only. Used
// where formulas run on their own (the benchmark, the fuzz target, tests).
class clsPlainArchive : public clsArchiveLink {
 public:
  void LoadVariables(clsParser& parser) override;
};

}  // namespace kelvora
