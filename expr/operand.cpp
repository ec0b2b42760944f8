/*
 * Implements the tagged operand and its stack. Setters fix the kind and reset the fields that kind
 * does not use, and readers convert by kind to text, double, unsigned 64-bit or int. Arithmetic
 * and concatenation overwrite the left operand in place, and comparison chooses its mode from the
 * left operand's kind alone. Error values carry a formula position through each operation that
 * meets them. The stack hands out slots by reference, so a popped value lives only until the next
 * push.
 */
#include "expr/operand.h"

#include <cmath>
#include <climits>
#include <utility>

#include "base/numbertext.h"

namespace kelvora {

using zorbbase::clsString;
using zorbbase::NumberText;

namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

}  // namespace

uint64_t TruncateToUInt64(double value) {
  // Written as a negated range test so NaN, for which every comparison is false, also lands here;
  // 1e20 gives the top bit alone.
  if (!(value >= -kTwo63 && value < kTwo64)) return kTopBit;
  // Values from 2^63 up do not fit int64, so 2^63 is taken off before converting and put back as
  // the top bit: 2^63 + 2048 gives 2048 with the top bit set.
  if (value >= kTwo63) return static_cast<uint64_t>(value - kTwo63) | kTopBit;
  // Going through int64 makes negatives wrap modulo 2^64: -1.5 truncates to -1, which becomes all
  // bits set.
  return static_cast<uint64_t>(static_cast<int64_t>(value));
}

int TruncateToInt(double value) {
  // The bounds are one past the int range, so any value that truncates into it passes:
  // -2147483648.9 gives INT_MIN by truncation, -2147483649.0 by the fallback.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
  return static_cast<int>(value);
}

// --- setting -----------------------------------------------------------------

void clsStackValue::EmptyText() {
  // The buffer is kept and only its length and first byte are cleared; a text that never had a
  // buffer stays without one.
  if (text.data) {
    text.length = 0;
    text.data[0] = 0;
  }
}

clsStackValue& clsStackValue::Assign(const clsStackValue& other) {
  if (&other == this) return *this;
  kind = other.kind;
  switch (kind) {
    case kText:
    case kRange:
      text.Assign(other.text);
      number = 0;
      integer = 0;
      break;
    case kNumber:
    case kInteger:
      number = other.number;
      integer = other.integer;
      EmptyText();
      break;
    case kError:
      number = other.number;
      integer = other.integer;
      errorPos = other.errorPos;
      EmptyText();
      break;
    default:
      break;
  }
  return *this;
}

void clsStackValue::SetDouble(double value) {
  kind = kNumber;
  number = value;
  // The truncated copy lets ToUInt64 and the bit operators read a number directly: 3.7 stores 3,
  // -1.0 stores 2^64 - 1.
  integer = TruncateToUInt64(value);
  EmptyText();
}

void clsStackValue::SetInteger(uint64_t value) {
  kind = kInteger;
  integer = value;
  number = static_cast<double>(value);
  EmptyText();
}

void clsStackValue::SetInt(int value) {
  kind = kNumber;
  number = value;
  integer = static_cast<uint64_t>(static_cast<int64_t>(value));
  EmptyText();
}

void clsStackValue::SetText(const clsString& value) {
  kind = kText;
  text.Assign(value);
  number = 0;
  integer = 0;
}

void clsStackValue::SetText(const char* value, int count) {
  kind = kText;
  EmptyText();
  if (value && count != 0) text.Append(value, count);
  number = 0;
  integer = 0;
}

void clsStackValue::SetError(int position) {
  kind = kError;
  number = 0;
  integer = 0;
  errorPos = position;
  text = clsString();
}

// --- reading -----------------------------------------------------------------

clsString clsStackValue::ToString() const {
  switch (kind) {
    case kNumber:
      return NumberText(number);
    case kInteger: {
      clsString digits;
      digits.FromInt(integer, false, 10, 0);
      return digits;
    }
    case kText:
    case kRange:
      return text;
    default:
      return clsString();
  }
}

double clsStackValue::ToDouble() const {
  switch (kind) {
    case kText:
    case kRange:
      return text.ToDouble(0);
    case kNumber:
      return number;
    case kInteger:
      return static_cast<double>(integer);
    default:
      return 0;
  }
}

uint64_t clsStackValue::ToUInt64() const {
  switch (kind) {
    case kText:
    case kRange:
      return text.data ? text.ToUInt64() : 0;
    case kNumber:
      return TruncateToUInt64(number);
    case kInteger:
      return integer;
    default:
      return 0;
  }
}

int clsStackValue::ToInt() const {
  return kind == kError ? 0 : TruncateToInt(ToDouble());
}

