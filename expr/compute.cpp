// clsParser::Compute: one left-to-right pass over the formula, tokenized in
// place (delimiters become zero bytes, two-character operators one letter),
// evaluated by priority over the state's operator entries and operands.
#include <cstring>

#include "expr/parser.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

constexpr int kLevel = 2048;  // what one '(' adds to the nesting base

// The priority classes, loosest first: within a nesting level, a delimiter
// applies the pending entries of its class and above.
enum PriorityClass : int {
  kNoDelimiter = 0,
  kClassFunction = 1,     // a function's entry before its '('; the word NEG
  kClassParenthesis = 2,  // ')' applies down to the entry of its '('
  kClassComma = 3,        // ','; a unary minus is entered with this class too
  kClassOr = 4,
  kClassAnd = 5,
  kClassNot = 6,
  kClassEqual = 8,        // "="
  kClassMatch = 9,        // "#" and its pairs
  kClassCompare = 10,     // "<", ">" and their pairs
  kClassConcat = 12,      // "&"
  kClassAdd = 14,         // "+", "-"
  kClassMultiply = 16,    // "*", "/", "\\"
  kClassPower = 18,       // "^", "~"
  kClassBlank = 22,       // ' ' ends a token
  kClassOpening = 130,    // '(' applies nothing: above every class
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Class of a one-character delimiter, or kNoDelimiter when c is none.
int ClassOf(char c) {
  switch (c) {
    case ')': return kClassParenthesis;
    case ',': return kClassComma;
    case '=': return kClassEqual;
    case '#': return kClassMatch;
    case '<': case '>': return kClassCompare;
    case '&': return kClassConcat;
    case '+': case '-': return kClassAdd;
    case '*': case '/': case '\\': return kClassMultiply;
    case '^': case '~': return kClassPower;
    case ' ': return kClassBlank;
    case '(': return kClassFunction;  // a delimiter; ReadDelimiter sets its priorities apart
    default: return kNoDelimiter;
  }
}

// The code of a two-character operator first-second, or 0 when it is none.
char PairCode(char first, char second) {
  struct Pair {
    char first;
    char second;
    char code;
  };
  static constexpr Pair kPairs[] = {
      {'#', '!', clsParser::opNotContains}, {'#', '%', clsParser::opLike},
      {'#', '&', clsParser::opBitAnd},      {'#', '<', clsParser::opBegins},
      {'#', '>', clsParser::opEnds},        {'#', '^', clsParser::opBitXor},
      {'#', '|', clsParser::opBitOr},       {'<', '=', clsParser::opLessEqual},
      {'<', '>', clsParser::opNotEqual},    {'>', '=', clsParser::opGreaterEqual},
      {'>', '>', clsParser::opUnassigned},
  };
  for (const Pair& pair : kPairs) {
    if (pair.first == first && pair.second == second) return pair.code;
  }
  return 0;
}

bool WordIs(const char* token, int length, const char* word) {
  return static_cast<int>(std::strlen(word)) == length && zorbbase::CompareNoCase(token, word, length) == 0;
}

}  // namespace

class clsParser::clsCompute {
 public:
  clsCompute(clsParser& parser, bool translate)
      : p_(parser), st_(*parser.state_), stack_(st_.stack), translate_(translate) {}

  int Run(clsString& result);

 private:
  enum : int { kEnd = 0 };

  int Fail(int code, int position) { return p_.Fail(code, position); }
  bool ScanToken();  // false: code 17 stored
  void ReadDelimiter(int at);
  bool ReadLiteral(int quoteAt);
  int Operand();
  int Name(const char* token, int length);
  int PushNumber(const char* token, int length);
  bool IsUnaryMinus() const;
  int AddEntry(int code, int priority);
  int ApplyDown(int priority);
  int Finish(clsString& result);

  clsParser& p_;
  clsExpressionState& st_;
  clsStack& stack_;
  bool translate_;
  char* w_ = nullptr;   // working text
  int len_ = 0;
  int pos_ = 0;
  int base_ = 0;        // nesting base
  int entries_ = 0;     // pending operator entries
  // The token of this pass and the delimiter that ended it.
  int start_ = 0;
  int tokenLength_ = 0;
  bool literal_ = false;
  int delim_ = kEnd;     // operator code of the delimiter
  int delimAt_ = 0;      // where the delimiter stands
  int priority_ = 1;     // its priority for applying
  int entryPriority_ = 0;
};

// --- tokenizing ----------------------------------------------------------------

