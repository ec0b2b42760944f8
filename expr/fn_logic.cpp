// Logic and number functions (IF, AND(), MIN, FABS, FROUND, ...): handlers of the function table.
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/currency.h"
#include "base/numbertext.h"
#include "expr/functions.h"

namespace kelvora {

using zorbbase::NumberText;

namespace {

constexpr double kPi = 3.141592653589793;

// Rounds half away from zero to a 32-bit int: x + fmod(x, 1) truncated.
// Values outside the int range (and NaN) give INT_MIN, as ToInt does.
int RoundHalfAway(double x) { return TruncateToInt(x + std::fmod(x, 1.0)); }

// The FINT modes: 0 half away from zero, 1 ceiling, -1 floor, others 0.
int IntegerPart(double x, int mode) {
  switch (mode) {
    case 0: return RoundHalfAway(x);
    case 1: return TruncateToInt(std::ceil(x));
    case -1: return TruncateToInt(std::floor(x));
    default: return 0;
  }
}

// x to 15 significant digits: the scaled value loses the noise of its
// binary form, so that 2.345 * 100 is 234.5 and 1.1 * 10 is 11. Only below
// 1e13, where at least two decimals stay to decide the rounding.
double Significant15(double x) {
  if (!(std::fabs(x) < 1e13)) return x;
  char digits[40];
  const auto printed = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, 15);
  double snapped = x;
  if (printed.ec == std::errc()) std::from_chars(digits, printed.ptr, snapped);
  return snapped;
}

// ROUND, ROUNDUP and ROUNDDOWN at 0 to 10 decimals, all in doubles. A
// value too large to scale has no decimals left and stays as it is.
double RoundTo(int code, double x, int decimals) {
  static const double kPowers[11] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  const double p = kPowers[decimals];
  if (!std::isfinite(x * p)) return x;
  x = Significant15(x * p);
  if (code == clsParser::fnROUND) {
    const double r = std::fmod(x, 1.0);
    if (r >= 0.5) x += 1;
    if (r <= -0.5) x -= 1;
    x -= r;
  } else {
    x = code == clsParser::fnROUNDUP ? std::ceil(x) : std::floor(x);
  }
  return p > 1 ? x / p : x;
}

// The one-argument functions that map a double to a double.
double UnaryMath(int code, double x) {
  switch (code) {
    case clsParser::fnFABS: return std::fabs(x);
    case clsParser::fnFSIN: return std::sin(x);
    case clsParser::fnFCOS: return std::cos(x);
    case clsParser::fnFTAN: return std::tan(x);
    case clsParser::fnFASIN: return std::asin(x);
    case clsParser::fnFACOS: return std::acos(x);
    case clsParser::fnFATAN: return std::atan(x);
    case clsParser::fnFRAD: return x * kPi / 180;
    default: return x * 180 / kPi;  // FDEG
  }
}

// AND(), OR() and NOT() over the double forms (an error value reads as 0,
// a NaN counts as non-zero); 1 or 0.
int Logical(clsCall& call) {
  for (int i = 0; i < call.n; ++i) {
    const bool set = call.Arg(i).ToDouble() != 0;
    if (call.code == clsParser::fnAND && !set) return 0;
    if (call.code != clsParser::fnAND && set) return call.code == clsParser::fnOR ? 1 : 0;
  }
  return call.code == clsParser::fnOR ? 0 : 1;
}

// MIN, MAX and AVG of the double forms, as number text; n >= 1.
double Aggregate(clsCall& call) {
  double value = call.Arg(0).ToDouble();
  for (int i = 1; i < call.n; ++i) {
    const double x = call.Arg(i).ToDouble();
    if (call.code == clsParser::fnAVG) {
      value += x;
    } else if (call.code == clsParser::fnMIN ? x < value : x > value) {
      value = x;
    }
  }
  return call.code == clsParser::fnAVG ? value / call.n : value;
}

// FCURR: value [, no grouping [, decimal mode]] as money text.
zorbbase::clsString Money(clsCall& call, bool displayComma) {
  zorbbase::clsCurrency amount;
  amount.FromDouble(call.Arg(0).ToDouble());
  const bool groups = !(call.n >= 2 && call.Arg(1).ToInt() != 0);
  const int mode = call.n >= 3 ? call.Arg(2).ToInt() : 0;
  const bool comma = mode == 1 ? true : mode == 2 ? false : displayComma;
  return amount.ToString(comma, groups);
}

}  // namespace

int FnIf(clsCall& call) {
  call.Result() = call.Arg(call.Arg(0).NotEqual(clsStackValue(0.0)) ? 1 : 2);
  return call.Done();
}

int FnLogical(clsCall& call) {
  call.Result().SetInt(Logical(call));
  return call.Done();
}

int FnNeg(clsCall& call) {
  call.Result().SetDouble(-call.Arg(call.n - 1).ToDouble());
  return call.Done();
}

int FnAggregate(clsCall& call) {
  if (call.n == 0) return 0;  // no operand to write into
  call.Result().SetText(NumberText(Aggregate(call)));
  return call.Done();
}

int FnNumber(clsCall& call) {
  if (call.n == 0) return 0;
  clsStackValue& result = call.Result();
  result.SetDouble(result.ToDouble());
  return call.Done();
}

int FnUnaryMath(clsCall& call) {
  clsStackValue& result = call.Result();
  result.SetDouble(UnaryMath(call.code, result.ToDouble()));
  return 0;
}

int FnSqr(clsCall& call) {
  clsStackValue& result = call.Result();
  const double x = result.ToDouble();
  if (x < 0) return call.Fail(errSqrt);
  result.SetDouble(std::sqrt(x));
  return 0;
}

int FnInt(clsCall& call) {
  clsStackValue& result = call.Result();
  result.SetInt(IntegerPart(result.ToDouble(), call.n == 2 ? call.Arg(1).ToInt() : 0));
  return call.Done();
}

// FMOD and FROUND; FROUND of one argument rounds half away from zero.
int FnModRound(clsCall& call) {
  clsStackValue& result = call.Result();
  if (call.n == 1) {
    result.SetInt(RoundHalfAway(result.ToDouble()));
    return 0;
  }
  const double x = result.ToDouble();
  const double step = call.Arg(1).ToDouble();
  if (step == 0) return call.Fail(errDivision);
  result.SetDouble(call.code == clsParser::fnFMOD ? std::fmod(x, step) : x - std::fmod(x, step));
  return call.Done();
}

int FnDist(clsCall& call) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = call.Arg(i).ToDouble() - call.Arg(i + 3).ToDouble();
    sum += d * d;
  }
  call.Result().SetDouble(std::sqrt(sum));
  return call.Done();
}

int FnRoundTo(clsCall& call) {
  clsStackValue& result = call.Result();
  const int decimals = call.Arg(1).ToInt();
  if (decimals < 0 || decimals > 10) return call.Fail(errParameter2);
  result.SetDouble(RoundTo(call.code, result.ToDouble(), decimals));
  return call.Done();
}

int FnDisplayComma(clsCall& call) {
  call.parser.displayComma = call.Result().ToInt() != 0;
  return 0;
}

int FnCurrency(clsCall& call) {
  call.Result().SetText(Money(call, call.parser.displayComma));
  return call.Done();
}

}  // namespace kelvora
