// Rules of the date-time (letter D) and currency (letter C) value types.
#include "fields/fieldfile.h"
#include "fields/fieldvalue.h"

namespace kelvora {

// --- date-time --------------------------------------------------------------------------

clsDateTime FieldValue<clsDateTime>::FromText(const clsString& text) {
  clsDateTime date;
  date.Parse(text);
  return date;
}

// The whole part counts days from 1 January of year 0, the fraction is the
// time of day; anything that is not a valid date is the empty date.
clsDateTime FieldValue<clsDateTime>::FromDouble(double v) {
  clsDateTime date;
  date.FromDouble(v);
  return date;
}

int FieldValue<clsDateTime>::SetRaw(uint32_t, const void* bytes, int count, Stored& v) {
  return FieldCopyRaw(bytes, count, v.bytes, 8);
}

void FieldValue<clsDateTime>::Write(uint32_t code, FILE* file, const Stored& v) {
  FieldWriteDate(code, file, v);
}

bool FieldValue<clsDateTime>::Read(uint32_t code, FILE* file, Stored& v) {
  return FieldReadDate(code, file, v);
}

// --- currency ---------------------------------------------------------------------------

// The number × 100 rounded half away from zero, scale 2.
clsCurrency FieldValue<clsCurrency>::FromDouble(double v) { return clsCurrency().FromDouble(v); }

clsDateTime FieldValue<clsCurrency>::ToDateTime(const Stored& v) {
  clsDateTime date;
  date.FromDouble(v.ToDouble());
  return date;
}

// Amount and scale come from the 16-byte record; its padding plays no part.
int FieldValue<clsCurrency>::SetRaw(uint32_t, const void* bytes, int count, Stored& v) {
  unsigned char record[16];
  const int taken = FieldCopyRaw(bytes, count, record, 16);
  if (taken) v = CurrencyFromRecord(record);
  return taken;
}

void FieldValue<clsCurrency>::Write(uint32_t code, FILE* file, const Stored& v) {
  FieldWriteCurrency(code, file, v);
}

bool FieldValue<clsCurrency>::Read(uint32_t code, FILE* file, Stored& v) {
  return FieldReadCurrency(code, file, v);
}

}  // namespace kelvora
