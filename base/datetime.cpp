// Calendar arithmetic, conversions and text forms of clsDateTime.
#include "base/datetime.h"

#include <array>
#include <cmath>
#include <ctime>

#include "base/string.h"

namespace zorbbase {

namespace {

constexpr int kFirstYear = 1, kLastYear = 9999;
constexpr int kMillisPerDay = 86400000;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

constexpr bool LeapYear(int year) {
  return year != 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from 1 January of year 0 to 1 January of each year 0..9999. Built at
// compile time, so it is ready before any thread looks at it.
constexpr std::array<int32_t, kLastYear + 1> BuildYearTable() {
  std::array<int32_t, kLastYear + 1> table{};
  for (int y = 1; y <= kLastYear; ++y) table[y] = table[y - 1] + (LeapYear(y - 1) ? 366 : 365);
  return table;
}
constexpr std::array<int32_t, kLastYear + 1> kYearStart = BuildYearTable();
static_assert(kYearStart[1] == 365 && kYearStart[2000] == 730484 && kYearStart[9999] == 3652059);

constexpr int kFirstDay = kYearStart[kFirstYear];  // 1 January of year 1
constexpr int kLastDay = kYearStart[kLastYear] + 364;  // 31 December 9999

// The next piece of text from pos up to the separator (or the end); pos moves
// past the separator, or to the end. A piece past the end is empty.
clsString NextPiece(const clsString& text, int& pos, char separator) {
  const int length = text.GetLength();
  int end = pos;
  while (end < length && text.data[end] != separator) ++end;
  clsString piece = pos < length ? text.Mid(pos, end - pos) : clsString();
  pos = end < length ? end + 1 : length;
  return piece;
}

int PieceValue(const clsString& piece) { return piece.HasText() ? TextToInt(piece.data) : 0; }

// Milliseconds from the digits that follow the seconds, read as a decimal
// fraction of a second: "250" and "25" give 250, "5" gives 500.
int FractionMillis(const clsString& piece) {
  int millis = 0, digits = 0;
  for (int i = 0; i < piece.GetLength() && digits < 3; ++i) {
    const char c = piece.data[i];
    if (c < '0' || c > '9') break;
    millis = millis * 10 + (c - '0');
    ++digits;
  }
  for (; digits > 0 && digits < 3; ++digits) millis *= 10;
  return millis;
}

clsString Padded(int value, int width) {
  clsString text;
  text.FromInt(static_cast<uint64_t>(value), false, 10, width);
  return text;
}

}  // namespace

bool clsDateTime::IsLeapYear(int year) { return LeapYear(year); }

int clsDateTime::YearStart(int year) {
  return year >= 0 && year <= kLastYear ? kYearStart[year] : -1;
}

clsDateTime clsDateTime::Make(int year, int month, int day, int hour, int minute, int millis) {
  clsDateTime result;
  result.Set(year, month, day, hour, minute, millis);
  return result;
}

// Every piece is range-checked before it is packed, so a value too large
// for its byte can never wrap into a valid one.
bool clsDateTime::Set(int year, int month, int day, int hour, int minute, int millis) {
  Clear();
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31 ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || millis < 0 || millis > 59999)
    return false;
  bytes[0] = static_cast<uint8_t>(year >> 8);
  bytes[1] = static_cast<uint8_t>(year);
  bytes[2] = static_cast<uint8_t>(month);
  bytes[3] = static_cast<uint8_t>(day);
  bytes[4] = static_cast<uint8_t>(hour);
  bytes[5] = static_cast<uint8_t>(minute);
  bytes[6] = static_cast<uint8_t>(millis >> 8);
  bytes[7] = static_cast<uint8_t>(millis);
  return KeepIfValid();
}

bool clsDateTime::KeepIfValid() {
  if (IsValid()) return true;
  Clear();
  return false;
}

bool clsDateTime::IsValid() const {
  const int year = Year(), month = Month();
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) return false;
  return Day() >= 1 && Day() <= DaysInMonth() && Hour() <= 23 && Minute() <= 59 &&
         Millis() <= 59999;
}

int clsDateTime::DaysInMonth() const {
  const int month = Month();
  if (month < 1 || month > 12) return 0;
  return kMonthDays[month - 1] + (month == 2 && LeapYear(Year()) ? 1 : 0);
}

int clsDateTime::DayOfYear() const {
  const int month = Month();
  if (month < 1 || month > 12) return 0;
  return kDaysBefore[LeapYear(Year()) ? 1 : 0][month - 1] + Day() - 1;
}

int clsDateTime::DayNumber() const { return IsValid() ? kYearStart[Year()] + DayOfYear() : 0; }

