// Field collections: growing, the list text form, element order, file form
// and copying.
#include "fields/fieldcollection.h"

#include <cmath>

#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;
using zorbbase::clsCurrency;

FieldPtr List(char letter, const char* text) {
  FieldPtr f = Make(letter);
  f->SetText(text, ",");
  return f;
}

// Reading an index past the end gives the initial value, and an empty list has no element for a
// variant or for SetRaw.
TEST(FieldCollection, NewListIsEmpty) {
  FieldPtr f = Make('i');
  EXPECT_EQ(f->Count(), 0);
  EXPECT_EQ(Bytes(f->GetText(",")), "");
  EXPECT_EQ(f->AsInt(0), 0);
  EXPECT_EQ(f->NewVariant(0), nullptr);
  EXPECT_EQ(f->SetRaw(0, "\1\2", 2), 0);
}

TEST(FieldCollection, SettersGrowToTheIndex) {
  FieldPtr l = Make('l');
  // Setting index 3 grows the list to four, filling the gap with initial values; a negative index
  // changes nothing.
  l->SetInt(7, 3);
  EXPECT_EQ(l->Count(), 4);
  EXPECT_EQ(Bytes(l->GetText(",")), "0,0,0,7");
  l->SetInt(5, -1);
  EXPECT_EQ(l->Count(), 4);

  FieldPtr c = Make('c');
  // 12.345 at scale 3 goes in through the text at scale 2, rounding to 12.35.
  c->SetCurrency(clsCurrency(12345, 3), 2);
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(Bytes(c->GetText(";")), "0.00;0.00;12.35");

  FieldPtr d = Make('d');
  d->SetInt(730484, 1);
  // Element 0 stays an empty date, so the joined text starts with the separator.
  EXPECT_EQ(Bytes(d->GetText("|")), "|01/01/2000");
  EXPECT_EQ(d->AsDateTime(1), zorbbase::clsDateTime::Make(2000, 1, 1));
  // Present elements convert as their scalar does.
  EXPECT_EQ(List('l', "730484")->AsDateTime(0), zorbbase::clsDateTime::Make(2000, 1, 1));
  EXPECT_EQ(List('t', "01/01/2000")->AsDateTime(0), zorbbase::clsDateTime::Make(2000, 1, 1));
  EXPECT_TRUE(List('l', "730484")->AsDateTime(1).IsEmpty());
}

TEST(FieldCollection, TextSplitsAtTheSeparatorsFirstCharacter) {
  const struct {
    char letter;
    const char* text;
    const char* separator;
    int count;
    const char* joined;
  } cases[] = {
      {'l', "3,,4", ",", 3, "3,0,4"},
      {'t', "3,,4", ",", 3, "3,,4"},
      {'l', "", ",", 1, "0"},
      {'t', "", ",", 1, ""},
      {'l', "1,2,", ",", 2, "1,2"},
      {'l', "1,2,,", ",", 3, "1,2,0"},
      {'l', ",5", ",", 2, "0,5"},
      {'l', "1;2,3", ";,", 2, "1;,2"},
      {'t', "a,b", "", 1, "a,b"},
      {'t', " x , y", ",", 2, " x , y"},
  };
  // Empty numeric elements read 0. One trailing separator is dropped, so 1,2, holds two elements
  // and 1,2,, three. Only the separator's first character splits, while joining uses all of it, so
  // ;, turns 1;2,3 into 1;,2. An empty separator never splits.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " <" + c.text + "> " + c.separator);
    FieldPtr f = Make(c.letter);
    f->SetText(c.text, c.separator);
    EXPECT_EQ(f->Count(), c.count);
    EXPECT_EQ(Bytes(f->GetText(c.separator)), c.joined);
  }
  FieldPtr f = List('l', "1,2,3");
  // SetText writes from element 0 over what is there and leaves later elements as they were.
  f->SetText("9", ",");
  EXPECT_EQ(Bytes(f->GetText(",")), "9,2,3");
  // A text element holding the separator splits in two on the way back.
  FieldPtr t = Make('t');
  t->SetString("a,b", 0);
  EXPECT_EQ(Bytes(t->GetText(",")), "a,b");
  FieldPtr back = Make('t');
  back->SetText(t->GetText(","), ",");
  EXPECT_EQ(back->Count(), 2);
}

