// The function table: every name a formula may write before '(', its code,
// its argument counts and its handler. Compute finds a name by bisection in
// one sorted index shared by every parser; Execute finds a row by its code.
#include <algorithm>
#include <climits>
#include <vector>

#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;
using zorbbase::CompareNoCase;

// Compilation stops here if any of these codes moves; kLastCode below is fnROUNDDOWN, pinned here
// at 368.
static_assert(clsParser::fnFTSEARCH == 275 && clsParser::fnFSUBST == 277);
static_assert(clsParser::fnIF == 288 && clsParser::fnNEG == 292 && clsParser::fnFABS == 328);
static_assert(clsParser::fnFCURR == 351 && clsParser::fnFRADD == 356 && clsParser::fnROUNDDOWN == 368);

namespace {

using P = clsParser;
// kAny as maxArgs leaves a row with no upper bound on its argument count.
constexpr int kAny = INT_MAX;
// The arity error of most rows; FE fails with errFEParameters and the macro rows with errMacro
// instead.
constexpr int kCount = errParameterCount;

// One row per code: name, code, least and most arguments, the error for any other count, and the
// handler. For example FMID takes 2 or 3, so FMID with one or four arguments fails with
// errParameterCount before FnMid runs. Several codes share one handler, which tells them apart by
// call.code, as FnJoin does for FS and FSS.
constexpr clsFunctionRow kRows[] = {
    {"IF", P::fnIF, 3, 3, kCount, FnIf},
    {"AND", P::fnAND, 1, kAny, kCount, FnLogical},
    {"OR", P::fnOR, 1, kAny, kCount, FnLogical},
    {"NOT", P::fnNOT, 1, kAny, kCount, FnLogical},
    {"NEG", P::fnNEG, 1, kAny, kCount, FnNeg},
    {"SUM", P::fnSUM, 0, kAny, kCount, FnSum},
    {"ROUND", P::fnROUND, 2, 2, kCount, FnRoundTo},
    {"ROUNDUP", P::fnROUNDUP, 2, 2, kCount, FnRoundTo},
    {"ROUNDDOWN", P::fnROUNDDOWN, 2, 2, kCount, FnRoundTo},
    {"FT", P::fnFT, 0, kAny, kCount, FnLookup},
    {"FE", P::fnFE, 1, 1, errFEParameters, FnFE},
    {"FQ", P::fnFQ, 1, 1, kCount, FnQuote},
    {"FTY", P::fnFTY, 0, kAny, kCount, FnLookup},
    {"FGET", P::fnFGET, 0, kAny, kCount, FnLookup},
    {"FGETX", P::fnFGETX, 0, kAny, kCount, FnLookup},
    {"FGETF", P::fnFGETF, 0, kAny, kCount, FnLookup},
    {"FGETV", P::fnFGETV, 0, kAny, kCount, FnLookup},
    {"FLIST", P::fnFLIST, 0, kAny, kCount, FnLookup},
    {"FSORT", P::fnFSORT, 2, 2, kCount, FnSort},
    {"FSEARCH", P::fnFSEARCH, 1, kAny, kCount, FnSearch},
    {"FTSEARCH", P::fnFTSEARCH, 1, kAny, kCount, FnSearch},
    {nullptr, P::fnSearchInternal, 1, kAny, kCount, FnSearch},  // no name: no formula writes it
    {"FMIN", P::fnFMIN, 0, kAny, kCount, FnLookup},
    {"FMAX", P::fnFMAX, 0, kAny, kCount, FnLookup},
    {"FINTER", P::fnFINTER, 2, 2, kCount, FnInterpolate},
    {"MIN", P::fnMIN, 0, kAny, kCount, FnAggregate},
    {"MAX", P::fnMAX, 0, kAny, kCount, FnAggregate},
    {"AVG", P::fnAVG, 0, kAny, kCount, FnAggregate},
    {"FLEN", P::fnFLEN, 1, 1, kCount, FnLength},
    {"FCASE", P::fnFCASE, 2, 2, kCount, FnCase},
    {"FTEXT", P::fnFTEXT, 1, 1, kCount, FnFileText},
    {"FMID", P::fnFMID, 2, 3, kCount, FnMid},
    {"FCHAR", P::fnFCHAR, 1, 1, kCount, FnChar},
    {"FMD5", P::fnFMD5, 1, 1, kCount, FnMd5},
    {"FHEX", P::fnFHEX, 1, 1, kCount, FnDigits},
    {"FBIN", P::fnFBIN, 1, 1, kCount, FnDigits},
    {"F64", P::fnF64, 1, 1, kCount, FnDigits},
    {"FREVERSE", P::fnFREVERSE, 2, 2, kCount, FnReverse},
    {"FS", P::fnFS, 1, kAny, kCount, FnJoin},
    {"FSS", P::fnFSS, 2, kAny, kCount, FnJoin},
    {"FP", P::fnFP, 0, kAny, kCount, FnPick},
    {"FN", P::fnFN, 0, kAny, kCount, FnNumber},
    {"FSUBST", P::fnFSUBST, 3, 3, kCount, FnSubst},
    {"FMUL", P::fnFMUL, 1, kAny, kCount, FnTotal},
    {"FSUM", P::fnFSUM, 1, kAny, kCount, FnTotal},
    {"FNOREP", P::fnFNOREP, 2, 3, kCount, FnNoRepeats},
    {"FANY", P::fnFANY, 4, 4, kCount, FnAny},
    {"FONLYONE", P::fnFONLYONE, 2, 2, kCount, FnOnlyOne},
    {"FMIX", P::fnFMIX, 6, 6, kCount, FnMix},
    {"FTRIM", P::fnFTRIM, 2, 2, kCount, FnTrim},
    {"FTRIML", P::fnFTRIML, 2, 2, kCount, FnTrim},
    {"FTRIMR", P::fnFTRIMR, 2, 2, kCount, FnTrim},
    {"FV", P::fnFV, 1, 1, kCount, FnVariable},
    {"FVAR", P::fnFVAR, 1, 1, kCount, FnVariable},
    {"FVARN", P::fnFVARN, 1, 1, kCount, FnVariable},
    {"FVARNAMES", P::fnFVARNAMES, 1, 2, kCount, FnVariableNames},
    {"FVAROK", P::fnFVAROK, 1, 1, kCount, FnVariableExists},
    {"FVARKO", P::fnFVARKO, 1, 1, kCount, FnVariableExists},
    {"FSET", P::fnFSET, 2, kAny, kCount, FnSet},
    {"FSETVARS", P::fnFSETVARS, 3, 3, kCount, FnSetVariables},
    {"FSWAP", P::fnFSWAP, 2, 2, kCount, FnSwap},
    {"FSETOPT", P::fnFSETOPT, 2, 2, kCount, FnSetOption},
    {"FGETOPT", P::fnFGETOPT, 1, 1, kCount, FnGetOption},
    {"FPARSE", P::fnFPARSE, 2, 2, kCount, FnParse},
    {"FINSTR", P::fnFINSTR, 2, 3, kCount, FnInstr},
    {"FNE", P::fnFNE, 1, kAny, kCount, FnFirstNonEmpty},
    {"FSELECT", P::fnFSELECT, 4, kAny, kCount, FnSelect},
    {"FVALIDATE", P::fnFVALIDATE, 2, kAny, kCount, FnValidate},
    {"FEQ", P::fnFEQ, 2, kAny, kCount, FnEqualsAny},
    {"FTOKEN", P::fnFTOKEN, 3, kAny, kCount, FnToken},
    {"FTOKENL", P::fnFTOKENL, 2, 2, kCount, FnTokenSide},
    {"FTOKENR", P::fnFTOKENR, 2, 2, kCount, FnTokenSide},
    {"FTOKENLW", P::fnFTOKENLW, 3, kAny, kCount, FnToken},
    {"FTOKENRW", P::fnFTOKENRW, 3, kAny, kCount, FnToken},
    {"FABS", P::fnFABS, 1, 1, kCount, FnUnaryMath},
    {"FCOS", P::fnFCOS, 1, 1, kCount, FnUnaryMath},
    {"FSIN", P::fnFSIN, 1, 1, kCount, FnUnaryMath},
    {"FTAN", P::fnFTAN, 1, 1, kCount, FnUnaryMath},
    {"FACOS", P::fnFACOS, 1, 1, kCount, FnUnaryMath},
    {"FASIN", P::fnFASIN, 1, 1, kCount, FnUnaryMath},
    {"FATAN", P::fnFATAN, 1, 1, kCount, FnUnaryMath},
    {"FRAD", P::fnFRAD, 1, 1, kCount, FnUnaryMath},
    {"FDEG", P::fnFDEG, 1, 1, kCount, FnUnaryMath},
    {"FSQR", P::fnFSQR, 1, 1, kCount, FnSqr},
    {"FINT", P::fnFINT, 1, kAny, kCount, FnInt},
    {"FMOD", P::fnFMOD, 2, 2, kCount, FnModRound},
    {"FROUND", P::fnFROUND, 1, 2, kCount, FnModRound},
    {"FDPIC", P::fnFDPIC, 1, 1, kCount, FnDisplayComma},
    {"FCURR", P::fnFCURR, 1, kAny, kCount, FnCurrency},
    {"FDIST", P::fnFDIST, 6, 6, kCount, FnDist},
    {"FNOTA", P::fnFNOTA, 1, kAny, kCount, FnNota},
    {"FFILL", P::fnFFILL, 3, 3, kCount, FnFill},
    {"FMACRO", P::fnFMACRO, 1, kAny, errMacro, FnMacro},
    {"FMACROGET", P::fnFMACROGET, 1, kAny, errMacro, FnMacro},
    {"FMACROADD", P::fnFMACROADD, 2, 2, errMacro, FnMacroAdd},
    {"FMACRODEL", P::fnFMACRODEL, 1, 1, errMacro, FnMacroDelete},
    {"FMACROCLEAR", P::fnFMACROCLEAR, 0, 0, errMacro, FnMacroClear},
    {"FEXECUTE", P::fnFEXECUTE, 1, kAny, errMacro, FnExecute},
    {"FSCRIPT", P::fnFSCRIPT, 0, kAny, kCount, FnScript},
    {"FRADD", P::fnFRADD, 0, kAny, kCount, FnReserved},
    {"FRADDM", P::fnFRADDM, 0, kAny, kCount, FnReserved},
    {"FRADDM2", P::fnFRADDM2, 0, kAny, kCount, FnReserved},
    {"FRMAX", P::fnFRMAX, 0, kAny, kCount, FnReserved},
    {"FRMIN", P::fnFRMIN, 0, kAny, kCount, FnReserved},
    {"FRMED", P::fnFRMED, 0, kAny, kCount, FnReserved},
    {"FRCOUNT", P::fnFRCOUNT, 2, 2, kCount, FnCountRows},
    {"FRNOZERO", P::fnFRNOZERO, 0, kAny, kCount, FnReserved},
    {"FRZERO", P::fnFRZERO, 0, kAny, kCount, FnReserved},
};
// 108 rows: the 107 named ones plus the nameless fnSearchInternal row.
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);
static_assert(kRowCount == 108);

