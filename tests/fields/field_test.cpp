// Field kinds by type letter, the text-form conversions of every scalar
// kind, copying and comparing across every pair of letters.
#include "fields/field.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "fields/fieldcollection.h"
#include "fields/textfields.h"
#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;
using zorbbase::clsCurrency;
using zorbbase::clsDateTime;

// The class each letter must produce; every byte without a case here, 'T' and zero included, falls
// to the plain text field.
const std::type_info& ClassOfLetter(char letter) {
  switch (letter) {
    case 'L': return typeid(clsTField<int32_t>);
    case 'I': return typeid(clsTField<int16_t>);
    case 'H': return typeid(clsTField<char>);
    case 'B': return typeid(clsTField<bool>);
    case 'F': return typeid(clsTField<double>);
    case 'S': return typeid(clsTField<float>);
    case 'C': return typeid(clsTField<clsCurrency>);
    case 'D': return typeid(clsTField<clsDateTime>);
    case 'U': return typeid(clsTField<uint64_t>);
    case '=': return typeid(clsTFormulaField<clsString>);
    case 't': return typeid(clsFieldCollection<clsString>);
    case 'l': return typeid(clsFieldCollection<int32_t>);
    case 'i': return typeid(clsFieldCollection<int16_t>);
    case 'h': return typeid(clsFieldCollection<char>);
    case 'b': return typeid(clsFieldCollection<bool>);
    case 'f': return typeid(clsFieldCollection<double>);
    case 's': return typeid(clsFieldCollection<float>);
    case 'c': return typeid(clsFieldCollection<clsCurrency>);
    case 'd': return typeid(clsFieldCollection<clsDateTime>);
    case 'u': return typeid(clsFieldCollection<uint64_t>);
    default: return typeid(clsTField<clsString>);
  }
}

// All 256 byte values go through Make, so no byte, printable or not, may yield null or an
// unexpected class.
TEST(FieldLetters, EveryByteMakesTheKindOfItsLetter) {
  for (int b = 0; b < 256; ++b) {
    const char letter = static_cast<char>(b);
    FieldPtr f = Make(letter);
    ASSERT_NE(f, nullptr);
    const clsField& ref = *f;
    EXPECT_EQ(typeid(ref), ClassOfLetter(letter)) << "byte " << b;
    // strchr also matches byte zero against the string's terminator, so zero must be ruled out by
    // hand or it would count as a collection.
    const bool collection = std::strchr(kCollectionLetters, letter) && letter != 0;
    // Scalars hold one value from the start, while collections start empty.
    EXPECT_EQ(f->Count(), collection ? 0 : 1) << "byte " << b;
  }
}

// A new currency prints 0.00 at scale 2 and a new date is empty. Number kinds print 0, while text,
// char, date and formula kinds print nothing.
TEST(FieldLetters, InitialValues) {
  EXPECT_EQ(Bytes(Make('C')->AsString(0)), "0.00");
  EXPECT_EQ(dynamic_cast<clsTField<clsCurrency>&>(*Make('C')).value.scale, 2);
  EXPECT_TRUE(dynamic_cast<clsTField<clsDateTime>&>(*Make('D')).value.IsEmpty());
  for (char letter : std::string("LIBFSU")) EXPECT_EQ(Bytes(Make(letter)->AsString(0)), "0");
  for (char letter : std::string("THD=")) EXPECT_EQ(Bytes(Make(letter)->AsString(0)), "");
}

// The text form a scalar of each letter takes from the shared texts.
struct TextCase {
  const char* text;
  const char* forms[10];  // T L I H B F S C D U; null: checked by prefix below
};

const std::string kDigits30 = "123456789012345678901234567890";

