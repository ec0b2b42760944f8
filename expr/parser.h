// clsParser: the formula evaluator. Compute tokenizes a formula in place in
// one left-to-right pass and evaluates it by operator precedence over two
// fixed stacks of the current evaluation state: pending operator entries
// and operands. Each entry leaves the operator stack through Execute.
//
// The named functions run through the function table (expr/functions.h),
// which checks their argument counts and calls their handlers.
#pragma once
#include <cstdint>

#include "base/collection.h"
#include "base/pcollection.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"
#include "expr/archivelink.h"
#include "expr/operand.h"
#include "expr/scopes.h"

namespace kelvora {

// The codes of clsParser's evaluation states; GetError gives their texts.
enum ErrorCode : int32_t {
  errOk = 0,
  errGeneric = 1,
  errParser = 2,
  errUnknownFunction = 3,
  errUnknownVariable = 4,
  errParentheses = 5,
  errOperandCount = 6,
  errArchiveClosed = 7,
  errParameterCount = 8,
  errFE = 9,
  errFEParameters = 10,
  errParameter1 = 11,
  errParameter2 = 12,
  errParameter3 = 13,
  errFunction = 14,
  errFINTER = 15,
  errMissingParameter = 16,
  errMissingQuote = 17,
  errMacro = 18,
  errSqrt = 19,
  errDivision = 20,
  errKeyOption = 21,
  errFileNotFound = 22,
  errTokenIndex = 23,
  errEmptyList = 24,
  errEqualHash = 25,
};
constexpr int kErrorCodes = 26;

// A pending operator: its code, priority, the operand count when it was
// pushed and where it stands in the formula.
struct clsOperatorEntry {
  int32_t code = 0;
  int32_t priority = 0;
  int32_t operandCount = 0;
  int32_t position = 0;
};

// One evaluation state: the last code and position, the formula, and the
// fixed working stacks that Compute reuses.
struct clsExpressionState {
  static constexpr int kEntries = 512;

  int32_t errorCode = 0;
  int32_t errorPos = 0;
  int32_t topIndex = 0;       // Execute: index of the top operand
  int32_t entryOperands = 0;  // Execute: operand count recorded in the entry
  zorbbase::clsString working;  // the formula as it is being tokenized
  zorbbase::clsString formula;  // the formula as evaluated, for messages
  clsOperatorEntry entries[kEntries];
  clsStack stack;
};

class clsParser;

// A state pushed for a nested evaluation and popped when it leaves scope,
// whichever way; a refused push pops nothing.
class clsPushedState {
 public:
  explicit clsPushedState(clsParser& parser);
  ~clsPushedState();
  clsPushedState(const clsPushedState&) = delete;
  clsPushedState& operator=(const clsPushedState&) = delete;
  bool Pushed() const { return pushed_; }

 private:
  clsParser& parser_;
  bool pushed_;
};

// A text a function builds from pieces it only learns one at a time
// (results of nested evaluations, rows of a query, variables): each
// addition is checked against the parser's text limit before it is made
// (clsParser::TextFits), so the text never passes the limit. A refused
// addition leaves the text as it was and the formula's fault set (code 1).
class clsTextBuilder {
 public:
  explicit clsTextBuilder(clsParser& parser) : parser_(parser) {}
  // Appends the texts in order; false when together they would take the
  // text past the limit.
  template <typename... Texts>
  bool Append(const Texts&... texts) {
    if (!Fits((int64_t{text_.GetLength()} + ... + texts.GetLength()))) return false;
    (text_.Append(texts), ...);
    return true;
  }
  const zorbbase::clsString& Text() const { return text_; }

 private:
  bool Fits(int64_t length);
  clsParser& parser_;
  zorbbase::clsString text_;
};

// One application of a function entry to the value stack: its arguments
// are the n operands from slot `first` up to the top.
struct clsCall {
  clsParser& parser;
  clsExpressionState& state;
  clsStack& stack;
  const clsOperatorEntry& entry;
  bool translate;
  int code;
  int first;
  int n;

