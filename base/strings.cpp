/*
 * Implements the string dictionary on top of clsCollection<clsString>. Every entry owns a heap
 * copy of its text, made by AddCopy, which deletes the copy again when the collection refuses it.
 * Text comes in through AddSplit, Split and SetText, which cut it into pieces and pass each to
 * AddPiece to choose the key form for the mode, or through Put, which appends or replaces the
 * first entry of a name. Join, GetValue and ExtractValue read entries back by position or name.
 */
#include "base/strings.h"

#include <new>

namespace zorbbase {

namespace {

// Adds a heap copy of text under key (null: no key); deletes the copy when
// it cannot be stored.
int AddCopy(clsStrings& list, const clsVariant* key, const clsString& text) {
  clsString* copy = new (std::nothrow) clsString(text);
  if (!copy) return -1;
  const int at = list.Add(key, copy);
  if (at < 0) delete copy;
  return at;
}

}  // namespace

clsStrings::clsStrings(const clsString& text, char separator) { AddSplit(text.data, separator); }

clsStrings::~clsStrings() { Clear(true); }

int clsStrings::AddSplit(const char* text, char separator) {
  if (!text) return count;
  const char* start = text;
  // Traced for "a,,b": the pieces are "a", "" and "b". For "a,", start lands on the terminator
  // after "a", so no trailing empty piece is added.
  while (*start) {
    const char* end = start;
    while (*end && *end != separator) ++end;
    // A failed add stops the split, and the returned count shows how far it got.
    if (AddCopy(*this, nullptr, clsString(start, static_cast<int>(end - start))) < 0) break;
    start = *end ? end + 1 : end;
  }
  return count;
}

int clsStrings::AddAll(const clsStrings& other) {
  const int total = other.count;
  for (int i = 0; i < total; ++i) {
    // Empty slots, such as the ones ExtractValue leaves, are skipped.
    const clsNodo<clsString>* node = other.items[i];
    if (node && node->item) AddCopy(*this, node->key, *node->item);
  }
  return count;
}

int clsStrings::SetText(const clsString& text, int mode) {
  // A lone CR is not a line end and stays in its line.
  const clsString lines = text.Replace(clsString("\r\n"), clsString("\n"));
  Clear(true);
  return Split(lines, '\n', mode, false, false);
}

int clsStrings::Split(const clsString& text, char separator, int mode, bool trim, bool quotes) {
  const int length = text.GetLength();
  int start = 0;
  bool quoted = false;
  // pos runs up to length inclusive, so the last piece is emitted at the end. The test start <
  // length stops the loop after a trailing separator. For "a;b", "a" is emitted at pos 1 and "b"
  // at pos 3.
  for (int pos = 0; start < length && pos <= length; ++pos) {
    const bool atEnd = pos == length;
    const char c = atEnd ? '\0' : text.data[pos];
    if (!atEnd && trim && pos == start && c == ' ') {
      ++start;
      continue;
    }
    if (!atEnd && c == '\'') quoted = !quoted;
    if (!atEnd && (c != separator || (quotes && quoted))) continue;
    AddPiece(text.Mid(start, pos - start), mode, trim);
    start = pos + 1;
  }
  return count;
}

int clsStrings::AddPiece(const clsString& piece, int mode, bool trim) {
  const auto cleaned = [trim](const clsString& s) { return trim ? s.Trimmed() : s; };
  const clsString text = cleaned(piece);
  switch (mode) {
    case kSelfKeyed: {
      const clsVariantString key(text);
      return AddCopy(*this, &key, text);
    }
    case kNameValue: {
      const clsVariantString key(cleaned(text.Before('=')));
      return AddCopy(*this, &key, cleaned(text.After('=')));
    }
    case kKeyedPiece:
      // Because replace is false, Put always adds a further entry here.
      return Put(cleaned(text.Before('=')), text, false);
    default:
      return AddCopy(*this, nullptr, text);
  }
}

clsString clsStrings::Join(const clsString& separator, bool withKeys) const {
  clsString result;
  for (int i = 0; i < count; ++i) {
    const clsNodo<clsString>* node = items[i];
    if (!node || !node->item) continue;
    if (i > 0) result.Append(separator);
    if (withKeys) {
      // A keyless entry is written as "=value".
      if (node->key) result.Append(node->key->ToString());
      result.Append("=", 1);
    }
    result.Append(*node->item);
  }
  return result;
}

clsString clsStrings::GetAt(int index) const {
  const clsString* item = GetItem(index);
  return item ? *item : clsString();
}

clsString clsStrings::GetValue(const clsString& name) const { return GetAt(FindByName(name)); }

clsString clsStrings::ExtractValue(const clsString& name) {
  const int found = FindByName(name);
  if (found < 0) return clsString();
  // The value is copied before RemoveAt so that it outlives the removed entry.
  clsString value = GetAt(found);
  RemoveAt(found, false, false, false);
  return value;
}

int clsStrings::AddValue(const clsString& text) { return AddCopy(*this, nullptr, text); }

int clsStrings::Put(const clsString& name, const clsString& value, bool replace) {
  const clsVariantString key(name);
  if (!replace) return AddCopy(*this, &key, value);
  clsString* copy = new (std::nothrow) clsString(value);
  if (!copy) return -1;
  const int at = Set(key, copy);
  if (at < 0) delete copy;
  return at;
}

int clsStrings::PutByText(const char* name, const clsString& value, bool replace) {
  return Put(clsString(name), value, replace);
}

const clsStrings& GlobalEmptyOptions() {
  // Never destroyed: threads may still read it while statics are torn down.
  static const clsStrings* empty = new clsStrings();
  return *empty;
}

}  // namespace zorbbase
