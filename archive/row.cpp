/*
 * Gives rows typed access to their fields, tests and compares column values, edits the field list,
 * and reads and writes row records. A clsRowData owns its fields and its flags, tag and rowId. A
 * clsRowReference holds no fields: it reaches its target data row through its rowset's columnMap
 * and links itself into the target's views_ chain. Most clsRow methods first fetch the data row
 * with DataRow() and quietly do nothing, or return a default, when there is none. WriteFile and
 * ReadFile share one record layout: a kind byte, a varint rowId, each field's own Save/Load bytes,
 * an optional tag, then an end byte.
 */
#include "archive/row.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "archive/archive.h"
#include "archive/rowset.h"
#include "fields/scalarfield.h"

namespace kelvora {

namespace {

// Record bytes: a live row, a deleted row stored only by its id, and a record with no id. The tag
// marker comes before a varint tag, and the end marker closes every record ReadFile accepts.
constexpr unsigned char kRecordRow = 'T';
constexpr unsigned char kRecordDeleted = 'E';
constexpr unsigned char kRecordUntagged = 'U';
constexpr unsigned char kRecordTag = 0xB0;
constexpr unsigned char kRecordEnd = 0xAA;

// Valid only for 0 <= col < count, so negative columns, including mapped -1, are rejected before
// any items[] access.
bool InList(const clsFieldList& list, int col) { return col >= 0 && col < list.count; }

// The test of two texts under the text flags.
bool TextTest(const clsString& a, const clsString& b, unsigned flags) {
  // Contains is the default. testLess picks begins-with and testGreater ends-with, checked in that
  // order, so testLess wins when both are set. For testPattern, b is the pattern matched against
  // a. A nonzero Compare counts as the test holding.
  unsigned mode = zorbbase::cmpContains;
  if (flags & testLess) {
    mode = zorbbase::cmpBegins;
  } else if (flags & testGreater) {
    mode = zorbbase::cmpEnds;
  } else if (flags & testPattern) {
    return b.Compare(a, zorbbase::cmpPattern | zorbbase::cmpIgnoreTrail) != 0;
  }
  return a.Compare(b, mode | zorbbase::cmpIgnoreTrail) != 0;
}

// A field's text form; a text field's own value is read without a copy.
const clsString& TextOf(const clsField* field, clsString& scratch) {
  // The exact typeid match means a class derived from clsTField<clsString> goes through AsString.
  // The returned reference may point into scratch, so scratch must outlive it.
  if (typeid(*field) == typeid(clsTField<clsString>)) {
    return static_cast<const clsTField<clsString>*>(field)->value;
  }
  scratch = field->AsString(0);
  return scratch;
}

// ColumnSignature picks one entry of this table by the low five bits of its running hash.
const uint32_t kSignatureBits[32] = {
    0x1,     0x10,     0x100,     0x1000,     0x10000000, 0x1000000, 0x100000, 0x10000,
    0x2,     0x20,     0x200,     0x2000,     0x20000000, 0x2000000, 0x200000, 0x20000,
    0x4,     0x40,     0x400,     0x4000,     0x40000000, 0x4000000, 0x400000, 0x40000,
    0x8,     0x80,     0x800,     0x8000,     0x80000000, 0x8000000, 0x800000, 0x80000};

// Checks ASCII ranges directly, with no locale, so bytes above 127 never count.
bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// --- clsRow: identity and flags ---------------------------------------------------------

void clsRow::FieldError() { throw "clsRowData: Error in GetField"; }

clsRowSet* clsRow::GetDataRowSet() const {
  const clsRowData* data = DataRow();
  return data ? data->rowset : nullptr;
}

bool clsRow::HasFlag(int32_t bit) const {
  const clsRowData* data = DataRow();
  return data && (data->flags & bit) != 0;
}

// Unlike the other accessors, a row without a data row counts as deleted.
bool clsRow::IsDeleted() const {
  const clsRowData* data = DataRow();
  return !data || (data->flags & rowDeleted) != 0;
}

void clsRow::ChangeFlags(int32_t set, int32_t clear) {
  if (clsRowData* data = DataRow()) data->flags = (data->flags | set) & ~clear;
}

int32_t clsRow::GetTag() const {
  const clsRowData* data = DataRow();
  return data ? data->tag : 0;
}

void clsRow::SetTag(int32_t value) {
  if (clsRowData* data = DataRow()) data->tag = value;
}

// --- clsRow: values -------------------------------------------------------------------------

clsField* clsRow::FieldToSet(int col) {
  // The row is marked modified only when the field exists, so setting an out-of-range column
  // changes nothing.
  clsField* field = GetField(col);
  if (field) SetModified();
  return field;
}

void clsRow::SetString(int col, const clsString& text, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetString(text, elem);
}
void clsRow::SetInt(int col, int32_t value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetInt(value, elem);
}
void clsRow::SetChar(int col, char value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetChar(value, elem);
}
void clsRow::SetBool(int col, bool value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetBool(value, elem);
}
void clsRow::SetUInt64(int col, uint64_t value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetUInt64(value, elem);
}
void clsRow::SetDouble(int col, double value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetDouble(value, elem);
}
void clsRow::SetCurrency(int col, const clsCurrency& value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetCurrency(value, elem);
}
void clsRow::SetDateTime(int col, const clsDateTime& value, int elem) {
  if (clsField* f = FieldToSet(col)) f->SetDateTime(value, elem);
}

clsVariant* clsRow::NewVariant(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->NewVariant(elem) : nullptr;
}
// Each getter returns its type's empty value when the column has no field.
clsString clsRow::GetString(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsString(elem) : clsString();
}
int32_t clsRow::GetInt(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsInt(elem) : 0;
}
char clsRow::GetChar(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsChar(elem) : '\0';
}
bool clsRow::GetBool(int col, int elem) const {
  const clsField* f = GetField(col);
  return f && f->AsBool(elem);
}
uint64_t clsRow::GetUInt64(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsUInt64(elem) : 0;
}
double clsRow::GetDouble(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsDouble(elem) : 0.0;
}
clsCurrency clsRow::GetCurrency(int col, int elem) const {
  const clsField* f = GetField(col);
  return f ? f->AsCurrency(elem) : clsCurrency(0, 2);
}
clsDateTime clsRow::GetDateTime(int col, int elem) const {
  const clsField* f = GetField(col);
  if (f) return f->AsDateTime(elem);
  // With no field, a date-time set from 0 through FromDouble is returned.
  clsDateTime empty;
  empty.FromDouble(0);
  return empty;
}

// --- clsRow: conditions and comparisons ----------------------------------------------------

bool clsRow::TestColumns(int left, int right, unsigned flags, const clsFieldList* extra) const {
  // testAlways holds before any operand is looked up, even a missing one.
  if (flags & testAlways) return true;
  // A negative column selects the extra list at -(c+1): -1 gives extra[0] and -3 gives extra[2].
  // It is null without extra or when out of its range.
  auto operand = [&](int c) -> const clsField* {
    if (c >= 0) return GetField(c);
    const int e = -(c + 1);
    return extra && InList(*extra, e) ? extra->items[e] : nullptr;
  };
  const clsField* a = operand(left);
  const clsField* b = operand(right);
  // A missing operand fails before testInvert applies, so an inverted test with a missing operand
  // is also false.
  if (!a || !b) return false;
  bool holds;
  if (flags & testText) {
    // testSwap only affects text tests; numeric tests always compare a against b.
    if (flags & testSwap) std::swap(a, b);
    clsString left, right;
    holds = TextTest(TextOf(a, left), TextOf(b, right), flags);
  } else {
    const int e = a->CompareValue(b);
    // The flags combine, so testLess|testEqual means a <= b and testLess|testGreater means a != b.
    holds = ((flags & testLess) && e < 0) || ((flags & testEqual) && e == 0) ||
            ((flags & testGreater) && e > 0);
  }
  return (flags & testInvert) ? !holds : holds;
}

// Returns -1 when this row lacks the column, whatever field is.
int clsRow::CompareColumnWithField(int col, const clsField* field) const {
  const clsField* own = GetField(col);
  return own ? own->CompareValue(field) : -1;
}

int clsRow::CompareColumns(int col, const clsRow* other, int otherCol) const {
  // With no rowset the result is -1. With no own field it is -1 if the other side has one and 0 if
  // neither does. An own field compares against b even when b is null.
  if (!rowset) return -1;
  const clsField* a = GetField(col);
  const clsField* b = other ? other->GetField(otherCol) : nullptr;
  if (a) return a->CompareValue(b);
  return b ? -1 : 0;
}

// Null entries are wildcards, and text i is matched to column i. Columns past texts.count are not
// checked.
bool clsRow::MatchStrings(const zorbbase::clsCStrings& texts) const {
  for (int i = 0; i < texts.count; ++i) {
    if (!texts.items[i]) continue;
    const clsField* f = GetField(i);
    if (!f || f->AsString(0).CompareText(*texts.items[i]) != 0) return false;
  }
  return true;
}

// --- clsRow: the data row's field list ---------------------------------------------------------

int clsRow::AddField(clsField* field) {
  clsRowData* data = DataRow();
  if (!data) return -1;
  data->SetModified();
  return data->fields.Push(field);
}

bool clsRow::RemoveField(int col) {
  clsRowData* data = DataRow();
  if (!data) return false;
  // The row is marked modified before the index check, so a failed remove, swap or move still
  // flags it modified.
  data->SetModified();
  if (!InList(data->fields, col)) return false;
  data->fields.RemoveAt(col, true);
  return true;
}

bool clsRow::SwapFields(int a, int b) {
  clsRowData* data = DataRow();
  if (!data) return false;
  data->SetModified();
  if (!InList(data->fields, a) || !InList(data->fields, b)) return false;
  std::swap(data->fields.items[a], data->fields.items[b]);
  return true;
}

bool clsRow::MoveField(int from, int to) {
  clsRowData* data = DataRow();
  if (!data) return false;
  data->SetModified();
  clsFieldList& list = data->fields;
  // Moving a field onto its own position returns false.
  if (!InList(list, from) || !InList(list, to) || from == to) return false;
  clsField* moved = list.items[from];
  if (from < to) {
    // Moving from 1 to 3 shifts items 2..3 down one, so [a,b,c,d] becomes [a,c,d,b]. From 3 to 1
    // shifts items 1..2 up, giving [a,d,b,c].
    std::memmove(list.items + from, list.items + from + 1, sizeof(clsField*) * (to - from));
  } else {
    std::memmove(list.items + to + 1, list.items + to, sizeof(clsField*) * (from - to));
  }
  list.items[to] = moved;
  return true;
}

// Columns listed in skip keep their values. Each other field takes texts[i], or an empty text when
// that entry is absent or null.
void clsRow::SetFromStrings(const zorbbase::clsCStrings& texts, const zorbbase::clsCInts* skip) {
  clsRowData* data = DataRow();
  if (!data) return;
  for (int i = 0; i < data->fields.count; ++i) {
    clsField* f = data->fields.items[i];
    if (!f) continue;
    bool skipped = false;
    for (int s = 0; skip && s < skip->count && !skipped; ++s) {
      skipped = skip->items[s] && *skip->items[s] == i;
    }
    if (skipped) continue;
    const bool present = i < texts.count && texts.items[i];
    f->SetString(present ? *texts.items[i] : clsString(), 0);
  }
}

// Appends to list without clearing it; null fields are skipped, so list positions can drift from
// column numbers.
void clsRow::ToStrings(zorbbase::clsCStrings& list) const {
  const clsRowData* data = DataRow();
  if (!data) return;
  for (int i = 0; i < data->fields.count; ++i) {
    if (const clsField* f = data->fields.items[i]) list.Add(f->AsString(0));
  }
}

int clsRow::FieldCount() const {
  const clsRowData* data = DataRow();
  return data ? data->fields.count : 0;
}

int clsRow::GetFieldCount() const {
  const clsRowData* data = DataRow();
  if (!data) return 0;
  // A view row reports its rowset definition's column count, while a data row reports its own
  // fields.
  if (data != this) return data->rowset ? data->rowset->definition.ColumnCount() : 0;
  return data->fields.count;
}

int clsRow::GetColumnWidth(int col) const {
  const clsRowSet* owner = GetDataRowSet();
  const int c = MapColumn(col);
  // Falls back to 80 when there is no rowset, the column maps nowhere, or the stored width is
  // missing or not positive.
  if (!owner || c < 0 || c >= owner->definition.widths.count) return 80;
  const int* width = owner->definition.widths.items[c];
  return width && *width > 0 ? *width : 80;
}

int clsRow::SetColumnWidth(int col, int width) {
  clsRowSet* owner = GetDataRowSet();
  const int c = MapColumn(col);
  if (owner && c >= 0 && c < owner->definition.ColumnCount() &&
      c < owner->definition.widths.count && owner->definition.widths.items[c]) {
    *owner->definition.widths.items[c] = width;
  }
  // Returns width even when nothing was stored.
  return width;
}

int clsRow::RebuildFields(const clsTableDef& definition) {
  clsRowData* data = DataRow();
  if (!data) return 0;
  data->SetModified();
  // One field is made per type-code letter. A '=' letter takes its formula from enumerations under
  // the column's name.
  const int n = definition.typeCodes.GetLength();
  data->fields.DeleteAll();
  // The old fields are already deleted here, so a failed SetCapacity leaves the row with none and
  // returns 0.
  if (!data->fields.SetCapacity(n)) return 0;
  for (int i = 0; i < n; ++i) {
    const char letter = definition.typeCodes.data[i];
    const clsString formula =
        letter == '=' ? definition.enumerations.GetValue(definition.ColumnName(i)) : clsString();
    data->NewField(letter, formula);
  }
  return data->fields.count;
}

bool clsRow::TrimStrings() {
  clsRowData* data = DataRow();
  if (!data) return false;
  data->SetModified();
  for (int i = 0; i < data->fields.count; ++i) {
    clsField* f = data->fields.items[i];
    // Only text fields, derived types included through dynamic_cast, lose trailing spaces.
    if (dynamic_cast<clsTField<clsString>*>(f)) f->SetString(f->AsString(0).TrimRight(' '), 0);
  }
  return true;
}

uint32_t clsRow::ColumnSignature(int col) const {
  const clsRowData* data = DataRow();
  const clsField* f = data && InList(data->fields, col) ? data->fields.items[col] : nullptr;
  if (!f) return 0;
  clsString text = f->AsString(0);
  text.Trim(' ');
  // Each non-alphanumeric character resets h to 0 and k to 1. The next two alphanumerics raise k
  // to 2 and then 4, and the hash at k == 4 sets the bit. For "-cd", h = (99*2) ^ (100*4) = 342,
  // giving index 342 & 31 = 22.
  int k = 0;
  int h = 0;
  uint32_t mask = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const signed char c = static_cast<signed char>(text.data[i]);
    if (IsAsciiAlnum(c)) {
      ++k;
      h ^= c * k;
      if (k == 4) mask |= kSignatureBits[h & 31];
      ++k;
    } else {
      h = 0;
      k = 1;
    }
  }
  return mask;
}

// --- clsRow: copying and text forms ---------------------------------------------------------------

bool clsRow::CopyFrom(const clsRow* source, int first, bool copyId) {
  clsRowData* data = DataRow();
  if (!source || !data) return false;
  data->SetModified();
  // A deleted source only marks this row deleted and returns; no fields and no rowId are copied.
  if (source->IsDeleted()) {
    data->SetDeleted();
    return true;
  }
  const int n = source->GetFieldCount();
  for (int j = 0; j < n; ++j) {
    // Source column j lands on column first+j. Targets out of range or null are skipped. A missing
    // source field empties the target, and a present one is cloned with data as owner in place of
    // the old field.
    const int k = first + j;
    if (!InList(data->fields, k) || !data->fields.items[k]) continue;
    const clsField* from = source->GetField(j);
    if (!from) {
      data->fields.items[k]->SetString(clsString(), 0);
      continue;
    }
    clsField* copy = from->Clone(data);
    delete data->fields.items[k];
    data->fields.items[k] = copy;
  }
  if (copyId) data->rowId = source->rowId;
  return true;
}

int clsRow::SetColumnText(clsArchivio* archive, char letter, const clsString& text,
                          bool newField, bool quoted, int col) {
  clsRowData* data = DataRow();
  if (!data) return -1;
  // Column numbers here are the data row's own, also through a view.
  clsField* field = newField ? data->NewField(letter, clsString()) : data->GetField(col);
  if (!field) return -1;
  clsString stored = text;
  // Unquoted non-empty text is run through the current user's Compute. Without an archive or user,
  // the stored text stays empty.
  if (!quoted && text.HasText()) {
    stored = clsString();
    if (archive && archive->currentUser) archive->currentUser->Compute(text, stored, false);
  }
  data->SetModified();
  field->SetString(stored, 0);
  // Returns col as passed, even when newField appended a field at another position.
  return col;
}

bool clsRow::SetFromTabText(const clsString& line, bool trim, const clsString& token,
                            bool useMap, const zorbbase::clsCInts* columnMap, int keyColumn) {
  clsRowData* data = DataRow();
  if (!data) return false;
  try {
    data->SetModified();
    // The tag is cleared before any piece is read.
    data->tag = 0;
    const int pieces = useMap ? (columnMap ? columnMap->count : 0) : data->fields.count;
    int pos = 0;
    const int n = line.GetLength();
    for (int i = 0; i < pieces; ++i) {
      clsString piece;
      // Once pos passes the end, the remaining pieces stay empty. For "a\tb" with three pieces
      // this gives "a", "b", "" (pos goes 0, 2, 4 > 3).
      if (pos <= n) {
        int end = pos;
        while (end < n && line.data[end] != '\t') ++end;
        piece = line.Mid(pos, end - pos);
        pos = end + 1;
      }
      int h = i;
      // Piece i goes to column columnMap[i], and a null map entry sends it to column 0.
      if (useMap) h = columnMap && i < columnMap->count && columnMap->items[i] ? *columnMap->items[i] : 0;
      clsField* f = InList(data->fields, h) ? data->fields.items[h] : nullptr;
      if (!f) continue;
      if (trim) piece.Trim(' ');
      // The key column keeps its value when TextToInt of the piece's CharAt(0) is below 1.
      if (h == keyColumn && zorbbase::TextToInt(piece.CharAt(0)) < 1) continue;
      f->SetText(piece, token);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool clsRow::DelimitedText(clsString& out, bool trim, int mode, const clsString& token) const {
  out = clsString();
  const clsRowData* data = DataRow();
  // Modes other than 0 (tab) and 1 (semicolon) leave out empty and still return true when a data
  // row exists.
  if (!data || mode < 0 || mode > 1) return data != nullptr;
  try {
    for (int i = 0; i < data->fields.count; ++i) {
      // The separator comes before each later column even when its field is null, so positions
      // line up.
      if (i > 0) out.Append(mode == 0 ? "\t" : ";", 1);
      const clsField* f = data->fields.items[i];
      if (f) out.Append(trim ? f->GetText(token).Trimmed() : f->GetText(token));
    }
    return true;
  } catch (...) {
    return false;
  }
}

// --- clsRow: the row record --------------------------------------------------------------------------

bool clsRow::WriteFile(uint32_t code, FILE* file, bool keepDeleted) const {
  const clsRowData* data = DataRow();
  if (!data || !file) return false;
  try {
    // Without keepDeleted, a deleted row writes nothing and still returns true.
    if (data->flags & rowDeleted) {
      if (keepDeleted) {
        std::fputc(kRecordDeleted, file);
        zorbbase::WriteVarInt(file, data->rowId);
      }
      return true;
    }
    std::fputc(kRecordRow, file);
    zorbbase::WriteVarInt(file, data->rowId);
    for (int i = 0; i < data->fields.count; ++i) {
      if (const clsField* f = data->fields.items[i]) f->Save(code, file);
    }
    // The tag record is written only for a positive tag.
    if (data->tag > 0) {
      std::fputc(kRecordTag, file);
      zorbbase::WriteVarInt(file, static_cast<uint32_t>(data->tag));
    }
    std::fputc(kRecordEnd, file);
    return true;
  } catch (...) {
    return false;
  }
}

bool clsRow::ReadFile(uint32_t code, FILE* file, bool statusByte) {
  clsRowData* data = DataRow();
  if (!data || !file) return false;
  try {
    data->SetModified();
    const int kind = std::fgetc(file);
    // 'T' and 'E' carry a varint rowId, which is passed on to the archive's RaiseRowId. 'U'
    // carries none, and any other byte fails.
    if (kind == kRecordRow || kind == kRecordDeleted) {
      data->rowId = zorbbase::ReadVarInt(file);
      if (data->rowset && data->rowset->archive) data->rowset->archive->RaiseRowId(data->rowId);
      if (kind == kRecordDeleted) {
        data->SetDeleted();
        return true;
      }
    } else if (kind != kRecordUntagged) {
      return false;
    }
    if (statusByte) {
      const int status = std::fgetc(file);
      // A status above 1 marks the row deleted, yet its fields are still read so the file stays
      // aligned.
      if (status != EOF && status > 1) data->SetDeleted();
    }
    // Fields load in list order, so the field count and order must match what WriteFile saved.
    for (int i = 0; i < data->fields.count; ++i) {
      if (clsField* f = data->fields.items[i]) f->Load(code, file);
    }
    int last = std::fgetc(file);
    data->tag = 0;
    if (last == kRecordTag) {
      data->tag = static_cast<int32_t>(zorbbase::ReadVarInt(file));
      last = std::fgetc(file);
    }
    // The load succeeds only when the record closes with the end byte.
    return last == kRecordEnd;
  } catch (...) {
    return false;
  }
}

bool clsRow::LoadRaw(uint32_t /*code*/, const void* /*bytes*/) { return false; }

// The buffer opens with n 16-bit offsets in native byte order. Column 0 starts right after them at
// 2*n, and column c >= 1 starts at the offset stored at bytes 2*(c-1). With n = 3, column 0 starts
// at 6 and column 3 (the end) is read at bytes 4..5.
int clsRow::PackedOffset(const unsigned char* buffer, size_t length, int col, int n) {
  if (col == 0) return 2 * n;
  const size_t at = 2 * static_cast<size_t>(col - 1);
  if (!buffer || at + 2 > length) return -1;
  int16_t offset;
  std::memcpy(&offset, buffer + at, 2);
  return offset;
}

bool clsRow::LoadPacked(const void* buffer, size_t length) {
  clsRowData* data = DataRow();
  if (!data || !buffer) return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const int n = data->fields.count;
  try {
    for (int i = 0; i < n; ++i) {
      const int start = PackedOffset(bytes, length, i, n);
      const int end = PackedOffset(bytes, length, i + 1, n);
      // Offsets must be non-negative, must not decrease and must stay inside length.
      if (start < 0 || end < start || static_cast<size_t>(end) > length) return false;
      clsField* f = data->fields.items[i];
      if (!f || end == start) continue;
      // A SetRaw result of 0 or less fails the load, and fields already set keep their new values.
      if (f->SetRaw(0, bytes + start, end - start) <= 0) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// --- clsRowData ---------------------------------------------------------------------------------------

clsRowData::clsRowData(clsRowSet* owner) : clsRow(owner) {
  // Takes a fresh rowId from the archive, then builds the fields from the rowset definition.
  if (owner && owner->archive) rowId = owner->archive->TakeRowId();
  if (owner) RebuildFields(owner->definition);
  SetModified();
}

clsRowData::~clsRowData() {
  // Each Detach unlinks the chain head and updates views_, so the loop ends when no view is left.
  flags |= rowModified;
  while (views_) views_->Detach();
}

clsField* clsRowData::GetField(int col) const {
  return InList(fields, col) ? fields.items[col] : nullptr;
}

void clsRowData::Clear() {
  SetModified();
  fields.DeleteAll();
}

clsField* clsRowData::NewField(char letter, const clsString& formula) {
  SetModified();
  clsField* field = kelvora::NewField(letter, formula, this);
  // A field that cannot be stored is deleted before bad_alloc is thrown, so it never leaks.
  if (fields.Push(field) < 0) {
    delete field;
    throw std::bad_alloc();
  }
  return field;
}

clsString clsRowData::ComputeFormula(const clsString& formula) { return ComputeFormulaOfRow(formula, false); }

clsString clsRowData::ComputeFormulaOfRow(const clsString& formula, bool whereFormula) {
  // Yields empty text without a current user. The row is loaded into variables and gets the
  // rowset's current index only when it is the data of the current row.
  clsUser* user = rowset && rowset->archive ? rowset->archive->currentUser : nullptr;
  if (!user) return clsString();
  const clsRow* current = rowset->RowAt(kCurrentRow);
  const bool isCurrent = current && current->DataRow() == this;
  rowset->RowToVariables(rowset->definition.name, this, isCurrent ? rowset->CurrentRow() : -1);
  clsString result;
  // A formula reading formula fields nests: the state limit ends a cycle.
  const int code = whereFormula ? user->ComputeWhereFormula(formula, result)
                                : user->ComputeInState(formula, result, false, true);
  // Any nonzero code from the user's computation yields empty text.
  if (code != 0) result = clsString();
  return result;
}

// Staggers prefetches so that each row has been warmed in stages before position i reaches it. The
// row object is fetched 16 ahead, its data row 12 ahead, its field array 8 ahead and its field
// objects 4 ahead. columns restricts the last stage.
void PrefetchRowsAhead(const zorbbase::clsPCollection<clsRow>& rows, int i, const std::vector<int>* columns) {
  constexpr int kStep = 4;
  auto data = [&rows](int at) -> const clsRowData* {
    return at < rows.count && rows.items[at] ? rows.items[at]->DataRow() : nullptr;
  };
  if (i + 4 * kStep < rows.count) __builtin_prefetch(rows.items[i + 4 * kStep]);
  if (const clsRowData* row = data(i + 3 * kStep)) __builtin_prefetch(row);
  if (const clsRowData* row = data(i + 2 * kStep)) __builtin_prefetch(row->fields.items);
  if (const clsRowData* row = data(i + kStep)) {
    const zorbbase::clsPCollection<clsField>& fields = row->fields;
    if (!columns) {
      for (int c = 0; c < fields.count; ++c) __builtin_prefetch(fields.items[c]);
      return;
    }
    for (const int c : *columns) {
      if (c >= 0 && c < fields.count) __builtin_prefetch(fields.items[c]);
    }
  }
}

// --- clsRowReference -------------------------------------------------------------------------------------

clsRowReference::clsRowReference(clsRowSet* view, clsRowData* target)
    : clsRow(view), target_(target) {
  if (view && view->archive) rowId = view->archive->TakeRowId();
  // A null target throws the text before the view is linked anywhere.
  if (!target) throw "Error in clsRowReference";
  rowId = target->rowId;
  // The view is pushed at the head of the target's doubly linked views_ chain.
  next_ = target->views_;
  if (next_) next_->prev_ = this;
  target->views_ = this;
}

clsRowReference::~clsRowReference() { Detach(); }

void clsRowReference::Detach() {
  // Detaching twice is harmless. A view without prev_ is the head, so views_ moves on to next_.
  if (!target_) return;
  if (prev_) {
    prev_->next_ = next_;
  } else {
    target_->views_ = next_;
  }
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
  target_ = nullptr;
}

int clsRowReference::MapColumn(int col) const {
  // An empty columnMap passes columns through unchanged. Otherwise unmapped or out-of-range
  // columns give -1, which GetField rejects.
  if (!rowset || rowset->columnMap.count == 0) return col;
  if (col < 0 || col >= rowset->columnMap.count || !rowset->columnMap.items[col]) return -1;
  return *rowset->columnMap.items[col];
}

clsField* clsRowReference::GetField(int col) const {
  return target_ ? target_->GetField(MapColumn(col)) : nullptr;
}

}  // namespace kelvora