// The index covers codes fnFT through fnROUNDDOWN. Every row's code has to lie in this range,
// because a code outside it would write past rows in the constexpr constructor, which the compiler
// rejects.
constexpr int kFirstCode = P::fnFT;
constexpr int kLastCode = P::fnROUNDDOWN;

// The rows indexed by code - kFirstCode; codes without a row hold nullptr.
struct clsRowIndex {
  // One slot per code in the range, value-initialized to nullptr, so a code with no row reads back
  // as nullptr.
  const clsFunctionRow* rows[kLastCode - kFirstCode + 1] = {};
  constexpr clsRowIndex() {
    // Each row stores its address at code - kFirstCode; if two rows shared a code, the later row
    // would take the slot.
    for (const clsFunctionRow& row : kRows) rows[row.code - kFirstCode] = &row;
  }
};
// Built during compilation, so FunctionRow needs no start-up step and gives the same answer even
// from a static initializer.
constexpr clsRowIndex kIndex;

}  // namespace

// Rejects codes outside the range before indexing: with kLastCode 368, code 368 reads the last
// slot and 369 returns nullptr without touching the array.
const clsFunctionRow* FunctionRow(int code) {
  if (code < kFirstCode || code > kLastCode) return nullptr;
  return kIndex.rows[code - kFirstCode];
}

