// Souls: the built-in table, soul text reading and writing, selection by
// name and options, random souls and crossover.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/random.h"
#include "chess/engine.h"
#include "tests/chess/engine_support.h"

using namespace zrbChess;
using zorbbase::clsString;
using zrbChess::testsupport::Bytes;

namespace {

// An all-zero Soul is filled from index 0 with the listed values. Entries past the list stay 0, so
// a short list stands for a soul ending in zeros.
Soul Values(std::initializer_list<int32_t> first) {
  Soul soul{};
  int i = 0;
  for (int32_t v : first) soul[i++] = v;
  return soul;
}

}  // namespace

// Names are looked up ignoring case, so simple2, SIMPLE5 and manticore617 select built-in souls.
// soulName is compared ignoring case as well.
TEST(SoulsTest, BuiltInSoulsAreSelectedByNameIgnoringCase) {
  struct Case {
    const char* name;
    Soul values;
  };
  const Case table[] = {
      {"TavolenOld", Values({70, 20, 10, 60, 20, 14, 50, 20, 50, 40, 10, 60, 0, 30, 90, 30, 10, 0, 10, 5, 10})},
      {"simple2", Values({7, 2, 1, 6, 2, 1, 5, 2, 5, 4, 1, 6, 0, 3, 9, 3, 1, 0, 10, 5, 10})},
      {"SIMPLE5", Values({7, 20, 2, 20, 4, 1, 5, 2, 5, 8, 1, 8, 10, 10, 20, 5, 1, 5, 10, 5, 10})},
      {"BattleField", Values({8, 1, 10, 103, 14, 33, 58, 29, 84, 53, 67, 58, 13, 14, 37, 6, 12, 87, 59, 5, 10})},
      {"Mass161", Values({38, 10, 1, 18, 14, 1, 103, 75, 84, 54, 4, 97, 10, 10, 60, 3, 1, 12, 40, 5, 10})},
      {"manticore617", Values({33, 24, 2, 36, 57, 33, 45, 35, 56, 21, 44, 42, 27, 91, 34, 91, 4, 59, 44, 5, 10})},
  };
  auto engine = std::make_unique<clsEngine>();
  for (const Case& c : table) {
    EXPECT_TRUE(engine->SetSoul(clsString(c.name))) << c.name;
    EXPECT_EQ(engine->soul, c.values) << c.name;
    EXPECT_EQ(zorbbase::CompareNoCase(engine->soulName.data, c.name), 0) << c.name;
  }
  // Names that only resemble a built-in one are refused and leave the last values in place: a
  // prefix, a trailing blank or an extra digit.
  const Soul before = engine->soul;
  for (const char* unknown : {"Simple", "Simple2 ", "Manticore6170", "x"}) {
    EXPECT_FALSE(engine->SetSoul(clsString(unknown))) << unknown;
    EXPECT_EQ(engine->soul, before) << unknown;
  }
}

// The -soul argument is read only when SetSoul gets an empty name. The constructor still selects
// Simple5.
TEST(SoulsTest, EmptyNameFallsBackToOptionsThenSimple5) {
  zorbbase::clsStrings arguments;
  arguments.Put(clsString("-soul"), clsString("Mass161"), true);
  auto engine = std::make_unique<clsEngine>(nullptr, arguments);
  EXPECT_EQ(Bytes(engine->soulName), "Simple5");  // every engine starts with Simple5
  engine->SetSoul(clsString());
  EXPECT_EQ(Bytes(engine->soulName), "Mass161");
  // Once engineOptions holds a soul entry, it wins over the -soul argument. The stored name takes
  // the table's spelling, BattleField.
  engine->engineOptions.Put(clsString("soul"), clsString("battlefield"), true);
  engine->SetSoul(clsString());
  EXPECT_EQ(Bytes(engine->soulName), "BattleField");
  // An unknown configured name is the one looked for, and changes nothing.
  engine->engineOptions.Put(clsString("soul"), clsString("NoSuchSoul"), true);
  EXPECT_FALSE(engine->SetSoul(clsString()));
  EXPECT_EQ(Bytes(engine->ChosenSoulName(clsString())), "NoSuchSoul");
  EXPECT_EQ(Bytes(engine->soulName), "BattleField");

  // With no configured soul, an empty name selects Simple5 and succeeds, and ChosenSoulName
  // reports an empty name.
  auto plain = std::make_unique<clsEngine>();
  plain->SetSoul(clsString("Simple2"));
  EXPECT_TRUE(plain->SetSoul(clsString()));
  EXPECT_EQ(Bytes(plain->soulName), "Simple5");
  EXPECT_EQ(Bytes(plain->ChosenSoulName(clsString())), "");
}

