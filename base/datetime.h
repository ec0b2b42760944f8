// clsDateTime: a calendar date with a time of day packed into eight bytes,
// most significant first, so that comparing the bytes orders date-times in
// time. All eight bytes zero is the empty date-time. A plain value type.
//
// The day number counts days from 1 January of year 0 (year 0 is a common
// year); the day value adds the time of day as a fraction of a day. Both are
// 0 for the empty date-time and for any date that is not valid.
#pragma once
#include <cstdint>
#include <type_traits>

namespace zorbbase {

class clsString;

class clsDateTime {
 public:
  // 0-1 year (high byte first), 2 month, 3 day, 4 hour, 5 minute,
  // 6-7 milliseconds within the minute (high byte first).
  uint8_t bytes[8];

  constexpr clsDateTime() : bytes{} {}
  // Packs the pieces when each lies in its range and the date is valid;
  // otherwise the result is the empty date-time.
  static clsDateTime Make(int year, int month, int day, int hour = 0, int minute = 0,
                          int millis = 0);

  int Year() const { return bytes[0] << 8 | bytes[1]; }
  int Month() const { return bytes[2]; }
  int Day() const { return bytes[3]; }
  int Hour() const { return bytes[4]; }
  int Minute() const { return bytes[5]; }
  int Millis() const { return bytes[6] << 8 | bytes[7]; }  // within the minute

  void Clear() { *this = clsDateTime(); }
  bool IsEmpty() const { return Raw() == 0; }
  bool IsValid() const;
  int DaysInMonth() const;  // 0 for a month outside 1..12
  int DayOfYear() const;    // 0-based; 0 for a month outside 1..12
  int DayNumber() const;    // 0 when not valid
  bool FromDays(int n);
  double ToDouble() const;  // day value; 0 when not valid
  double ToDayNumber() const { return ToDouble(); }
  // The inverse of ToDouble, rounded to the nearest millisecond.
  bool FromDouble(double x);
  static clsDateTime Now();
  bool Parse(const clsString& text);

  clsString DateToString() const;
  clsString TimeToString() const;
  clsString ToString() const;
  clsString ToIsoString() const;

  // The eight bytes as one number, byte 0 least significant ("raw number").
  uint64_t Raw() const;
  // Takes the bytes back from a raw number; keeps them only when valid.
  bool FromRaw(uint64_t raw);
  // The eight bytes as one number, byte 0 most significant (the time order).
  uint64_t OrderKey() const;
  int Compare(const clsDateTime& other) const;  // -1, 0 or 1 in time order
  bool operator==(const clsDateTime& other) const { return Raw() == other.Raw(); }

  static bool IsLeapYear(int year);
  // Days from 1 January of year 0 to 1 January of year (0..9999), else -1.
  static int YearStart(int year);

 private:
  bool Set(int year, int month, int day, int hour, int minute, int millis);
  bool KeepIfValid();
};

// Fields and files copy the eight bytes as they stand.
static_assert(sizeof(clsDateTime) == 8 && std::is_trivially_copyable_v<clsDateTime>);

}  // namespace zorbbase
