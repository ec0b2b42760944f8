/*
 * Builds the parser, manages its evaluation states and runs, and reports errors. States are kept
 * in a growing list and reused, with state_ pointing at the current one; Fail writes into it. The
 * run guard lets the outermost run reset the jump and nesting counters, makes nested runs count
 * against the bound, and at the outermost end turns a sticky nesting fault into the run's code
 * after popping the states and scopes pushed during it. Text checks share that fault, so a refused
 * text ends the whole formula.
 */
#include "expr/parser.h"

#include <cstring>
#include <new>

namespace kelvora {

using zorbbase::clsString;

namespace {

// Indexed by ErrorCode, so its order and size must follow the enum and kErrorCodes.
const char* const kErrorTexts[kErrorCodes] = {
    "Ok",
    "Generic error",
    "clsParser error",
    "Unknown function",
    "Unknown variable",
    "Bad (((...)))",
    "Missing operator or too many parameters",
    "Archive is closed",
    "Too many or missing parameters",
    "Error in FE",
    "Bad parameters for FE",
    "Bad parameter 1 for Function",
    "Bad parameter 2 for Function",
    "Bad parameter 3 for Function",
    "Error in Function",
    "Error in FINTER",
    "Missing some parameter or bad )(",
    "Missing last \"",
    "Error in macro",
    "Value<0 in sqrt",
    "Division by zero",
    "Bad key option",
    "File not found",
    "DefaultIndex>Index in FTOKEN",
    "Empty list/item",
    "Bad use of = and #",
};

}  // namespace

// --- construction ------------------------------------------------------------

clsParser::clsParser(clsArchiveLink* archive) : archive_(archive) {
  // Scope 0 receives the archive's variables; a second scope and the first state are pushed only
  // after they are loaded.
  PushScope();
  if (archive_) archive_->LoadVariables(*this);
  PushScope();
  PushState();
  SetConstant("FT_FIELD", "@0");
}

clsParser::~clsParser() = default;

// --- states ------------------------------------------------------------------

int clsParser::PushState() {
  // At most kMaxStates states, indexes 0 to 63; the first fault set is kept.
  if (stateIndex_ + 1 >= kMaxStates) {
    if (!nestingFault_) nestingFault_ = errGeneric;
    return -1;
  }
  const int index = stateIndex_ + 1;
  // A state is allocated only the first time its index is reached and kept after popping for
  // reuse.
  if (index >= states_.count) {
    auto* fresh = new clsExpressionState();
    if (states_.Push(fresh) < 0) {
      delete fresh;
      throw "memory error";
    }
  }
  stateIndex_ = index;
  state_ = states_.items[index];
  return index;
}

void clsParser::PopState() {
  // State 0 is never popped, so state_ always points at a state.
  if (stateIndex_ > 0) --stateIndex_;
  state_ = states_.items[stateIndex_];
}

clsParser::clsRunGuard::clsRunGuard(clsParser& parser, bool counted)
    : parser_(parser), state_(parser.stateIndex_), scope_(parser.scopeIndex_) {
  // The count before incrementing tells a nested run (above 0) from the outermost.
  if (parser_.activeRuns_++ > 0) {
    // After a fault nothing more of the formula runs: its result is the
    // fault whatever they give, and an uncounted run (a where formula over
    // a table's rows) would go on through every row.
    refused_ = parser_.nestingFault_ || (counted && !parser_.CountNestedEvaluation());
    return;
  }
  // A fault left from a refusal outside any run does not reach this one.
  parser_.nestingFault_ = 0;
  parser_.scriptJumps_ = 0;
  parser_.nestedEvaluations_ = 0;
}

clsParser::clsRunGuard::~clsRunGuard() { Finish(0); }

int clsParser::clsRunGuard::Finish(int code) {
  // Finish runs once: the destructor's call after an explicit one returns its code unchanged.
  if (finished_) return code;
  finished_ = true;
  // Only the outermost run resolves the fault; nested ones leave it set.
  if (--parser_.activeRuns_ > 0) return code;
  parser_.scriptJumps_ = 0;
  parser_.nestedEvaluations_ = 0;
  const int fault = parser_.nestingFault_;
  if (!fault) return code;
  parser_.nestingFault_ = 0;
  while (parser_.stateIndex_ > state_) parser_.PopState();
  while (parser_.scopeIndex_ > scope_ && parser_.PopScope()) {
  }
  return parser_.Fail(fault, 0);
}

bool clsParser::CountNestedEvaluation() {
  // With a bound of 1000000 the 1000001st nested evaluation fails.
  if (++nestedEvaluations_ <= maxNestedEvaluations) return true;
  if (!nestingFault_) nestingFault_ = errMacro;
  return false;
}

bool clsParser::TakeScriptHandles(int n) {
  if (scriptHandles_ + n > kMaxScriptHandles) {
    if (!nestingFault_) nestingFault_ = errGeneric;
    return false;
  }
  scriptHandles_ += n;
  return true;
}

bool clsParser::TextFits(int64_t n) {
  if (n <= maxTextBytes) return true;
  RefuseText();
  return false;
}

void clsParser::RefuseText() {
  if (!nestingFault_) nestingFault_ = errGeneric;
}

bool clsTextBuilder::Fits(int64_t length) { return parser_.TextFits(length); }

bool clsParser::ReplacedFits(const clsString& text, const clsString& find, const clsString& with) {
  const int64_t length = text.GetLength();
  const int flen = find.GetLength();
  const int64_t growth = static_cast<int64_t>(with.GetLength()) - flen;
  // When nothing grows, or even a match at every flen bytes fits, only the current length is
  // checked: 10 bytes with "ab" becoming 5 bytes gives at most 10 + 5 * 3 = 25.
  if (flen == 0 || growth <= 0 || length + (length / flen) * growth <= maxTextBytes) return TextFits(length);
  // Counted as Replace finds them: without overlap, ignoring case.
  int64_t matches = 0;
  for (int i = 0; i <= text.length - flen;) {
    if (zorbbase::CompareNoCase(text.data + i, find.data, flen) == 0) {
      ++matches;
      i += flen;
    } else {
      ++i;
    }
  }
  return TextFits(length + matches * growth);
}

clsPushedState::clsPushedState(clsParser& parser) : parser_(parser), pushed_(parser.PushState() >= 0) {}

clsPushedState::~clsPushedState() {
  if (pushed_) parser_.PopState();
}

int clsParser::Fail(int code, int position) {
  state_->errorCode = code;
  state_->errorPos = position;
  return code;
}

// --- evaluation entry points ---------------------------------------------------

int clsParser::ComputeInState(const clsString& formula, clsString& result, bool translate,
                              bool newState) {
  if (!newState) return Compute(formula, result, translate);
  return ComputeInNewState(formula, result, translate, true);
}

int clsParser::ComputeWhereFormula(const clsString& formula, clsString& result) {
  // Left however the evaluation ends, a thrown memory error included.
  struct clsInWhere {
    explicit clsInWhere(int& count) : running(count) { ++running; }
    ~clsInWhere() { --running; }
    int& running;
  };
  // Read before the increment, so only a where formula inside another counts as nested.
  const bool nested = whereFormulas_ > 0;
  const clsInWhere inWhere(whereFormulas_);
  return ComputeInNewState(formula, result, false, nested);
}

int clsParser::ComputeInNewState(const clsString& formula, clsString& result, bool translate,
                                 bool counted) {
  if (PushState() < 0) {
    // Too deeply nested: the evaluation is refused in the current state.
    if (&formula != &result) result = clsString();
    return Fail(errGeneric, 0);
  }
  const int code = ComputeRun(formula, result, translate, counted);
  PopState();
  return code;
}

clsString clsParser::Evaluate(const clsString& formula, bool newState) {
  clsString result;
  // Any nonzero code, -1 included, gives an empty result.
  if (ComputeInState(formula, result, false, newState) != 0) result = clsString();
  return result;
}

const char* clsParser::ErrorText(int code) {
  // Codes outside the table, such as -1, give the generic text.
  return code >= 0 && code < kErrorCodes ? kErrorTexts[code] : kErrorTexts[errGeneric];
}

int clsParser::GetError(clsString& text) const {
  const int code = state_->errorCode;
  text = ErrorText(code);
  if (code != 0) {
    text.Append(": ", 2);
    text.Append(state_->formula.Tail(state_->errorPos));
  }
  return code;
}

void clsParser::SetConstant(const clsString& name, const clsString& value) {
  if (name.HasText() && name.Compare("FT_FIELD", zorbbase::cmpEqual)) ftField = value;
  // Sorted again after each put so the options stay sorted.
  options.Put(name, value, true);
  options.Sort();
}

// --- the function frame ----------------------------------------------------------

int clsCall::Done() {
  // Drops all arguments but the first, whose slot holds the result: n = 3 lowers the count by 2; 0
  // or 1 pops nothing.
  if (n > 1) stack.count -= n - 1;
  return 0;
}

int clsCall::Fail(int errorCode) { return parser.Fail(errorCode, entry.position); }

}  // namespace kelvora
