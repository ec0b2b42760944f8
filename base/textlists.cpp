/*
 * Splits texts into the string and int lists, joins them back, and moves string lists to and from
 * files. Both SetText methods cut the text with ForEachPiece and both GetText methods join with
 * Join, each passing a callback that adds one piece or yields one item's text. AppendFromFile
 * feeds 64 KiB chunks to a LineSplitter whose callback records the first error and ignores every
 * line after it. SaveToFile hands a writing callback to ReplaceFile.
 */
#include "base/textlists.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "base/linesplitter.h"
#include "base/replacefile.h"

namespace zorbbase {

namespace {

// The piece of a text file read at a time.
constexpr size_t kReadChunkBytes = size_t{1} << 16;

// Calls add(piece) for every piece of text cut at separator; stops with
// false as soon as add fails.
template <typename AddFn>
bool ForEachPiece(const clsString& text, char separator, bool trim, AddFn add) {
  // A piece ends at each separator and at the end of the text, but the loop stops once start
  // reaches length: "a,b," gives "a" and "b", ",a" gives "" and "a", and an empty text gives none.
  const int length = text.GetLength();
  int start = 0;
  for (int i = 0; start < length && i <= length; ++i) {
    if (i < length && text.data[i] != separator) continue;
    clsString piece(text.data + start, i - start);
    if (trim) piece.Trim(' ', true);
    if (!add(piece)) return false;
    start = i + 1;
  }
  return true;
}

// Index range first..last of GetText, clipped to the list.
int LastIndex(int count, int last) { return (last < 0 || last >= count) ? count - 1 : last; }

// Joins the range; text(i) gives the item text or null for a missing item.
template <typename TextFn>
clsString Join(int count, const clsString& separator, char quote, int first, int last,
               TextFn text) {
  // A negative last, or one past the end, means the final item: with 5 items, last 9 and last -1
  // both become 4.
  last = LastIndex(count, last);
  clsString result;
  if (first <= last) {
    // One allocation: per index the separator (+3 when quoting), plus 4.
    int64_t size = (int64_t{separator.GetLength()} + (quote ? 3 : 0)) * (int64_t{last} - first + 1) + 4;
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
      const clsString* item = text(i);
      if (item) size += item->GetLength();
    }
    // The estimate is kept in 64 bits and used only below INT32_MAX. For "a", "b", "c" with
    // separator "," and no quote it is 1*3 + 4 + 3 = 10 bytes.
    if (size < INT32_MAX) result.Reserve(static_cast<int>(size));
  }
  for (int i = first; i <= last; ++i) {
    // Negative indexes and missing items are passed over, and the separator goes before every item
    // after index first.
    if (i < 0) continue;
    const clsString* item = text(i);
    if (!item) continue;
    if (i > first) result.Append(separator);
    result.Append(quote ? item->Quoted(quote) : *item);
  }
  return result;
}

}  // namespace

// --- clsCStrings -------------------------------------------------------------

clsCStrings::clsCStrings(const clsString& text, char separator) {
  const int length = text.GetLength();
  int pos = 0;
  // Unlike SetText, a zero byte also ends a piece. pos becomes -1 once the next start is at or
  // past the end, so "a,b," gives "a" and "b", and "" adds one empty piece through the pos >=
  // length branch.
  while (pos >= 0) {
    clsString piece;
    if (pos >= length) {
      pos = -1;
    } else {
      int stop = pos;
      while (stop < length && text.data[stop] != separator && text.data[stop] != 0) ++stop;
      piece = clsString(text.data + pos, stop - pos);
      pos = stop + 1 >= length ? -1 : stop + 1;
    }
    if (Add(piece) < 0) throw "memory error";
  }
}

int clsCStrings::SetText(const clsString& text, char separator, bool trim) {
  // The list is emptied first, so on -1 the pieces added before the failing one stay in it.
  Clear(true);
  const bool ok = ForEachPiece(text, separator, trim, [this](const clsString& piece) {
    return Add(piece) >= 0;
  });
  return ok ? count : -1;
}

