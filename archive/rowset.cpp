#include "archive/rowset.h"

#include <climits>
#include <new>
#include <typeinfo>
#include <vector>

#include "archive/archive.h"
#include "fields/scalarfield.h"

namespace kelvora {

// --- linked lookup columns ----------------------------------------------------------------

clsLinkedField::clsLinkedField(clsRowSet* rowset, const clsString& lookup) : owner(rowset) {
  int pos = 0;
  column = lookup.NextToken('=', pos);
  if (pos >= lookup.GetLength()) return;
  if (lookup.data[pos] == '|') {
    enumeration = lookup.From(pos + 1);
    return;
  }
  table = lookup.NextToken('.', pos);
  const clsString keyPart = lookup.NextToken(':', pos);
  keyColumn = keyPart.Before('?');
  keySuffix = keyPart.After('?');
  descriptionColumn = lookup.NextToken(',', pos);
}

// --- construction ------------------------------------------------------------------------------

clsRowSet::clsRowSet(clsArchivio* owner) : archive(owner) {
  number = archive ? archive->TakeRowId() : 0;
  definition.owner = this;
}

clsRowSet::~clsRowSet() { Clear(); }

void clsRowSet::Clear() {
  rows.DeleteAll();
  source = nullptr;
  columnMap.DeleteAll();
  sortKeys.DeleteAll();
  elementIndexes.DeleteAll();
  definition.Reset();
  linkedFields.Clear(true);
  currentRow_ = kBeforeFirst;
}

int clsRowSet::SetCurrentRow(int row) {
  row = Resolve(row);
  if (row == kBeforeFirst || row == kPastLast || HoldsRow(row)) {
    currentRow_ = row;
  } else {
    currentRow_ = row < 0 ? kBeforeFirst : kPastLast;
  }
  return currentRow_;
}

// --- rows -----------------------------------------------------------------------------------------

clsRowData* clsRowSet::NewRowData() {
  if (archive && !archive->RowIdsLeft()) return nullptr;
  clsRowData* row = nullptr;
  try {
    row = new clsRowData(this);
    if (source) {
      source->AutoNumber(row, true);
    } else {
      AutoNumber(row, true);
    }
  } catch (const std::bad_alloc&) {
    delete row;
    currentRow_ = kBeforeFirst;
    return nullptr;
  }
  const int at = rows.Push(row);
  if (at < 0) {
    currentRow_ = kBeforeFirst;
    delete row;
    return nullptr;
  }
  currentRow_ = at;
  return row;
}

clsRowSet* clsRowSet::Root() {
  clsRowSet* root = this;
  for (int guard = 0; root->source && guard < 1000000; ++guard) root = root->source;
  return root;
}

clsRowData* clsRowSet::NewRootRowData() { return Root()->NewRowData(); }

int clsRowSet::AddReference(clsRowData* data) {
  if (!data) throw "Error in clsRowReference";
  auto* view = new clsRowReference(this, data);
  const int at = rows.Push(view);
  if (at < 0) {
    delete view;
    return -1;
  }
  return at;
}

int clsRowSet::NewRow() {
  int result = -1;
  clsRowData* data = nullptr;
  if (!source) {
    data = NewRowData();
    if (data) result = rows.count - 1;
  } else {
    data = source->source ? source->source->NewRootRowData() : source->NewRowData();
    if (data) result = AddReference(data);
  }
  if (data) data->ClearNew();
  currentRow_ = result >= 0 ? result : kBeforeFirst;
  if (data) ApplyMasterLinks(data);
  return result;
}

bool clsRowSet::DeleteRow(int row) {
  row = Resolve(row);
  if (definition.removesDeletedRows) {
    rows.RemoveAt(row, false);
    return true;
  }
  clsRow* target = RowAt(row);
  if (!target) return false;
  target->SetDeleted();
  return true;
}

int clsRowSet::CopyRowTo(int from, int to) {
  const clsRow* source_row = RowAt(from);
  clsRow* destination = RowAt(to);
  if (!source_row || !destination) return -1;
  // Values are copied between the data rows so that a reordered view
  // copies column to column of the one table.
  clsRowData* target = destination->DataRow();
  const clsRowData* origin = source_row->DataRow();
  if (!target || !origin) return -1;
  target->CopyFrom(origin, 0, false);
  AutoNumber(target, false);
  return 0;
}

clsRow* clsRowSet::RowAt(int row) const {
  row = Resolve(row);
  return HoldsRow(row) ? rows.items[row] : nullptr;
}

void clsRowSet::CompactRows() {
  int kept = 0;
  for (int i = 0; i < rows.count; ++i) {
    clsRow* row = rows.items[i];
    rows.items[i] = nullptr;
    if (row) rows.items[kept++] = row;
  }
  rows.count = kept;
}

// --- values --------------------------------------------------------------------------------------

int clsRowSet::ElementIndex(int column) const {
  if (column < 0 || column >= elementIndexes.count || !elementIndexes.items[column]) return 0;
  return *elementIndexes.items[column];
}

clsString clsRowSet::GetText(int column, int row) const {
  const clsRow* r = column < 0 ? nullptr : RowAt(row);
  return r ? r->GetString(column, ElementIndex(column)) : clsString();
}

clsString clsRowSet::GetTextByName(const clsString& name) const {
  const int column = definition.ColumnIndex(name);
  return column < 0 ? clsString() : GetText(column, kCurrentRow);
}

int32_t clsRowSet::GetInt(int column, int row, int elem) const {
  const clsRow* r = RowAt(row);
  if (!r) return 0;
  return r->GetInt(column, elem < 0 ? ElementIndex(column) : elem);
}

int clsRowSet::SetText(int column, const clsString& text) {
  clsRow* r = RowAt(kCurrentRow);
  if (!r) return -1;
  r->SetString(column, text, column < 0 ? 0 : ElementIndex(column));
  return 0;
}

char clsRowSet::ColumnType(int column) const {
  if (column < 0 || column >= definition.ColumnCount()) return 'T';
  return column < definition.typeCodes.GetLength() ? definition.typeCodes.data[column] : '\0';
}

// --- navigation -------------------------------------------------------------------------------------

int clsRowSet::Advance(int from) {
  for (int i = from; i < rows.count; ++i) {
    if (rows.items[i]) return currentRow_ = i;
  }
  return currentRow_ = kPastLast;
}

int clsRowSet::MoveFirst() { return Advance(0); }

int clsRowSet::MoveNext() {
  if (currentRow_ == kPastLast) return kPastLast;
  return Advance(currentRow_ == kBeforeFirst ? 0 : currentRow_ + 1);
}

// --- numbering and links -------------------------------------------------------------------------------

bool clsRowSet::AutoNumber(clsRow* row, bool increment) {
  clsRowSet* root = Root();
  const int k = root->definition.autoNumberColumn;
  if (k < 0 || k >= root->definition.ColumnCount() || root->ColumnType(k) != 'L') return false;
  if (increment) ++root->definition.lastAutoNumber;
  if (row) row->SetInt(k, root->definition.lastAutoNumber, 0);
  return true;
}

bool clsRowSet::ApplyMasterLinks(clsRow* row) {
  for (int i = 0; i < masters.count; ++i) {
    const clsMaster* master = masters.items[i];
    if (!master) continue;
    const int own = definition.ColumnIndex(master->ownColumn);
    int32_t value = 0;
    const clsRowSet* from = archive ? archive->RowSetAt(master->handle) : nullptr;
    if (from) {
      const int column = from->definition.ColumnIndex(master->masterColumn);
      const clsRow* current = from->RowAt(kCurrentRow);
      if (current && column >= 0) value = current->GetInt(column, from->ElementIndex(column));
    }
    row->SetInt(own, value, 0);
  }
  return true;
}

clsString clsRowSet::LookupText() const {
  const clsRowSet* root = this;
  while (root->source) root = root->source;
  return root->definition.LookupList();
}

void clsRowSet::BuildLinkedFields() {
  linkedFields.Clear(true);
  if (!source) return;
  const clsString text = source->LookupText() + "," + lookupText;
  zorbbase::clsStrings pieces;
  pieces.Split(text, ',');
  for (int i = 0; i < pieces.count; ++i) {
    const clsString piece = pieces.GetAt(i);
    if (!piece.HasText()) continue;
    auto* linked = new clsLinkedField(this, piece);
    if (linkedFields.SetByName(linked->column, linked) < 0) delete linked;
  }
}

// --- order ----------------------------------------------------------------------------------------------

int clsRowSet::CompareRows(const clsRow* a, const clsRow* b) {
  if (a == b) return 0;
  const clsRowSet* owner = a ? a->GetRowSet() : nullptr;
  if (!owner) return 0;
  int result = 0;
  for (int i = 0; i < owner->sortKeys.count && result == 0; ++i) {
    const int k = owner->sortKeys.items[i] ? *owner->sortKeys.items[i] : 0;
    const int column = k > 0 ? k - 1 : -k - 1;
    const int d = b ? a->CompareColumns(column, b, column) : 1;
    result = k < 0 ? -d : d;
  }
  return result;
}

namespace {

// A row being sorted: the merge moves these, so that a comparison finds the
// row, its first key field and whether it ranks without another lookup.
// A first key of exactly the integer or the text field class is compared
// straight from the entry, by the rule its CompareValue applies.
struct clsSortEntry {
  enum Kind : uint8_t { kField, kInt, kText };
  const clsRow* row;
  const clsField* first;  // the field of the first key
  uint64_t key;           // kInt: the value; kText: the text's FoldedPrefix
  int index;              // the row's slot when the sort began
  bool ranked;            // the row exists and has a rowset
  Kind kind;

