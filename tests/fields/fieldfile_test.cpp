// The archive-file form of every field kind, byte for byte, plain and
// scrambled, and what loading does with cut and hostile files.
#include "fields/fieldfile.h"

#include <cmath>
#include <cstring>

#include "fields/textfields.h"
#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;

constexpr uint32_t kCode = 0x5A17C3E9;  // the code of scrambled_fixtures.py

// A field of the letter holding the fixture's value.
FieldPtr Sample(char letter, const std::string& what) {
  // Each fixture description picks a setter, and empty or unknown descriptions leave the newly
  // made field. The formula case replaces it with a field built around X+1.
  FieldPtr f = Make(letter);
  if (what == "int 1") f->SetInt(1, 0);
  else if (what == "short -2") f->SetInt(-2, 0);
  else if (what == "char A") f->SetChar('A', 0);
  else if (what == "bool true") f->SetBool(true, 0);
  else if (what == "2^64-1") f->SetUInt64(UINT64_MAX, 0);
  else if (what == "double 1.5" || what == "float 1.5") f->SetDouble(1.5, 0);
  else if (what == "12.34") f->SetString("12.34", 0);
  else if (what == "abc") f->SetString("abc", 0);
  else if (what == "200 bytes") f->SetString(ClsText(std::string(200, 'x')), 0);
  else if (what == "1 Jan 2000") f->SetDateTime(clsDateTime::Make(2000, 1, 1), 0);
  else if (what == "1, 2") f->SetText("1,2", ",");
  else if (what == "formula X+1") f.reset(NewField('=', "X+1"));
  return f;
}

struct Fixture {
  char letter;
  const char* what;
  const char* hex;
};

// Fixed-size kinds save their bytes little-endian with no header. Texts, dates and formulas carry
// a leading length, and empty ones are a lone 00. A collection writes its count, then each element
// as its scalar would.
const Fixture kPlain[] = {
    {'L', "int 1", "01 00 00 00"},
    {'I', "short -2", "FE FF"},
    {'H', "char A", "41"},
    {'B', "bool true", "01"},
    {'U', "2^64-1", "FF FF FF FF FF FF FF FF"},
    {'F', "double 1.5", "00 00 00 00 00 00 F8 3F"},
    {'S', "float 1.5", "00 00 C0 3F"},
    {'C', "12.34", "D2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00"},
    {'T', "abc", "03 61 62 63"},
    {'T', "empty", "00"},
    {'D', "empty", "00"},
    {'D', "1 Jan 2000", "08 07 D0 01 01 00 00 00 00"},
    {'=', "formula X+1", "03 58 2B 31"},
    {'l', "1, 2", "02 01 00 00 00 02 00 00 00"},
    {'l', "empty", "00"},
};

// From scrambled_fixtures.py, an independent model of the scrambler.
const Fixture kScrambled[] = {
    {'L', "int 1", "E8 92 05 6B"},
    {'I', "short -2", "17 68"},
    {'H', "char A", "A8"},
    {'B', "bool true", "E8"},
    {'U', "2^64-1", "16 6D FB 54 6E 91 91 76"},
    {'F', "double 1.5", "E9 92 05 8B B8 9D D9 14"},
    {'S', "float 1.5", "E9 92 C5 B4"},
    {'C', "12.34", "3B 93 05 4B D8 9D 21 20 D8 84 E5 52 1A F5 1E C0"},
    {'T', "abc", "03 88 F0 66"},
    {'T', "empty", "00"},
    {'D', "1 Jan 2000", "08 EE 42 05 AA B5 22 42 E7"},
    {'=', "formula X+1", "03 B1 B9 34"},
    {'l', "1, 2", "02 E8 92 05 6B EB 92 05 4B"},
};