// Reading stops at the first character a kind cannot take, so 1e5 and 01/01/2000 both give 1 in
// the L, I, F, S and C forms. F, S and C read 0x1F as 31. Thirty digits clamp L to 2147483647 and
// C to INT64_MAX hundredths, 92233720368547758.07. D reads 730484 as 1 Jan 2000.
const TextCase kTexts[] = {
    {"", {"", "0", "0", "", "0", "0", "0", "0.00", "", "0"}},
    {" 7", {" 7", "7", "7", " ", "0", "7", "7", "7.00", "", "18446744073709551463"}},
    {"abc", {"abc", "0", "0", "a", "1", "0", "0", "0.00", "", "4674"}},
    {"1e5", {"1e5", "1", "1", "1", "1", "1", "1", "1.00", "", "565"}},
    {"0x1F", {"0x1F", "0", "0", "0", "0", "31", "31", "31.00", "", "6525"}},
    {"-", {"-", "0", "0", "-", "1", "-0", "-0", "0.00", "", "0"}},
    {"123456789012345678901234567890",
     {"123456789012345678901234567890", "2147483647", "-1", "1", "1", nullptr, nullptr,
      "92233720368547758.07", "", "14083847773837265618"}},
    {"01/01/2000", {"01/01/2000", "1", "1", "0", "0", "1", "1", "1.00", "01/01/2000", "90092000"}},
    {"730484", {"730484", "730484", "9588", "7", "1", "730484", "730484", "730484.00",
                "01/01/2000", "730484"}},
};

// Each shared text goes into each scalar letter and its collection twin, which must both print the
// table's form; a formula field must print nothing.
TEST(FieldText, EveryScalarLetterReadsTheSharedTexts) {
  const char letters[] = "TLIHBFSCDU";
  for (const auto& c : kTexts) {
    for (int k = 0; k < 10; ++k) {
      const char letter = letters[k];
      SCOPED_TRACE(std::string(1, letter) + " <" + c.text + ">");
      FieldPtr scalar = MakeWith(letter, c.text);
      const std::string form = Bytes(scalar->AsString(0));
      if (c.forms[k]) {
        EXPECT_EQ(form, c.forms[k]);
      } else {
        // For F and S the thirty-digit text is pinned only by its printed length and its first
        // seven digits.
        EXPECT_EQ(form.size(), 30u);
        EXPECT_EQ(form.substr(0, 7), "1234567");
      }
      // The collection of the same letter holds the same element.
      FieldPtr list = MakeWith(static_cast<char>(letter | 0x20), c.text);
      EXPECT_EQ(list->Count(), 1);
      EXPECT_EQ(Bytes(list->AsString(0)), form);
      // Only the text kind wraps its GetText form in double quotes; the separator leaves a
      // scalar's form alone.
      EXPECT_EQ(Bytes(scalar->GetText("|")), letter == 'T' ? "\"" + form + "\"" : form);
      // A formula field never shows what was stored into it.
      FieldPtr formula = MakeWith('=', c.text);
      EXPECT_EQ(Bytes(formula->AsString(0)), "");
    }
  }
}

// Every getter reads the text form, so a field answers what its printed
// value would answer.
TEST(FieldText, GettersReadTheTextForm) {
  FieldPtr d = Make('F');
  d->SetDouble(2.5, 0);
  EXPECT_EQ(d->AsUInt64(0), 185u);
  // Integer readings stop at the decimal point, so 2.9 gives 2, and -0.5 gives 0.
  d->SetDouble(2.9, 0);
  EXPECT_EQ(d->AsInt(0), 2);
  d->SetDouble(-0.5, 0);
  EXPECT_EQ(d->AsInt(0), 0);
  // AsChar takes the first character of the printed form, here the minus sign.
  EXPECT_EQ(d->AsChar(0), '-');
  d->SetDouble(0.125, 0);
  // 0.125 rounds away from zero to 0.13, so 13 hundredths; the same text reads false.
  EXPECT_EQ(d->AsCurrency(0).value, 13);
  EXPECT_FALSE(d->AsBool(0));

  FieldPtr i = Make('L');
  i->SetInt(-3, 0);
  // -3 wraps to 2^64 - 3 through the text form.
  EXPECT_EQ(i->AsUInt64(0), 18446744073709551613u);
  EXPECT_TRUE(i->AsBool(0));
  i->SetInt(42, 0);
  EXPECT_EQ(i->AsChar(0), '4');
  i->SetInt(7, 0);
  EXPECT_EQ(i->AsCurrency(0).value, 700);
  EXPECT_EQ(i->AsCurrency(0).scale, 2);

  // For a char field holding A the signed and floating readings give 0, while the unsigned reading
  // gives 10.
  for (const auto& [text, asInt, asUInt] : {std::tuple{"7", 7, 7u}, std::tuple{"A", 0, 10u}}) {
    FieldPtr h = MakeWith('H', text);
    EXPECT_EQ(h->AsInt(0), asInt);
    EXPECT_EQ(h->AsDouble(0), asInt);
    EXPECT_EQ(h->AsUInt64(0), asUInt);
  }
  FieldPtr b = Make('B');
  b->SetBool(true, 0);
  EXPECT_EQ(b->AsChar(0), '1');

  FieldPtr u = Make('U');
  u->SetUInt64(3000000000u, 0);
  // 3000000000 passes INT32_MAX, so AsInt clamps to 2147483647 while the 64-bit reading keeps it.
  EXPECT_EQ(u->AsInt(0), 2147483647);
  EXPECT_EQ(dynamic_cast<clsTField<uint64_t>&>(*u).AsInt64(0), 3000000000);
  u->SetInt(-1, 0);
  EXPECT_EQ(Bytes(u->AsString(0)), "18446744073709551615");
  // The signed 64-bit reading saturates instead of wrapping.
  EXPECT_EQ(dynamic_cast<clsTField<uint64_t>&>(*u).AsInt64(0), INT64_MAX);
  // A text far below INT64_MIN saturates the same way on the low side.
  FieldPtr t = MakeWith('T', "-18446744073709551615");
  EXPECT_EQ(dynamic_cast<clsTField<clsString>&>(*t).AsInt64(0), INT64_MIN);
}