  void ReadFirst() {
    kind = kField;
    key = 0;
    if (!first) return;
    if (typeid(*first) == typeid(clsTField<int32_t>)) {
      kind = kInt;
      // Offset so that the unsigned order is the signed one.
      key = static_cast<uint64_t>(int64_t{Int(first)} - INT32_MIN);
    } else if (typeid(*first) == typeid(clsTField<clsString>)) {
      kind = kText;
      key = Text(first).FoldedPrefix();
    }
  }

  // The first keys' order when both are of one fast kind; 2 otherwise.
  int CompareFirst(const clsSortEntry& other) const {
    if (kind != other.kind || kind == kField) return 2;
    if (key != other.key || kind == kInt) return key < other.key ? -1 : (key > other.key ? 1 : 0);
    return FieldValue<clsString>::Compare(Text(first), Text(other.first));
  }

  static int32_t Int(const clsField* f) { return static_cast<const clsTField<int32_t>*>(f)->value; }
  static const clsString& Text(const clsField* f) {
    return static_cast<const clsTField<clsString>*>(f)->value;
  }
};

// Two rows under the sort keys as CompareRows orders them, from the key
// fields each row had when the sort began (slot i*keys + j: row i, key j).
struct clsSortKeys {
  const zorbbase::clsCInts& keys;
  const std::vector<const clsField*>& fields;

