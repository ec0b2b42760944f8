// The function table of the formula language: one row per function code
// (every one named but 276, which runs with FSEARCH) with its code, the argument counts it accepts, the code an other count
// fails with, and its handler. The parser finds names in it and Execute
// dispatches through it, checking the argument count before the handler
// runs. The handlers live one family per file (fn_logic.cpp, fn_text.cpp,
// fn_list.cpp, fn_vars.cpp, fn_table.cpp, fn_macro.cpp).
//
// A handler reads its arguments with call.Arg(i) (0-based, call.n of
// them), writes its result into call.Result() and returns call.Done(),
// which pops the other arguments; a hard failure returns call.Fail(code).
#pragma once
#include "expr/parser.h"

namespace kelvora {

using clsHandler = int (*)(clsCall& call);

struct clsFunctionRow {
  const char* name;
  int code;
  int minArgs;
  int maxArgs;     // INT_MAX: no upper bound
  int arityError;  // the code of a call with another argument count
  clsHandler handler;
};

// The row of a function code, or nullptr.
const clsFunctionRow* FunctionRow(int code);

// fn_logic.cpp
int FnIf(clsCall& call);
int FnLogical(clsCall& call);
int FnNeg(clsCall& call);
int FnAggregate(clsCall& call);
int FnNumber(clsCall& call);
int FnUnaryMath(clsCall& call);
int FnSqr(clsCall& call);
int FnInt(clsCall& call);
int FnModRound(clsCall& call);
int FnDist(clsCall& call);
int FnRoundTo(clsCall& call);
int FnDisplayComma(clsCall& call);
int FnCurrency(clsCall& call);

// fn_text.cpp
int FnPick(clsCall& call);
int FnQuote(clsCall& call);
int FnJoin(clsCall& call);
int FnSubst(clsCall& call);
int FnMid(clsCall& call);
int FnTrim(clsCall& call);
int FnLength(clsCall& call);
int FnCase(clsCall& call);
int FnFileText(clsCall& call);
int FnChar(clsCall& call);
int FnMd5(clsCall& call);
int FnDigits(clsCall& call);
int FnReverse(clsCall& call);
int FnInstr(clsCall& call);
int FnFirstNonEmpty(clsCall& call);
int FnEqualsAny(clsCall& call);
int FnFill(clsCall& call);

// fn_list.cpp
int FnToken(clsCall& call);
int FnTokenSide(clsCall& call);
int FnSort(clsCall& call);
int FnNoRepeats(clsCall& call);
int FnOnlyOne(clsCall& call);
int FnTotal(clsCall& call);
int FnMix(clsCall& call);
int FnAny(clsCall& call);

// fn_vars.cpp
int FnFE(clsCall& call);
int FnNota(clsCall& call);
int FnVariable(clsCall& call);
int FnVariableExists(clsCall& call);
int FnVariableNames(clsCall& call);
int FnSet(clsCall& call);
int FnSetVariables(clsCall& call);
int FnSwap(clsCall& call);
int FnSetOption(clsCall& call);
int FnGetOption(clsCall& call);
int FnParse(clsCall& call);

// fn_table.cpp
int FnLookup(clsCall& call);
int FnInterpolate(clsCall& call);
int FnSearch(clsCall& call);
int FnCountRows(clsCall& call);
int FnSum(clsCall& call);

// fn_macro.cpp
int FnMacro(clsCall& call);
int FnMacroAdd(clsCall& call);
int FnMacroDelete(clsCall& call);
int FnMacroClear(clsCall& call);
int FnExecute(clsCall& call);
int FnScript(clsCall& call);
int FnSelect(clsCall& call);
int FnValidate(clsCall& call);
int FnReserved(clsCall& call);

}  // namespace kelvora