TEST(FieldText, FloatTextsCutToNineDecimals) {
  FieldPtr s = Make('S');
  // 0.1 stored as a float is not exactly 0.1, and nine decimals show 0.100000001; AsDouble reads
  // that text back.
  s->SetDouble(0.1, 0);
  EXPECT_EQ(Bytes(s->AsString(0)), "0.100000001");
  EXPECT_DOUBLE_EQ(s->AsDouble(0), 0.100000001);
  // Whole values print with no decimal point, and 1e20 prints all of its digits rather than an
  // exponent.
  s->SetDouble(3.0, 0);
  EXPECT_EQ(Bytes(s->AsString(0)), "3");
  FieldPtr f = Make('F');
  f->SetDouble(-2.5, 0);
  EXPECT_EQ(Bytes(f->AsString(0)), "-2.5");
  f->SetDouble(1.0e20, 0);
  EXPECT_EQ(Bytes(f->AsString(0)), "100000000000000000000");
  // NaN prints as nan, yet the getters read that text as 0.
  f->SetDouble(std::nan(""), 0);
  EXPECT_EQ(Bytes(f->AsString(0)), "nan");
  EXPECT_EQ(f->AsDouble(0), 0);
}

TEST(FieldText, TruthRule) {
  // B and T share one truth rule, and it is not the numeric value: 0.5 reads false while -0 reads
  // true, and a leading space makes yes false.
  for (const char* text : {"no", "No", "false", "", " yes", "0.5", "0"}) {
    EXPECT_FALSE(MakeWith('B', text)->AsBool(0)) << text;
    EXPECT_FALSE(MakeWith('T', text)->AsBool(0)) << text;
  }
  for (const char* text : {"yes", "true", "-0", "x", "-1"}) {
    EXPECT_TRUE(MakeWith('B', text)->AsBool(0)) << text;
    EXPECT_TRUE(MakeWith('T', text)->AsBool(0)) << text;
  }
}