TEST(FieldCollection, BoolElements) {
  FieldPtr b = Make('b');
  b->SetBool(false, 0);
  b->SetBool(true, 1);
  EXPECT_FALSE(b->AsBool(0));
  EXPECT_EQ(Bytes(b->AsString(0)), "0");
  EXPECT_EQ(b->AsInt(0), 0);
  EXPECT_TRUE(b->AsBool(1));
  EXPECT_EQ(Bytes(b->AsString(1)), "1");
  std::unique_ptr<zorbbase::clsVariant> v(b->NewVariant(1));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetType(), 66);
  // A variant index past the end, or a negative one, gives null; float elements have no variant,
  // like the S scalar.
  EXPECT_EQ(b->NewVariant(2), nullptr);
  EXPECT_EQ(b->NewVariant(-1), nullptr);
  EXPECT_EQ(List('s', "1")->NewVariant(0), nullptr);
  // The digit rule, as for AsUInt64.
  EXPECT_EQ(dynamic_cast<clsFieldCollection<double>&>(*List('f', "2.5")).AsInt64(0), 185);
}

TEST(FieldCollection, ElementOrder) {
  const struct {
    char letter;
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {'l', "1,2", "1,2,3", -1}, {'l', "1,3", "1,2,3", 1}, {'l', "1,2", "1,2", 0},
      {'t', "abc", "ABC", 0},    {'t', ",a", "a", -1},     {'b', "0", "1", -1},
      {'u', "18446744073709551615", "1", 1},               {'i', "-1", "1", -1},
      {'h', "a", "b", -1},       {'d', "", "01/01/2000", -1},
      {'c', "1.5", "1.50", 0},   {'f', "0.5", "0.25", 1},  {'s', "-1", "0", -1},
  };
  // Lists compare element by element and then by length, shorter first. Text elements ignore case,
  // an empty element sorts first, unsigned elements compare as unsigned, and 1.5 equals 1.50 as
  // currency.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + c.a + " vs " + c.b);
    FieldPtr a = List(c.letter, c.a), b = List(c.letter, c.b);
    EXPECT_EQ(a->Compare(b.get()), c.order);
    EXPECT_EQ(b->Compare(a.get()), -c.order);
    EXPECT_EQ(a->CompareValue(b.get()), c.order);
  }
  // Two collection kinds, or a collection and a scalar, compare as 1 in either order.
  EXPECT_EQ(List('l', "1")->Compare(List('i', "1").get()), 1);
  EXPECT_EQ(List('i', "1")->Compare(List('l', "1").get()), 1);
  EXPECT_EQ(List('l', "1")->Compare(MakeWith('L', "1").get()), 1);
  EXPECT_EQ(List('l', "1")->CompareValue(nullptr), 1);
  // NaN equals NaN and sorts above every number.
  FieldPtr nan = Make('f'), big = Make('f');
  nan->SetDouble(std::nan(""), 0);
  big->SetDouble(1e308, 0);
  EXPECT_EQ(nan->Compare(big.get()), 1);
  EXPECT_EQ(big->Compare(nan.get()), -1);
  FieldPtr nan2(nan->Clone(nullptr));
  EXPECT_EQ(nan->Compare(nan2.get()), 0);
}