  int Compare(const clsSortEntry& a, const clsSortEntry& b) const {
    if (a.row == b.row || !a.ranked) return 0;
    const size_t n = static_cast<size_t>(keys.count);
    int result = 0;
    for (size_t j = 0; j < n && result == 0; ++j) {
      const int k = keys.items[j] ? *keys.items[j] : 0;
      const clsField* fa = j == 0 ? a.first : fields[a.index * n + j];
      const clsField* fb = j == 0 ? b.first : fields[b.index * n + j];
      int d = j == 0 ? a.CompareFirst(b) : 2;
      if (d == 2) d = !b.row ? 1 : fa ? fa->CompareValue(fb) : (fb ? -1 : 0);
      result = k < 0 ? -d : d;
    }
    return result;
  }
};

// True when the only sort key is read from an integer field on every row:
// IntOrder on the key then gives the merge sort's order.
bool IntSortable(const std::vector<clsSortEntry>& entries, size_t keys) {
  if (keys != 1) return false;
  for (const clsSortEntry& e : entries) {
    if (!e.ranked || e.kind != clsSortEntry::kInt) return false;
  }
  return true;
}

// A bottom-up merge sort over the entries: stable, and every index it
// touches comes from the run bounds, never from the comparator's answers.
void MergeSort(std::vector<clsSortEntry>& from, const clsSortKeys& order) {
  const int n = static_cast<int>(from.size());
  std::vector<clsSortEntry> to(from.size());
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = order.Compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    from.swap(to);
  }
}

}  // namespace