// Numbers out of a type's range: truncated, clamped to int, low bits kept;
// unsigned 64-bit wraps negatives and saturates from 2^64; NaN gives 0.
TEST(FieldNumbers, SettersNarrowWithoutUndefinedBehaviour) {
  const double nan = std::nan("");
  const struct {
    char letter;
    double value;
    const char* form;
  } cases[] = {
      {'L', 1e12, "2147483647"},    {'L', -1e12, "-2147483648"}, {'L', nan, "0"},
      {'L', -2.9, "-2"},            {'I', 70000.9, "4464"},      {'I', 1e12, "-1"},
      {'H', 65.7, "A"},             {'H', 256, ""},              {'B', nan, "1"},
      {'B', 0.0, "0"},              {'U', -1.0, "18446744073709551615"},
      {'U', 1e30, "18446744073709551615"}, {'U', nan, "0"},
      {'U', -1e30, "9223372036854775808"}, {'S', 1e300, "inf"},
      {'C', 1e30, "92233720368547758.07"}, {'C', nan, "0.00"},
      {'C', 0.125, "0.13"},         {'C', -0.125, "-0.13"},
      {'D', nan, ""},               {'D', 1e30, ""},             {'D', 730484.5, "01/01/2000 12:00:00"},
  };
  // Worked cases: 70000.9 truncates to 70000, whose low 16 bits give 70000 - 65536 = 4464. 1e12
  // first clamps to 2147483647, whose low 16 bits are all ones, so -1. 256 leaves a char of 0,
  // which prints nothing. Currency 0.125 and -0.125 round away from zero.
  for (const auto& c : cases) {
    FieldPtr f = Make(c.letter);
    f->SetDouble(c.value, 0);
    EXPECT_EQ(Bytes(f->AsString(0)), c.form) << c.letter << " " << c.value;
  }
  // The text setter narrows the same way: 70000 again gives 4464, and a wide unsigned value keeps
  // its low 16 bits, 0xABCD.
  FieldPtr s = Make('I');
  s->SetString("70000", 0);
  EXPECT_EQ(Bytes(s->AsString(0)), "4464");
  s->SetUInt64(0x12345678ABCDull, 0);
  EXPECT_EQ(s->AsInt(0), static_cast<int16_t>(0xABCD));
  FieldPtr h = Make('H');
  h->SetInt(0x141, 0);
  EXPECT_EQ(Bytes(h->AsString(0)), "A");
}

TEST(FieldDates, DayNumbersAndCurrencies) {
  const clsDateTime y2k = clsDateTime::Make(2000, 1, 1);
  FieldPtr d = Make('D');
  // Day number 730484 is 1 Jan 2000. AsInt reads the printed date and stops at the first slash,
  // giving 1, and that text reads false.
  d->SetInt(730484, 0);
  EXPECT_EQ(Bytes(d->AsString(0)), "01/01/2000");
  EXPECT_EQ(d->AsInt(0), 1);
  EXPECT_FALSE(d->AsBool(0));
  EXPECT_EQ(d->AsDateTime(0), y2k);
  // The day number travels through the floating and currency kinds as 730484, then as 73048400
  // hundredths.
  FieldPtr f = Make('F');
  f->SetDateTime(y2k, 0);
  EXPECT_EQ(f->AsDouble(0), 730484);
  EXPECT_EQ(f->AsDateTime(0), y2k);
  FieldPtr c = Make('C');
  c->SetDateTime(y2k, 0);
  EXPECT_EQ(c->AsCurrency(0).value, 73048400);
  EXPECT_EQ(c->AsDateTime(0), y2k);
  FieldPtr t = Make('T');
  t->SetDateTime(clsDateTime(), 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "");
  t->SetDateTime(y2k, 0);
  EXPECT_EQ(t->AsDateTime(0), y2k);

  d->SetBool(true, 0);  // day 1 falls in year 0
  // A date in year 0 prints nothing, reads 0 and compares below a valid date from either side.
  EXPECT_EQ(Bytes(d->AsString(0)), "");
  EXPECT_EQ(d->AsInt(0), 0);
  FieldPtr valid = Make('D');
  valid->SetDateTime(y2k, 0);
  EXPECT_EQ(d->CompareValue(valid.get()), -1);
  EXPECT_EQ(valid->CompareValue(d.get()), 1);
}

TEST(FieldCurrency, TextsScalesAndSetters) {
  FieldPtr c = Make('C');
  auto& field = dynamic_cast<clsTField<clsCurrency>&>(*c);
  // 50 at scale 2 is 0.50; its text reads false, and AsInt stops at the point.
  field.SetValue(clsCurrency(50, 2));
  EXPECT_EQ(Bytes(c->AsString(0)), "0.50");
  EXPECT_FALSE(c->AsBool(0));
  EXPECT_EQ(c->AsInt(0), 0);
  EXPECT_EQ(c->AsDouble(0), 0.5);
  field.SetValue(clsCurrency(-5, 2));
  EXPECT_EQ(Bytes(c->AsString(0)), "-0.05");
  field.SetValue(clsCurrency(1500, 3));
  c->SetCurrency(clsCurrency(1505, 3), 0);  // back to scale 2 through the text
  // 1.505 printed at scale 3 rounds up to 1.51 at scale 2, so 151 hundredths.
  EXPECT_EQ(field.value.value, 151);
  EXPECT_EQ(field.value.scale, 2);

  FieldPtr u = Make('U');
  u->SetCurrency(clsCurrency(1234, 2), 0);
  EXPECT_EQ(u->AsUInt64(0), 11834u);
  FieldPtr f = Make('F');
  f->SetCurrency(clsCurrency(1234, 2), 0);
  EXPECT_EQ(f->AsDouble(0), 12.34);
  FieldPtr i = Make('L');
  i->SetCurrency(clsCurrency(1234, 2), 0);
  EXPECT_EQ(i->AsInt(0), 12);
  FieldPtr b = Make('B');
  b->SetCurrency(clsCurrency(50, 2), 0);
  EXPECT_FALSE(b->AsBool(0));
}

