// The delimited-text form of text fields and the formula field.
#include "fields/textfields.h"

#include <string>
#include <vector>

#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;

TEST(TextField, ExportAndImportForms) {
  const struct {
    const char* text;
    const char* token;
    const char* exported;
  } cases[] = {
      {"a\r\nb", "|", "\"a|b\""},
      {"\"", "|", "\"\"\"\""},
      {"", "|", "\"\""},
      {"a\rb\nc", "|", "\"a\rb\nc\""},
      {"x\r\ny\r\n", "<br>", "\"x<br>y<br>\""},
      {"it's", "|", "\"it's\""},
      {"say \"hi\"", "", "\"say \"\"hi\"\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FieldPtr f = MakeWith('T', c.text);
    const clsString exported = f->GetText(c.token);
    EXPECT_EQ(Bytes(exported), c.exported);
    FieldPtr back = Make('T');
    back->SetText(exported, c.token);
    EXPECT_EQ(Bytes(back->AsString(0)), c.text);
  }
  // An empty token drops the line breaks on the way out.
  EXPECT_EQ(Bytes(MakeWith('T', "a\r\nb")->GetText("")), "\"ab\"");
  // The token is found without regard to case; single quotes unquote too.
  FieldPtr f = Make('T');
  f->SetText("'a<BR>b'", "<br>");
  EXPECT_EQ(Bytes(f->AsString(0)), "a\r\nb");
  f->SetText("plain", "|");
  EXPECT_EQ(Bytes(f->AsString(0)), "plain");
  // Other kinds take and give their plain text.
  FieldPtr n = Make('L');
  n->SetText("\"12\"", "|");
  EXPECT_EQ(n->AsInt(0), 0);
  n->SetText("12", "|");
  EXPECT_EQ(Bytes(n->GetText("|")), "12");
}

TEST(TextField, SettersWriteTheValuesText) {
  FieldPtr t = Make('T');
  t->SetInt(-12, 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "-12");
  t->SetChar('x', 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "x");
  t->SetChar(0, 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "");
  t->SetBool(true, 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "1");
  t->SetUInt64(UINT64_MAX, 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "18446744073709551615");
  t->SetDouble(2.0 / 3.0, 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "0.666666666");
  t->SetCurrency(zorbbase::clsCurrency(-123456, 3), 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "-123.456");
  t->SetDateTime(zorbbase::clsDateTime::Make(2000, 1, 1, 13, 5, 7250), 0);
  EXPECT_EQ(Bytes(t->AsString(0)), "01/01/2000 13:05:07.250");
}

// Records every evaluation the formula field asks of its row; the formula
// "A+B" gives 7, any other fails (the empty text).
class RecordingRow : public clsFieldOwner {
 public:
  clsString ComputeFormula(const clsString& formula) override {
    ++computes;
    return Bytes(formula) == "A+B" ? clsString("7") : clsString();
  }
  int computes = 0;
};

TEST(FormulaField, SetterMatrix) {
  const struct {
    const char* name;
    void (*set)(clsField&);
    bool storesText;
  } setters[] = {
      {"SetString", [](clsField& f) { f.SetString("new", 0); }, true},
      {"SetCurrency", [](clsField& f) { f.SetCurrency(zorbbase::clsCurrency(5, 2), 0); }, true},
      {"SetText", [](clsField& f) { f.SetText("\"new\"", "|"); }, true},
      {"SetInt", [](clsField& f) { f.SetInt(5, 0); }, false},
      {"SetChar", [](clsField& f) { f.SetChar('5', 0); }, false},
      {"SetBool", [](clsField& f) { f.SetBool(true, 0); }, false},
      {"SetUInt64", [](clsField& f) { f.SetUInt64(5, 0); }, false},
      {"SetDouble", [](clsField& f) { f.SetDouble(5, 0); }, false},
      {"SetDateTime",
       [](clsField& f) { f.SetDateTime(zorbbase::clsDateTime::Make(2000, 1, 1), 0); }, false},
  };
  for (const auto& s : setters) {
    SCOPED_TRACE(s.name);
    RecordingRow row;
    FieldPtr f(NewField('=', "A+B", &row));
    f->SetString("old", 0);
    s.set(*f);
    const std::string stored = Bytes(static_cast<clsTField<clsString>&>(*f).value);
    if (s.storesText) {
      EXPECT_NE(stored, "old");
    } else {
      EXPECT_EQ(stored, "old");
    }
    // Every read has the row compute the formula and answers the result.
    const int before = row.computes;
    EXPECT_EQ(Bytes(f->AsString(0)), "7");
    EXPECT_EQ(Bytes(f->GetText("|")), "\"7\"");
    EXPECT_EQ(f->AsInt(0), 7);
    EXPECT_GE(row.computes, before + 3);
    // The file keeps the formula, never the stored text.
    EXPECT_EQ(ToHex(Saved(*f, 0)), "03 41 2B 42");
  }
}

// A copy is a formula field of the same formula that computes from the
// row it is given, never from the row of the original.
TEST(FormulaField, CopyComputesFromItsOwnRow) {
  RecordingRow original, other;
  FieldPtr f(NewField('=', "A+B", &original));
  FieldPtr copy(f->Clone(&other));
  ASSERT_EQ(ClassOf(*copy), typeid(clsTFormulaField<clsString>));
  EXPECT_EQ(Bytes(static_cast<clsTFormulaField<clsString>&>(*copy).Formula()), "A+B");
  EXPECT_EQ(Bytes(copy->AsString(0)), "7");
  EXPECT_EQ(other.computes, 1);
  EXPECT_EQ(original.computes, 0);
}

// A row whose formula reads the field again while it is being computed
// (as a formula querying its own table does); the first computation may
// throw.
class SelfReadingRow : public clsFieldOwner {
 public:
  clsString ComputeFormula(const clsString&) override {
    ++computes;
    inner = Bytes(field->AsString(0));
    if (throwOnce) {
      throwOnce = false;
      throw "failed";
    }
    return clsString("done");
  }
  clsField* field = nullptr;
  std::string inner = "unset";
  int computes = 0;
  bool throwOnce = false;
};

// The read inside its own computation answers the empty text at once; the
// next read computes again, also after a computation that threw.
TEST(FormulaField, ReadDuringItsComputationIsEmpty) {
  SelfReadingRow row;
  FieldPtr f(NewField('=', "F", &row));
  row.field = f.get();
  row.throwOnce = true;
  EXPECT_THROW(f->AsString(0), const char*);
  EXPECT_EQ(row.inner, "");
  EXPECT_EQ(Bytes(f->AsString(0)), "done");
  EXPECT_EQ(row.inner, "");
  EXPECT_EQ(row.computes, 2);
}

TEST(FormulaField, LoadReplacesTheFormulaAndComparesCachedResults) {
  FieldPtr f(NewField('=', "old formula"));
  ASSERT_EQ(LoadFrom(*f, FromHex("03 41 2B 42"), 0), "");
  EXPECT_EQ(Bytes(dynamic_cast<clsTFormulaField<clsString>&>(*f).Formula()), "A+B");
  EXPECT_EQ(ToHex(Saved(*f, 0)), "03 41 2B 42");
  // Both sides read the (empty) cached result; a formula field is a text field.
  FieldPtr other(NewField('=', "X"));
  other->SetString("zzz", 0);
  EXPECT_EQ(f->Compare(other.get()), 0);
  EXPECT_EQ(MakeWith('T', "")->Compare(f.get()), 0);
  EXPECT_EQ(MakeWith('T', "a")->Compare(f.get()), 1);
  EXPECT_EQ(f->Compare(MakeWith('L', "").get()), 1);
  EXPECT_EQ(f->Count(), 1);
}

}  // namespace