TEST(FieldCollection, SaveAndLoad) {
  EXPECT_EQ(ToHex(Saved(*Make('t'), 0)), "00");
  FieldPtr many = Make('b');
  many->SetBool(true, 199);
  const std::string image = Saved(*many, 0);
  // Count 200 takes two seven-bit groups, C8 01, then one byte per bool: 2 + 200 bytes, the first
  // false and the last true.
  ASSERT_EQ(image.size(), 2u + 200u);
  EXPECT_EQ(ToHex(image.substr(0, 3)), "C8 01 00");
  EXPECT_EQ(ToHex(image.substr(201)), "01");

  FieldPtr t = List('t', "x,y");
  // Loading appends: count 3 brings a, an empty text and bc after x and y.
  ASSERT_EQ(LoadFrom(*t, FromHex("03 01 61 00 02 62 63"), 0), "");
  EXPECT_EQ(t->Count(), 5);
  EXPECT_EQ(Bytes(t->GetText(",")), "x,y,a,,bc");

  // A count cut by the end of the file changes nothing.
  FieldPtr l = List('l', "1,2");
  EXPECT_EQ(LoadFrom(*l, FromHex("80"), 0), "");
  EXPECT_EQ(l->Count(), 2);
  // An element cut by the end keeps its initial value and is the last one.
  EXPECT_EQ(LoadFrom(*l, FromHex("03 05 00 00 00 06 00"), 0), "");
  EXPECT_EQ(Bytes(l->GetText(",")), "1,2,5,0");
  FieldPtr d = Make('d');
  // Two dates: the first has eight bytes after its length 08, and the second is cut and so empty.
  EXPECT_EQ(LoadFrom(*d, FromHex("02 08 07 D0 01 01 00 00 00 00 08 07 D0"), 0), "");
  EXPECT_EQ(Bytes(d->GetText(",")), "01/01/2000,");
  // Scrambled with a code, element by element.
  FieldPtr s = List('s', "1.5,-2");
  FieldPtr s2 = Make('s');
  LoadFrom(*s2, Saved(*s, 77), 77);
  EXPECT_EQ(s2->Compare(s.get()), 0);
}

TEST(FieldCollection, CloneIsIndependent) {
  FieldPtr t = List('t', "a,b,c");
  FieldPtr copy(t->Clone(nullptr));
  EXPECT_EQ(copy->Compare(t.get()), 0);
  t->SetString("z", 0);
  // Clone copies the elements, so the copy outlives changes to its source and its deletion, and so
  // does a clone of the clone.
  t.reset();
  EXPECT_EQ(Bytes(copy->GetText(",")), "a,b,c");
  FieldPtr again(copy->Clone(nullptr));
  copy.reset();
  EXPECT_EQ(Bytes(again->GetText(",")), "a,b,c");
}

TEST(FieldCollection, SetRawChangesElementZeroOnly) {
  FieldPtr c = List('c', "1,2");
  const unsigned char record[16] = {0x2C, 0x01, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  // Element 0 takes the whole 16-byte record, whose amount and scale print 0.300; element 1 is
  // untouched.
  EXPECT_EQ(c->SetRaw(0, record, 16), 16);
  EXPECT_EQ(Bytes(c->GetText(",")), "0.300,2.00");
  EXPECT_EQ(c->SetRaw(0, record, 3), 0);
  FieldPtr t = List('t', "a,b");
  EXPECT_EQ(t->SetRaw(0, "xyz", -1), 3);
  EXPECT_EQ(Bytes(t->GetText(",")), "xyz,b");
}

TEST(FieldCollection, BoundOnElements) {
  FieldPtr b = Make('b');
  // An index at kMaxCollectionElements is past the bound and ignored; one below it grows the list
  // to exactly the bound.
  b->SetBool(true, kMaxCollectionElements);
  EXPECT_EQ(b->Count(), 0);
  b->SetBool(true, kMaxCollectionElements - 1);
  EXPECT_EQ(b->Count(), kMaxCollectionElements);
  EXPECT_TRUE(b->AsBool(kMaxCollectionElements - 1));
  // One more element from a file would pass the bound.
  EXPECT_EQ(LoadFrom(*b, FromHex("01 01"), 0), "clsString: length overflow!");
  // The refused load leaves the count at the bound, and a count of zero loads without error.
  EXPECT_EQ(b->Count(), kMaxCollectionElements);
  EXPECT_EQ(LoadFrom(*b, FromHex("00"), 0), "");
}

}  // namespace