// SetRaw takes whole values only. Fewer bytes than the kind's size return 0 and change nothing,
// while a longer length or -1 copies exactly the size and reports it.
TEST(FieldRaw, CopiesWholeValuesOnly) {
  const unsigned char bytes[16] = {0x07, 1, 2, 3, 4, 5, 6, 7, 2, 0, 0, 0, 9, 9, 9, 9};
  const struct {
    char letter;
    // The bytes one value takes; C counts 8 amount bytes, 4 scale bytes and 4 padding bytes.
    int size;
  } kinds[] = {{'I', 2}, {'L', 4}, {'H', 1}, {'B', 1}, {'S', 4},
               {'F', 8}, {'U', 8}, {'C', 16}, {'D', 8}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.letter);
    FieldPtr f = Make(k.letter);
    const std::string before = Bytes(f->AsString(0));
    if (k.size > 1) {
      EXPECT_EQ(f->SetRaw(0, bytes, k.size - 1), 0);
      EXPECT_EQ(Bytes(f->AsString(0)), before);
    }
    EXPECT_EQ(f->SetRaw(0, nullptr, 0), 0);
    EXPECT_EQ(f->SetRaw(0, bytes, 1000), k.size);
    EXPECT_EQ(f->SetRaw(0x1234, bytes, 0), k.size);  // the code plays no part
    EXPECT_EQ(f->SetRaw(0, bytes, -1), k.size);
  }
  // A bool keeps any byte it is given and still reads as true.
  FieldPtr b = Make('B');
  b->SetRaw(0, bytes, 1);
  // The saved image shows the stored byte, 07, kept as given.
  EXPECT_EQ(ToHex(Saved(*b, 0)), "07");
  EXPECT_EQ(Bytes(b->AsString(0)), "1");
  FieldPtr c = Make('C');
  c->SetRaw(0, bytes, 16);
  EXPECT_EQ(Bytes(c->AsString(0)), "5060975229142305.35");

  FieldPtr t = Make('T');
  // For text a given length counts embedded zero bytes, -1 stops at the first zero, and a null
  // source gives 0.
  EXPECT_EQ(t->SetRaw(0, "abc\0def", 7), 7);
  EXPECT_EQ(t->SetRaw(0, "abc\0def", -1), 3);
  EXPECT_EQ(t->SetRaw(0, nullptr, 5), 0);
  const std::string scrambled = FromHex("88 F0 66");  // "abc" under the fixture code
  // A nonzero code unscrambles the bytes as they are stored.
  EXPECT_EQ(t->SetRaw(0x5A17C3E9, scrambled.data(), 3), 3);
  EXPECT_EQ(Bytes(t->AsString(0)), "abc");
}

// Only I, H and S have no variant; the formula kind answers with the same variant type as the text
// kind.
TEST(FieldVariants, KindsByValueType) {
  const struct {
    char letter;
    int type;  // 0: none
  } kinds[] = {{'T', 77}, {'L', 67}, {'B', 66}, {'U', 69}, {'F', 76}, {'C', 78},
               {'D', 79}, {'=', 77}, {'I', 0},  {'H', 0},  {'S', 0}};
  for (const auto& k : kinds) {
    FieldPtr f = MakeWith(k.letter, "5");
    std::unique_ptr<zorbbase::clsVariant> v(f->NewVariant(0));
    if (k.type == 0) {
      EXPECT_EQ(v, nullptr) << k.letter;
    } else {
      ASSERT_NE(v, nullptr) << k.letter;
      EXPECT_EQ(v->GetType(), k.type) << k.letter;
    }
  }
  std::unique_ptr<zorbbase::clsVariant> v(MakeWith('L', "42")->NewVariant(0));
  EXPECT_EQ(v->ToInt(), 42);
}

