#include "fields/field.h"

#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;

TEST(FieldLetters, Smoke) {
  FieldPtr f = Make('L');
  f->SetString("42", 0);
  EXPECT_EQ(f->AsInt(0), 42);
}

}  // namespace