  clsStackValue& Arg(int i) { return stack.slots[first + i]; }
  // Argument i as text.
  zorbbase::clsString Text(int i) { return Arg(i).ToString(); }
  // The first argument's slot; with no arguments the slot above the top,
  // which stays uncounted.
  clsStackValue& Result() { return stack.slots[first]; }
  // Pops all arguments but the first; 0.
  int Done();
  // Stores code at the function's position; returns it.
  int Fail(int errorCode);
};

class clsParser {
 public:
  // Operators keep their character as code; these are the named functions
  // and the word operators.
  enum Function : int32_t {
    fnFT = 257, fnFTY, fnFMIN, fnFMAX, fnFINTER, fnFP, fnFN, fnFE, fnFQ, fnFS,
    fnFSS, fnFGET, fnFGETX, fnFGETF, fnFGETV, fnFLIST, fnFSORT, fnFSEARCH, fnFTSEARCH,
    fnSearchInternal,  // 276: no name; runs with FSEARCH and FTSEARCH
    fnFSUBST, fnFMID, fnFMUL, fnFSUM, fnFNOREP, fnFANY, fnFONLYONE, fnFMIX, fnFTRIM,
    fnFTRIML, fnFTRIMR, fnIF, fnAND, fnOR, fnNOT, fnNEG, fnMIN, fnMAX, fnAVG, fnFLEN,
    fnFCASE, fnFTEXT, fnFCHAR, fnFMD5, fnFHEX, fnFBIN, fnF64, fnFREVERSE, fnFNOTA, fnFV,
    fnFVAR, fnFVARN, fnFVARNAMES, fnFVAROK, fnFVARKO, fnFSET, fnFSETVARS, fnFSWAP,
    fnFSETOPT, fnFGETOPT, fnFPARSE, fnFINSTR, fnFNE, fnFSELECT, fnFVALIDATE, fnFEQ,
    fnFTOKEN, fnFTOKENL, fnFTOKENR, fnFTOKENLW, fnFTOKENRW, fnFABS, fnFSIN, fnFCOS,
    fnFTAN, fnFASIN, fnFACOS, fnFATAN, fnFRAD, fnFDEG, fnFSQR, fnFINT, fnFMOD, fnFROUND,
    fnFDIST, fnFFILL, fnFMACRO, fnFMACROGET, fnFMACROADD, fnFMACRODEL, fnFMACROCLEAR,
    fnFEXECUTE, fnFSCRIPT, fnFDPIC, fnFCURR,
    opAnd = 352, opOr = 353, opNot = 354, opNeg = 355,  // word operators
    fnFRADD = 356, fnFRADDM, fnFRADDM2, fnFRMAX, fnFRMIN, fnFRMED, fnFRCOUNT,
    fnFRNOZERO, fnFRZERO, fnSUM, fnROUND, fnROUNDUP, fnROUNDDOWN,
  };
  // The one-character codes the two-character operators are read as.
  enum PairOperator : char {
    opNotContains = 'N',   // "#!"
    opLike = 'L',          // "#%": the right side is a pattern
    opBitAnd = 'A',        // "#&"
    opBegins = 'S',        // "#<"
    opEnds = 'E',          // "#>"
    opBitXor = 'X',        // "#^"
    opBitOr = 'O',         // "#|"
    opLessEqual = '9',     // "<="
    opNotEqual = '8',      // "<>"
    opGreaterEqual = ';',  // ">="
    opUnassigned = ':',    // ">>": no operation; its result is "?"
  };

  static constexpr int kMaxStates = 64;

  explicit clsParser(clsArchiveLink* archive);
  clsParser(const clsParser&) = delete;
  clsParser& operator=(const clsParser&) = delete;
  virtual ~clsParser();

  // --- evaluation ---------------------------------------------------------
  // The code: 0 with the result text written; a code of the table with the
  // result empty; -1 when an exception ended the evaluation.
  int Compute(const zorbbase::clsString& formula, zorbbase::clsString& result, bool translate);
  int ComputeInState(const zorbbase::clsString& formula, zorbbase::clsString& result,
                     bool translate, bool newState);
  // Compute without translation; the result is empty unless the code is 0.
  zorbbase::clsString Evaluate(const zorbbase::clsString& formula, bool newState);
  // The current state's code; text = its message and, unless the code is
  // 0, ": " and the formula from the error position on.
  int GetError(zorbbase::clsString& text) const;
  static const char* ErrorText(int code);
  // Applies one entry to the value stack; 0 or the code it stored.
  int Execute(clsStack& stack, const clsOperatorEntry& entry, bool translate);