// Saving must match the fixture, and loading the fixture into a new field must save it again
// unchanged. Values are compared too, except for formulas, which compute their value from a row.
void ExpectImage(const Fixture& fx, uint32_t code) {
  SCOPED_TRACE(std::string(1, fx.letter) + " " + fx.what);
  FieldPtr f = Sample(fx.letter, fx.what);
  const std::string image = FromHex(fx.hex);
  EXPECT_EQ(ToHex(Saved(*f, code)), fx.hex);
  // Loading the image into a new field gives back the value and the image.
  FieldPtr back = Make(fx.letter);
  ASSERT_EQ(LoadFrom(*back, image, code), "");
  EXPECT_EQ(ToHex(Saved(*back, code)), fx.hex);
  if (fx.letter != '=') {
    EXPECT_EQ(back->CompareValue(f.get()), 0);
  }
}

TEST(FieldFile, PlainImagesByteForByte) {
  for (const auto& fx : kPlain) ExpectImage(fx, 0);
}

TEST(FieldFile, ScrambledImagesByteForByte) {
  for (const auto& fx : kScrambled) ExpectImage(fx, kCode);
}

TEST(FieldFile, LongTextLengthInSevenBitGroups) {
  const std::string saved = Saved(*Sample('T', "200 bytes"), 0);
  ASSERT_EQ(saved.size(), 202u);
  // 200 is 0xC8: its low seven bits, 72, with the continuation bit make C8, and 200 >> 7 = 1 makes
  // 01; the text follows, 200 bytes of x (hex 78).
  EXPECT_EQ(ToHex(saved.substr(0, 3)), "C8 01 78");
  FieldPtr back = Make('T');
  EXPECT_EQ(LoadFrom(*back, saved, 0), "");
  EXPECT_EQ(back->AsString(0).GetLength(), 200);
}

TEST(FieldFile, SavingLeavesTheValueAndNeedsAFile) {
  FieldPtr f = Sample('T', "abc");
  Saved(*f, kCode);
  EXPECT_STREQ(f->AsString(0).data, "abc");
  // With a null file, Save and Load return without touching the value.
  f->Save(kCode, nullptr);  // nothing to write to
  f->Load(kCode, nullptr);
  EXPECT_STREQ(f->AsString(0).data, "abc");
}

TEST(FieldFile, AnotherCodeGivesAnotherValue) {
  for (const auto& fx : kScrambled) {
    if (std::string(fx.what) == "empty") continue;
    SCOPED_TRACE(std::string(1, fx.letter) + " " + fx.what);
    FieldPtr f = Sample(fx.letter, fx.what);
    FieldPtr other = Make(fx.letter);
    ASSERT_EQ(LoadFrom(*other, Saved(*f, kCode), kCode + 1), "");
    // Loading with a code one higher must not give back the same value.
    EXPECT_NE(ToHex(Saved(*other, kCode)), fx.hex);
  }
  // A date read with the wrong code is no valid date any more.
  FieldPtr date = Make('D');
  LoadFrom(*date, Saved(*Sample('D', "1 Jan 2000"), kCode), kCode + 1);
  EXPECT_EQ(date->AsString(0).GetLength(), 0);
}

TEST(FieldFile, CurrencyKeepsItsScaleAndWritesZeroPadding) {
  FieldPtr c = Make('C');
  unsigned char record[16];
  std::memset(record, 0xAB, sizeof record);  // padding bytes that must not travel
  const int64_t amount = -1500;
  const int32_t scale = 3;
  std::memcpy(record, &amount, 8);
  std::memcpy(record + 8, &scale, 4);
  ASSERT_EQ(c->SetRaw(0, record, 16), 16);
  // -1500 in two's complement ends in FA24 and is written low byte first. Then come scale 3 and
  // four zero bytes where the record held AB.
  EXPECT_EQ(ToHex(Saved(*c, 0)), "24 FA FF FF FF FF FF FF 03 00 00 00 00 00 00 00");
  FieldPtr back = Make('C');
  LoadFrom(*back, Saved(*c, 0), 0);
  EXPECT_STREQ(back->AsString(0).data, "-1.500");
}

