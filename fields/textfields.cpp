// Rules of the text value type (letter T and the formula field).
#include "base/numbertext.h"
#include "base/scrambler.h"
#include "fields/fieldfile.h"
#include "fields/fieldvalue.h"

namespace kelvora {

using zorbbase::NumberText;

clsString FieldValue<clsString>::FromUInt64(uint64_t v) { return clsString().FromInt(v, false); }

clsString FieldValue<clsString>::FromDouble(double v) { return NumberText(v); }

clsDateTime FieldValue<clsString>::ToDateTime(const Stored& v) {
  clsDateTime date;
  date.Parse(v);
  return date;
}

// Letters compare without regard to case; the empty text comes first and a
// text comes before a longer text that begins with it.
int FieldValue<clsString>::Compare(const Stored& a, const Stored& b) {
  const int c = a.CompareText(b);
  return (c > 0) - (c < 0);
}

// The text becomes count bytes (up to the first NUL for a negative count,
// empty for a null pointer), unscrambled with the code when it is not 0;
// the new length.
int FieldValue<clsString>::SetRaw(uint32_t code, const void* bytes, int count, Stored& v) {
  v = bytes && count != 0 ? clsString(static_cast<const char*>(bytes), count) : clsString();
  if (code && v.GetLength() > 0) zorbbase::UnscrambleBytes(v.data, v.length, code);
  return v.GetLength();
}

void FieldValue<clsString>::Write(uint32_t code, FILE* file, const Stored& v) {
  FieldWriteString(code, file, v);
}

bool FieldValue<clsString>::Read(uint32_t code, FILE* file, Stored& v) {
  return FieldReadString(code, file, v);
}

// CR LF pairs become the token, then the text is enclosed in double quotes
// with inner double quotes doubled.
clsString FieldValue<clsString>::ExportText(const clsString& text, const clsString& token) {
  return text.Replace(clsString("\r\n"), token).Quoted('"');
}

// The quotes come off, then the token (any letter case) becomes CR LF.
clsString FieldValue<clsString>::ImportText(const clsString& text, const clsString& token) {
  clsString result(text);
  result.Unquote();
  return token.HasText() ? result.Replace(token, clsString("\r\n")) : result;
}

}  // namespace kelvora