  // --- evaluation states ----------------------------------------------------
  // The new state's index, or -1 when kMaxStates states are nested already.
  // A refusal is a nesting fault (code 1), as is passing the script handle
  // limit: it sticks until the outermost evaluation or script run ends,
  // which then ends with that code, its states and scopes popped. Every function that meets a fault fails with
  // it, so no enclosing function turns it into an ordinary result.
  int PushState();
  void PopState();
  clsExpressionState& State() { return *state_; }
  int StateIndex() const { return stateIndex_; }
  int NestingFault() const { return nestingFault_; }
  // A macro function or FEXECUTE was refused: the fault becomes code 18.
  void SetNestingFault(int code) { nestingFault_ = code; }

  // --- scripts (expr/script.cpp) -------------------------------------------------
  // Jumps (a seek, or a next that reaches a row) allowed within one
  // outermost evaluation or script run, nested runs included (a setting).
  static constexpr int64_t kMaxScriptJumps = 1000000;
  int64_t maxScriptJumps = kMaxScriptJumps;
  // Runs script lines over the archive; print lines and set entries go to
  // output. The code of the last formula run (0 when none ran); 1 when the
  // jump limit stopped it; a nesting fault's code.
  int RunScript(const zorbbase::clsCStrings& lines, zorbbase::clsStrings& output);
  // Counts one jump; false once the limit is passed.
  bool CountScriptJump() { return ++scriptJumps_ <= maxScriptJumps; }
  // Query handles script cursors may hold open at once within one
  // outermost evaluation or script run, nested runs included.
  static constexpr int kMaxScriptHandles = 10000;
  // Takes n handles of the limit; past it, a fault (code 1) that ends
  // every run of the formula, and false.
  bool TakeScriptHandles(int n);
  void ReleaseScriptHandles(int n) { scriptHandles_ -= n; }

  // --- nested evaluations ---------------------------------------------------------
  // Formula texts evaluated within one outermost evaluation or script run,
  // however they are reached: macro calls, FEXECUTE's lines, FVALIDATE's
  // conditions, FANY's items, FSCRIPT runs and the formulas the archive
  // evaluates for a function (formula columns, row tests, and where
  // formulas evaluated inside another where formula's evaluation).
  // A formula that evaluates others twice over runs up to this bound, as a
  // script's jumps do, never for ever; past it the formula fails with code
  // 18. A script's own lines are not counted: its jumps bound them, nor is
  // a where formula read over the rows of its table: that is linear work.
  // The bound is a setting.
  static constexpr int64_t kMaxNestedEvaluations = kMaxScriptJumps;
  int64_t maxNestedEvaluations = kMaxNestedEvaluations;
  // Counts one nested evaluation; false once the bound is passed, with the
  // formula's fault set (code 18).
  bool CountNestedEvaluation();
  // Compute for a line of a running script, not counted as a nested
  // evaluation.
  int ComputeScriptLine(const zorbbase::clsString& formula, zorbbase::clsString& result);
  // ComputeInState in a new state for a where clause's formula tested
  // against one row. Counted as a nested evaluation only inside another
  // where formula's evaluation: a where whose formula reads a table through
  // a where formula of its own nests, one reading its own table's rows
  // does not.
  int ComputeWhereFormula(const zorbbase::clsString& formula, zorbbase::clsString& result);

  // --- text size -------------------------------------------------------------
  // The longest text a formula may build (a setting); past it the formula
  // ends with code 1 and an empty result, before the text is built.
  static constexpr int64_t kDefaultMaxTextBytes = int64_t{256} << 20;
  int64_t maxTextBytes = kDefaultMaxTextBytes;
  // True when a text of n bytes may be built; otherwise false, with the
  // formula's fault set (code 1), as at the nesting limit.
  bool TextFits(int64_t n);
  // Sets that fault for a text known to pass a limit without being built.
  void RefuseText();
  // TextFits for the result of text.Replace(find, with).
  bool ReplacedFits(const zorbbase::clsString& text, const zorbbase::clsString& find,
                    const zorbbase::clsString& with);