namespace {

// The named rows sorted by name ignoring ASCII case, built once for every
// parser; a name listed twice keeps its first row.
std::vector<const clsFunctionRow*> SortedNames() {
  // Only rows with a name are gathered, so the fnSearchInternal row can never be found by name.
  std::vector<const clsFunctionRow*> names;
  for (const clsFunctionRow& row : kRows) {
    if (row.name != nullptr) names.push_back(&row);
  }
  // stable_sort keeps table order among names that are equal ignoring case, so the first such row
  // comes first for lower_bound below.
  std::stable_sort(names.begin(), names.end(), [](const clsFunctionRow* a, const clsFunctionRow* b) {
    return CompareNoCase(a->name, b->name) < 0;
  });
  return names;
}

}  // namespace

int clsParser::FunctionCode(const clsString& name) const {
  // Sorted on the first call and then shared by every parser; the language makes this one-time
  // initialization safe across threads.
  static const std::vector<const clsFunctionRow*> names = SortedNames();
  // A name without text is searched as "" rather than through its data pointer.
  const char* wanted = name.HasText() ? name.data : "";
  // lower_bound finds the first row not ordered before wanted, ignoring case: "fmid" lands on
  // FMID, and "FMI" also lands on FMID.
  const auto it = std::lower_bound(names.begin(), names.end(), wanted, [](const clsFunctionRow* row, const char* text) {
    return CompareNoCase(row->name, text) < 0;
  });
  // The equality test separates the two: "fmid" gives fnFMID, while "FMI" gives 0, as does a name
  // past the last row.
  return (it != names.end() && CompareNoCase((*it)->name, wanted) == 0) ? (*it)->code : 0;
}

}  // namespace kelvora
