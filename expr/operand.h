// clsStackValue: the operand of the expression language. Every value a
// formula handles (literals, intermediate results, variable values, values
// the archive exports) is one of these small tagged records: a text, a
// double, an unsigned 64-bit integer, a cell-range text or an error value
// that carries the text position of what failed. clsStack is the fixed
// array of 512 operands each evaluation state works on.
#pragma once
#include <cstdint>

#include "base/string.h"

namespace kelvora {

class clsStackValue {
 public:
  enum Kind : int32_t {
    kText = 0,
    kNumber = 1,
    kInteger = 2,  // unsigned throughout: prints, compares and divides unsigned
    kRange = 4,    // a cell-range token such as A1:B5, kept as text
    kError = 5,    // a failed operand; only its position is kept
  };

  int32_t kind = kText;
  zorbbase::clsString text;  // kinds 0 and 4
  double number = 0;         // kind 1; kind 2's integer as double
  uint64_t integer = 0;      // kind 2; kind 1's number truncated
  int32_t errorPos = 0;      // kind 5: formula position of what failed

  clsStackValue() = default;
  explicit clsStackValue(double value) { SetDouble(value); }
  clsStackValue(const char* value) : text(value) {}  // NOLINT: implicit on purpose
  clsStackValue(const zorbbase::clsString& value) : text(value) {}  // NOLINT
  clsStackValue(const clsStackValue& other) { Assign(other); }
  clsStackValue& operator=(const clsStackValue& other) { return Assign(other); }

  // Copies the value by kind: texts copy the text and zero the numbers;
  // numbers and integers copy both numeric fields and empty the text; an
  // error value copies its position too.
  clsStackValue& Assign(const clsStackValue& other);
  void SetDouble(double value);
  void SetInteger(uint64_t value);
  void SetInt(int value);  // a number (kind 1), integer sign-extended
  void SetText(const zorbbase::clsString& value);
  void SetText(const char* value, int count = -1);
  void SetError(int position);

  zorbbase::clsString ToString() const;
  double ToDouble() const;
  uint64_t ToUInt64() const;
  int ToInt() const;
  int Length() const;
  bool IsText() const { return kind == kText || kind == kRange; }
  bool IsError() const { return kind == kError; }

  // this = this op other. Error values travel on (the left one first);
  // two integers compute modulo 2^64; otherwise both are read as doubles.
  // A zero divisor makes this an error value at divisionPos.
  void Add(const clsStackValue& other);
  void Sub(const clsStackValue& other);
  void Mul(const clsStackValue& other);
  void Div(const clsStackValue& other, int divisionPos = 0);
  // Text form of this followed by text form of other; an error value on
  // the left stays, one on the right adds nothing.
  void Concat(const clsStackValue& other);

  // Three-way comparison chosen by this operand's kind: texts compare
  // case-insensitively with other's text form, numbers and ranges as
  // doubles, integers as unsigned 64-bit values; an error value gives -1.
  int Compare(const clsStackValue& other) const;
  bool Equal(const clsStackValue& other) const;
  bool NotEqual(const clsStackValue& other) const;

 private:
  enum class Op { kAdd, kSub, kMul, kDiv };
  void Arithmetic(const clsStackValue& other, Op op, int divisionPos);
  void EmptyText();
};

// Double to unsigned 64-bit: truncated toward zero (negative values wrap),
// values of 2^63 and up keep their top bit; NaN and values outside
// [-2^63, 2^64) give the top bit alone.
uint64_t TruncateToUInt64(double value);
// Double to int: truncated toward zero; outside the int range (or NaN) the
// int with only its sign bit set.
int TruncateToInt(double value);

// The 512 operand slots of one evaluation state. Callers keep count below
// 511 before pushing; slots above the count keep their old values.
class clsStack {
 public:
  static constexpr int kSlots = 512;
  static constexpr int kMaxOperands = 511;

  int32_t count = 0;
  clsStackValue* slots;

  clsStack();
  clsStack(const clsStack&) = delete;
  clsStack& operator=(const clsStack&) = delete;
  virtual ~clsStack();

  void Push(const clsStackValue& value) { slots[count++].Assign(value); }
  // The top slot itself (not a copy), now above the count; the text "?"
  // on an empty stack.
  clsStackValue& Pop();

 private:
  clsStackValue spare_;  // what Pop hands out on an empty stack
};

}  // namespace kelvora