// Clone gives an equal, independent field; Compare and CompareValue answer
// -1, 0 or 1 against every letter.
TEST(FieldCompare, CloneAndCompareAcrossEveryLetter) {
  const std::string texts[] = {"", " 7", "abc", "1e5", "0x1F", "-", kDigits30, "01/01/2000"};
  for (const auto& text : texts) {
    for (char a : std::string(kAllLetters)) {
      SCOPED_TRACE(std::string(1, a) + " <" + text + ">");
      FieldPtr f = MakeWith(a, text);
      FieldPtr copy(f->Clone(nullptr));
      const std::string form = Bytes(f->AsString(0));
      if (a == '=') {
        // A formula field without a row computes the empty text, and so does its copy.
        EXPECT_EQ(ClassOf(*copy), ClassOf(*f));
        EXPECT_EQ(Bytes(copy->AsString(0)), "");
      } else {
        EXPECT_EQ(ClassOf(*copy), ClassOf(*f));
        EXPECT_EQ(f->Compare(copy.get()), 0);
        EXPECT_EQ(Bytes(copy->AsString(0)), form);
        // Changing and then restoring the original proves the copy holds its own value.
        f->SetString("9", 0);
        EXPECT_EQ(Bytes(copy->AsString(0)), form);
        f->SetString(ClsText(text), 0);
      }
      EXPECT_EQ(f->Compare(nullptr), 1);
      EXPECT_EQ(f->CompareValue(nullptr), 1);
      for (char b : std::string(kAllLetters)) {
        FieldPtr g = MakeWith(b, text);
        const int c = f->Compare(g.get());
        const int v = f->CompareValue(g.get());
        EXPECT_TRUE(c >= -1 && c <= 1 && v >= -1 && v <= 1) << b;
        // Different classes must compare as 1 in either order; the text and formula pair is left
        // unchecked.
        const bool sameClass = ClassOf(*f) == ClassOf(*g) || (a == 'T' && b == '=') ||
                               (a == '=' && b == 'T');
        if (!sameClass) {
          EXPECT_EQ(c, 1) << b;
        }
      }
    }
  }
}

TEST(FieldCompare, OtherValueTypesAreReadByThisTypesRule) {
  // CompareValue reads the other field by this field's rule: as numbers 10 is above 9, as texts 10
  // is below 9, and a text 9 stays above the number 10.
  EXPECT_EQ(MakeWith('L', "10")->CompareValue(MakeWith('T', "9").get()), 1);
  EXPECT_EQ(MakeWith('T', "10")->CompareValue(MakeWith('T', "9").get()), -1);
  EXPECT_EQ(MakeWith('T', "9")->CompareValue(MakeWith('L', "10").get()), 1);
  EXPECT_EQ(MakeWith('F', "2.5")->CompareValue(MakeWith('C', "2.50").get()), 0);
  // Compare wants the same class, so long against short is 1 both ways even at equal values.
  EXPECT_EQ(MakeWith('L', "3")->Compare(MakeWith('I', "3").get()), 1);
  EXPECT_EQ(MakeWith('I', "3")->Compare(MakeWith('L', "3").get()), 1);
  // Text comparison ignores case and puts a prefix before the longer text.
  EXPECT_EQ(MakeWith('T', "abc")->CompareValue(MakeWith('T', "ABC").get()), 0);
  EXPECT_EQ(MakeWith('T', "ab")->CompareValue(MakeWith('T', "abc").get()), -1);
  EXPECT_EQ(MakeWith('T', "")->CompareValue(MakeWith('T', "a").get()), -1);
  // 150 at scale 2 and 1500 at scale 3 are both 1.50 and compare equal.
  FieldPtr c150 = Make('C'), c1500 = Make('C');
  dynamic_cast<clsTField<clsCurrency>&>(*c150).SetValue(clsCurrency(150, 2));
  dynamic_cast<clsTField<clsCurrency>&>(*c1500).SetValue(clsCurrency(1500, 3));
  EXPECT_EQ(c150->CompareValue(c1500.get()), 0);
}

}  // namespace
