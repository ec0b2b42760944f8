/*
 * Parses and edits clsTableDef table descriptions. Define splits a column text into pieces, each a
 * bare name, name(type) or name(type=lookup). It appends inline type letters to the given type
 * text and collects inline lookups into one list, which ParseLookups turns into the
 * column-to-lookup map. Columns live in a list keyed by their own names. FindColumn matches them
 * ignoring ASCII case, and ColumnIndex adds fallbacks for names starting with "@". A definition
 * whose type letters do not number one per column is emptied by Reset, which assigns a
 * default-constructed definition through Assign.
 */
#include "archive/tabledef.h"

namespace kelvora {

namespace {

// Index of target in text from start outside quoted runs of quote; the
// length when there is none.
int FindOutside(const clsString& text, char target, int start, char quote) {
  // Each quote character flips the state, so an unclosed quote hides everything after it and the
  // length is returned. For FindOutside("a'(x'(T)", '(', 0, '\'') the '(' at 2 is skipped and 5 is
  // returned.
  bool quoted = false;
  const int n = text.GetLength();
  for (int i = start; i < n; ++i) {
    const char c = text.data[i];
    if (c == quote) {
      quoted = !quoted;
    } else if (c == target && !quoted) {
      return i;
    }
  }
  return n;
}

// The quote of a piece: its first character when that is a quote, else '.
char QuoteOf(const clsString& text, int at) {
  // Reading at or past the end gives 0, so an empty text falls back to the single quote.
  const char c = at < text.GetLength() ? text.data[at] : 0;
  return c == '"' ? '"' : '\'';
}

// Null pointers become empty strings, so Define accepts null for any text argument.
clsString Text(const char* text) { return clsString(text ? text : ""); }

// ("Parent,Code", "T_") gives "T_Parent,T_Code". An empty text stays empty rather than becoming
// the bare prefix.
clsString Prefixed(const clsString& text, const clsString& prefix) {
  if (!text.HasText()) return text;
  return prefix + text.Replace(",", clsString(",") + prefix);
}

}  // namespace

void AddSelfKeyed(zorbbase::clsStrings& list, const clsString& name) {
  list.Put(name, name, false);
}

clsTableDef::clsTableDef(const char* name, const char* columns, const char* typeCodes,
                         const char* key, const char* order, const clsString& filter,
                         int folderCode, int autoNumberColumn, int lastAutoNumber,
                         const clsString& odbcName, const char* lookups) {
  Define(name, columns, typeCodes, key, order, filter, folderCode, autoNumberColumn,
         lastAutoNumber, odbcName, lookups);
}

void clsTableDef::Define(const char* nameText, const char* columnText, const char* typeText,
                         const char* keyText, const char* orderText, const clsString& filter,
                         int folder, int autoColumn, int lastAuto, const clsString& odbc,
                         const char* lookupText) {
  owner = nullptr;
  name = Text(nameText);
  folderCode = folder;
  pairText = clsString();
  zorbbase::clsStrings pieces;
  pieces.Split(Text(columnText), ',', zorbbase::clsStrings::kValues, true);
  columns.Clear(true);
  typeCodes = Text(typeText);
  clsString lookupAll = Text(lookupText);
  for (int i = 0; i < pieces.count; ++i) {
    const clsString piece = pieces.GetAt(i);
    // The quote character is chosen by the piece's first character, so only a piece starting with
    // a double quote has double-quoted runs skipped.
    const int open = FindOutside(piece, '(', 0, QuoteOf(piece, 0));
    // A bare name adds no type letter here, so its letter must come from the type text argument.
    if (open >= piece.GetLength()) {
      AddSelfKeyed(columns, piece);
      continue;
    }
    const clsString column = piece.Mid(0, open);
    // Without a closing parenthesis, close is the length and the spec runs to the end: "Name(T"
    // gives "T".
    const int close = FindOutside(piece, ')', open + 1, QuoteOf(piece, 0));
    const clsString spec = piece.Mid(open + 1, close - open - 1);
    clsString type = spec.Before('=');
    const clsString lookup = spec.After('=');
    // "+" marks the auto-numbered column. It is stored as type L, replaces the autoNumberColumn
    // argument and restarts the counter at zero. With several "+" columns the last one wins. For
    // "Id(+),Name(T=X)" the result is type letters "LT", auto column 0 and lookup "Name=X".
    if (type.GetLength() == 1 && type.data[0] == '+') {
      type = "L";
      autoColumn = i;
      lastAuto = 0;
    }
    AddSelfKeyed(columns, column);
    // A spec with more than one letter, such as "Name(TT)", adds several letters and makes the
    // count check below fail.
    typeCodes.Append(type);
    if (lookup.HasText()) {
      // Inline lookups are appended after those passed in, separated by commas.
      if (lookupAll.HasText()) lookupAll.Append(",", 1);
      lookupAll.Append(column).Append("=", 1).Append(lookup);
    }
  }
  ParseLookups(lookupAll);
  // Define itself never fills the enumerations, so they end up empty.
  enumerations.Clear(true);
  // An empty name also makes CreateTable refuse the definition. Key, order and the auto-number
  // settings below apply only when the counts agree.
  if (typeCodes.GetLength() != columns.count) {
    Reset();
    return;
  }
  key = Text(keyText);
  order = Text(orderText);
  lastAutoNumber = lastAuto;
  autoNumberColumn = autoColumn;
  filterFormula = filter;
  odbcName = odbc;
  filterSwitch = 0;
  removesDeletedRows = false;
  passThrough = false;
}

// name=lookup entries separated by "," outside the lookup's
// quotes; every step advances, so damaged texts end.
void clsTableDef::ParseLookups(const clsString& text) {
  // Cleared first, so a second parse replaces the old lookups instead of merging with them.
  // Entries with an empty name or text are dropped.
  lookups.Clear(true);
  const auto lookupEnd = [&text](int start) { return FindOutside(text, ',', start, QuoteOf(text, start)); };
  zorbbase::ForEachNameValue(text, lookupEnd, [this](const clsString& entry, const clsString& spec) {
    if (entry.HasText() && spec.HasText()) lookups.Put(entry, spec, false);
    return true;
  });
}

// A name that exists in any case is rejected before anything changes. A letter of 0 appends no
// type letter, so typeCodes then has fewer letters than there are columns. Each added column gets
// a display width of 80.
int clsTableDef::AddColumn(const clsString& columnName, char letter) {
  if (FindColumn(columnName) >= 0) return -1;
  AddSelfKeyed(columns, columnName);
  if (letter != 0) typeCodes.Append(&letter, 1);
  widths.Push(new int(80));
  return columns.count - 1;
}

// The first column of that name, without regard to ASCII case.
int clsTableDef::FindColumn(const clsString& columnName) const {
  // Lengths must match before the bytes are compared ignoring ASCII case, so "id" finds "ID" but
  // not "Id2".
  const int n = columnName.GetLength();
  for (int i = 0; i < columns.count; ++i) {
    const auto* node = columns.items[i];
    if (!node || !node->item) continue;
    const clsString& own = *node->item;
    if (own.GetLength() == n && zorbbase::CompareBytesNoCase(own.CharAt(0), columnName.CharAt(0), n) == 0) {
      return i;
    }
  }
  return -1;
}

int clsTableDef::ColumnIndex(const clsString& columnName) const {
  const int found = FindColumn(columnName);
  // A real column is found first, even one named "@1". "@1" tries NuovoValore and then Valore,
  // while "@", "@2" and any other "@" name go straight to Valore.
  if (found >= 0 || columnName.GetLength() < 1 || columnName.data[0] != '@') return found;
  if (columnName.GetLength() > 1 && columnName.data[1] == '1') {
    const int newer = FindColumn("NuovoValore");
    if (newer >= 0) return newer;
  }
  return FindColumn("Valore");
}

clsString clsTableDef::ColumnList() const { return columns.Join(","); }
clsString clsTableDef::LookupList() const { return lookups.Join(",", true); }
clsString clsTableDef::EnumerationList() const { return enumerations.Join("\r", true); }

// Names are rebuilt into a fresh list and swapped in, and key and order are prefixed name by name.
// Type letters, lookups and enumerations keep their texts as they were.
void clsTableDef::ApplyPrefix(const clsString& prefix) {
  zorbbase::clsStrings renamed;
  for (int i = 0; i < columns.count; ++i) AddSelfKeyed(renamed, prefix + columns.GetAt(i));
  columns.Clear(true);
  columns.AddAll(renamed);
  key = Prefixed(key, prefix);
  order = Prefixed(order, prefix);
}

clsTableDef& clsTableDef::Assign(const clsTableDef& other) {
  // Returning early matters because the lists below are cleared before being refilled from other.
  if (this == &other) return *this;
  owner = other.owner;
  folderCode = other.folderCode;
  lastAutoNumber = other.lastAutoNumber;
  autoNumberColumn = other.autoNumberColumn;
  name = other.name;
  filterFormula = other.filterFormula;
  filterSwitch = other.filterSwitch;
  removesDeletedRows = other.removesDeletedRows;
  odbcName = other.odbcName;
  passThrough = other.passThrough;
  lookups.Clear(true);
  lookups.AddAll(other.lookups);
  enumerations.Clear(true);
  enumerations.AddAll(other.enumerations);
  columns.Clear(true);
  columns.AddAll(other.columns);
  typeCodes = other.typeCodes;
  order = other.order;
  widths.Clear(false);
  for (int i = 0; i < other.widths.count; ++i) {
    // Each width is copied into a new int, so the two definitions never share width storage. Null
    // entries stay null.
    widths.Push(other.widths.items[i] ? new int(*other.widths.items[i]) : nullptr);
  }
  key = other.key;
  pairText = other.pairText;
  return *this;
}

void clsTableDef::Reset() {
  // Assigning a default-constructed definition restores every header default, including owner null
  // and autoNumberColumn -1.
  const clsTableDef empty;
  Assign(empty);
}

}  // namespace kelvora