TEST(FieldFile, DatesOfOneToSevenBytesOrInvalidAreEmpty) {
  for (const char* hex : {"01 07", "07 07 D0 01 01 00 00 00", "08 07 D0 02 1E 00 00 00 00",
                          "09 07 D0 01 01 00 00 00 00 FF"}) {
    SCOPED_TRACE(hex);
    FieldPtr d = Make('D');
    d->SetInt(730484, 0);
    EXPECT_EQ(LoadFrom(*d, FromHex(hex), 0), "");
    // Lengths 1 and 7, and an eight-byte image the date rejects, all leave an empty date. The
    // nine-byte case must still print ten characters, the length of the earlier 01/01/2000.
    EXPECT_EQ(d->AsString(0).GetLength(), std::string(hex).rfind("09", 0) == 0 ? 10 : 0);
  }
}

// Every fixture cut at every length: raw values keep their former value
// whole, texts and dates become empty, nothing reads past the bytes.
TEST(FieldFile, EveryFixtureCutAtEveryLength) {
  for (const auto* set : {kPlain, kScrambled}) {
    const size_t n = set == kPlain ? std::size(kPlain) : std::size(kScrambled);
    const uint32_t code = set == kPlain ? 0 : kCode;
    for (size_t k = 0; k < n; ++k) {
      const Fixture& fx = set[k];
      const std::string image = FromHex(fx.hex);
      for (size_t len = 0; len < image.size(); ++len) {
        SCOPED_TRACE(std::string(1, fx.letter) + " " + fx.what + " cut at " + std::to_string(len));
        FieldPtr f = Make(fx.letter);
        // The field starts from 7 so that a cut load that keeps the former value can be told apart
        // from one that resets it.
        f->SetString("7", 0);
        const std::string before = Saved(*f, code);
        EXPECT_EQ(LoadFrom(*f, image.substr(0, len), code), "");
        if (fx.letter == 'l') {
          // A cut collection may have appended some elements, never more than the fixture's two
          // after the one it held.
          EXPECT_LE(f->Count(), 1 + 2);
        } else if (fx.letter == 'T' || fx.letter == 'D' || fx.letter == '=') {
          EXPECT_EQ(ToHex(Saved(*f, code)), "00");
        } else {
          EXPECT_EQ(Saved(*f, code), before);
        }
      }
    }
  }
}

std::string CountedHead(uint32_t n) {
  std::string head;
  do {
    // Seven bits per byte, lowest first, with the high bit set while more follow: 10485760 = 5 x
    // 2^21 gives 80 80 80 05.
    head.push_back(static_cast<char>((n & 127) | (n >= 128 ? 128 : 0)));
    n >>= 7;
  } while (n);
  return head;
}

TEST(FieldFile, TextLengthLimit) {
  // A text of exactly 10485760 bytes loads; one byte more is refused.
  const std::string body(10485760, 'q');
  for (char letter : {'T', '=', 'D'}) {
    SCOPED_TRACE(letter);
    FieldPtr f = Make(letter);
    EXPECT_EQ(LoadFrom(*f, CountedHead(10485760) + body, 0), "");
    if (letter == 'T') {
      EXPECT_EQ(f->AsString(0).GetLength(), 10485760);
    }

    FieldPtr kept = MakeWith(letter, "keep");
    kept->SetInt(730484, 0);
    const std::string before = Saved(*kept, 0);
    // The refused load must leave the earlier value's image as it was.
    EXPECT_EQ(LoadFrom(*kept, CountedHead(10485761) + body + "q", 0), "clsString: length overflow!");
    EXPECT_EQ(Saved(*kept, 0), before);
  }
}

TEST(FieldFile, CollectionCountAboveTheBoundIsRefusedAtOnce) {
  for (char letter : {'t', 'l', 'd'}) {
    FieldPtr f = Make(letter);
    f->SetString("1", 0);
    // FF FF FF FF 0F is the count 2^32 - 1 in seven-bit groups. It is refused before any element
    // is read, so the one element stays.
    EXPECT_EQ(LoadFrom(*f, FromHex("FF FF FF FF 0F 01 02 03"), 0), "clsString: length overflow!");
    EXPECT_EQ(f->Count(), 1);
  }
}

}  // namespace
