// clsParser::Execute: applies one pending entry to the value stack. The
// symbol operators, the arithmetic and the word operators are here; the
// named functions run through their rows of the function table.
#include <cmath>

#include "expr/functions.h"

namespace kelvora {

using zorbbase::clsString;

namespace {

// Grouping and separator codes change no operand; Execute returns 0 for them once the operand
// count is checked.
bool IsNoOp(int code) {
  return code == '(' || code == ')' || code == ',' || code == ' ' || code == '[' || code == ']';
}

bool IsSymbol(int code) {
  switch (code) {
    case '&': case '=': case clsParser::opNotEqual: case '<': case '>':
    case clsParser::opLessEqual: case clsParser::opGreaterEqual:
    case '#': case clsParser::opNotContains: case clsParser::opBegins: case clsParser::opEnds:
    case clsParser::opLike:
    case clsParser::opBitAnd: case clsParser::opBitOr: case clsParser::opBitXor:
      return true;
    default:
      return false;
  }
}

// The comparison operators; false when either side is an error value.
bool Compared(int code, const clsStackValue& l, const clsStackValue& r) {
  if (l.IsError() || r.IsError()) return false;
  if (code == '=') return l.Equal(r);
  if (code == clsParser::opNotEqual) return l.NotEqual(r);
  // Ordering follows Compare, so the left operand's kind picks text, double or unsigned
  // comparison.
  const int c = l.Compare(r);
  switch (code) {
    case '<': return c < 0;
    case '>': return c > 0;
    case clsParser::opLessEqual: return c <= 0;
    default: return c >= 0;  // opGreaterEqual
  }
}

// The match operators on the text forms; empty texts are settled first.
bool Matched(int code, const clsStackValue& l, const clsStackValue& r) {
  const clsString lt = l.ToString();
  const clsString rt = r.ToString();
  const bool lEmpty = lt.GetLength() == 0;
  // An empty right side: contains holds, not-contains fails, and begins, ends and like hold only
  // when the left is empty too.
  if (rt.GetLength() == 0) {
    if (code == '#') return true;
    if (code == clsParser::opNotContains) return false;
    return lEmpty;
  }
  // An empty left against a non-empty right: only not-contains holds.
  if (lEmpty) return code == clsParser::opNotContains;
  switch (code) {
    case '#': return lt.Compare(rt, zorbbase::cmpContains) != 0;
    case clsParser::opNotContains: return lt.Compare(rt, zorbbase::cmpContains) == 0;
    case clsParser::opBegins: return lt.Compare(rt, zorbbase::cmpBegins) != 0;
    case clsParser::opEnds: return lt.Compare(rt, zorbbase::cmpEnds) != 0;
    default: return lt.Compare(rt, zorbbase::cmpPattern) != 0;  // opLike
  }
}

uint64_t SymbolResult(int code, const clsStackValue& l, const clsStackValue& r) {
  switch (code) {
    // Bit operators read both sides as unsigned 64-bit values; every other code yields 0 or 1.
    case clsParser::opBitAnd: return l.ToUInt64() & r.ToUInt64();
    case clsParser::opBitOr: return l.ToUInt64() | r.ToUInt64();
    case clsParser::opBitXor: return l.ToUInt64() ^ r.ToUInt64();
    case '#': case clsParser::opNotContains: case clsParser::opBegins: case clsParser::opEnds:
    case clsParser::opLike:
      return Matched(code, l, r);
    default:
      return Compared(code, l, r);
  }
}

// AND and OR of the word operators.
bool Logical(int code, const clsStackValue& l, const clsStackValue& r) {
  if (l.IsError() || r.IsError()) return false;
  // The left operand's kind picks the reading for both sides: with integer 1 on the left, a right
  // number 0.5 is read as unsigned 0, so AND gives false.
  const bool a = l.kind == clsStackValue::kInteger ? l.integer != 0 : l.ToDouble() != 0;
  const bool b = l.kind == clsStackValue::kInteger ? r.ToUInt64() != 0 : r.ToDouble() != 0;
  return code == clsParser::opAnd ? a && b : a || b;
}

}  // namespace

int clsParser::Execute(clsStack& stack, const clsOperatorEntry& entry, bool translate) {
  // Without an archive nothing runs: the code is stored in the state and returned.
  if (!archive_) {
    state_->errorCode = errArchiveClosed;
    return errArchiveClosed;
  }
  try {
    state_->topIndex = stack.count - 1;
    state_->entryOperands = entry.operandCount;
    // n counts operands pushed since the entry was: with 5 on the stack and 3 recorded, n is 2;
    // fewer than recorded is a missing parameter.
    const int n = stack.count - entry.operandCount;
    if (n < 0) return Fail(errMissingParameter, entry.position);
    const int code = entry.code;
    if (IsNoOp(code)) return 0;
    if (code < 256) {
      return IsSymbol(code) ? ExecuteSymbol(stack, entry, n) : ExecuteArithmetic(stack, entry, n);
    }
    if (code >= opAnd && code <= opNeg) return ExecuteWord(stack, entry, n);
    // first is the recorded count, so the n arguments run from that slot to the top: slots 3 and 4
    // in the example above.
    clsCall call{*this, *state_, stack, entry, translate, code, entry.operandCount, n};
    const int result = ExecuteFunction(call);
    // A refused nested evaluation fails every function it passes through.
    if (result == 0 && nestingFault_) return call.Fail(nestingFault_);
    return result;
  } catch (...) {
    return Fail(errGeneric, 0);
  }
}

int clsParser::ExecuteSymbol(clsStack& stack, const clsOperatorEntry& entry, int n) {
  // Exactly one operand must have been pushed since the entry, the right side, with the left below
  // it.
  if (n != 1 || stack.count < 2) return Fail(errParameterCount, entry.position);
  clsStackValue& l = stack.slots[stack.count - 2];
  const clsStackValue& r = stack.slots[stack.count - 1];
  if (entry.code == '&') {
    // A number's text is short: only texts can pass the limit.
    const int64_t size = int64_t{l.IsText() ? l.text.GetLength() : 0} + (r.IsText() ? r.text.GetLength() : 0);
    if (!TextFits(size)) return Fail(errGeneric, entry.position);
    l.Concat(r);
  } else {
    // The left slot takes the result and the right one is dropped by lowering the count.
    l.SetInteger(SymbolResult(entry.code, l, r));
  }
  --stack.count;
  return 0;
}

int clsParser::ExecuteArithmetic(clsStack& stack, const clsOperatorEntry& entry, int n) {
  const int code = entry.code;
  if (stack.count == 0 || (stack.count < 2 && code != '-' && code != '~')) {
    return Fail(errMissingParameter, entry.position);
  }
  clsStackValue& top = stack.slots[stack.count - 1];
  if (code == '~') {
    // Bitwise not of the top read as unsigned; nothing is popped, so integer 0 becomes 2^64 - 1.
    top.SetInteger(~top.ToUInt64());
    return 0;
  }
  // With one operand '-' is 0 minus it; the zero is a number, so integer 5 becomes number -5.
  if (code == '-' && stack.count == 1) {
    clsStackValue zero(0.0);
    zero.Sub(top);
    top = zero;
    return 0;
  }
  // No operand since the entry makes '-' unary even with more operands below.
  if (code == '-' && n == 0) {
    top.SetDouble(-top.ToDouble());
    return 0;
  }
  clsStackValue& l = stack.slots[stack.count - 2];
  switch (code) {
    case '+': l.Add(top); break;
    case '-': l.Sub(top); break;
    case '*': l.Mul(top); break;
    case '/': l.Div(top, entry.position); break;
    case '\\':
      l.Div(top, entry.position);
      if (l.kind == clsStackValue::kNumber) l.SetDouble(std::floor(l.number));
      break;
    case '^': l.SetDouble(std::pow(l.ToDouble(), top.ToDouble())); break;
    default: l.SetText("?"); break;  // opUnassigned and any other code without an operation
  }
  --stack.count;
  return 0;
}

int clsParser::ExecuteWord(clsStack& stack, const clsOperatorEntry& entry, int n) {
  const int code = entry.code;
  const bool binary = code == opAnd || code == opOr;
  // AND and OR need two operands, NOT and NEG one; in each case exactly one pushed since the
  // entry.
  if (n != 1 || stack.count < (binary ? 2 : 1)) return Fail(errParameterCount, entry.position);
  clsStackValue& top = stack.slots[stack.count - 1];
  if (binary) {
    clsStackValue& l = stack.slots[stack.count - 2];
    l.SetInteger(Logical(code, l, top));
    --stack.count;
  } else if (code == opNot) {
    // NOT gives 1 when the top equals 0 under Compare, so an error value gives 0 and a text
    // compares with the zero's text form.
    top.SetInteger(top.Equal(clsStackValue(0.0)));
  } else {
    top.SetDouble(-top.ToDouble());
  }
  return 0;
}

int clsParser::ExecuteFunction(clsCall& call) {
  const clsFunctionRow* row = FunctionRow(call.code);
  if (!row) return call.Fail(errGeneric);  // a code with no function
  // Each function row sets its own code for a wrong argument count.
  if (call.n < row->minArgs || call.n > row->maxArgs) return call.Fail(row->arityError);
  return row->handler(call);
}

}  // namespace kelvora