// Reads the delimiter at `at`: its code and priorities; two-character
// operators become their letter; the delimiter bytes become zeros.
void clsParser::clsCompute::ReadDelimiter(int at) {
  delimAt_ = at;
  if (at >= len_) {
    delim_ = kEnd;
    priority_ = 1;
    pos_ = len_;
    return;
  }
  const char first = w_[at];
  const char pair = PairCode(first, w_[at + 1]);
  int next = at + 1;
  if (pair) {
    w_[at] = 0;
    ++next;
  }
  w_[next - 1] = 0;
  pos_ = next;
  delim_ = static_cast<unsigned char>(pair ? pair : first);
  if (first == '(') {
    base_ += kLevel;
    priority_ = base_ + kClassOpening;
    entryPriority_ = base_ + kClassParenthesis;
    return;
  }
  priority_ = base_ + ClassOf(first);  // a pair has the class of its first character
  entryPriority_ = priority_;
}

// A quoted literal opened at quoteAt: doubled quotes stand for one, the text
// is compacted in place. False when the closing quote is missing.
bool clsParser::clsCompute::ReadLiteral(int quoteAt) {
  const char quote = w_[quoteAt];
  int from = quoteAt + 1;
  int to = from;
  for (;;) {
    if (from >= len_) return false;
    if (w_[from] == quote) {
      if (from + 1 < len_ && w_[from + 1] == quote) {
        w_[to++] = quote;
        from += 2;
        continue;
      }
      break;
    }
    w_[to++] = w_[from++];
  }
  w_[to] = 0;
  start_ = quoteAt + 1;
  tokenLength_ = to - start_;
  literal_ = true;
  pos_ = from + 1;  // past the closing quote
  return true;
}

bool clsParser::clsCompute::ScanToken() {
  // Skip: tabs and line ends before a token become blanks; blanks go.
  while (pos_ < len_) {
    char& c = w_[pos_];
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    if (c != ' ') break;
    ++pos_;
  }
  start_ = pos_;
  literal_ = false;
  int at = pos_;
  for (;;) {
    while (at < len_ && !ClassOf(w_[at]) && w_[at] != '\'' && w_[at] != '"') ++at;
    if (at < len_ && (w_[at] == '\'' || w_[at] == '"')) {
      // Characters between a literal and its delimiter are ignored; a
      // further quote starts a literal that replaces it.
      if (!ReadLiteral(at)) return false;
      at = pos_;
      continue;
    }
    break;
  }
  if (!literal_) tokenLength_ = at - start_;
  ReadDelimiter(at);
  return true;
}

// --- operands -------------------------------------------------------------------

int clsParser::clsCompute::PushNumber(const char* token, int length) {
  if (stack_.count >= clsStack::kMaxOperands) return Fail(errParameterCount, start_);
  clsStackValue& slot = stack_.slots[stack_.count++];
  if ((length > 1 && (token[1] == 'x' || token[1] == 'b')) ||
      (length > 2 && (token[2] == 'x' || token[2] == 'b'))) {
    slot.SetInteger(static_cast<uint64_t>(zorbbase::ParseInteger(token)));
  } else {
    slot.SetDouble(zorbbase::ParseDouble(token));
  }
  return 0;
}

// A name: a word operator replaces the delimiter; a name with ':' is a cell
// range; anything else is a variable.
int clsParser::clsCompute::Name(const char* token, int length) {
  while (length > 0 && token[length - 1] == ' ') --length;
  struct Word {
    const char* text;
    int code;
    int classValue;
    bool dropsEntry;
  };
  static const Word kWords[] = {{"NOT", opNot, kClassNot, false},
                                {"NEG", opNeg, kClassFunction, false},
                                {"AND", opAnd, kClassAnd, true},
                                {"OR", opOr, kClassOr, true}};
  for (const Word& word : kWords) {
    if (!WordIs(token, length, word.text)) continue;
    delim_ = word.code;
    priority_ = entryPriority_ = base_ + word.classValue;
    if (word.dropsEntry) --entries_;
    return 0;
  }
  if (stack_.count >= clsStack::kMaxOperands) return Fail(errParameterCount, start_);
  if (std::memchr(token, ':', static_cast<size_t>(length))) {
    clsStackValue& slot = stack_.slots[stack_.count++];
    slot.SetText(token, length);
    slot.kind = clsStackValue::kRange;
    return 0;
  }
  const clsStackValue* value = p_.LookupVariable(token, length);
  if (!value) return Fail(errUnknownVariable, start_);
  stack_.Push(*value);
  return 0;
}

// Step for the token of this pass: a function name before '(', a literal,
// a name or a number.
int clsParser::clsCompute::Operand() {
  const char* token = w_ + start_;
  if (!literal_ && tokenLength_ == 0) return 0;
  if (delim_ == '(') {
    const int code = p_.FunctionCode(clsString(token, tokenLength_));
    if (!code) return Fail(errUnknownFunction, start_);
    return AddEntry(code, base_ + kClassFunction);
  }
  if (literal_) {
    if (stack_.count >= clsStack::kMaxOperands) return Fail(errParameterCount, start_);
    stack_.slots[stack_.count++].SetText(token, tokenLength_);
    return 0;
  }
  if (token[0] == '$' || token[0] == '_' || IsAsciiLetter(token[0])) return Name(token, tokenLength_);
  return PushNumber(token, tokenLength_);
}