// A stable least-significant-digit radix sort, a byte at a time, over
// words that pack each value (offset so that the unsigned order is the
// signed one, and flipped when descending, so that equal values keep their
// order as the merge keeps them) above its index.
std::vector<int> clsRowSet::IntOrder(const std::vector<int32_t>& values, bool descending) {
  const size_t n = values.size();
  const uint64_t flip = descending ? 0xFFFFFFFFu : 0;
  std::vector<uint64_t> from(n), to(n);
  uint64_t varying = 0;  // the bits that differ between values
  for (size_t i = 0; i < n; ++i) {
    const uint64_t key = static_cast<uint64_t>(int64_t{values[i]} - INT32_MIN) ^ flip;
    from[i] = key << 32 | i;
    varying |= (from[i] ^ from[0]) >> 32 << 32;
  }
  for (int shift = 32; shift < 64; shift += 8) {
    // A byte that is the same in every value moves nothing.
    if (((varying >> shift) & 0xFF) == 0) continue;
    auto digit = [shift](uint64_t word) { return static_cast<size_t>((word >> shift) & 0xFF); };
    size_t starts[257] = {};
    for (const uint64_t word : from) ++starts[digit(word) + 1];
    for (int d = 0; d < 256; ++d) starts[d + 1] += starts[d];
    for (const uint64_t word : from) to[starts[digit(word)]++] = word;
    from.swap(to);
  }
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(from[i] & 0xFFFFFFFFu);
  return order;
}

// An integer key alone is sorted by IntOrder, anything else by MergeSort.
std::vector<int> clsRowSet::SortOrder(const std::vector<const clsRow*>& rows,
                                      const std::vector<const clsField*>& fields, const zorbbase::clsCInts& keys) {
  const size_t n = rows.size();
  const size_t width = static_cast<size_t>(keys.count);
  const clsSortKeys order{keys, fields};
  std::vector<clsSortEntry> entries(n);
  for (size_t i = 0; i < n; ++i) {
    const clsRow* row = rows[i];
    entries[i] = {row, width ? fields[i * width] : nullptr, 0, static_cast<int>(i), row && row->GetRowSet(),
                  clsSortEntry::kField};
    entries[i].ReadFirst();
  }
  if (n > 1 && width > 0 && IntSortable(entries, width)) {
    std::vector<int32_t> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = clsSortEntry::Int(entries[i].first);
    return IntOrder(values, (keys.items[0] ? *keys.items[0] : 0) < 0);
  }
  if (n > 1 && width > 0) MergeSort(entries, order);
  std::vector<int> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = entries[i].index;
  return sorted;
}

void clsRowSet::SortRows() {
  const int n = rows.count;
  if (n < 2 || sortKeys.count == 0) return;
  const size_t keys = static_cast<size_t>(sortKeys.count);
  std::vector<const clsRow*> list(rows.items, rows.items + n);
  std::vector<const clsField*> fields;
  fields.reserve(static_cast<size_t>(n) * keys);
  for (int i = 0; i < n; ++i) {
    PrefetchRowsAhead(rows, i);
    for (size_t j = 0; j < keys; ++j) {
      const int k = sortKeys.items[j] ? *sortKeys.items[j] : 0;
      fields.push_back(list[i] ? list[i]->GetField(k > 0 ? k - 1 : -k - 1) : nullptr);
    }
  }
  const std::vector<int> order = SortOrder(list, fields, sortKeys);
  for (int i = 0; i < n; ++i) rows.items[i] = const_cast<clsRow*>(list[order[i]]);
}

}  // namespace kelvora