  // --- options, names ---------------------------------------------------------
  void SetConstant(const zorbbase::clsString& name, const zorbbase::clsString& value);
  // The code of a function name (case-insensitive), or 0.
  int FunctionCode(const zorbbase::clsString& name) const;

  // --- variable scopes ----------------------------------------------------------
  bool PushScope();
  bool PopScope();
  // The innermost scope holding name (normalised), its index in `index`.
  clsVariabili* FindVariable(const zorbbase::clsString& name, int& index);
  bool GetVariable(const zorbbase::clsString& name, clsStackValue& value);
  int SetGlobalVariable(const zorbbase::clsString& name, const zorbbase::clsString& text);
  // Scope 0 reloaded from the archive, every other scope emptied in place.
  void ResetVariables();
  clsVariabili& Scope(int index) { return *scopes_.items[index]; }
  clsVariabili& InnermostScope() { return *scopes_.items[scopeIndex_]; }
  int ScopeIndex() const { return scopeIndex_; }

  clsArchiveLink* Archive() const { return archive_; }

  // --- data the functions share ------------------------------------------------
  bool displayComma = false;         // FDPIC sets it, FCURR reads it
  zorbbase::clsStrings macros;       // macro name -> formula text
  zorbbase::clsStrings translations; // result -> replacement when translating
  zorbbase::clsString ftField;       // the option FT_FIELD
  zorbbase::clsStrings options;      // named options, kept sorted
  bool formulaMode = false;          // only texts beginning with '=' are formulas

 private:
  friend struct clsCall;
  class clsCompute;

  // One evaluation or script run in progress. A run inside another is a
  // nested evaluation and counts as one, unless it is a script's own line
  // or a where formula outside any other where formula.
  // When the outermost one ends the counts start again, and a nesting fault
  // pops the states and scopes it pushed and becomes its code.
  class clsRunGuard {
   public:
    clsRunGuard(clsParser& parser, bool counted);
    ~clsRunGuard();
    clsRunGuard(const clsRunGuard&) = delete;
    clsRunGuard& operator=(const clsRunGuard&) = delete;
    // True when the run would pass the bound of nested evaluations, or the
    // formula has met a nesting fault already: it must not run, and the
    // formula's fault is set.
    bool Refused() const { return refused_; }
    // The run's final code: code, or the nesting fault at the outermost run.
    int Finish(int code);

   private:
    clsParser& parser_;
    int state_;
    int scope_;
    bool refused_ = false;
    bool finished_ = false;
  };

  int ComputeRun(const zorbbase::clsString& formula, zorbbase::clsString& result, bool translate, bool counted);
  int ComputeInNewState(const zorbbase::clsString& formula, zorbbase::clsString& result, bool translate,
                        bool counted);
  int ComputeFormula(const zorbbase::clsString& formula, zorbbase::clsString& result, bool translate);

  int Fail(int code, int position);
  // The value of a variable named by token, innermost scope first.
  const clsStackValue* LookupVariable(const char* token, int length) const;
  int ExecuteSymbol(clsStack& stack, const clsOperatorEntry& entry, int n);
  int ExecuteArithmetic(clsStack& stack, const clsOperatorEntry& entry, int n);
  int ExecuteWord(clsStack& stack, const clsOperatorEntry& entry, int n);
  int ExecuteFunction(clsCall& call);

  int nestingFault_ = 0;   // code of a refused nested evaluation, or 0
  int activeRuns_ = 0;     // evaluations and script runs in progress
  int64_t scriptJumps_ = 0;
  int64_t nestedEvaluations_ = 0;
  int whereFormulas_ = 0;  // where formula evaluations in progress
  int scriptHandles_ = 0;  // handles the script cursors hold open
  int stateIndex_ = -1;
  clsExpressionState* state_ = nullptr;
  zorbbase::clsPCollection<clsExpressionState> states_;
  clsArchiveLink* archive_;
  int scopeIndex_ = -1;
  zorbbase::clsPCollection<clsVariabili> scopes_;
};

}  // namespace kelvora
