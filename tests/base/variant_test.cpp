// Typed values: conversions and setters of every kind, the tagged byte form,
// file round trips and the total order that keyed collections rely on.
#include "base/variant.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zorbbase {
namespace {

// Boundary inputs for the tables: 2^31 is one past the int32 range and reads back through 32 bits
// as kI32Min, and 2^53+1 is the first integer a double cannot hold, so it turns into 2^53 =
// 9007199254740992 when converted to a double.
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
constexpr int64_t k2p31 = int64_t{1} << 31;
constexpr int64_t k2p53 = int64_t{1} << 53;
// A quiet NaN never equals itself, so the tables below check NaN results with std::isnan and never
// with an equality check.
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

using testsupport::Bytes;
using testsupport::ClsText;

// Returns a default-constructed variant of the given kind. Any number not in the switch gives a
// date-time, so ExpectationsFor must map kinds in the same way and send its default case to the
// date-time table.
std::unique_ptr<clsVariant> Make(int type) {
  switch (type) {
    case kVariantBool: return std::make_unique<clsVariantBool>();
    case kVariantInt: return std::make_unique<clsVariantInt>();
    case kVariantInt64: return std::make_unique<clsVariantInt64>();
    case kVariantUInt64: return std::make_unique<clsVariantUInt64>();
    case kVariantDouble: return std::make_unique<clsVariantDouble>();
    case kVariantString: return std::make_unique<clsVariantString>();
    case kVariantCurrency: return std::make_unique<clsVariantCurrency>();
    default: return std::make_unique<clsVariantDateTime>();
  }
}

// One entry per kind. The loops in KindsTimesAwkwardValues, SampleValues and ClearCloneAndLiterals
// all walk this list, so a kind missing here goes untested in all of them.
const int kKinds[] = {kVariantBool,   kVariantInt,      kVariantInt64,   kVariantUInt64,
                      kVariantDouble, kVariantString,   kVariantCurrency, kVariantDateTime};

// ---------------------------------------------------------------------------
// Kinds x awkward values: each row sets one value through one setter and
// reads it back through the main conversions.

using Setter = std::function<void(clsVariant&)>;

// Each row is a label for SCOPED_TRACE and a setter. Every kAs* table must hold exactly one Expect
// per row, in this order, because the test reads expected[row] for row up to std::size(kAwkward)
// without checking the table's own size.
const std::pair<const char*, Setter> kAwkward[] = {
    {"SetInt(0)", [](clsVariant& v) { v.SetInt(0); }},
    {"SetInt(-1)", [](clsVariant& v) { v.SetInt(-1); }},
    {"SetInt64(2^31)", [](clsVariant& v) { v.SetInt64(k2p31); }},
    {"SetInt64(2^53+1)", [](clsVariant& v) { v.SetInt64(k2p53 + 1); }},
    {"SetUInt64(2^64-1)", [](clsVariant& v) { v.SetUInt64(kU64Max); }},
    {"SetDouble(12.9)", [](clsVariant& v) { v.SetDouble(12.9); }},
    {"SetString(1.5e3)", [](clsVariant& v) { v.SetString(clsString("1.5e3")); }},
    {"SetString(yes)", [](clsVariant& v) { v.SetString(clsString("yes")); }},
    {"SetDouble(NaN)", [](clsVariant& v) { v.SetDouble(kNaN); }},
};

// Expected readings of one variant after one setter. toInt is compared with both ToInt and ToLong.
struct Expect {
  // nullopt skips the ToString check. It is used where the text of the result is not fixed, as for
  // a NaN.
  std::optional<std::string> text;
  int32_t toInt;
  int64_t toInt64;
  uint64_t toUInt64;
  double toDouble;  // NaN: expect a NaN
  // nullopt skips the ToBool check.
  std::optional<bool> toBool;
};

// The Int results; Bool stores its setters' values unreduced, so it reads
// the same.
const Expect kAsInt[] = {
    {"0", 0, 0, 0, 0.0, false},
    {"-1", -1, -1, kU64Max, -1.0, true},
    {"-2147483648", kI32Min, kI32Min, static_cast<uint64_t>(int64_t{kI32Min}), -2147483648.0, true},
    {"1", 1, 1, 1, 1.0, true},  // low 32 bits of 2^53+1
    {"-1", -1, -1, kU64Max, -1.0, true},
    {"12", 12, 12, 12, 12.0, true},
    {"1500", 1500, 1500, 1500, 1500.0, true},
    {"0", 0, 0, 0, 0.0, false},
    {"0", 0, 0, 0, 0.0, false},
};

const Expect kAsInt64[] = {
    {"0", 0, 0, 0, 0.0, false},
    {"-1", -1, -1, kU64Max, -1.0, true},
    {"2147483648", kI32Min, k2p31, k2p31, 2147483648.0, true},
    {"9007199254740993", 1, k2p53 + 1, k2p53 + 1, 9007199254740992.0, true},
    {"-1", -1, -1, kU64Max, -1.0, true},
    {"12", 12, 12, 12, 12.0, true},
    {"1500", 1500, 1500, 1500, 1500.0, true},
    {"0", 0, 0, 0, 0.0, false},
    {"0", 0, 0, 0, 0.0, false},
};

const Expect kAsUInt64[] = {
    {"0", 0, 0, 0, 0.0, false},
    {"18446744073709551615", -1, -1, kU64Max, 18446744073709551616.0, true},
    {"2147483648", kI32Min, k2p31, k2p31, 2147483648.0, true},
    {"9007199254740993", 1, k2p53 + 1, k2p53 + 1, 9007199254740992.0, true},
    {"18446744073709551615", -1, -1, kU64Max, 18446744073709551616.0, true},
    {"12", 12, 12, 12, 12.0, true},
    {"1500", 1500, 1500, 1500, 1500.0, true},
    {"0", 0, 0, 0, 0.0, false},
    {"0", 0, 0, 0, 0.0, false},
};

// Doubles out of an integer's range clamp; negatives clamp to 0 unsigned.
const Expect kAsDouble[] = {
    {"0", 0, 0, 0, 0.0, false},
    {"-1", -1, -1, 0, -1.0, true},
    {"2147483648", kI32Max, k2p31, k2p31, 2147483648.0, true},
    {"9007199254740992", kI32Max, k2p53, k2p53, 9007199254740992.0, true},
    {"18446744073709551616", kI32Max, kI64Max, kU64Max, 18446744073709551616.0, true},
    {"12.9", 12, 12, 12, 12.9, true},
    {"1500", 1500, 1500, 1500, 1500.0, true},
    {"0", 0, 0, 0, 0.0, false},
    {std::nullopt, 0, 0, 0, kNaN, true},  // a NaN counts as true
};

const Expect kAsString[] = {
    {"0", 0, 0, 0, 0.0, false},
    {"-1", -1, -1, 1, -1.0, true},  // the text's unsigned reading skips the "-"
    {"2147483648", kI32Max, k2p31, k2p31, 2147483648.0, true},
    {"9007199254740993", kI32Max, k2p53 + 1, k2p53 + 1, 9007199254740992.0, true},
    {"18446744073709551615", kI32Max, -1, kU64Max, 18446744073709551616.0, true},
    {"12.9", 12, 12, 12, 12.9, true},
    {"1.5e3", 1, 1, 1, 1500.0, true},
    {"yes", 0, 0, 0, 0.0, true},
    {std::nullopt, 0, 0, 0, 0.0, std::nullopt},
};

// The currency text carries two decimals. SetUInt64(2^64-1) gives the largest int64 count of
// hundredths, 9223372036854775807, which prints as 92233720368547758.07, and ToInt64 drops the
// .07. Negative amounts read as 0 through ToUInt64.
const Expect kAsCurrency[] = {
    {"0.00", 0, 0, 0, 0.0, false},
    {"-1.00", -1, -1, 0, -1.0, true},
    {"2147483648.00", kI32Max, k2p31, k2p31, 2147483648.0, true},
    {"9007199254740992.00", kI32Max, k2p53, k2p53, 9007199254740992.0, true},
    {"92233720368547758.07", kI32Max, 92233720368547758, 92233720368547758,
     92233720368547758.07, true},
    {"12.90", 12, 12, 12, 12.9, true},
    {"1500.00", 1500, 1500, 1500, 1500.0, true},
    {"0.00", 0, 0, 0, 0.0, false},
    {"0.00", 0, 0, 0, 0.0, false},
};

// Numbers set a date-time as a raw number; none of these is a valid one.
const Expect kAsDateTime[] = {
    {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false},
    {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false},
    {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false}, {"", 0, 0, 0, 0.0, false},
};

// Bool shares the Int table. Every kind not listed, which here is only the date-time, gets
// kAsDateTime.
const Expect* ExpectationsFor(int type) {
  switch (type) {
    case kVariantBool: case kVariantInt: return kAsInt;
    case kVariantInt64: return kAsInt64;
    case kVariantUInt64: return kAsUInt64;
    case kVariantDouble: return kAsDouble;
    case kVariantString: return kAsString;
    case kVariantCurrency: return kAsCurrency;
    default: return kAsDateTime;
  }
}

// Runs every kind against every awkward row: 8 x 9 = 72 checks, each on a freshly made variant so
// that no earlier value carries over.
TEST(Variant, KindsTimesAwkwardValues) {
  for (int type : kKinds) {
    const Expect* expected = ExpectationsFor(type);
    for (size_t row = 0; row < std::size(kAwkward); ++row) {
      SCOPED_TRACE(testing::Message() << "type " << type << " " << kAwkward[row].first);
      auto v = Make(type);
      kAwkward[row].second(*v);
      const Expect& e = expected[row];
      if (e.text) {
        EXPECT_EQ(Bytes(v->ToString()), *e.text);
      }
      EXPECT_EQ(v->ToInt(), e.toInt);
      // ToLong is held to the 32-bit result as well, so it must agree with ToInt for every kind.
      EXPECT_EQ(v->ToLong(), e.toInt);
      EXPECT_EQ(v->ToInt64(), e.toInt64);
      EXPECT_EQ(v->ToUInt64(), e.toUInt64);
      // EXPECT_DOUBLE_EQ fails on two NaNs, so an expected NaN is checked through isnan.
      if (std::isnan(e.toDouble)) {
        EXPECT_TRUE(std::isnan(v->ToDouble()));
      } else {
        EXPECT_DOUBLE_EQ(v->ToDouble(), e.toDouble);
      }
      if (e.toBool) {
        EXPECT_EQ(v->ToBool(), *e.toBool);
      }
    }
  }
}

// Each narrow reading keeps the low bits of the integer reading. For example, 70000 = 0x11170
// gives 4464 (0x1170) as a short and 112 (0x70) as a char. A currency of 700.99 truncates to 700 =
// 0x2BC, whose low byte 0xBC is 188 unsigned and -68 signed. A double of -1.5 truncates toward
// zero to -1, which is all ones in every width.
TEST(Variant, NarrowConversions) {
  struct Case {
    const char* what;
    std::unique_ptr<clsVariant> v;
    uint32_t toULong;
    int16_t toShort;
    uint16_t toUShort;
    int8_t toChar;
    uint8_t toUChar;
  };
  // Builds a variant of one kind and applies one setter, so each case can be written inline.
  auto with = [](int type, const Setter& set) {
    auto v = Make(type);
    set(*v);
    return v;
  };
  // The cases hold unique_ptrs, so the array is built in place and then read only through const
  // references.
  Case cases[] = {
      {"Int 70000", with(kVariantInt, [](clsVariant& v) { v.SetInt(70000); }), 70000, 4464, 4464,
       112, 112},
      {"Int64 -2", with(kVariantInt64, [](clsVariant& v) { v.SetInt64(-2); }), 0xFFFFFFFE, -2,
       0xFFFE, -2, 0xFE},
      {"Double 70000.9", with(kVariantDouble, [](clsVariant& v) { v.SetDouble(70000.9); }),
       70000, 4464, 4464, 112, 112},
      {"Double -1.5", with(kVariantDouble, [](clsVariant& v) { v.SetDouble(-1.5); }),
       0xFFFFFFFF, -1, 0xFFFF, -1, 0xFF},
      {"Double 1e30", with(kVariantDouble, [](clsVariant& v) { v.SetDouble(1e30); }),
       0xFFFFFFFF, -1, 0xFFFF, -1, 0xFF},  // clamped first, then the low bits
      {"Double NaN", with(kVariantDouble, [](clsVariant& v) { v.SetDouble(kNaN); }), 0, 0, 0,
       0, 0},
      {"Currency 700.99", with(kVariantCurrency, [](clsVariant& v) { v.SetDouble(700.99); }),
       700, 700, 700, -68, 188},
      {"String 70000", with(kVariantString, [](clsVariant& v) { v.SetInt(70000); }), 70000,
       4464, 4464, 112, 112},
      {"String -1", with(kVariantString, [](clsVariant& v) { v.SetInt(-1); }), 0xFFFFFFFF, -1,
       0xFFFF, -1, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.v->ToULong(), c.toULong);
    EXPECT_EQ(c.v->ToShort(), c.toShort);
    EXPECT_EQ(c.v->ToUShort(), c.toUShort);
    EXPECT_EQ(c.v->ToChar(), c.toChar);
    EXPECT_EQ(c.v->ToUChar(), c.toUChar);
  }
}

// Each setter returns the variant itself, so a reading can be chained straight after it.
TEST(Variant, NarrowSetters) {
  clsVariantUInt64 u;
  EXPECT_EQ(u.SetShort(-2).ToUInt64(), kU64Max - 1);  // sign-extended
  EXPECT_EQ(u.SetUShort(65535).ToUInt64(), 65535u);
  clsVariantInt i;
  EXPECT_EQ(i.SetULong(0xFFFFFFFFu).ToInt(), -1);  // the same 32 bits
  EXPECT_EQ(i.SetUChar(255).ToInt(), 255);
  EXPECT_EQ(i.SetChar(-1).ToInt(), -1);
  clsVariantInt64 l;
  EXPECT_EQ(l.SetULong(0xFFFFFFFFu).ToInt64(), 0xFFFFFFFF);  // zero-extended
  clsVariantString s;
  EXPECT_EQ(Bytes(s.SetULong(0xFFFFFFFFu).ToString()), "4294967295");
  EXPECT_EQ(Bytes(s.SetChar(-128).ToString()), "-128");
  EXPECT_EQ(Bytes(s.SetBool(true).ToString()), "1");
  EXPECT_EQ(Bytes(s.SetInt64(kI64Min).ToString()), "-9223372036854775808");
  EXPECT_EQ(Bytes(s.SetInt64(int64_t{1} << 32).ToString()), "4294967296");
  clsVariantCurrency c;
  // A default currency stores 1 as 100 and 255 as 25500, counting in hundredths.
  EXPECT_EQ(c.SetBool(true).ToCurrency().value, 100);
  EXPECT_EQ(c.SetUChar(255).ToCurrency().value, 25500);
}

// SetInt on a Bool keeps the raw integer, so ToString gives "5", while ToLiteral gives only true
// or false. Clone and Assign reduce the value to 1.
TEST(Variant, BoolKeepsIntegersUntilClonedOrAssigned) {
  clsVariantBool b;
  b.SetInt(5);
  EXPECT_EQ(Bytes(b.ToString()), "5");
  EXPECT_EQ(Bytes(b.ToLiteral()), "true");
  std::unique_ptr<clsVariant> clone(b.Clone());
  EXPECT_EQ(clone->GetType(), kVariantBool);
  EXPECT_EQ(clone->ToInt(), 1);
  clsVariantInt five(5);
  EXPECT_EQ(b.Assign(five).ToInt(), 1);
  b.SetInt(0);
  EXPECT_EQ(Bytes(b.ToLiteral()), "false");
}

// Assign from a text reads it as an integer and stops at the first "." or "e". SetString reads a
// full decimal number with an exponent and then truncates it. So "1.5e3" gives 1 through Assign
// and 1500 through SetString.
TEST(Variant, TextSettersAndAssign) {
  clsVariantInt i;
  clsVariantString text("12.9");
  EXPECT_EQ(i.Assign(text).ToInt(), 12);  // atoi
  EXPECT_EQ(i.SetString(text.value).ToInt(), 12);  // 12.9 truncated
  text.SetString(clsString("1.5e3"));
  EXPECT_EQ(i.Assign(text).ToInt(), 1);
  EXPECT_EQ(i.SetString(text.value).ToInt(), 1500);

  clsVariantString amount("2.5");
  EXPECT_EQ(amount.ToCurrency().value, 250);
  EXPECT_EQ(amount.ToCurrency().scale, 2);
  // The text form of a currency drops trailing zeros, so 250 at scale 2 prints as "2.5". The
  // currency's own literal keeps them ("12.90" further down).
  EXPECT_EQ(Bytes(amount.SetCurrency(clsCurrency(250, 2)).ToString()), "2.5");

  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"yes", true}, {"1", true},     {"x", true},       {"-1", true},
               {"No", false}, {"false", false}, {"0.5", false},  {" true", false},
               {"", false},   {"F", false},     {"n", false}};
  // Only the texts in this table are pinned. "-1" and "x" count as true, while "0.5", a leading
  // space before "true", and the empty text count as false.
  for (const BoolCase& c : bools) EXPECT_EQ(clsVariantString(c.text).ToBool(), c.value) << c.text;
  // A default text, which has no buffer at all, is false just like "".
  EXPECT_FALSE(clsVariantString().ToBool());
}