// A '-' is unary when the first non-blank character before it (down to
// index 1) is one of "(*+,-/".
bool clsParser::clsCompute::IsUnaryMinus() const {
  const char* formula = st_.formula.data;
  for (int i = delimAt_ - 1; i >= 1; --i) {
    if (formula[i] == ' ') continue;
    return formula[i] != 0 && std::strchr("(*+,-/", formula[i]) != nullptr;
  }
  return false;
}

// --- operator entries ---------------------------------------------------------------

int clsParser::clsCompute::AddEntry(int code, int priority) {
  if (entries_ >= clsExpressionState::kEntries) return Fail(errParser, start_);
  st_.entries[entries_++] = {code, priority, stack_.count, start_};
  return 0;
}

int clsParser::clsCompute::ApplyDown(int priority) {
  while (entries_ > 0 && st_.entries[entries_ - 1].priority >= priority) {
    const clsOperatorEntry entry = st_.entries[--entries_];
    if (p_.Execute(stack_, entry, translate_) != 0) return st_.errorCode;
  }
  return 0;
}

// --- the pass loop ----------------------------------------------------------------------

int clsParser::clsCompute::Run(clsString& result) {
  w_ = st_.working.data;
  len_ = static_cast<int>(strnlen(w_, static_cast<size_t>(st_.working.length)));
  while (len_ > 1 && (w_[len_ - 1] == ' ' || w_[len_ - 1] == '\n' || w_[len_ - 1] == '\r')) --len_;
  w_[len_] = 0;
  stack_.count = 0;
  for (;;) {
    if (!ScanToken()) return Fail(errMissingQuote, st_.errorPos);
    if (delim_ == ')' && base_ == 0) return Fail(errParentheses, st_.errorPos);
    if (int code = Operand()) return code;
    if (entries_ < 0) return Fail(errParser, start_);
    if (delim_ == '-' && IsUnaryMinus()) {
      if (int code = AddEntry(opNeg, base_ + kClassComma)) return code;
      continue;
    }
    if (int code = ApplyDown(priority_)) return code;
    if (delim_ == kEnd) return Finish(result);
    if (delim_ == ')') base_ -= kLevel;
    if (delim_ != ' ') {
      if (int code = AddEntry(delim_, entryPriority_)) return code;
    }
  }
}

int clsParser::clsCompute::Finish(clsString& result) {
  st_.errorCode = errOk;
  result = clsString();
  if (base_ != 0) return Fail(errParentheses, st_.errorPos);
  if (stack_.count != 1) return Fail(errOperandCount, st_.errorPos);
  const clsStackValue& value = stack_.slots[0];
  if (value.IsError()) return Fail(errFunction, value.errorPos);
  result = value.ToString();
  if (translate_ && p_.translations.count > 0) {
    const int found = p_.translations.FindByName(result);
    if (found >= 0 && p_.translations.GetItem(found)) result = *p_.translations.GetItem(found);
  }
  stack_.count = 0;
  return 0;
}

// --- Compute ---------------------------------------------------------------------------

int clsParser::Compute(const clsString& formula, clsString& result, bool translate) {
  return ComputeRun(formula, result, translate, true);
}

int clsParser::ComputeScriptLine(const clsString& formula, clsString& result) {
  return ComputeRun(formula, result, false, false);
}

int clsParser::ComputeRun(const clsString& formula, clsString& result, bool translate, bool counted) {
  if (&formula == &result) return -1;  // the result would overwrite the formula
  clsRunGuard run(*this, counted);
  int code;
  if (run.Refused()) {
    result = clsString();
    code = Fail(errMacro, 0);
  } else {
    code = ComputeFormula(formula, result, translate);
  }
  const int final = run.Finish(code);
  if (final != code) result = clsString();
  return final;
}

int clsParser::ComputeFormula(const clsString& formula, clsString& result, bool translate) {
  try {
    if (archive_ && archive_->FormulaLogOn()) archive_->LogFormula(formula);
    result = clsString();
    if (!formula.HasText()) {
      state_->stack.count = 0;
      return 0;
    }
    if (formulaMode) {
      if (formula.data[0] != '=') {
        result = formula;
        return 0;
      }
      state_->formula = formula.Tail(1);
    } else {
      state_->formula = formula;
    }
    state_->working = state_->formula;
    state_->errorPos = 0;
    clsCompute run(*this, translate);
    return run.Run(result);
  } catch (...) {
    Fail(errGeneric, 0);
    return -1;
  }
}

}  // namespace kelvora