bool clsDateTime::FromDays(int n) {
  Clear();
  if (n < kFirstDay || n > kLastDay) return false;
  int lo = kFirstYear, hi = kLastYear;  // the last year starting at or before n
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (kYearStart[mid] <= n) lo = mid; else hi = mid - 1;
  }
  const int dayOfYear = n - kYearStart[lo];
  const int* before = kDaysBefore[LeapYear(lo) ? 1 : 0];
  int month = 12;
  while (before[month - 1] > dayOfYear) --month;
  return Set(lo, month, dayOfYear - before[month - 1] + 1, 0, 0, 0);
}

double clsDateTime::ToDouble() const {
  if (!IsValid()) return 0.0;
  const int millis = Hour() * 3600000 + Minute() * 60000 + Millis();
  return DayNumber() + static_cast<double>(millis) / kMillisPerDay;
}

// The fraction is rounded to the nearest millisecond, so that every value
// ToDouble gives comes back unchanged; a fraction that rounds up to a whole
// day moves to midnight of the next day.
bool clsDateTime::FromDouble(double x) {
  Clear();
  if (!(x >= kFirstDay && x < kLastDay + 1.0)) return false;
  int day = static_cast<int>(x);
  int64_t millis = std::llround((x - day) * kMillisPerDay);
  if (millis >= kMillisPerDay) {
    ++day;
    millis -= kMillisPerDay;
  }
  if (!FromDays(day)) return false;
  const int ms = static_cast<int>(millis);
  return Set(Year(), Month(), Day(), ms / 3600000, ms / 60000 % 60, ms % 60000);
}

// localtime_r keeps the conversion free of shared state.
clsDateTime clsDateTime::Now() {
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) return clsDateTime();
  if (local.tm_sec < 0 || local.tm_sec > 59) return clsDateTime();
  return Make(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
              local.tm_min, local.tm_sec * 1000);
}

// Day first: "d/m/y h:m:s.fff", with "-" allowed for "/" and "." for ":";
// a text without a date separator is a day number.
bool clsDateTime::Parse(const clsString& text) {
  Clear();
  if (!text.HasText()) return false;
  clsString work(text);
  for (int i = 0; i < work.GetLength(); ++i) {
    if (work.data[i] == '-') work.data[i] = '/';
    else if (work.data[i] == '.') work.data[i] = ':';
  }
  int pos = 0;
  const clsString first = NextPiece(work, pos, '/');
  if (pos >= work.GetLength()) return FromDays(PieceValue(first));
  const int day = PieceValue(first);
  const int month = PieceValue(NextPiece(work, pos, '/'));
  int year = PieceValue(NextPiece(work, pos, ' '));
  if (year >= 0 && year < 100) year += 2000;
  const int hour = PieceValue(NextPiece(work, pos, ':'));
  const int minute = PieceValue(NextPiece(work, pos, ':'));
  const int seconds = PieceValue(NextPiece(work, pos, ':'));
  const int millis = FractionMillis(NextPiece(work, pos, ' '));
  if (seconds < 0 || seconds > 59) return false;
  return Set(year, month, day, hour, minute, seconds * 1000 + millis);
}

clsString clsDateTime::DateToString() const {
  if (Day() == 0) return clsString();
  clsString text = Padded(Day(), 2);
  text.Append("/").Append(Padded(Month(), 2)).Append("/").Append(Padded(Year() % 10000, 4));
  return text;
}

clsString clsDateTime::TimeToString() const {
  if (Day() == 0) return clsString();
  clsString text = Padded(Hour(), 2);
  text.Append(":").Append(Padded(Minute(), 2)).Append(":").Append(Padded(Millis() / 1000, 2));
  if (Millis() % 1000 != 0) text.Append(".").Append(Padded(Millis() % 1000, 3));
  return text;
}

clsString clsDateTime::ToString() const {
  clsString text = DateToString();
  if (Day() != 0 && (Hour() != 0 || Minute() != 0 || Millis() != 0))
    text.Append(" ").Append(TimeToString());
  return text;
}

clsString clsDateTime::ToIsoString() const {
  clsString text = Padded(Year(), 4);
  text.Append("-").Append(Padded(Month(), 2)).Append("-").Append(Padded(Day(), 2));
  text.Append(" ").Append(TimeToString());
  return text;
}

uint64_t clsDateTime::Raw() const {
  uint64_t raw = 0;
  for (int i = 7; i >= 0; --i) raw = raw << 8 | bytes[i];
  return raw;
}

bool clsDateTime::FromRaw(uint64_t raw) {
  for (int i = 0; i < 8; ++i, raw >>= 8) bytes[i] = static_cast<uint8_t>(raw);
  return KeepIfValid();
}

uint64_t clsDateTime::OrderKey() const {
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key = key << 8 | bytes[i];
  return key;
}

int clsDateTime::Compare(const clsDateTime& other) const {
  const uint64_t a = OrderKey(), b = other.OrderKey();
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace zorbbase