clsString clsCStrings::GetText(const clsString& separator, char quote, int first, int last) const {
  return Join(count, separator, quote, first, last,
              [this](int i) -> const clsString* { return i < count ? items[i] : nullptr; });
}

bool clsCStrings::LoadFromFile(const clsString& fileName, bool skipBlankLines) {
  Clear(true);
  return AppendFromFile(fileName, skipBlankLines);
}

bool clsCStrings::AppendFromFile(const clsString& fileName, bool skipBlankLines) {
  FILE* file = OpenRegularFile(fileName);
  if (!file) return false;
  int error = TooLargeToRead(file) ? EFBIG : 0;
  LineSplitter lines([&](std::string_view line, int64_t) {
    if (error != 0) return;
    if (line.size() >= INT32_MAX) {
      error = EFBIG;  // a line longer than one string holds
    } else if (skipBlankLines && std::all_of(line.begin(), line.end(), IsWhiteSpace)) {
      return;
    } else if (Add(clsString::FromView(line)) < 0) {
      error = ENOMEM;
    }
  });
  const std::unique_ptr<char[]> chunk(new char[kReadChunkBytes]);
  // errno is cleared so that an ferror with no errno value reports EIO, not an older error.
  errno = 0;
  for (size_t got; error == 0 && (got = std::fread(chunk.get(), 1, kReadChunkBytes, file)) > 0;) {
    lines.Piece(std::string_view(chunk.get(), got));
  }
  if (error == 0 && std::ferror(file)) error = errno != 0 ? errno : EIO;
  if (error == 0) lines.Finish();
  std::fclose(file);
  // errno is set to 0 on success too, and lines added before a failure stay in the list.
  errno = error;
  return error == 0;
}

bool clsCStrings::SaveToFile(const clsString& fileName, const clsString& separator) const {
  const auto write = [this, &separator](FILE* file) {
    bool ok = true;
    // A null item writes nothing, but the separator still follows it, and it follows the last item
    // as well.
    for (int i = 0; ok && i < count; ++i) {
      // All bytes of the item, embedded zero bytes included.
      if (items[i]) ok = items[i]->WriteToFile(file, false) >= 0;
      if (ok) ok = separator.WriteToFile(file, false) >= 0;
    }
    return ok;
  };
  clsReplaceOptions options;
  options.writeOthersInPlace = true;
  int error = 0;
  if (ReplaceFile(fileName, write, options, error)) return true;
  errno = error;
  return false;
}

// --- clsCInts -----------------------------------------------------------------

int clsCInts::SetText(const clsString& text, char separator, bool trim) {
  Clear(true);
  const bool ok = ForEachPiece(text, separator, trim, [this](const clsString& piece) {
    return Add(TextToInt(piece.CharAt(0))) >= 0;
  });
  return ok ? count : -1;
}

clsString clsCInts::GetText(const clsString& separator, char quote, int first, int last) const {
  clsString number;
  return Join(count, separator, quote, first, last, [this, &number](int i) -> const clsString* {
    // number is one buffer reused for every index; Join reads each text before asking for the
    // next, so the pointer is used before it is overwritten.
    if (i >= count || !items[i]) return nullptr;
    const int value = *items[i];
    // The magnitude goes through int64, so INT_MIN becomes 2147483648 with no signed overflow.
    const uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(value))
                                         : static_cast<uint64_t>(value);
    number.FromInt(magnitude, value < 0, 10, 0);
    return &number;
  });
}

void clsCInts::SetAt(int index, int value, int fill) {
  if (index < 0 || index == INT32_MAX) return;  // a list holds at most INT32_MAX items
  // With count 5 and index 7, Add is asked for 3 fill values, which reach index 7, and value then
  // replaces that slot. If Add fails, nothing is stored.
  if (index >= count && Add(fill, index - count + 1) < 0) return;
  if (index < count && items[index]) {
    *items[index] = value;
    return;
  }
  int* item = new (std::nothrow) int(value);
  if (item && !PutAt(index, item)) delete item;
}

}  // namespace zorbbase