TEST(SoulsTest, ParseSoulReadsValuesSeparatedByWhiteSpace) {
  struct Case {
    const char* text;
    const char* name;
    Soul values;
  };
  // The name is the text before the first '=', and each blank or tab ends a value, so two blanks
  // give a 0 between values. Numbers saturate at the int32 limits, a sign is allowed, leading
  // digits are kept, and other text reads 0. Values past the soul's size are dropped, and text
  // without '=' is all name.
  const Case table[] = {
      {"x=1  3", "x", Values({1, 0, 3})},
      {"=5", "", Values({5})},
      {"no equals sign 1 2 3", "no equals sign 1 2 3", Values({})},
      {"t=1\t-2\t3\t", "t", Values({1, -2, 3})},
      {"c=99999999999 -99999999999 +7 4x 12", "c", Values({2147483647, -2147483647 - 1, 7, 4, 12})},
      {"n=a b -", "n", Values({0, 0, 0})},
      {"long=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23", "long",
       Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})},
      {"a=b=1", "a", Values({0})},
  };
  auto engine = std::make_unique<clsEngine>();
  for (const Case& c : table) {
    // The soul is filled with 99 first, so every entry the parse does not set would show up.
    engine->soul.fill(99);
    engine->ParseSoul(clsString(c.text));
    EXPECT_EQ(Bytes(engine->soulName), c.name) << c.text;
    EXPECT_EQ(engine->soul, c.values) << c.text;
  }
}

TEST(SoulsTest, WholeSoulTextsHaveAllValuesAsNumbers) {
  const std::string values = "7\t20\t2\t20\t4\t1\t5\t2\t5\t8\t1\t8\t10\t10\t20\t5\t1\t5\t10\t5\t10";
  // A whole text needs '=' and exactly the soul's count of numbers, with a trailing CR LF allowed.
  // An extra, empty, bare '-' or partly numeric value is refused, while cutting the last 10 to 1
  // still leaves a number.
  const std::pair<std::string, bool> table[] = {
      {"12=" + values, true},
      {"12=" + values + "\t99", false},    // one value more
      {"12=" + values + "\t99\t", false},
      {"Simple5=" + values + "\r\n", true},  // a line end after the values
      {"12=-7 20 2 20 4 1 5 2 5 8 1 8 10 10 20 5 1 5 10 5 10", true},
      {"", false},
      {values, false},                       // no "="
      {"12=7\t20\t2", false},                // cut short
      {"12=" + values.substr(0, values.size() - 1), true},
      {"12=x" + values, false},
      {"12=" + values + "\t\t5", false},     // an empty value
      {"12=" + values + "\t-", false},
      {"12=" + values + "\t5a", false},
  };
  for (const auto& [text, whole] : table) EXPECT_EQ(IsWholeSoulText(text), whole) << text;
}

TEST(SoulsTest, SoulTextRoundTrips) {
  auto engine = std::make_unique<clsEngine>();
  // SoulToText follows every value with a tab, the last one included. The text shown is Simple5,
  // the soul an engine starts with.
  EXPECT_EQ(Bytes(engine->SoulToText()), "7\t20\t2\t20\t4\t1\t5\t2\t5\t8\t1\t8\t10\t10\t20\t5\t1\t5\t10\t5\t10\t");
  auto copy = std::make_unique<clsEngine>();
  for (int round = 0; round < 50; ++round) {
    engine->RandomSoul();
    // Odd rounds put the lowest int32 into one slot and even rounds put -round there. Both lie
    // outside RandomSoul's range, so sign and extremes must survive the text.
    engine->soul[round % kSoulSize] = round % 2 ? -2147483647 - 1 : -round;
    copy->ParseSoul(clsString("x=") + engine->SoulToText());
    EXPECT_EQ(copy->soul, engine->soul);
    EXPECT_EQ(Bytes(copy->soulName), "x");
  }
}

TEST(SoulsTest, RandomSoulsStayInRange) {
  auto engine = std::make_unique<clsEngine>();
  bool varied = false;
  for (int round = 0; round < 20; ++round) {
    engine->RandomSoul();
    for (int32_t v : engine->soul) {
      // Over 20 random souls every value must lie in 0 to 104, and some value must differ from its
      // soul's first entry.
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 104);
      varied |= v != engine->soul[0];
    }
  }
  EXPECT_TRUE(varied);
}

TEST(SoulsTest, CrossSoulCopiesOneSideOfACutAndMutatesRarely) {
  auto mine = std::make_unique<clsEngine>();
  auto other = std::make_unique<clsEngine>();
  int mutations = 0, copied = 0;
  for (int round = 0; round < 300; ++round) {
    // Distinct fill values show where each entry came from: 1000 is kept, 2000 is copied, and 0 to
    // 104 is a mutation.
    mine->soul.fill(1000);
    other->soul.fill(2000);
    mine->CrossSoul(*other);
    // Values from the other engine form one run at the start or at the end.
    int first = kSoulSize, last = -1;
    for (int i = 0; i < kSoulSize; ++i) {
      const int32_t v = mine->soul[i];
      ASSERT_TRUE(v == 1000 || v == 2000 || (v >= 0 && v <= 104)) << v;
      if (v != 1000) first = std::min(first, i), last = std::max(last, i);
      mutations += v != 1000 && v != 2000;
      copied += v == 2000;
    }
    // The replaced entries touch one end of the soul, and the next check requires them to form one
    // unbroken run.
    ASSERT_TRUE(first == 0 || last == kSoulSize - 1) << round;
    for (int i = first; i <= last; ++i) ASSERT_NE(mine->soul[i], 1000) << round;
    // Exactly one end keeps 1000, so neither nothing nor everything is replaced.
    ASSERT_NE(mine->soul[0] == 1000, mine->soul[kSoulSize - 1] == 1000) << round;
  }
  EXPECT_GT(copied, 0);
  EXPECT_GT(mutations, 0);
  // Over 300 rounds, mutations must happen but stay under a tenth of the copied values.
  EXPECT_LT(mutations, copied / 10);
}
