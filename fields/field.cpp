// The text reading rules, the variants of fields and the type-letter table.
#include "fields/field.h"

#include <limits>

#include "fields/fieldcollection.h"
#include "fields/textfields.h"

namespace kelvora {

// --- reading rules ---------------------------------------------------------------------

int32_t ParseFieldInt(const clsString& text) { return zorbbase::TextToInt(text.data); }

char ParseFieldChar(const clsString& text) { return text.GetLength() > 0 ? text.data[0] : 0; }

bool ParseFieldBool(const clsString& text) {
  // Only the first character decides, so "0.5" and "no" give false while "-1", "2" and "yes" give
  // true.
  if (text.GetLength() == 0) return false;
  switch (text.data[0]) {
    case '0': case 'F': case 'f': case 'N': case 'n': case ' ': return false;
    default: return true;
  }
}

uint64_t ParseFieldDigits(const clsString& text) { return static_cast<uint64_t>(text.ParseDecimal()); }

double ParseFieldDouble(const clsString& text) { return text.ToDouble(0.0); }

clsCurrency ParseFieldCurrency(const clsString& text) {
  // The text passes through a double first, so digits beyond a double's precision are lost before
  // the amount is scaled.
  return clsCurrency().FromDouble(ParseFieldDouble(text));
}

// The magnitude saturates at the int64 limits instead of wrapping.
int64_t ParseFieldInt64(const clsString& text) {
  // The sign comes from the first character alone; the magnitude is read unsigned and checked
  // against the int64 limits.
  const uint64_t magnitude = text.ToUInt64();
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  if (text.GetLength() > 0 && text.data[0] == '-') {
    // For "-9223372036854775808" the magnitude is 2^63, above kMax, so min is returned directly
    // instead of negating a value int64 cannot hold.
    return magnitude > kMax ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  }
  // For "9223372036854775808" the magnitude is again above kMax and max is returned.
  return magnitude > kMax ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

// --- getters through the text form --------------------------------------------------------

int32_t clsField::AsInt(int index) const { return ParseFieldInt(AsString(index)); }
// These defaults, like AsInt above, format the value as text and read it back with the matching
// rule, one text conversion per call; a field class may override them.
char clsField::AsChar(int index) const { return ParseFieldChar(AsString(index)); }
bool clsField::AsBool(int index) const { return ParseFieldBool(AsString(index)); }
uint64_t clsField::AsUInt64(int index) const { return ParseFieldDigits(AsString(index)); }
double clsField::AsDouble(int index) const { return ParseFieldDouble(AsString(index)); }
clsCurrency clsField::AsCurrency(int index) const { return ParseFieldCurrency(AsString(index)); }

// --- variants ---------------------------------------------------------------------------

clsVariant* NewFieldVariant(FieldVariant kind, const clsField& field, int index) {
  using namespace zorbbase;
  // None, like any value outside the enum, falls out of the switch to the null return.
  switch (kind) {
    case FieldVariant::String: return new clsVariantString(field.AsString(index));
    case FieldVariant::Int: return new clsVariantInt(field.AsInt(index));
    case FieldVariant::Bool: return new clsVariantBool(field.AsBool(index) ? 1 : 0);
    case FieldVariant::UInt64: return new clsVariantUInt64(field.AsUInt64(index));
    case FieldVariant::Double: return new clsVariantDouble(field.AsDouble(index));
    case FieldVariant::Currency: return new clsVariantCurrency(field.AsCurrency(index));
    case FieldVariant::DateTime: return new clsVariantDateTime(field.AsDateTime(index));
    case FieldVariant::None: break;
  }
  return nullptr;
}

// --- the type-letter table ----------------------------------------------------------------

clsField* NewField(char letter, const clsString& formula, clsFieldOwner* owner) {
  // Upper-case letters give scalar fields and lower-case ones the collections of the same types;
  // 'T' has no case of its own and reaches the default text field, while 't' is the text
  // collection.
  switch (letter) {
    case 'L': return new clsTField<int32_t>;
    case 'I': return new clsTField<int16_t>;
    case 'H': return new clsTField<char>;
    case 'B': return new clsTField<bool>;
    case 'F': return new clsTField<double>;
    case 'S': return new clsTField<float>;
    case 'C': return new clsTField<clsCurrency>;
    case 'D': return new clsTField<clsDateTime>;
    case 'U': return new clsTField<uint64_t>;
    // Only the formula field keeps owner and formula; the others ignore both, and owner may be
    // null here from the default.
    case '=': return new clsTFormulaField<clsString>(owner, formula);
    case 't': return new clsFieldCollection<clsString>;
    case 'l': return new clsFieldCollection<int32_t>;
    case 'i': return new clsFieldCollection<int16_t>;
    case 'h': return new clsFieldCollection<char>;
    case 'b': return new clsFieldCollection<bool>;
    case 'f': return new clsFieldCollection<double>;
    case 's': return new clsFieldCollection<float>;
    case 'c': return new clsFieldCollection<clsCurrency>;
    case 'd': return new clsFieldCollection<clsDateTime>;
    case 'u': return new clsFieldCollection<uint64_t>;
    // An unknown letter or NUL also gives a text field, so no letter returns null.
    default: return new clsTField<clsString>;
  }
}

}  // namespace kelvora
