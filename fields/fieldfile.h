// The archive-file form of field values: raw little-endian bytes (1 to 16)
// or a counted text (length in 7-bit groups, lowest first, then the bytes).
// With a code other than 0 the bytes of a value (never a length) are
// scrambled as one run on a copy; code 0 writes them as they are.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/currency.h"
#include "base/datetime.h"
#include "base/string.h"

namespace kelvora {

// Writes size bytes of value (scrambled copy).
void FieldWriteRaw(uint32_t code, FILE* file, const void* value, int size);
inline void FieldWrite2(uint32_t code, FILE* file, const void* value) { FieldWriteRaw(code, file, value, 2); }
inline void FieldWrite4(uint32_t code, FILE* file, const void* value) { FieldWriteRaw(code, file, value, 4); }
inline void FieldWrite8(uint32_t code, FILE* file, const void* value) { FieldWriteRaw(code, file, value, 8); }
inline void FieldWrite16(uint32_t code, FILE* file, const void* value) { FieldWriteRaw(code, file, value, 16); }
// Reads size bytes into value, unscrambled; when the file ends first the
// value keeps all its former bytes and the result is false.
bool FieldReadRaw(uint32_t code, FILE* file, void* value, int size);

// The 16-byte currency record: amount, scale, four zero bytes of padding.
void CurrencyToRecord(const zorbbase::clsCurrency& value, unsigned char record[16]);
zorbbase::clsCurrency CurrencyFromRecord(const unsigned char record[16]);

// A currency as its 16-byte record.
void FieldWriteCurrency(uint32_t code, FILE* file, const zorbbase::clsCurrency& value);
bool FieldReadCurrency(uint32_t code, FILE* file, zorbbase::clsCurrency& value);

// A counted text. Reading throws "clsString: length overflow!" for a
// length above 10485760 (text unchanged); a text cut by the end of the file
// becomes empty and the result is false, as at a clean end of file.
void FieldWriteString(uint32_t code, FILE* file, const zorbbase::clsString& text);
bool FieldReadString(uint32_t code, FILE* file, zorbbase::clsString& text);

// A date as the counted text of its eight bytes, or the empty text for a
// date without a day. Reading gives the empty date for anything that is not
// a valid date (fewer than eight bytes included).
void FieldWriteDate(uint32_t code, FILE* file, const zorbbase::clsDateTime& date);
bool FieldReadDate(uint32_t code, FILE* file, zorbbase::clsDateTime& date);

// Copies size bytes into value for SetRaw: nothing, with 0 returned, for a
// null pointer or a count of 1 to size - 1; otherwise size (a count of 0 or
// less stands for a whole value).
int FieldCopyRaw(const void* bytes, int count, void* value, int size);

}  // namespace kelvora
