/*
 * Moves field values between memory and the archive file's byte form. Fixed-size values go as at
 * most 16 host bytes, scrambled with code when it is not 0. A currency becomes a 16-byte record:
 * amount, scale, then zeroed padding. Text goes as a counted string with scrambled bytes, and a
 * date is written as that text: its 8 bytes, or the empty text for day 0. Readers answer false for
 * a short or failed read, yet the text and date readers still leave the empty value.
 */
#include "fields/fieldfile.h"

#include <bit>
#include <cstring>
#include <utility>

#include "base/scrambler.h"

namespace kelvora {

// Raw values are the host's bytes; the file form is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// Bounds the stack buffer of the raw writer and reader; a size of 0 or less, or above 16, is
// skipped by the writer and refused by the reader.
constexpr int kMaxRaw = 16;

}  // namespace

void FieldWriteRaw(uint32_t code, FILE* file, const void* value, int size) {
  if (!file || size <= 0 || size > kMaxRaw) return;
  unsigned char bytes[kMaxRaw];
  std::memcpy(bytes, value, static_cast<size_t>(size));
  if (code) zorbbase::ScrambleBytes(bytes, size, code);
  fwrite(bytes, 1, static_cast<size_t>(size), file);
}

bool FieldReadRaw(uint32_t code, FILE* file, void* value, int size) {
  if (!file || size <= 0 || size > kMaxRaw) return false;
  unsigned char bytes[kMaxRaw];
  // A short read returns before the copy, so value keeps what it held.
  if (fread(bytes, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) return false;
  if (code) zorbbase::UnscrambleBytes(bytes, size, code);
  std::memcpy(value, bytes, static_cast<size_t>(size));
  return true;
}

void CurrencyToRecord(const zorbbase::clsCurrency& value, unsigned char record[16]) {
  // Zeroing first keeps padding bytes 12 to 15 from carrying stack contents into the file.
  std::memset(record, 0, 16);
  std::memcpy(record, &value.value, 8);
  std::memcpy(record + 8, &value.scale, 4);
}

zorbbase::clsCurrency CurrencyFromRecord(const unsigned char record[16]) {
  zorbbase::clsCurrency value;
  std::memcpy(&value.value, record, 8);
  std::memcpy(&value.scale, record + 8, 4);
  return value;
}

void FieldWriteCurrency(uint32_t code, FILE* file, const zorbbase::clsCurrency& value) {
  unsigned char record[16];
  CurrencyToRecord(value, record);
  FieldWrite16(code, file, record);
}

bool FieldReadCurrency(uint32_t code, FILE* file, zorbbase::clsCurrency& value) {
  unsigned char record[16];
  if (!FieldReadRaw(code, file, record, 16)) return false;
  value = CurrencyFromRecord(record);
  return true;
}

void FieldWriteString(uint32_t code, FILE* file, const zorbbase::clsString& text) {
  if (!file) return;
  zorbbase::clsString copy(text);
  if (code && copy.GetLength() > 0) zorbbase::ScrambleBytes(copy.data, copy.length, code);
  copy.WriteToFile(file, true);
}

bool FieldReadString(uint32_t code, FILE* file, zorbbase::clsString& text) {
  if (!file) return false;
  zorbbase::clsString read;
  const bool whole = read.ReadCounted(file) && !feof(file) && !ferror(file);
  // A cut text is replaced by the empty text, never kept partly.
  if (!whole) read = zorbbase::clsString();
  if (code && read.GetLength() > 0) zorbbase::UnscrambleBytes(read.data, read.length, code);
  text = std::move(read);
  return whole;
}

void FieldWriteDate(uint32_t code, FILE* file, const zorbbase::clsDateTime& date) {
  const zorbbase::clsString bytes =
      date.Day() == 0 ? zorbbase::clsString()
                      : zorbbase::clsString(reinterpret_cast<const char*>(date.bytes), 8);
  FieldWriteString(code, file, bytes);
}

bool FieldReadDate(uint32_t code, FILE* file, zorbbase::clsDateTime& date) {
  zorbbase::clsString bytes;
  const bool whole = FieldReadString(code, file, bytes);
  // Anything shorter than 8 bytes, a failed read included, leaves the cleared date; bytes past the
  // eighth are ignored.
  date.Clear();
  if (bytes.GetLength() >= 8) {
    std::memcpy(date.bytes, bytes.data, 8);
    if (!date.IsValid()) date.Clear();
  }
  return whole;
}

int FieldCopyRaw(const void* bytes, int count, void* value, int size) {
  // A count of 0 or less copies size bytes unchecked; a positive count below size takes nothing:
  // count 4, size 8 gives 0.
  if (!bytes || (count > 0 && count < size)) return 0;
  std::memcpy(value, bytes, static_cast<size_t>(size));
  return size;
}

}  // namespace kelvora
