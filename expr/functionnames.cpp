// The function-name table: every name a formula may write before '(' and
// its code, sorted once so that Compute finds names by bisection.
#include "expr/parser.h"

namespace kelvora {

using zorbbase::clsString;

// Compilation stops here if any of these codes moves, since the function table relies on the same
// numbering.
static_assert(clsParser::fnFTSEARCH == 275 && clsParser::fnFSUBST == 277);
static_assert(clsParser::fnIF == 288 && clsParser::fnNEG == 292 && clsParser::fnFABS == 328);
static_assert(clsParser::fnFCURR == 351 && clsParser::fnFRADD == 356 && clsParser::fnROUNDDOWN == 368);

// Each registered name gets its own heap copy of the code; when AddByName returns a negative
// result the item was not stored, so it is freed here instead of leaking.
void clsParser::RegisterFunction(const char* name, Function code) {
  auto* item = new Function(code);
  if (functions_.AddByName(name, item) < 0) delete item;
}

// Adds every name of kNames, then compacts and sorts the collection once; the sort has to follow
// the last add, because FunctionCode looks names up with FindByName in that sorted collection.
void clsParser::RegisterFunctions() {
  // Each entry pairs the name a formula writes before '(' with its code.
  static const struct {
    const char* name;
    Function code;
  } kNames[] = {
      {"IF", fnIF}, {"AND", fnAND}, {"OR", fnOR}, {"NOT", fnNOT}, {"NEG", fnNEG},
      {"SUM", fnSUM}, {"ROUND", fnROUND}, {"ROUNDUP", fnROUNDUP}, {"ROUNDDOWN", fnROUNDDOWN},
      {"FT", fnFT}, {"FE", fnFE}, {"FQ", fnFQ}, {"FTY", fnFTY}, {"FGET", fnFGET},
      {"FGETX", fnFGETX}, {"FGETF", fnFGETF}, {"FGETV", fnFGETV}, {"FLIST", fnFLIST},
      {"FSORT", fnFSORT}, {"FSEARCH", fnFSEARCH}, {"FTSEARCH", fnFTSEARCH}, {"FMIN", fnFMIN},
      {"FMAX", fnFMAX}, {"FINTER", fnFINTER}, {"MIN", fnMIN}, {"MAX", fnMAX}, {"AVG", fnAVG},
      {"FLEN", fnFLEN}, {"FCASE", fnFCASE}, {"FTEXT", fnFTEXT}, {"FMID", fnFMID},
      {"FCHAR", fnFCHAR}, {"FMD5", fnFMD5}, {"FHEX", fnFHEX}, {"FBIN", fnFBIN}, {"F64", fnF64},
      {"FREVERSE", fnFREVERSE}, {"FS", fnFS}, {"FSS", fnFSS}, {"FP", fnFP}, {"FN", fnFN},
      {"FSUBST", fnFSUBST}, {"FMUL", fnFMUL}, {"FSUM", fnFSUM}, {"FNOREP", fnFNOREP},
      {"FANY", fnFANY}, {"FONLYONE", fnFONLYONE}, {"FMIX", fnFMIX}, {"FTRIM", fnFTRIM},
      {"FTRIML", fnFTRIML}, {"FTRIMR", fnFTRIMR}, {"FV", fnFV}, {"FVAR", fnFVAR},
      {"FVARN", fnFVARN}, {"FVARNAMES", fnFVARNAMES}, {"FVAROK", fnFVAROK},
      {"FVARKO", fnFVARKO}, {"FSET", fnFSET}, {"FSETVARS", fnFSETVARS}, {"FSWAP", fnFSWAP},
      {"FSETOPT", fnFSETOPT}, {"FGETOPT", fnFGETOPT}, {"FPARSE", fnFPARSE},
      {"FINSTR", fnFINSTR}, {"FNE", fnFNE}, {"FSELECT", fnFSELECT}, {"FVALIDATE", fnFVALIDATE},
      {"FEQ", fnFEQ}, {"FTOKEN", fnFTOKEN}, {"FTOKENL", fnFTOKENL}, {"FTOKENR", fnFTOKENR},
      {"FTOKENLW", fnFTOKENLW}, {"FTOKENRW", fnFTOKENRW}, {"FABS", fnFABS}, {"FCOS", fnFCOS},
      {"FSIN", fnFSIN}, {"FTAN", fnFTAN}, {"FACOS", fnFACOS}, {"FASIN", fnFASIN},
      {"FATAN", fnFATAN}, {"FRAD", fnFRAD}, {"FDEG", fnFDEG}, {"FSQR", fnFSQR},
      {"FINT", fnFINT}, {"FMOD", fnFMOD}, {"FROUND", fnFROUND}, {"FDPIC", fnFDPIC},
      {"FCURR", fnFCURR}, {"FDIST", fnFDIST}, {"FNOTA", fnFNOTA}, {"FFILL", fnFFILL},
      {"FMACRO", fnFMACRO}, {"FMACROGET", fnFMACROGET}, {"FMACROADD", fnFMACROADD},
      {"FMACRODEL", fnFMACRODEL}, {"FMACROCLEAR", fnFMACROCLEAR}, {"FEXECUTE", fnFEXECUTE},
      {"FSCRIPT", fnFSCRIPT}, {"FRADD", fnFRADD}, {"FRADDM", fnFRADDM}, {"FRADDM2", fnFRADDM2},
      {"FRMAX", fnFRMAX}, {"FRMIN", fnFRMIN}, {"FRMED", fnFRMED}, {"FRCOUNT", fnFRCOUNT},
      {"FRNOZERO", fnFRNOZERO}, {"FRZERO", fnFRZERO},
  };
  // Holds the list at 107 names: the function table in functions.cpp has 108 rows, and its one
  // extra row carries no name.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == 107);
  for (const auto& entry : kNames) RegisterFunction(entry.name, entry.code);
  functions_.Compact();
  functions_.Sort();
}

// A null item from GetItem gives 0; otherwise the result is the code stored by RegisterFunction,
// such as fnFMID for "FMID".
int clsParser::FunctionCode(const clsString& name) const {
  const Function* code = functions_.GetItem(functions_.FindByName(name));
  return code ? *code : 0;
}

}  // namespace kelvora