// Integer texts of the 64-bit kinds are read exactly, not through a double.
TEST(Variant, WholeNumberTextsAreExact) {
  // Text together with its reading by Int64 and by UInt64. Values out of range clamp: too large
  // gives the type's maximum, too small gives kI64Min, and any negative gives 0 unsigned. A "0x"
  // prefix is read as hex, a fraction is truncated, and "-2.5e1" gives -25.
  struct Case {
    const char* text;
    int64_t asInt64;
    uint64_t asUInt64;
  } cases[] = {
      {"9223372036854775807", kI64Max, 9223372036854775807u},
      {"-9223372036854775808", kI64Min, 0},
      {"18446744073709551615", kI64Max, kU64Max},
      {"9007199254740993", k2p53 + 1, k2p53 + 1},
      {"99999999999999999999999", kI64Max, kU64Max},
      {"-99999999999999999999999", kI64Min, 0},
      {"  -42", -42, 0},
      {"12.9", 12, 12},
      {"0x10", 16, 16},
      {"-2.5e1", -25, 0},
      {"abc", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    clsVariantInt64 s;
    clsVariantUInt64 u;
    EXPECT_EQ(s.SetString(clsString(c.text)).ToInt64(), c.asInt64) << c.text;
    EXPECT_EQ(u.SetString(clsString(c.text)).ToUInt64(), c.asUInt64) << c.text;
  }
  // The extreme values must survive the round trip value -> ToString -> SetString without loss.
  for (int64_t v : {kI64Min, kI64Max, int64_t{0}, int64_t{-1}}) {
    clsVariantInt64 a(v), b;
    EXPECT_EQ(b.SetString(a.ToString()).ToInt64(), v);
  }
  clsVariantUInt64 max(kU64Max), back;
  EXPECT_EQ(back.SetString(max.ToString()).ToUInt64(), kU64Max);
}

// A day value counts whole days plus the fraction of the day: 10:30 is 10.5 / 24 = 0.4375 of a
// day, so the test date is 735358.4375. A currency of 73535843750 at scale 5 is the same number.
TEST(Variant, DateTimeConversions) {
  const clsDateTime when = clsDateTime::Make(2013, 5, 6, 10, 30);
  clsVariantDateTime d;
  // SetDouble on a date-time stores the raw number, not a day count, and 735358 is not a valid raw
  // value, so the result is empty.
  EXPECT_TRUE(d.SetDouble(735358.0).ToDateTime().IsEmpty());  // a raw number, not a day
  EXPECT_TRUE(clsVariantDouble(735358.0).ToDateTime() == clsDateTime::Make(2013, 5, 6));
  EXPECT_TRUE(clsVariantCurrency(clsCurrency(73535843750, 5)).ToDateTime() == when);

  d.SetUInt64(when.Raw());
  EXPECT_TRUE(d.value == when);
  EXPECT_EQ(d.ToUInt64(), when.Raw());
  // ToInt on a date-time reads the raw form cut to 32 bits, not the day count.
  EXPECT_EQ(d.ToInt(), static_cast<int32_t>(when.Raw()));
  EXPECT_TRUE(d.ToBool());
  EXPECT_EQ(Bytes(d.ToString()), "06/05/2013 10:30:00");
  EXPECT_EQ(Bytes(d.ToLiteral()), "'2013-05-06 10:30:00'");
  EXPECT_TRUE(d.SetBool(true).ToDateTime() == when);  // true changes nothing
  EXPECT_TRUE(d.SetBool(false).ToDateTime().IsEmpty());

  // Numbers, currencies and texts take the day value of a date-time.
  EXPECT_EQ(clsVariantInt().SetDateTime(when).ToInt(), 735358);
  EXPECT_EQ(clsVariantDouble().SetDateTime(when).ToDouble(), 735358.4375);
  EXPECT_EQ(Bytes(clsVariantString().SetDateTime(when).ToString()), "735358.4375");
  // The currency keeps only the whole day: 735358 x 100 = 73535800, with the 0.4375 dropped. The
  // double keeps the fraction.
  EXPECT_EQ(clsVariantCurrency().SetDateTime(when).ToCurrency().value, 73535800);
  // An empty date-time gives day 0.
  EXPECT_EQ(clsVariantInt().SetDateTime(clsDateTime()).ToInt(), 0);

  clsVariantString text("06/05/2013 10:30:00");
  EXPECT_TRUE(text.ToDateTime() == when);
  EXPECT_TRUE(d.Assign(text).ToDateTime() == when);
  // A day that does not exist in its month, such as 31 February, parses to an empty date-time.
  EXPECT_TRUE(d.Assign(clsVariantString("31/02/2013")).ToDateTime().IsEmpty());
}

// Clear zeroes a currency's amount but keeps its scale. A later SetDouble(1.5) at scale 3
// therefore stores 1500.
TEST(Variant, ClearCloneAndLiterals) {
  clsVariantCurrency c(clsCurrency(1234, 3));
  std::unique_ptr<clsVariant> clone(c.Clone());
  EXPECT_EQ(clone->ToCurrency().value, 1234);
  EXPECT_EQ(clone->ToCurrency().scale, 3);
  c.Clear();
  EXPECT_EQ(c.value.value, 0);
  EXPECT_EQ(c.value.scale, 3);  // a currency keeps its scale
  EXPECT_EQ(c.SetDouble(1.5).ToCurrency().value, 1500);

  clsVariantString s("it's");
  // The literal wraps the text in single quotes and doubles any quote inside it.
  EXPECT_EQ(Bytes(s.ToLiteral()), "'it''s'");
  // A null source clears the text and frees its buffer. The literal is still "''".
  s.AssignOrClear(nullptr);
  EXPECT_EQ(s.value.data, nullptr);  // buffer freed
  EXPECT_EQ(Bytes(s.ToLiteral()), "''");
  s.AssignOrClear(&c);
  // A non-null source is copied as text. The scale-3 currency gives "1.500".
  EXPECT_EQ(Bytes(s.ToString()), "1.500");

  // For every kind, a clone keeps the kind and compares equal to its source, and a cleared variant
  // reads as false.
  for (int type : kKinds) {
    auto v = Make(type);
    v->SetInt(1);
    std::unique_ptr<clsVariant> copy(v->Clone());
    EXPECT_EQ(copy->GetType(), type);
    EXPECT_EQ(copy->Compare(*v), 0) << type;
    v->Clear();
    EXPECT_FALSE(v->ToBool()) << type;
  }
  EXPECT_EQ(Bytes(clsVariantDouble(2.5).ToLiteral()), "2.5");
  EXPECT_EQ(Bytes(clsVariantCurrency(clsCurrency(1290, 2)).ToLiteral()), "12.90");
}

// ---------------------------------------------------------------------------
// The tagged byte form

std::vector<std::unique_ptr<clsVariant>> SampleValues() {
  // All 72 awkward kind x value combinations, plus edge values for the byte forms: text with a
  // zero byte and a 0xFF byte, text of 300 and of 70000 bytes (which need wider length fields),
  // the latest date, and the smallest currency, double and int64.
  std::vector<std::unique_ptr<clsVariant>> values;
  for (int type : kKinds) {
    for (const auto& [name, set] : kAwkward) {
      auto v = Make(type);
      set(*v);
      values.push_back(std::move(v));
    }
  }
  values.push_back(std::make_unique<clsVariantString>(clsString("a\0b\xff", 4)));
  values.push_back(std::make_unique<clsVariantString>(clsString('x', 300)));
  values.push_back(std::make_unique<clsVariantString>(clsString('y', 70000)));
  values.push_back(std::make_unique<clsVariantDateTime>(clsDateTime::Make(9999, 12, 31, 23, 59, 59999)));
  values.push_back(std::make_unique<clsVariantCurrency>(clsCurrency(kI64Min, 2)));
  values.push_back(std::make_unique<clsVariantDouble>(-kInf));
  values.push_back(std::make_unique<clsVariantInt64>(kI64Min));
  return values;
}

// NaN doubles match on isnan alone, because Compare and ToString of a NaN are not pinned. Any
// other pair must compare equal and also print the same, which rules out ties across kinds such as
// 3 and 3.0.
bool SameValue(const clsVariant& a, const clsVariant& b) {
  if (a.GetType() == kVariantDouble && std::isnan(a.ToDouble())) return std::isnan(b.ToDouble());
  return a.Compare(b) == 0 && Bytes(a.ToString()) == Bytes(b.ToString());
}

// Each sample must survive Serialize followed by Deserialize, ending at the same position.
TEST(VariantBytes, EveryKindRoundTrips) {
  for (const auto& v : SampleValues()) {
    SCOPED_TRACE(testing::Message() << "type " << v->GetType() << " " << Bytes(v->ToString()).substr(0, 20));
    clsString buffer("prefix");
    // Serializing from position 3 writes over "fix" and lets the buffer grow. The first three
    // bytes must stay untouched.
    int position = 3;  // overwrite part of what is there
    ASSERT_TRUE(v->Serialize(buffer, position));
    const int end = position;
    auto back = Make(v->GetType());
    // Set to 99 first, so a Deserialize that left the value unchanged would be caught.
    back->SetInt(99);
    position = 3;
    ASSERT_TRUE(back->Deserialize(buffer, position));
    EXPECT_EQ(position, end);
    EXPECT_TRUE(SameValue(*v, *back));
    EXPECT_EQ(Bytes(buffer).substr(0, 3), "pre");
  }
}

TEST(VariantBytes, LayoutOfTheForms) {
  // Serializes into an empty buffer. The position must end exactly at the buffer's length, so
  // nothing is padded or left over.
  auto bytesOf = [](const clsVariant& v) {
    clsString buffer;
    int position = 0;
    EXPECT_TRUE(v.Serialize(buffer, position));
    EXPECT_EQ(position, buffer.GetLength());
    return Bytes(buffer);
  };
  // A text's form is a leading byte shared with every text form, then a count of length bytes,
  // then the length with its low byte first, then the raw text. An empty text has a count of 0 and
  // no length bytes.
  EXPECT_EQ(bytesOf(clsVariantString("abc")), std::string("\x4D\x01\x03" "abc"));
  EXPECT_EQ(bytesOf(clsVariantString()), std::string("\x4D\x00", 2));
  // The length 300 = 0x012C needs two length bytes, written low byte first as 0x2C 0x01.
  EXPECT_EQ(bytesOf(clsVariantString(clsString('z', 300))).substr(0, 4), std::string("\x4D\x02\x2C\x01"));
  // Ints take four bytes and 64-bit values take eight, each low byte first. A currency stores only
  // its amount (258 = 0x0102) and never its scale.
  EXPECT_EQ(bytesOf(clsVariantInt(5)), std::string("\x43\x05\x00\x00\x00", 5));
  EXPECT_EQ(bytesOf(clsVariantBool(1)), std::string("\x42\x01\x00\x00\x00", 5));
  EXPECT_EQ(bytesOf(clsVariantInt64(-2)), std::string("\x44\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9));
  EXPECT_EQ(bytesOf(clsVariantDouble(1.0)), std::string("\x4C\0\0\0\0\0\0\xF0\x3F", 9));
  EXPECT_EQ(bytesOf(clsVariantCurrency(clsCurrency(258, 2))), std::string("\x4E\x02\x01\0\0\0\0\0\0", 9));
  EXPECT_EQ(bytesOf(clsVariantDateTime(clsDateTime::Make(2013, 5, 6, 10, 30, 1234))),
            std::string("\x4F\x07\xDD\x05\x06\x0A\x1E\x04\xD2", 9));
}

// Each malformed form must be refused and leave the position just past the first byte.
TEST(VariantBytes, MalformedFormsAreRefused) {
  // Turns a list of byte values into a clsString, so forms can contain zeros and high bytes.
  auto buffer = [](std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return ClsText(s);
  };
  // A failed read still empties the text: "old" must always end with length 0, whether the read
  // succeeds or fails.
  struct TextCase {
    const char* what;
    clsString bytes;
    bool ok;
    int position;  // after the call
  } texts[] = {
      {"count 9", buffer({0x4D, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false, 1},
      {"length bytes missing", buffer({0x4D, 0x02, 0x05}), false, 1},
      {"count byte missing", buffer({0x4D}), false, 1},
      {"text cut short", buffer({0x4D, 0x01, 0x05, 'a', 'b'}), false, 1},
      {"2^63 long", buffer({0x4D, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x80}), false, 1},
      {"wrong type", buffer({0x43, 0x01, 0x01, 'a'}), false, 1},
      {"empty", buffer({0x4D, 0x00}), true, 2},
      {"zero length in one byte", buffer({0x4D, 0x01, 0x00}), true, 3},
  };
  // The two successful cases stop exactly after the form: at 2 with no length bytes, and at 3 with
  // a single zero length byte.
  for (const TextCase& c : texts) {
    clsVariantString s("old");
    int position = 0;
    EXPECT_EQ(s.Deserialize(c.bytes, position), c.ok) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
    EXPECT_EQ(s.value.GetLength(), 0) << c.what;
  }

  // The text limit, with the bytes really there.
  for (uint32_t length : {kMaxCountedLength, kMaxCountedLength + 1}) {
    // A count of 4 with the length written low byte first, the top byte zero. The limit itself is
    // accepted and one byte more is refused, even though the bytes are present.
    clsString form = buffer({0x4D, 0x04, static_cast<int>(length & 0xFF),
                             static_cast<int>(length >> 8 & 0xFF), static_cast<int>(length >> 16 & 0xFF), 0});
    form.Append(clsString('q', static_cast<int>(length)));
    clsVariantString s;
    int position = 0;
    EXPECT_EQ(s.Deserialize(form, position), length == kMaxCountedLength) << length;
    EXPECT_EQ(s.value.GetLength(), length == kMaxCountedLength ? static_cast<int>(length) : 0);
  }

  // A payload cut short leaves the old value 7 in place. A form whose leading byte belongs to
  // another kind zeroes the value and stops the position after that byte.
  clsVariantInt i(7);
  int position = 0;
  EXPECT_FALSE(i.Deserialize(buffer({0x43, 0x05, 0x00}), position));  // payload cut short
  EXPECT_EQ(i.value, 7);
  position = 0;
  EXPECT_FALSE(i.Deserialize(buffer({0x44, 0, 0, 0, 0, 0, 0, 0, 0}), position));  // wrong type
  EXPECT_EQ(i.value, 0);
  EXPECT_EQ(position, 1);
  // A negative start position is refused.
  position = -5;
  EXPECT_FALSE(i.Deserialize(buffer({0x43, 1, 0, 0, 0}), position));
  // CheckType fails beyond the buffer's end but still moves the position on by one, to 1001.
  position = 1000;
  EXPECT_FALSE(i.CheckType(buffer({0x43}), position));
  EXPECT_EQ(position, 1001);

  // A cut-short currency zeroes its amount. A full form sets the amount to 1 and keeps the scale
  // of 4 the variant already had.
  clsVariantCurrency c(clsCurrency(5, 4));
  position = 0;
  EXPECT_FALSE(c.Deserialize(buffer({0x4E, 1, 2}), position));
  EXPECT_EQ(c.value.value, 0);
  position = 0;
  EXPECT_TRUE(c.Deserialize(buffer({0x4E, 1, 0, 0, 0, 0, 0, 0, 0}), position));
  EXPECT_EQ(c.value.value, 1);
  EXPECT_EQ(c.value.scale, 4);  // the form holds no scale

  // A form holding an impossible date is still accepted and consumes all 9 bytes, but the value
  // becomes empty.
  clsVariantDateTime d(clsDateTime::Make(2013, 5, 6));
  position = 0;
  EXPECT_TRUE(d.Deserialize(buffer({0x4F, 0x07, 0xDD, 0x02, 0x1E, 0, 0, 0, 0}), position));  // 30 Feb
  EXPECT_TRUE(d.value.IsEmpty());
  EXPECT_EQ(position, 9);
}

// Each test gets its own tmpfile, which the C library removes when it is closed in TearDown. The
// ASSERT in SetUp ends the test if the file cannot be opened.
class VariantFile : public testing::Test {
 protected:
  void SetUp() override { file_ = tmpfile(); ASSERT_NE(file_, nullptr); }
  void TearDown() override { fclose(file_); }
  FILE* file_ = nullptr;
};

// WriteToFile returns the bytes written and ReadFromFile the bytes consumed, so each read must
// return the size of the matching write. buffer is reused across calls as scratch space.
TEST_F(VariantFile, WrittenFormsReadBack) {
  const auto values = SampleValues();
  clsString buffer;
  std::vector<int> sizes;
  for (const auto& v : values) {
    sizes.push_back(v->WriteToFile(file_, buffer));
    ASSERT_GT(sizes.back(), 0);
  }
  rewind(file_);
  for (size_t i = 0; i < values.size(); ++i) {
    auto back = Make(values[i]->GetType());
    EXPECT_EQ(back->ReadFromFile(file_, buffer), sizes[i]) << i;
    EXPECT_TRUE(SameValue(*values[i], *back)) << i;
  }
  // Reading past the last form returns 0.
  clsVariantInt atEnd;
  EXPECT_EQ(atEnd.ReadFromFile(file_, buffer), 0);
}

// The written text at the limit reads back as kMaxCountedLength + 5 bytes, which is five bytes
// before the text.
TEST_F(VariantFile, TextsAboveTheLimitAreRefused) {
  clsString buffer;
  clsVariantString atLimit(clsString('q', static_cast<int>(kMaxCountedLength)));
  ASSERT_GT(atLimit.WriteToFile(file_, buffer), 0);
  // The hand-written form declares one byte more than the limit. It must be refused from its
  // length field alone.
  fwrite("\x4D\x04\x01\x00\xA0\x00", 1, 6, file_);  // 10485761 bytes follow
  const clsString filler('q', static_cast<int>(kMaxCountedLength + 1));
  fwrite(filler.data, 1, static_cast<size_t>(filler.GetLength()), file_);
  rewind(file_);
  clsVariantString s;
  EXPECT_EQ(s.ReadFromFile(file_, buffer), static_cast<int>(kMaxCountedLength) + 5);
  EXPECT_EQ(s.value.GetLength(), static_cast<int>(kMaxCountedLength));
  EXPECT_EQ(s.ReadFromFile(file_, buffer), 0);
  // The scratch buffer stays small, which shows the oversized text was never loaded.
  EXPECT_LT(buffer.GetLength(), 10);  // the text bytes were never read
}

// Every failure reports 0: a form cut short by the end of the file, a form of another kind, a null
// FILE, and a device on which every write fails.
TEST_F(VariantFile, BadFilesGiveZero) {
  clsString buffer;
  clsVariantString s;

  // A form cut short by the end of the file.
  fwrite("\x4D\x01\x09" "abc", 1, 6, file_);
  fflush(file_);
  rewind(file_);
  EXPECT_EQ(s.ReadFromFile(file_, buffer), 0);

  // Another kind's form.
  rewind(file_);
  EXPECT_EQ(clsVariantInt().ReadFromFile(file_, buffer), 0);
  EXPECT_EQ(clsVariantInt(1).WriteToFile(nullptr, buffer), 0);
  EXPECT_EQ(clsVariantInt().ReadFromFile(nullptr, buffer), 0);

  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(clsVariantString("abc").WriteToFile(full, buffer), 0);
  fclose(full);
}

// ---------------------------------------------------------------------------
// The order

int Sign(int v) { return (v > 0) - (v < 0); }

// IsEqual is false for a NaN even where Compare gives 0, so the checks need to know which values
// are NaN doubles.
bool IsNaNValue(const clsVariant& v) {
  return v.GetType() == kVariantDouble && std::isnan(v.ToDouble());
}

// Pairs with a fixed expected sign. Each pair is checked in both directions, and IsEqual must
// agree with a result of 0 except for a NaN.
TEST(VariantOrder, ChosenCases) {
  auto str = [](const char* t) { return std::make_unique<clsVariantString>(t); };
  struct Case {
    std::unique_ptr<clsVariant> a, b;
    int order;
  };
  Case cases[] = {
      {str("Rook"), str("ROOK"), 0},
      {str("_"), str("a"), -1},  // letters fold to lower case
      {str("z"), str("\xE9"), -1},  // bytes from 0x80 sort after ASCII
      {str("ab"), str("abc"), -1},
      {std::make_unique<clsVariantString>(clsString("")), std::make_unique<clsVariantString>(), 0},
      {std::make_unique<clsVariantString>(clsString("a\0b", 3)),
       std::make_unique<clsVariantString>(clsString("a\0c", 3)), -1},
      {std::make_unique<clsVariantInt>(3), std::make_unique<clsVariantDouble>(3.5), -1},
      {std::make_unique<clsVariantInt>(3), std::make_unique<clsVariantDouble>(3.0), 0},
      {std::make_unique<clsVariantInt>(3), std::make_unique<clsVariantCurrency>(clsCurrency(300, 2)), 0},
      {std::make_unique<clsVariantBool>(1), std::make_unique<clsVariantUInt64>(1), 0},
      {std::make_unique<clsVariantInt64>(k2p53 + 1), std::make_unique<clsVariantDouble>(9007199254740992.0), 1},
      {std::make_unique<clsVariantInt64>(k2p53), std::make_unique<clsVariantDouble>(9007199254740992.0), 0},
      {std::make_unique<clsVariantUInt64>(kU64Max), std::make_unique<clsVariantInt64>(kI64Max), 1},
      {std::make_unique<clsVariantUInt64>(kU64Max), std::make_unique<clsVariantDouble>(18446744073709551616.0), -1},
      {std::make_unique<clsVariantInt64>(-1), std::make_unique<clsVariantUInt64>(kU64Max), -1},
      {std::make_unique<clsVariantDouble>(0.5), std::make_unique<clsVariantCurrency>(clsCurrency(50, 2)), 0},
      {std::make_unique<clsVariantDouble>(0.1), std::make_unique<clsVariantCurrency>(clsCurrency(10, 2)), 1},
      {std::make_unique<clsVariantDouble>(-0.05), std::make_unique<clsVariantCurrency>(clsCurrency(-5, 2)), -1},
      {std::make_unique<clsVariantDouble>(1e-19), std::make_unique<clsVariantCurrency>(clsCurrency(1, 19)), -1},
      {std::make_unique<clsVariantDouble>(-0.0), std::make_unique<clsVariantInt>(0), 0},
      {std::make_unique<clsVariantDouble>(kNaN), std::make_unique<clsVariantDouble>(kNaN), 0},
      {std::make_unique<clsVariantDouble>(kNaN), std::make_unique<clsVariantDouble>(kInf), 1},
      {std::make_unique<clsVariantDouble>(-kInf), std::make_unique<clsVariantInt64>(kI64Min), -1},
      {std::make_unique<clsVariantDouble>(1e300), std::make_unique<clsVariantDouble>(1e301), -1},
      {std::make_unique<clsVariantCurrency>(clsCurrency(kI64Max, 0)),
       std::make_unique<clsVariantCurrency>(clsCurrency(1, 19)), 1},
      // Numbers, then date-times, then texts.
      {std::make_unique<clsVariantDouble>(kNaN), std::make_unique<clsVariantDateTime>(), -1},
      {std::make_unique<clsVariantDateTime>(clsDateTime::Make(9999, 1, 1)), str(""), -1},
      {std::make_unique<clsVariantInt>(3), str("3"), -1},
      {std::make_unique<clsVariantDateTime>(), std::make_unique<clsVariantDateTime>(clsDateTime::Make(1, 1, 1)), -1},
  };
  // Reversing a pair must reverse the sign.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Bytes(c.a->ToString()) << " vs " << Bytes(c.b->ToString()));
    EXPECT_EQ(Sign(c.a->Compare(*c.b)), c.order);
    EXPECT_EQ(Sign(c.b->Compare(*c.a)), -c.order);
    // Only a non-NaN tie counts as equal.
    EXPECT_EQ(c.a->IsEqual(*c.b), c.order == 0 && !IsNaNValue(*c.a));
  }
}

// The IsLess-style helpers must agree with the sign of Compare, with NaN as the exception.
TEST(VariantOrder, ComparisonsAgreeWithCompare) {
  clsVariantInt three(3);
  clsVariantDouble threeAndHalf(3.5), nan(kNaN);
  EXPECT_TRUE(three.IsLess(threeAndHalf));
  EXPECT_TRUE(three.IsLessOrEqual(threeAndHalf));
  EXPECT_FALSE(three.IsGreaterOrEqual(threeAndHalf));
  EXPECT_TRUE(threeAndHalf.IsGreater(three));
  // Every comparison involving a NaN is false, though Compare orders it.
  for (const clsVariant* other : {static_cast<const clsVariant*>(&three),
                                  static_cast<const clsVariant*>(&nan)}) {
    EXPECT_FALSE(nan.IsEqual(*other));
    EXPECT_FALSE(nan.IsLess(*other));
    EXPECT_FALSE(nan.IsGreater(*other));
    EXPECT_FALSE(nan.IsLessOrEqual(*other));
    EXPECT_FALSE(nan.IsGreaterOrEqual(*other));
    EXPECT_FALSE(other->IsLessOrEqual(nan));
  }
  clsVariantString text("abc");
  // Compare places a NaN among the numbers and so below every text, yet IsLess and IsGreater still
  // report false for it.
  EXPECT_LT(nan.Compare(text), 0);  // ordered among the numbers, but not comparable
  EXPECT_FALSE(nan.IsLess(text));
  EXPECT_FALSE(text.IsGreater(nan));
  // High bytes sort after ASCII, so the accented text is above "ete".
  clsVariantString lower("\xE9t\xE9"), plain("ete");
  EXPECT_TRUE(lower.IsGreater(plain));
  EXPECT_TRUE(plain.IsLess(lower));
  // An empty date-time sorts below every real date.
  clsVariantDateTime empty, date(clsDateTime::Make(2013, 5, 6));
  EXPECT_TRUE(empty.IsLessOrEqual(date));
  EXPECT_TRUE(date.IsGreaterOrEqual(empty));
  EXPECT_FALSE(empty.IsGreaterOrEqual(date));
}

// Random values of every kind, with many ties across kinds: the order must be
// antisymmetric and transitive, and sorting by it must give a sequence in
// which every earlier value is not above any later one.
TEST(VariantOrder, IsATotalOrderOverMixedValues) {
  // The fixed seed makes every failing case reproducible.
  std::mt19937_64 random(2026);
  // The pools share values across kinds, such as 3 and 3.0 and 2^53 as an integer and as a double,
  // so ties across kinds are common and the tie rules are tested too.
  const double doubles[] = {0.0, -0.0, 0.5, -0.25, 0.1, 3.0, -3.0, 1e-19, 2.5, 9007199254740992.0,
                            18446744073709551616.0, 1e300, -1e300, kInf, -kInf, kNaN, 12.9};
  const int64_t integers[] = {0, 1, -1, 3, -3, 2, k2p31, k2p53, k2p53 + 1, kI64Max, kI64Min, 12};
  const char* texts[] = {"", "a", "A", "b", "_", "3", "12.9", "\xE9", "\xC9", "Rook", "ROOK", "rook!", "a\xFF"};
  // Nine-way choice of kind. n is drawn on every call, even when it goes unused, so the random
  // sequence does not depend on which kind was picked.
  auto randomValue = [&]() -> std::unique_ptr<clsVariant> {
    const int64_t n = integers[random() % std::size(integers)];
    switch (random() % 9) {
      // A Bool gets 0, 1 or 2, so stored values that were never reduced to 0 or 1 are mixed in.
      case 0: return std::make_unique<clsVariantBool>(static_cast<int32_t>(random() % 3));
      case 1: return std::make_unique<clsVariantInt>(static_cast<int32_t>(n));
      case 2: return std::make_unique<clsVariantInt64>(n);
      // Half the time the UInt64 is near its maximum. Otherwise it is n taken as unsigned, so
      // negative n become huge values.
      case 3: return std::make_unique<clsVariantUInt64>(random() % 2 ? kU64Max - random() % 2 : static_cast<uint64_t>(n));
      case 4: return std::make_unique<clsVariantDouble>(doubles[random() % std::size(doubles)]);
      // An amount from -1000 to 1000, with n added one time in four, at a scale from 0 to 20.
      case 5: return std::make_unique<clsVariantCurrency>(
                  clsCurrency(static_cast<int64_t>(random() % 2001) - 1000 + (random() % 4 ? 0 : n),
                              static_cast<int32_t>(random() % 21)));
      case 6: {
        clsDateTime when;
        // Three times in four the date is a day between 730000 and 730039. Otherwise it stays
        // empty.
        if (random() % 4) when.FromDays(730000 + static_cast<int>(random() % 40));
        return std::make_unique<clsVariantDateTime>(when);
      }
      // A text with no buffer, to be compared against the "" in the texts pool.
      case 7: return std::make_unique<clsVariantString>();
      default: return std::make_unique<clsVariantString>(texts[random() % std::size(texts)]);
    }
  };
  std::vector<std::unique_ptr<clsVariant>> values;
  for (int i = 0; i < 120; ++i) values.push_back(randomValue());

  const size_t n = values.size();
  // Holds the sign of every ordered pair, so each Compare runs once and the checks below only read
  // the table.
  std::vector<int> order(n * n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      order[i * n + j] = Sign(values[i]->Compare(*values[j]));
      // Every value, NaN included, must compare equal to itself.
      if (i == j) {
        ASSERT_EQ(order[i * n + j], 0) << Bytes(values[i]->ToString());
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      // Swapping the two values must flip the sign.
      ASSERT_EQ(order[i * n + j], -order[j * n + i])
          << Bytes(values[i]->ToString()) << " / " << Bytes(values[j]->ToString());
      for (size_t k = 0; k < n; ++k) {
        // If i <= j and j <= k then i <= k, and two ties in a row must give a tie.
        if (order[i * n + j] <= 0 && order[j * n + k] <= 0) {
          ASSERT_LE(order[i * n + k], 0) << i << " " << j << " " << k;
          if (order[i * n + j] == 0 && order[j * n + k] == 0) {
            ASSERT_EQ(order[i * n + k], 0);
          }
        }
      }
    }
  }

  std::vector<const clsVariant*> sorted;
  for (const auto& v : values) sorted.push_back(v.get());
  // stable_sort relies on Compare < 0 being a strict weak order. The loop after it then checks
  // every pair of positions, not just neighbours.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const clsVariant* a, const clsVariant* b) { return a->Compare(*b) < 0; });
  for (size_t i = 0; i + 1 < sorted.size(); ++i)
    for (size_t j = i + 1; j < sorted.size(); ++j) ASSERT_LE(sorted[i]->Compare(*sorted[j]), 0);
}

}  // namespace
}  // namespace zorbbase