int clsStackValue::Length() const {
  switch (kind) {
    case kText:
      // Non-text kinds are measured by their text form, so integer 1234 has length 4.
      return text.data && text.length > 0 ? text.length : 0;
    case kError:
      return 0;
    default:
      return ToString().GetLength();
  }
}

// --- arithmetic --------------------------------------------------------------

void clsStackValue::Arithmetic(const clsStackValue& other, Op op, int divisionPos) {
  // The left error wins and keeps its own position; the right one's is used only when the left is
  // not an error.
  if (kind == kError) return SetError(errorPos);
  if (other.kind == kError) return SetError(other.errorPos);
  // Two integers stay integers and wrap modulo 2^64: 3 - 5 gives 2^64 - 2.
  if (kind == kInteger && other.kind == kInteger) {
    const uint64_t r = other.integer;
    switch (op) {
      case Op::kAdd: integer += r; break;
      case Op::kSub: integer -= r; break;
      case Op::kMul: integer *= r; break;
      case Op::kDiv:
        if (r == 0) return SetError(divisionPos);
        SetInteger(integer / r);
        break;
    }
    return;
  }
  // Any other pair is computed in doubles and becomes a number: integer 7 divided by number 2
  // gives 3.5.
  const double a = ToDouble();
  const double b = other.ToDouble();
  switch (op) {
    case Op::kAdd: return SetDouble(a + b);
    case Op::kSub: return SetDouble(a - b);
    case Op::kMul: return SetDouble(a * b);
    case Op::kDiv:
      // A divisor of no usable kind reads as 0 and fails the same way.
      if (b == 0) return SetError(divisionPos);
      return SetDouble(a / b);
  }
}

void clsStackValue::Add(const clsStackValue& other) { Arithmetic(other, Op::kAdd, 0); }
void clsStackValue::Sub(const clsStackValue& other) { Arithmetic(other, Op::kSub, 0); }
void clsStackValue::Mul(const clsStackValue& other) { Arithmetic(other, Op::kMul, 0); }
void clsStackValue::Div(const clsStackValue& other, int divisionPos) {
  Arithmetic(other, Op::kDiv, divisionPos);
}

void clsStackValue::Concat(const clsStackValue& other) {
  if (kind == kError) return;
  if (IsText()) {
    // A non-text right side, or the value joined with itself, is appended through the text
    // ToString returns.
    if (other.IsText() && &other != this) {
      text.Append(other.text);
    } else {
      text.Append(other.ToString());
    }
  } else {
    // A non-text left side is replaced by its text form plus the right side's: integer 12 joined
    // with "a" gives "12a".
    clsString joined = ToString();
    joined.Append(other.ToString());
    text = std::move(joined);
  }
  kind = kText;
}

// --- comparison --------------------------------------------------------------

namespace {

// Three-way case-insensitive comparison with empty texts settled by length
// first: two empties are equal, an empty text sorts before any other.
int CompareTexts(const clsString& a, const clsString& b) {
  const int la = a.GetLength();
  const int lb = b.GetLength();
  if (la == 0 || lb == 0) return (la > 0) - (lb > 0);
  return a.Compare(b.data, zorbbase::cmpThreeWay, lb);
}

template <typename T>
int Sign(T a, T b) {
  return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace

int clsStackValue::Compare(const clsStackValue& other) const {
  if (&other == this) return 0;
  switch (kind) {
    case kText:
      return other.IsText() ? CompareTexts(text, other.text) : CompareTexts(text, other.ToString());
    case kNumber:
    case kRange:
      return Sign(ToDouble(), other.ToDouble());
    case kInteger:
      // The right side is read as unsigned, so a number -1.0 becomes 2^64 - 1 and sorts above
      // integer 5.
      return Sign(integer, other.ToUInt64());
    default:
      return -1;
  }
}

bool clsStackValue::Equal(const clsStackValue& other) const {
  // With an error on either side both Equal and NotEqual are false, so NotEqual is not the
  // negation of Equal.
  return kind != kError && other.kind != kError && Compare(other) == 0;
}

bool clsStackValue::NotEqual(const clsStackValue& other) const {
  return kind != kError && other.kind != kError && Compare(other) != 0;
}

// --- the stack ---------------------------------------------------------------

clsStack::clsStack() : slots(new clsStackValue[kSlots]), spare_("?") {}

clsStack::~clsStack() { delete[] slots; }

clsStackValue& clsStack::Pop() {
  // The reference points at the slot just above the count; the next Push overwrites it, so callers
  // copy what they need first.
  if (count > 0) return slots[--count];
  spare_.SetText("?");
  return spare_;
}

}  // namespace kelvora
