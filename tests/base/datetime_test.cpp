// Calendar arithmetic, the day value, parsing and text forms of clsDateTime.
#include "base/datetime.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "base/string.h"

namespace zorbbase {
namespace {

using testsupport::Bytes;

// Runs Parse on a value that already holds a valid date, so each case expecting an empty result
// shows that a failed Parse clears the value instead of keeping the old one; the success flag is
// stored only when ok is given.
clsDateTime Parsed(const char* text, bool* ok = nullptr) {
  clsDateTime when = clsDateTime::Make(1999, 9, 9, 9, 9, 9);  // must be replaced
  const bool result = when.Parse(clsString(text));
  if (ok) *ok = result;
  return when;
}

// Walks every date in order and expects each day number to be one more than the one before,
// starting from 365. The inner bound comes from DaysInMonth, so a wrong leap-year rule would shift
// every later number and the final total.
TEST(DateTime, EveryDayOfTheCalendarRoundTripsThroughItsDayNumber) {
  int expected = 365;  // 1 January of year 1
  for (int year = 1; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days = clsDateTime::Make(year, month, 1).DaysInMonth();
      for (int day = 1; day <= days; ++day, ++expected) {
        const clsDateTime date = clsDateTime::Make(year, month, day);
        ASSERT_EQ(date.DayNumber(), expected) << year << "-" << month << "-" << day;
        clsDateTime back;
        ASSERT_TRUE(back.FromDays(expected));
        ASSERT_TRUE(back == date) << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_EQ(expected - 1, 3652423);  // 31 December 9999
}

// FromDays accepts only 365 through 3652423. Any number outside that range, including both int
// extremes, returns false and leaves year, month and day at zero.
TEST(DateTime, DayNumberLimits) {
  struct Case {
    int n;
    bool valid;
    int year, month, day;
  } cases[] = {
      {364, false, 0, 0, 0},
      {365, true, 1, 1, 1},
      {730484, true, 2000, 1, 1},
      {735358, true, 2013, 5, 6},
      {3652423, true, 9999, 12, 31},
      {3652424, false, 0, 0, 0},
      {-1, false, 0, 0, 0},
      {std::numeric_limits<int>::min(), false, 0, 0, 0},
      {std::numeric_limits<int>::max(), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a value that has a time of day, so the time check below shows that
    // FromDays sets midnight on success and clears everything on failure.
    clsDateTime when = clsDateTime::Make(2000, 1, 1, 1, 1, 1);
    EXPECT_EQ(when.FromDays(c.n), c.valid) << c.n;
    EXPECT_EQ(when.Year(), c.year) << c.n;
    EXPECT_EQ(when.Month(), c.month) << c.n;
    EXPECT_EQ(when.Day(), c.day) << c.n;
    EXPECT_EQ(when.Hour() + when.Minute() + when.Millis(), 0) << c.n;
  }
  // YearStart gives the day number of 1 January. Year 9999 starts at 3652059, and 364 days later
  // is 3652423, its 31 December. A year past 9999 gives -1.
  EXPECT_EQ(clsDateTime::YearStart(2000), 730484);
  EXPECT_EQ(clsDateTime::YearStart(9999), 3652059);
  EXPECT_EQ(clsDateTime::YearStart(10000), -1);
}

// Make does not reject bad fields itself. IsValid decides, and every invalid case must also read
// as empty. The millisecond field covers a whole minute, so 59999 is its top value. 2000 is a leap
// year and 1900 is not.
TEST(DateTime, Validity) {
  struct Case {
    int year, month, day, hour, minute, millis;
    bool valid;
  } cases[] = {
      {2000, 2, 29, 0, 0, 0, true},     {2004, 2, 29, 0, 0, 0, true},
      {1900, 2, 29, 0, 0, 0, false},    {2013, 2, 29, 0, 0, 0, false},
      {2013, 4, 31, 0, 0, 0, false},    {9999, 12, 31, 23, 59, 59999, true},
      {0, 1, 1, 0, 0, 0, false},        {10000, 1, 1, 0, 0, 0, false},
      {2013, 13, 1, 0, 0, 0, false},    {2013, 1, 0, 0, 0, 0, false},
      {2013, 1, 1, 24, 0, 0, false},    {2013, 1, 1, 0, 60, 0, false},
      {2013, 1, 1, 0, 0, 60000, false}, {2013, 1, 257, 0, 0, 0, false},  // no wrap to day 1
      {2013 + 65536, 1, 1, 0, 0, 0, false},
  };
  // A day of 257 and a year 65536 past 2013 must be rejected outright, not cut down to a value
  // that would pass.
  for (const Case& c : cases) {
    const clsDateTime when = clsDateTime::Make(c.year, c.month, c.day, c.hour, c.minute, c.millis);
    EXPECT_EQ(when.IsValid(), c.valid) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(when.IsEmpty(), !c.valid);
  }
}

// Bytes that no valid date-time holds must not send the calendar outside its
// tables.
TEST(DateTime, InvalidBytesStayInsideTheTables) {
  // No valid value holds any of these month bytes. With every other byte at 0xFF, each calendar
  // query below must return zero instead of looking up a month with that byte.
  for (int month : {0, 13, 200, 255}) {
    clsDateTime when;
    for (uint8_t& b : when.bytes) b = 0xFF;
    when.bytes[2] = static_cast<uint8_t>(month);
    EXPECT_FALSE(when.IsValid());
    EXPECT_EQ(when.DaysInMonth(), 0);
    EXPECT_EQ(when.DayOfYear(), 0);
    EXPECT_EQ(when.DayNumber(), 0);
    EXPECT_EQ(when.ToDouble(), 0.0);
  }
  clsDateTime raw;
  // FromRaw rejects an all-ones 64-bit form and leaves the value empty. The Raw form of a real
  // date restores an equal value.
  EXPECT_FALSE(raw.FromRaw(std::numeric_limits<uint64_t>::max()));
  EXPECT_TRUE(raw.IsEmpty());
  const clsDateTime date = clsDateTime::Make(2013, 5, 6, 10, 30);
  EXPECT_TRUE(raw.FromRaw(date.Raw()));
  EXPECT_TRUE(raw == date);
}

TEST(DateTime, DayValue) {
  const clsDateTime morning = clsDateTime::Make(2013, 5, 6, 10, 30);
  // The day value is the day number plus the fraction of the day. 10:30 is 630 of 1440 minutes,
  // which is 0.4375, added to day 735358.
  EXPECT_EQ(morning.ToDouble(), 735358.4375);
  EXPECT_EQ(morning.ToDayNumber(), 735358.4375);
  EXPECT_EQ(clsDateTime::Make(2013, 5, 6, 12).ToDouble(), 735358.5);
  EXPECT_EQ(clsDateTime().ToDouble(), 0.0);

  clsDateTime back;
  ASSERT_TRUE(back.FromDouble(735358.4375));
  EXPECT_TRUE(back == morning);
  ASSERT_TRUE(back.FromDouble(735358.0));
  EXPECT_TRUE(back == clsDateTime::Make(2013, 5, 6));
  // Rounded to the nearest millisecond: 0.999999 of a day is 86399913.6 ms.
  ASSERT_TRUE(back.FromDouble(735358.999999));
  // 86399914 ms is 23 h, 59 min and 59914 ms, because the millisecond field counts within the
  // minute.
  EXPECT_TRUE(back == clsDateTime::Make(2013, 5, 6, 23, 59, 59914));
  // A fraction that rounds up to a whole day is midnight of the next day.
  ASSERT_TRUE(back.FromDouble(735358.9999999999));
  EXPECT_TRUE(back == clsDateTime::Make(2013, 5, 7));

  // Each value here is below day 365, past the last day, or not finite. FromDouble must fail and
  // empty a value that held a date before the call.
  for (double bad : {0.0, 364.9, -1.0, 3652424.0, 1e300, std::nan(""),
                     std::numeric_limits<double>::infinity()}) {
    clsDateTime when = morning;
    EXPECT_FALSE(when.FromDouble(bad)) << bad;
    EXPECT_TRUE(when.IsEmpty()) << bad;
  }
}

TEST(DateTime, EverySecondOfADayRoundTripsThroughTheDayValue) {
  // The last day of the calendar has the largest numbers, so the least room
  // for the fraction.
  for (int second = 0; second < 86400; ++second) {
    // Splits the second of the day into hour, minute and milliseconds within the minute; for
    // example, second 3725 gives 1, 2 and 5000.
    const clsDateTime when = clsDateTime::Make(9999, 12, 31, second / 3600, second / 60 % 60,
                                               second % 60 * 1000);
    clsDateTime back;
    ASSERT_TRUE(back.FromDouble(when.ToDouble())) << second;
    ASSERT_TRUE(back == when) << second;
  }
  for (int millis = 0; millis < 60000; ++millis) {
    const clsDateTime when = clsDateTime::Make(2013, 5, 6, 11, 0, millis);
    clsDateTime back;
    ASSERT_TRUE(back.FromDouble(when.ToDouble()));
    ASSERT_TRUE(back == when) << millis;
  }
}

// Parse reads the day first. It puts a short year in the 2000s ("13" gives 2013, "0" gives 2000)
// and accepts "/", "-" and "." between parts. Digits after the seconds are read as a fraction
// ("7.5" gives 7500 ms). A lone number of 365 or more is taken as a day number.
TEST(DateTime, Parse) {
  struct Case {
    const char* text;
    bool ok;
    clsDateTime when;
  } cases[] = {
      {"13/5/13", true, clsDateTime::Make(2013, 5, 13)},
      {"06/05/2013", true, clsDateTime::Make(2013, 5, 6)},
      {"6-5-13 10.30", true, clsDateTime::Make(2013, 5, 6, 10, 30)},
      {"06/05/2013 09:05:07.250", true, clsDateTime::Make(2013, 5, 6, 9, 5, 7250)},
      {"06/05/2013 09:05:07.5", true, clsDateTime::Make(2013, 5, 6, 9, 5, 7500)},
      {"06/05/2013 09:05:07", true, clsDateTime::Make(2013, 5, 6, 9, 5, 7000)},
      {"  6/5/0", true, clsDateTime::Make(2000, 5, 6)},
      {"735358", true, clsDateTime::Make(2013, 5, 6)},
      {"735358/", true, clsDateTime::Make(2013, 5, 6)},
      {"29/2/2000", true, clsDateTime::Make(2000, 2, 29)},
      {"31/02/2013", false, {}},
      {"", false, {}},
      {"1/257/2013", false, {}},  // month 257 must not wrap to January
      {"1/1/67536", false, {}},   // nor a year past 65535
      {"257/1/2013", false, {}},
      {"2013-05-06", false, {}},  // read day first
      {"6/5/2013 24:00", false, {}},
      {"6/5/2013 10:60", false, {}},
      {"6/5/2013 10:30:60", false, {}},
      {"99999999999999999999/1/1", false, {}},
      {"0/5/2013", false, {}},
      {"364", false, {}},
      {"abc", false, {}},
      {"//", false, {}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const clsDateTime got = Parsed(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    // Failing cases expect {}, so this line also checks that a failure leaves the value empty.
    EXPECT_TRUE(got == c.when) << c.text << " gave " << Bytes(got.ToIsoString());
  }
}

// ToString leaves out the time only at exact midnight; one millisecond later it writes the time
// with milliseconds. ToIsoString writes the year first with four digits. An empty value gives
// empty text from the three day-first forms but not from ToIsoString.
TEST(DateTime, TextForms) {
  const clsDateTime when = clsDateTime::Make(2013, 5, 6, 9, 5, 7250);
  EXPECT_EQ(Bytes(when.DateToString()), "06/05/2013");
  EXPECT_EQ(Bytes(when.TimeToString()), "09:05:07.250");
  EXPECT_EQ(Bytes(when.ToString()), "06/05/2013 09:05:07.250");
  EXPECT_EQ(Bytes(when.ToIsoString()), "2013-05-06 09:05:07.250");

  const clsDateTime midnight = clsDateTime::Make(2013, 5, 6);
  EXPECT_EQ(Bytes(midnight.ToString()), "06/05/2013");
  EXPECT_EQ(Bytes(midnight.ToIsoString()), "2013-05-06 00:00:00");
  EXPECT_EQ(Bytes(clsDateTime::Make(2013, 5, 6, 0, 0, 1).ToString()), "06/05/2013 00:00:00.001");
  EXPECT_EQ(Bytes(clsDateTime::Make(7, 1, 2).ToIsoString()), "0007-01-02 00:00:00");

  const clsDateTime empty;
  EXPECT_EQ(Bytes(empty.DateToString()), "");
  EXPECT_EQ(Bytes(empty.TimeToString()), "");
  EXPECT_EQ(Bytes(empty.ToString()), "");
  EXPECT_EQ(Bytes(empty.ToIsoString()), "0000-00-00 ");
}

TEST(DateTime, WrittenTextParsesBack) {
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    clsDateTime when;
    // random() % 3652059 gives 0 to 3652058, so adding 365 spans every day from 1 January of year
    // 1 to 31 December 9999. The fixed seed draws the same dates on every run.
    ASSERT_TRUE(when.FromDays(static_cast<int>(random() % 3652059) + 365));
    const int millisOfDay = static_cast<int>(random() % 86400000);
    when = clsDateTime::Make(when.Year(), when.Month(), when.Day(), millisOfDay / 3600000,
                             millisOfDay / 60000 % 60, millisOfDay % 60000);
    if (when.Year() < 100) continue;  // two-digit years mean 20xx
    clsDateTime back;
    ASSERT_TRUE(back.Parse(when.ToString())) << Bytes(when.ToString());
    ASSERT_TRUE(back == when) << Bytes(when.ToString());
  }
}

// Compare returns -1, 0 or 1 in time order. The last millisecond of a day comes before the next
// midnight, and an empty value comes before the first day of the calendar.
TEST(DateTime, OrderFollowsTime) {
  const clsDateTime a = clsDateTime::Make(2013, 5, 6, 23, 59, 59999);
  const clsDateTime b = clsDateTime::Make(2013, 5, 7);
  const clsDateTime c = clsDateTime::Make(2014, 1, 1);
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(c.Compare(b), 1);
  EXPECT_EQ(b.Compare(clsDateTime::Make(2013, 5, 7)), 0);
  EXPECT_EQ(clsDateTime().Compare(clsDateTime::Make(1, 1, 1)), -1);
}

TEST(DateTime, NowIsTheLocalDate) {
  const time_t before = time(nullptr);
  const clsDateTime now = clsDateTime::Now();
  ASSERT_TRUE(now.IsValid());
  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(now.Year(), local.tm_year + 1900);
  EXPECT_EQ(now.Millis() % 1000, 0);  // whole seconds only
}

// Calendar work from several threads at once (run under ThreadSanitizer).
TEST(DateTime, ThreadsShareTheCalendar) {
  std::vector<std::thread> threads;
  // Each thread counts failures in its own slot, so the threads share no counter. The counts are
  // read only after every thread is joined.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      // Thread t starts at 365 + t and steps by 997, so the eight threads check different day
      // numbers spread over the whole calendar.
      for (int n = 365 + t; n < 3652424; n += 997) {
        clsDateTime when;
        if (!when.FromDays(n) || when.DayNumber() != n) ++failures[t];
        clsDateTime parsed;
        if (!parsed.Parse(when.ToString()) && when.Year() >= 100) ++failures[t];
      }
      if (!clsDateTime::Now().IsValid()) ++failures[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace zorbbase
